#pragma once
// The lines of the device diagnostics report, built from the three answers of
// one refresh: the status answer, the counter page with the device clock and
// the Device Information Table. Positions count from the start of the
// datagram; 16-, 32- and 64-bit values are big-endian. Each part takes only
// an answer that holds every field it shows: a shorter one ends the report
// with the exit line instead of its lines.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/DateTime.h"

class DeviceNames;

namespace diag {

using Lines = std::vector<std::string>;

// One level meter: its caption and its level (0..100 on the scale).
struct Meter {
    std::string caption;
    int level = 0;
};

// Voltage meters +1.8 V, +2.5 V, +3.3 V, then the temperature meter.
using Meters = std::array<Meter, 4>;

// The meter levels of the three supplies: the nominal voltage is 50, kept within 5..100.
int level18(int mV);
int level25(int mV);
int level33(int mV);

// Link text of byte 43: the control input in bits 0..1 with bit 2 for a fiber
// link, the analyzer input in bits 4..5 with bit 6.
std::string controlLinkText(uint8_t links);
std::string analyzerLinkText(uint8_t links);

// "1 092:15": hours in digit groups, then the minutes.
std::string upTimeText(uint16_t minutes);

// One line per 16-bit word from position 22, for words 1..count; bytes past
// the end of the answer read as 0.
void addWordDump(std::span<const uint8_t> answer, int count, Lines& lines);

// The report's head and the status answer's lines. False when the answer is
// no whole status answer: the head is followed by the exit line then.
// meters gets the captions and levels of the four meters on success.
bool addStatusLines(std::span<const uint8_t> answer, const DeviceNames& names, const DateParts& now, Lines& lines,
                    Meters& meters);

// A start or stop time below this tick count is a cleared entry (erased memory reads as all ones).
constexpr int64_t kErasedBelow = 0x07FFFFFFFFFFFFFF;

// The line that ends a report at an answer it cannot take.
constexpr const char* kExitLine = " False Answer received !    -  Exit!";

// Bytes the counter page needs for the device, start and stop times (26..49),
// and the Device Information Table for its texts and dates (26..135).
constexpr size_t kTimesSize = 50;
constexpr size_t kInfoTableSize = 136;

// The device time of the counter page as text; false (text = the millisecond count) when it is no date.
bool deviceTimeText(std::span<const uint8_t> answer, std::string& text);
// The device, start and stop times of the counter page and a blank line;
// false, and the exit line, when the answer is too short to hold them.
bool addTimeLines(std::span<const uint8_t> answer, Lines& lines);
// The Device Information Table's lines and two blank lines; false, and the
// exit line, when the answer is too short to hold them.
bool addInfoTableLines(std::span<const uint8_t> answer, Lines& lines);

// Words shown by each answer's dump.
constexpr int kAnswerWords = 525;
constexpr int kInfoTableWords = 70;

} // namespace diag
