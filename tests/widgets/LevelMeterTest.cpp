#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "widgets/LevelMeter.h"

namespace {

QRgb rgbOf(uint32_t rrggbb) { return 0xFF000000u | rrggbb; }

constexpr uint32_t kGreenBar = 0x069006, kRedBar = 0xFF0000, kScale = 0x20D01A, kAmber = 0xFFD000;

} // namespace

TEST(LevelMeter, BarColourAndLengthByLevel)
{
    struct Case {
        const char* name;
        bool temperature;
        int level;
        uint32_t bar;     // inside the bar, row 24, column level + 8
        uint32_t pastBar; // row 24, column level + 10
    } cases[] = {
        {"voltage nominal", false, 50, kGreenBar, kScale},
        {"voltage 75 still good", false, 75, kGreenBar, kAmber},
        {"voltage 76 too high", false, 76, kRedBar, kAmber},
        {"voltage 25 still good", false, 25, kGreenBar, kScale},
        {"voltage 24 too low", false, 24, kRedBar, kAmber},
        {"voltage full scale", false, 99, kRedBar, kAmber},
        {"temperature 60", true, 60, kGreenBar, kAmber},
        {"temperature 61", true, 61, kRedBar, kAmber},
        {"temperature 43", true, 43, kGreenBar, kScale},
    };
    const QFont font = QApplication::font();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = c.temperature ? meter::temperatureMeter("43 C", c.level, font)
                                           : meter::voltageMeter("+1 800 mV", c.level, font);
        ASSERT_EQ(image.size(), QSize(120, 37));
        EXPECT_EQ(image.pixel(c.level + 8, 24), rgbOf(c.bar));
        EXPECT_EQ(image.pixel(c.level + 9, 24), rgbOf(0x604020)); // the bar's right end
        EXPECT_EQ(image.pixel(c.level + 10, 24), rgbOf(c.pastBar));
    }
}

TEST(LevelMeter, CaptionPaddedToTheMeterWidth)
{
    const QFontMetrics metrics(QApplication::font());
    const QString wide = QString("W").repeated(40);
    struct Case {
        const char* name;
        QString caption;
        bool padded;
    } cases[] = {
        {"short", "+1 802 mV", true},
        {"start", " 0 C", true},
        {"wider than the meter", wide, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = meter::paddedCaption(c.caption, metrics);
        EXPECT_GE(metrics.horizontalAdvance(text), meter::kCaptionWidth);
        EXPECT_EQ(text == c.caption, !c.padded);
        EXPECT_EQ(text.trimmed(), c.caption.trimmed());
        // One blank at each side per round: the caption stays in the middle.
        EXPECT_EQ(text.indexOf(c.caption), (text.size() - c.caption.size()) / 2);
    }
}
