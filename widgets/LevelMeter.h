#pragma once
// The level meters of the device diagnostics page: a 120 x 37 picture with a
// caption, a green scale with amber warning bands and a bar for the level.

#include <QFont>
#include <QImage>
#include <QString>

class QFontMetrics;
class QLabel;

namespace meter {

constexpr int kWidth = 120;
constexpr int kHeight = 37;
// A caption is widened with blanks on both sides until it is at least this wide.
constexpr int kCaptionWidth = 102;

QString paddedCaption(const QString& caption, const QFontMetrics& metrics);

// Supply voltage: amber at both ends of the scale, a red bar below 25 or above 75.
QImage voltageMeter(const QString& caption, int level, const QFont& font);
// Temperature: amber from 60 up, a red bar from 61 up.
QImage temperatureMeter(const QString& caption, int level, const QFont& font);

} // namespace meter

// Draws a meter into the picture label, with the label's font for the caption.
void DrawVoltageMeter(QLabel* image, const QString& caption, int level);
void DrawTemperatureMeter(QLabel* image, const QString& caption, int level);
