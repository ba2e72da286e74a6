#pragma once
// Small widget helpers that every page of the window uses: the speed-button
// group, the decorative gradient pictures behind the pages and the memo
// reload through a scratch buffer.

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/MemStream.h"
#include "widgets/Palette.h"

class QValueAxis;

// Speed buttons of one group: putting one down raises the others. A button
// that is down and pressed again stays down (its handler runs all the same),
// unless the group allows all of its buttons to be up at once, in which case
// it goes up. Handlers connect to the buttons' clicked signal, which comes
// after the group has settled the buttons.
class SpeedButtonGroup : public QObject {
public:
    enum class AllUp { Refused, Allowed };
    explicit SpeedButtonGroup(QObject* parent, AllUp allUp = AllUp::Refused)
        : QObject(parent), allUpAllowed_(allUp == AllUp::Allowed)
    {
    }

    bool allowsAllUp() const { return allUpAllowed_; }

    void add(QToolButton* button)
    {
        button->setCheckable(true);
        buttons_.push_back(button);
        connect(button, &QToolButton::toggled, this, [this, button](bool down) {
            if (!down) {
                // Pressed again while down: it was the mode before this press,
                // and it stays down unless the group allows all up.
                previous_ = button;
                if (!allUpAllowed_) {
                    QSignalBlocker block(button);
                    button->setChecked(true);
                }
                return;
            }
            previous_ = nullptr;
            for (QToolButton* b : buttons_)
                if (b != button && b->isChecked())
                    previous_ = b;
            raiseAllBut(button);
        });
    }

    // Puts back the button that was down before the last press: a mode the
    // program refused leaves the mode it had.
    void putBack()
    {
        if (previous_)
            putDown(previous_);
        else
            for (QToolButton* b : buttons_) {
                QSignalBlocker block(b);
                b->setChecked(false);
            }
    }

    // Puts a button down from code, without running any handler.
    void putDown(QToolButton* button)
    {
        QSignalBlocker block(button);
        button->setChecked(true);
        raiseAllBut(button);
    }

private:
    void raiseAllBut(QToolButton* down)
    {
        for (QToolButton* b : buttons_) {
            if (b == down)
                continue;
            QSignalBlocker block(b);
            b->setChecked(false);
        }
    }

    bool allUpAllowed_;
    std::vector<QToolButton*> buttons_;
    QToolButton* previous_ = nullptr;
};

// Gives a component its name, by which tests and lookups find it.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// A status lamp: a small sunken panel, light grey until something reports.
inline QLabel* makeLamp(QWidget* parent, const char* name)
{
    auto* l = named(new QLabel(parent), name);
    l->setFixedSize(18, 18);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLampColor(l, rgb(lamp::LightGrey));
    return l;
}

// Takes a widget out of the layout of its parent that holds it (at any
// depth), so that another page's layout can show it.
inline bool takeOutOfLayout(QLayout* layout, QWidget* w)
{
    if (layout->indexOf(w) >= 0) {
        layout->removeWidget(w);
        return true;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout(); inner && takeOutOfLayout(inner, w))
            return true;
    return false;
}
inline void takeOutOfLayout(QWidget* w)
{
    if (QWidget* parent = w->parentWidget(); parent && parent->layout())
        takeOutOfLayout(parent->layout(), w);
}

// A push button with its caption and name.
inline QPushButton* makeButton(QWidget* parent, const char* name, const char* caption)
{
    return named(new QPushButton(caption, parent), name);
}

// A speed button: a checkable tool button with a caption.
inline QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Paints a picture top to bottom, one line at a time, from one colour to the other.
QImage gradientImage(QSize size, const QColor& top, const QColor& bottom);

// A decorative picture behind a page's controls: it is not part of the page's
// layout and stays below every other child.
inline QLabel* addBackdrop(QWidget* panel, const char* name)
{
    auto* image = new QLabel(panel);
    image->setObjectName(name);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->lower();
    return image;
}

// Keeps a backdrop sized to its parent panel less the margins (or a fixed
// width) and painted with its gradient, also after the window is resized.
// It is painted when its panel is shown: a page never opened costs nothing.
class BackdropFit : public QObject {
public:
    BackdropFit(QLabel* image, int lessWidth, int lessHeight, int fixedWidth, QColor top, QColor bottom)
        : QObject(image), image_(image), lessWidth_(lessWidth), lessHeight_(lessHeight), fixedWidth_(fixedWidth),
          top_(top), bottom_(bottom)
    {
        image->parentWidget()->installEventFilter(this);
        if (image->parentWidget()->isVisible())
            repaint();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == image_->parentWidget() &&
            (event->type() == QEvent::Show || (event->type() == QEvent::Resize && image_->parentWidget()->isVisible())))
            repaint();
        return false;
    }

private:
    void repaint();

    QLabel* image_;
    int lessWidth_, lessHeight_, fixedWidth_;
    QColor top_, bottom_;
};

// Puts the ticks of a value axis on round steps from zero (1, 2 or 5 times a
// power of ten, about five over the range), whatever range it is given later.
void keepTicksRound(QValueAxis* axis);
// Gives such an axis a new range. Use it where the range may grow a lot: the
// chart lays out the ticks as soon as the range changes.
void setRangeWithRoundTicks(QValueAxis* axis, double min, double max);

// Lets every text label below root give up width: a long text is cut at the
// edge of its panel instead of widening the panel, the page and the window.
// Labels of a fixed or minimum width and picture labels keep their size.
void letTextsBeCut(QWidget* root);

// Re-reads a memo's text as one block through a scratch buffer: the buffer
// is zeroed over 128 KB, the lines are written into it and read back up to
// the first zero byte.
void ReloadMemoLines(QPlainTextEdit* memo, MemStream& scratch);
// Shows a new text in a memo as it comes back through that scratch buffer,
// setting the memo once.
void SetMemoLines(QPlainTextEdit* memo, const std::string& text, MemStream& scratch);
// Writes the memo's lines to a text file; false when it could not be written.
bool saveMemoLines(const QPlainTextEdit* memo, const std::string& file);
constexpr const char* kTextFileFilter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
// Asks the operator for a text file in `folder` and writes the memo's lines
// there. The name when it could not be written; empty when saved or when no
// name was chosen.
std::string saveMemoAsText(const QPlainTextEdit* memo, const std::string& title, const std::string& folder);
