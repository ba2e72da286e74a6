#pragma once
// The status line of the main window. Whoever writes its text, the line shows
// it on one line: line breaks become blanks, a text wider than the line is cut
// at its end, and the tool tip then holds the whole text. The line never asks
// the window for more room than one line of text.

#include <QLabel>

class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text as the line shows it at its present width.
    QString shownText() const;
    // A text cut at the line's width has its whole text as the tool tip; a
    // text shown whole has none.
    void updateToolTip();
    // The whole account behind the text now shown, where the text names only
    // part of it: the tool tip holds it as long as that text stays.
    void setWholeText(const QString& whole);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString oneLine() const;
    QString whole_;
    QString wholeOf_; // the text the account belongs to
    QRect textRect() const;
};
