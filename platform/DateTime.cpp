/*
 * Converts between milliseconds or fractional day numbers counted from 1899-12-30 and calendar
 * parts, and between those parts and text. Both directions go through day counts since 1970-01-01,
 * shifted by kDayZero. Parsing checks a date by converting it to milliseconds and back.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdio>

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian), after H. Hinnant.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at a year's end; January and February
    // belong to the previous year here.
    y -= m <= 2;
    // Rounds negative years down to their 400-year era, each of 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: z counts days since 1970-01-01.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Works out to -25569, so 1970-01-01 is day 25569.
const int64_t kDayZero = daysFromCivil(1899, 12, 30);
const int64_t kMsPerDay = 86400000;

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // Rounds toward minus infinity: -7 / 2 gives -4, where plain division gives -3.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

bool msToDateParts(int64_t ms, DateParts& out)
{
    // The bounds are 0001-01-01 and 10000-01-01 relative to day zero, keeping the year within
    // 1..9999.
    const int64_t minMs = (daysFromCivil(1, 1, 1) - kDayZero) * kMsPerDay;
    const int64_t maxMs = (daysFromCivil(10000, 1, 1) - kDayZero) * kMsPerDay;
    if (ms < minMs || ms >= maxMs)
        return false;
    int64_t days = floorDiv(ms, kMsPerDay);
    // With floorDiv, rest stays in 0..86399999 even before day zero: ms = -1 gives days -1 and
    // rest 86399999, that is 1899-12-29 23:59:59.999.
    int64_t rest = ms - days * kMsPerDay;
    int64_t y;
    unsigned m, d;
    civilFromDays(days + kDayZero, y, m, d);
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(rest / 3600000);
    out.minute = static_cast<int>(rest / 60000 % 60);
    out.second = static_cast<int>(rest / 1000 % 60);
    out.msec = static_cast<int>(rest % 1000);
    return true;
}

int64_t datePartsToMs(const DateParts& p)
{
    int64_t days = daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) - kDayZero;
    // Nothing is range checked: a field past its limit rolls into the next unit, which
    // parseDateTimeText detects by converting back.
    return days * kMsPerDay + ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.msec;
}

double datePartsToDays(const DateParts& p) { return static_cast<double>(datePartsToMs(p)) / kMsPerDay; }

bool daysToDateParts(double days, DateParts& out)
{
    // The bound keeps days * kMsPerDay well inside int64_t before llround; msToDateParts then
    // applies the exact year range.
    if (!std::isfinite(days) || std::fabs(days) > 4e6)
        return false;
    return msToDateParts(static_cast<int64_t>(std::llround(days * kMsPerDay)), out);
}

std::string formatDate(const DateParts& p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

std::string formatTime(const DateParts& p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

namespace {

bool sameMoment(const DateParts& a, const DateParts& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

} // namespace

std::string dateTimeText(const DateParts& t) { return formatDate(t) + " " + formatTime(t); }

bool parseDateTimeText(const std::string& text, DateParts& t)
{
    DateParts p;
    char tail = 0;
    // The trailing %c makes n 7 when any text follows the seconds, so only exactly six fields
    // pass.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &p.year, &p.month, &p.day, &p.hour, &p.minute,
                        &p.second, &tail);
    // Files saved on Windows hold its short date form, day first ("09.12.2026 14:05:09").
    if (n != 6)
        n = std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &p.day, &p.month, &p.year, &p.hour, &p.minute,
                        &p.second, &tail);
    // The year is not checked here; a year outside 1..9999 fails the range check in msToDateParts
    // below.
    if (n != 6 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 23 || p.minute > 59 ||
        p.second > 59 || p.hour < 0 || p.minute < 0 || p.second < 0)
        return false;
    // A day past the end of its month comes back as another date.
    DateParts back;
    // For example 2025-02-29 comes back as 2025-03-01 and is refused. msec is not compared and
    // stays 0.
    if (!msToDateParts(datePartsToMs(p), back) || !sameMoment(p, back))
        return false;
    t = p;
    return true;
}
