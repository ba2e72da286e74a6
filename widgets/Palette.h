#pragma once
// The program's colours in one table. Colour words of the pages are
// 0xBBGGRR (0xC02020 is a blue; tColor() takes them); rgb() takes 0xRRGGBB.

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <cstdint>

inline QColor tColor(uint32_t bbggrr)
{
    return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                  static_cast<int>((bbggrr >> 16) & 0xFF));
}

inline QColor rgb(uint32_t rrggbb)
{
    return QColor(static_cast<int>((rrggbb >> 16) & 0xFF), static_cast<int>((rrggbb >> 8) & 0xFF),
                  static_cast<int>(rrggbb & 0xFF));
}

// The standard named colours (0xBBGGRR).
namespace cl {
constexpr uint32_t Black = 0x000000, Maroon = 0x000080, Green = 0x008000, Olive = 0x008080, Navy = 0x800000,
                   Purple = 0x800080, Teal = 0x808000, Gray = 0x808080, Silver = 0xC0C0C0, Red = 0x0000FF,
                   Lime = 0x00FF00, Yellow = 0x00FFFF, Blue = 0xFF0000, Fuchsia = 0xFF00FF, Aqua = 0xFFFF00,
                   White = 0xFFFFFF, MoneyGreen = 0xC0DCC0, SkyBlue = 0xF0CAA6, Cream = 0xF0FBFF,
                   BtnFace = 0xF0F0F0;
}

// Lamp colours of the answer processor (0xRRGGBB).
namespace lamp {
constexpr uint32_t Yellow = 0xFFFF00, Red = 0xFF3010, RedComm = 0xFF2000, Green = 0x40B020, GreenComm = 0x40A010,
                   DarkGreen = 0x208010, LightGreen = 0x80C010, Orange = 0xF08040, OrangeRed = 0xFF7612,
                   YellowGreen = 0xA0FF10, Grey = 0xB0B0A0, LightGrey = 0xD0D0C0, PaleGreen = 0xD6EA99,
                   Pale = 0xF0F0E0;
}

// A lamp is a label with a filled background.
inline void setLampColor(QLabel* lamp, const QColor& c)
{
    if (!lamp)
        return;
    lamp->setAutoFillBackground(true);
    QPalette p = lamp->palette();
    p.setColor(QPalette::Window, c);
    lamp->setPalette(p);
}

inline void setLamp(QLabel* lamp, const QColor& c, const QString& text)
{
    setLampColor(lamp, c);
    if (lamp)
        lamp->setText(text);
}

inline QColor lampColor(const QLabel* lamp) { return lamp ? lamp->palette().color(QPalette::Window) : QColor(); }

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
