/*
 * Paints vertical gradients and keeps backdrops painted with them, and gives chart axes round tick
 * steps. Lets labels shrink below their text, and saves or reloads memo text, a reload passing
 * through a zeroed scratch stream.
 */
#include "Widgets.h"

#include <QValueAxis>
#include <cmath>

#include "platform/Seams.h"
#include "platform/TextFile.h"

QImage gradientImage(QSize size, const QColor& top, const QColor& bottom)
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const int h = img.height();
    for (int y = 0; y < h; ++y) {
        // The top row gets exactly top and the bottom row exactly bottom, and a one-row picture is
        // all top. Red going from 0 to 255 over 3 rows gives 128 in the middle row.
        const double f = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
        auto mix = [f](int a, int b) { return static_cast<int>(a + (b - a) * f + 0.5); };
        const QRgb c = qRgb(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                            mix(top.blue(), bottom.blue()));
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(line, line + img.width(), c);
    }
    return img;
}

void BackdropFit::repaint()
{
    const QSize panel = image_->parentWidget()->size();
    const QSize size(fixedWidth_ > 0 ? fixedWidth_ : panel.width() - lessWidth_, panel.height() - lessHeight_);
    // The area is at least 1×1, even when the margins exceed the panel.
    const QRect area(2, 2, std::max(1, size.width()), std::max(1, size.height()));
    // A page shown again at its old size keeps its picture.
    if (area == image_->geometry() && !image_->pixmap().isNull())
        return;
    image_->setGeometry(area);
    image_->setPixmap(QPixmap::fromImage(gradientImage(image_->size(), top_, bottom_)));
    // The picture is lowered each time so that it stays below every sibling.
    image_->lower();
}

namespace {

double roundStep(double span)
{
    // An empty, reversed or NaN span gets a step of 1.
    if (!(span > 0))
        return 1;
    const double rough = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double mantissa = rough / power;
    // The step is a fifth of the span, rounded up to 1, 2, 5 or 10 times a power of ten: a span of
    // 37 gives a step of 10, and a span of 0.3 gives 0.1.
    return (mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10) * power;
}

} // namespace

void keepTicksRound(QValueAxis* axis)
{
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(roundStep(axis->max() - axis->min()));
    QObject::connect(axis, &QValueAxis::rangeChanged, axis,
                     [axis](qreal min, qreal max) { axis->setTickInterval(roundStep(max - min)); });
}

void setRangeWithRoundTicks(QValueAxis* axis, double min, double max)
{
    // The chart lays out the ticks at each change: a small step never meets a wide range.
    const double step = roundStep(max - min);
    // The step is only raised here. If keepTicksRound set up the axis, its handler then sets the
    // step for the new range.
    if (step > axis->tickInterval())
        axis->setTickInterval(step);
    axis->setRange(min, max);
}

void letTextsBeCut(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->minimumWidth() == 0 && label->pixmap().isNull())
            label->setMinimumWidth(1);
}

bool saveMemoLines(const QPlainTextEdit* memo, const std::string& file)
{
    std::vector<std::string> lines;
    for (const QString& line : memo->toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    return writeTextLines(file, lines);
}

std::string saveMemoAsText(const QPlainTextEdit* memo, const std::string& title, const std::string& folder)
{
    const std::string file =
        theDialogs().saveFile(title, folder, kTextFileFilter, "txt");
    // An empty name means no file was chosen, and nothing is written.
    if (file.empty() || saveMemoLines(memo, file))
        return {};
    return file;
}

namespace {

std::string throughScratch(std::string text, MemStream& s)
{
    s.setSize(1152);
    s.rewind();
    const std::vector<uint8_t> zeros(32768 * 4, 0);
    s.write(zeros);
    s.rewind();
    // A line end is added here, and one is dropped after the text is read back up to the first
    // zero byte. So a trailing line break survives, and an empty text stays empty.
    if (!text.empty())
        text += '\n';
    s.write(text.data(), static_cast<int64_t>(text.size()));
    s.rewind();
    std::string back(reinterpret_cast<const char*>(s.data()), static_cast<size_t>(s.size()));
    back.resize(back.find('\0') == std::string::npos ? back.size() : back.find('\0'));
    if (!back.empty() && back.back() == '\n')
        back.pop_back();
    return back;
}

} // namespace

void ReloadMemoLines(QPlainTextEdit* memo, MemStream& s)
{
    const std::string back = throughScratch(memo->toPlainText().toStdString(), s);
    // No textChanged handlers run for the reload.
    QSignalBlocker block(memo);
    memo->setPlainText(QString::fromStdString(back));
}

void SetMemoLines(QPlainTextEdit* memo, const std::string& text, MemStream& scratch)
{
    memo->setPlainText(QString::fromStdString(throughScratch(text, scratch)));
}
