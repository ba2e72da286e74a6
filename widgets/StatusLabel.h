#pragma once
// The status line of the main window. Whoever writes its text, the line shows
// it without line breaks of its own (they become blanks): on one line when it
// fits, else wrapped onto a second line, for which the line asks the window
// for room; a text too long for two lines is cut at the end of the second,
// and the tool tip then holds the whole text.

#include <QLabel>

class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The bar gives the line the height its text needs at the width it gets,
    // in the same pass that sets the width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The text as the line shows it at its present width, its lines joined by '\n'.
    QString shownText() const;
    // A text cut at the end has its whole text as the tool tip; a text shown whole has none.
    void updateToolTip();
    // The whole account behind the text now shown, where the text names only
    // part of it: the tool tip holds it as long as that text stays.
    void setWholeText(const QString& whole);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct Layout {
        QString text; // the lines joined by '\n'
        int lines;
        bool cut;
    };
    QString oneLine() const;
    QString whole_;
    QString wholeOf_; // the text the account belongs to
    QRect textRect() const;
    // The text laid out for a line of the given width.
    Layout layout(int width) const;
    Layout layout() const { return layout(width()); }
    int heightOf(int lines) const;
};
