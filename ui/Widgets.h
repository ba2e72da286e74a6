#pragma once
// Small widget helpers that every page of the window uses: the speed-button
// group, the decorative gradient pictures behind the pages and the memo
// reload through the record's scratch buffer. Header-only, so the pages of
// every subsystem can include it.

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "device/KXmainR.h"

// Speed buttons of one group: putting one down raises the others, and all of
// them may be up at once. Handlers connect to the buttons' clicked signal.
class SpeedButtonGroup : public QObject {
public:
    explicit SpeedButtonGroup(QObject* parent) : QObject(parent) {}

    void add(QToolButton* button)
    {
        button->setCheckable(true);
        buttons_.push_back(button);
        connect(button, &QToolButton::toggled, this, [this, button](bool down) {
            if (down)
                raiseAllBut(button);
        });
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

    std::vector<QToolButton*> buttons_;
};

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
inline QImage gradientImage(QSize size, const QColor& top, const QColor& bottom)
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const int h = img.height();
    for (int y = 0; y < h; ++y) {
        const double f = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
        auto mix = [f](int a, int b) { return static_cast<int>(a + (b - a) * f + 0.5); };
        const QRgb c = qRgb(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                            mix(top.blue(), bottom.blue()));
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(line, line + img.width(), c);
    }
    return img;
}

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
class BackdropFit : public QObject {
public:
    BackdropFit(QLabel* image, int lessWidth, int lessHeight, int fixedWidth, QColor top, QColor bottom)
        : QObject(image), image_(image), lessWidth_(lessWidth), lessHeight_(lessHeight), fixedWidth_(fixedWidth),
          top_(top), bottom_(bottom)
    {
        image->parentWidget()->installEventFilter(this);
        repaint();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == image_->parentWidget() && event->type() == QEvent::Resize)
            repaint();
        return false;
    }

private:
    void repaint()
    {
        const QSize panel = image_->parentWidget()->size();
        const QSize size(fixedWidth_ > 0 ? fixedWidth_ : panel.width() - lessWidth_, panel.height() - lessHeight_);
        image_->setGeometry(2, 2, std::max(1, size.width()), std::max(1, size.height()));
        image_->setPixmap(QPixmap::fromImage(gradientImage(image_->size(), top_, bottom_)));
        image_->lower();
    }

    QLabel* image_;
    int lessWidth_, lessHeight_, fixedWidth_;
    QColor top_, bottom_;
};

// Re-reads a memo's text as one block through the record's scratch buffer:
// the buffer is zeroed over 128 KB, the lines are written into it and read
// back up to the first zero byte.
inline void ReloadMemoLines(QPlainTextEdit* memo, TKXnet& kx)
{
    MemStream& s = kx.MemoScratch;
    s.setSize(1152);
    s.rewind();
    const std::vector<uint8_t> zeros(32768 * 4, 0);
    s.write(zeros);
    s.rewind();
    std::string text = memo->toPlainText().toStdString();
    if (!text.empty())
        text += '\n';
    s.write(text.data(), static_cast<int64_t>(text.size()));
    s.rewind();
    std::string back(reinterpret_cast<const char*>(s.data()), static_cast<size_t>(s.size()));
    back.resize(back.find('\0') == std::string::npos ? back.size() : back.find('\0'));
    if (!back.empty() && back.back() == '\n')
        back.pop_back();
    QSignalBlocker block(memo);
    memo->setPlainText(QString::fromStdString(back));
}
