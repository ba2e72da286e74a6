#pragma once
#include <cstdint>
#include <string>

// PC times count days from 30 December 1899 (a day number with the time of
// day as its fraction); the device counts 5 ns ticks since the same moment.
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Milliseconds since day zero to a calendar date and time; false when the
// moment lies outside years 1..9999 (the range of the date-time type).
bool msToDateParts(int64_t ms, DateParts& out);
int64_t datePartsToMs(const DateParts& p);
// Day-number form (days since day zero, fraction = time of day).
double datePartsToDays(const DateParts& p);
bool daysToDateParts(double days, DateParts& out);

// The PC's short date and long time formats.
std::string formatDate(const DateParts& p); // "2026-12-09"
std::string formatTime(const DateParts& p); // "14:05:09"

// The date and time form of the program's ini files ("2026-12-09 14:05:09") and
// back; the Windows short date form ("09.12.2026 14:05:09") reads too. False
// when the text is no valid date and time of either form.
std::string dateTimeText(const DateParts& t);
bool parseDateTimeText(const std::string& text, DateParts& t);
