/*
 * Turns a 16-bit Modified Julian Date and the BCD hour, minute and second bytes into report text.
 * DecodeMjd yields the year, month, day, weekday and week in integer arithmetic. The name helpers
 * and BCD checks then mark out-of-range parts with "Data Error !" instead of failing, both for a
 * multi-line and for a one-line form.
 */
#include "MjdUtc.h"

#include <array>

#include "device/Routines.h"

namespace {
constexpr std::array<const char*, 12> kMonths{{"1 - January", "2 - February", "3 - March", "4 - April", "5 - May",
                                               "6 - June", "7 - July", "8 - August", "9 - September",
                                               "10 - Oktober", "11 - November", "12 - December"}};
constexpr std::array<const char*, 7> kWeekdays{
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}};
} // namespace

MjdDate DecodeMjd(int mjdValue)
{
    // Example traced through the steps below: 45218 gives y 82, m 10 and day 312 − 306 = 6, with k
    // 0, so 6 September 1982. The weekday is 45220 % 7 + 1 = 1, Monday, and the week is 36.
    const int64_t mjd = mjdValue;
    MjdDate d;
    const int64_t y = (mjd * 100 - 1507820) / 36525;
    const int64_t m = ((mjd * 10 - 149561 - ((y * 36525) / 100) * 10) * 1000) / 306001;
    d.day = static_cast<int>(mjd - 14956 - (y * 36525) / 100 - (m * 306001) / 10000);
    // m of 14 or 15 stands for January or February of the next year, so the year steps up by one
    // and the month drops by 12.
    const int64_t k = (m == 14 || m == 15) ? 1 : 0;
    d.year = static_cast<int>(y + 1900 + k);
    d.month = static_cast<int>(m - 1 - 12 * k);
    d.weekday = static_cast<int>((mjd + 2) % 7 + 1);
    const int64_t w = ((mjd * 100) / 7 - 214464) / 100;
    const int64_t wy = ((w * 280000) / 1461 - 79) / 10000;
    d.week = static_cast<int>(w - ((wy * 146100) / 28 + 41) / 100);
    return d;
}

std::string MonthName(int month) { return (month >= 1 && month <= 12) ? kMonths[month - 1] : std::string(); }

std::string WeekdayName(int weekday)
{
    return (weekday >= 1 && weekday <= 7) ? kWeekdays[weekday - 1] : "Data Error !";
}

bool IsBcdDuration(uint8_t hours, uint8_t minutes, uint8_t seconds)
{
    // Each nibble must be a decimal digit. Because valid BCD bytes sort like their decimal values,
    // the hex bound 0x59 limits minutes and seconds: 0x60 fails the bound and 0x5A fails the
    // nibble check.
    auto bcd = [](uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; };
    return bcd(hours) && bcd(minutes) && bcd(seconds) && minutes <= 0x59 && seconds <= 0x59;
}

bool IsBcdTime(uint8_t hour, uint8_t minute, uint8_t second)
{
    return IsBcdDuration(hour, minute, second) && hour <= 0x23;
}

std::string BcdTimeText(uint8_t hour, uint8_t minute, uint8_t second, const char* separator, const char* damageMark)
{
    // The hex digits of a BCD byte are its decimal digits, so 0x23, 0x05, 0x09 print "23 : 05 :
    // 09"; a damaged time still prints, with the mark behind it.
    std::string text = HexDigits(hour, 2) + separator + HexDigits(minute, 2) + separator + HexDigits(second, 2);
    if (!IsBcdTime(hour, minute, second))
        text += damageMark;
    return text;
}

// The BCD second comes before the minute in the arguments. A month outside 1..12 is shown as its
// bare number with "Data Error !".
void MjdUtcReport(uint8_t mjdHigh, uint8_t mjdLow, uint8_t hour, std::vector<std::string>& lines, uint8_t second,
                  uint8_t minute)
{
    const MjdDate d = DecodeMjd(mjdHigh * 256 + mjdLow);
    const std::string month = MonthName(d.month);
    lines.push_back(" Year \t\t\t\t" + std::to_string(d.year));
    lines.push_back(" Mounth \t\t\t\t" + (month.empty() ? std::to_string(d.month) + " Data Error !" : month));
    lines.push_back(" Day \t\t\t\t" + std::to_string(d.day) + " - " + WeekdayName(d.weekday));
    lines.push_back(" Week \t\t\t\t" + std::to_string(d.week));
    lines.push_back(" Time ( hour : min : sec ) \t\t" + BcdTimeText(hour, minute, second, " : ", " Data Error !"));
}

void MjdUtcToText(uint8_t mjdHigh, uint8_t mjdLow, uint8_t hour, std::string& text, uint8_t second, uint8_t minute)
{
    const MjdDate d = DecodeMjd(mjdHigh * 256 + mjdLow);
    const std::string month = MonthName(d.month);
    text += "Year: " + std::to_string(d.year);
    text += ",  Mounth: " + (month.empty() ? std::string("Data Error !") : month);
    text += ",  Day " + std::to_string(d.day) + " - " + WeekdayName(d.weekday);
    text += ",  Week " + std::to_string(d.week);
    text += ",  Time (h:m:s)  " + BcdTimeText(hour, minute, second, " : ", "  Data Error !");
}
