/*
 * Draws the diagnostics level meters into a 120 x 37 picture: a raised bevel, a padded caption, a
 * framed green scale with amber warning bands, and a bar whose length is the level. The voltage
 * and temperature meters differ only in their bands and in when the bar turns red. The QLabel
 * wrappers put the picture into the label's pixmap.
 */
#include "LevelMeter.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "widgets/Palette.h"

namespace meter {

namespace {

constexpr uint32_t kFace = 0xB0B090, kShadow = 0x606040, kRule = 0x604020, kScale = 0x20D01A, kWarning = 0xFFD000,
                   kAlarmBar = 0xFF0000, kGoodBar = 0x069006;

struct Band {
    int from, to; // x, the end excluded
};

// Columns from..to-1 of rows top..bottom-1.
void fill(QPainter& p, int from, int top, int to, int bottom, uint32_t colour)
{
    // QRect's corner form includes both corners, hence the - 1. A band with to <= from or bottom
    // <= top paints nothing.
    if (to > from && bottom > top)
        p.fillRect(QRect(QPoint(from, top), QPoint(to - 1, bottom - 1)), rgb(colour));
}

void line(QPainter& p, int x1, int y1, int x2, int y2, uint32_t colour)
{
    p.setPen(rgb(colour));
    p.drawLine(x1, y1, x2, y2);
}

QImage draw(const QString& caption, int level, const QFont& font, std::initializer_list<Band> warnings, bool alarm)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(rgb(kFace));
    QPainter p(&image);
    // Raised bevel: light on the top and left, shadow on the bottom and right.
    line(p, 0, 0, kWidth - 1, 0, 0xFFFFFF);
    line(p, 0, 0, 0, kHeight - 1, 0xFFFFFF);
    line(p, 0, kHeight - 1, kWidth - 1, kHeight - 1, kShadow);
    line(p, kWidth - 1, 0, kWidth - 1, kHeight - 1, kShadow);

    p.setFont(font);
    const QString text = paddedCaption(caption, QFontMetrics(font));
    const QRect textBox(QPoint(7, 3), QFontMetrics(font).size(Qt::TextSingleLine, text));
    p.fillRect(textBox, rgb(kFace));
    p.setPen(Qt::black);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);

    // The scale's frame: a top rule at row 17, sides down to row height - 6, a bottom rule.
    const int right = kWidth - 10, bottom = kHeight - 6;
    line(p, 9, 17, right, 17, kRule);
    line(p, 9, 17, 9, bottom, kRule);
    line(p, right, 17, right, bottom, kRule);
    line(p, 9, bottom, right, bottom, kRule);
    // Level l maps to column l + 10, so the scale's columns 10..109 hold levels 0..99.
    fill(p, 10, 18, 110, 31, kScale);
    for (const Band& b : warnings)
        fill(p, b.from, 18, b.to, 31, kWarning);

    // The bar over columns 10..level+9, clipped to the scale's width.
    const int end = std::clamp(level, 0, kWidth) + 10;
    // Level 50 gives end 60: the bar fills columns 10..59 of rows 20..28, is outlined above and
    // below, and is closed by the line at column 59. Level 0 fills nothing and draws only that
    // closing line, at column 9.
    fill(p, 10, 20, end, 29, alarm ? kAlarmBar : kGoodBar);
    if (end > 10) {
        line(p, 10, 20, end - 1, 20, kRule);
        line(p, 10, 28, end - 1, 28, kRule);
    }
    line(p, end - 1, 20, end - 1, 28, kRule);
    return image;
}

} // namespace

QString paddedCaption(const QString& caption, const QFontMetrics& metrics)
{
    QString text = caption;
    // Each round adds one blank on each side. A caption 80 pixels wide with 4-pixel blanks grows
    // to 88, 96 and 104: three rounds, ending at least kCaptionWidth wide.
    for (int width = metrics.horizontalAdvance(text); width < kCaptionWidth;) {
        text = ' ' + text + ' ';
        const int wider = metrics.horizontalAdvance(text);
        if (wider <= width)
            break; // a font whose blank has no width
        width = wider;
    }
    return text;
}

QImage voltageMeter(const QString& caption, int level, const QFont& font)
{
    // The bands at columns 10..34 and 85..109 are levels 0..24 and 75..99; the bar is red outside
    // 25..75.
    return draw(caption, level, font, {{10, 35}, {85, 110}}, level < 25 || level > 75);
}

QImage temperatureMeter(const QString& caption, int level, const QFont& font)
{
    // The band from column 70 begins at level 60, one below the level where the bar turns red.
    return draw(caption, level, font, {{70, 110}}, level >= 61);
}

} // namespace meter

void DrawVoltageMeter(QLabel* image, const QString& caption, int level)
{
    // A null label is ignored, and the caption takes the label's font.
    if (image)
        image->setPixmap(QPixmap::fromImage(meter::voltageMeter(caption, level, image->font())));
}

void DrawTemperatureMeter(QLabel* image, const QString& caption, int level)
{
    if (image)
        image->setPixmap(QPixmap::fromImage(meter::temperatureMeter(caption, level, image->font())));
}
