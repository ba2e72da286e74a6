/*
 * Checks the level meter pictures and their captions. For voltage and temperature levels on both
 * sides of each limit, it samples the 120 x 37 image just before, at and just past the bar's end.
 * It also checks that a caption narrower than the meter is padded with blanks on both sides.
 */
#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "widgets/LevelMeter.h"

TEST(LevelMeter, BarColourAndLengthByLevel)
{
    constexpr QRgb kGood = 0xFF069006, kAlarm = 0xFFFF0000, kScale = 0xFF20D01A, kAmber = 0xFFFFD000;
    struct Case {
        const char* name;
        bool temperature;
        int level;
        QRgb bar, pastBar; // row 24 at columns level + 8 and level + 10; the bar's end rule at level + 9
    } cases[] = {{"voltage 50", false, 50, kGood, kScale},  {"voltage 75", false, 75, kGood, kAmber},
                 {"voltage 76", false, 76, kAlarm, kAmber}, {"voltage 25", false, 25, kGood, kScale},
                 {"voltage 24", false, 24, kAlarm, kAmber}, {"temperature 60", true, 60, kGood, kAmber},
                 {"temperature 61", true, 61, kAlarm, kAmber}, {"temperature 43", true, 43, kGood, kScale}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = c.temperature ? meter::temperatureMeter("43 C", c.level, QApplication::font())
                                           : meter::voltageMeter("+1 800 mV", c.level, QApplication::font());
        ASSERT_EQ(image.size(), QSize(120, 37));
        // For a level of 50 the bar's last pixel is at column 58, its end rule at 59 and the scale
        // at 60.
        EXPECT_EQ(image.pixel(c.level + 8, 24), c.bar);
        EXPECT_EQ(image.pixel(c.level + 9, 24), 0xFF604020u);
        EXPECT_EQ(image.pixel(c.level + 10, 24), c.pastBar);
        // Past the bar the scale fills rows 18..30 between the frame's rules at rows 17 and 31.
        for (int y = 17; y <= 31; ++y)
            EXPECT_EQ(image.pixel(c.level + 10, y), y == 17 || y == 31 ? 0xFF604020u : c.pastBar) << "row " << y;
    }
}

TEST(LevelMeter, CaptionPaddedToTheMeterWidth)
{
    const QFontMetrics metrics(QApplication::font());
    for (const QString& caption : {QString("+1 802 mV"), QString(" 0 C"), QString("W").repeated(40)}) {
        const QString text = meter::paddedCaption(caption, metrics);
        EXPECT_GE(metrics.horizontalAdvance(text), meter::kCaptionWidth) << caption.toStdString();
        // A caption already as wide as kCaptionWidth comes back unchanged, and any narrower
        // caption is always changed.
        EXPECT_EQ(text == caption, metrics.horizontalAdvance(caption) >= meter::kCaptionWidth);
        // Equal padding keeps the caption centred. For the 40 W caption nothing is added, so the
        // index is (40 - 40) / 2 = 0.
        EXPECT_EQ(text.indexOf(caption), (text.size() - caption.size()) / 2); // a blank at each side per round
    }
}
