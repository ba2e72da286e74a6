#pragma once
// Dates of the service information: a Modified Julian Date with a BCD UTC time.

#include <cstdint>
#include <string>
#include <vector>

struct MjdDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0; // 1 = Monday
    int week = 0;
};

// The date of an MJD day number, in the integer arithmetic of the DVB standard.
MjdDate DecodeMjd(int mjd);
std::string MonthName(int month);   // "1 - January" ... "12 - December"; empty when out of range
std::string WeekdayName(int weekday); // "Monday" ... "Sunday"; "Data Error !" when out of range

// True when the three BCD bytes of a time hold decimal digits only and a time of
// day: hour up to 23, minute and second up to 59.
bool IsBcdTime(uint8_t hour, uint8_t minute, uint8_t second);
// The same for a duration, whose hours may run past a day (up to 99).
bool IsBcdDuration(uint8_t hours, uint8_t minutes, uint8_t seconds);
// The BCD bytes as two hex digits each, joined by `separator`; a damaged time is
// shown as it stands, followed by `damageMark`.
std::string BcdTimeText(uint8_t hour, uint8_t minute, uint8_t second, const char* separator,
                        const char* damageMark);

// Year, month, day, week and time lines of a date; hour, minute and second are BCD bytes.
void MjdUtcReport(uint8_t mjdHigh, uint8_t mjdLow, uint8_t hour, std::vector<std::string>& lines, uint8_t second,
                  uint8_t minute);
// The same date as one line's worth of text, appended to text.
void MjdUtcToText(uint8_t mjdHigh, uint8_t mjdLow, uint8_t hour, std::string& text, uint8_t second, uint8_t minute);
