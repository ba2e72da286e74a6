#pragma once
// Alarm settings files of the TR 101 290 alarm platform and the settings
// they hold: per input the alarm code (bit 31 tested, bits 0..13 the checks
// switched on) and one limit per check, the repetition time of the alarm
// cycle and the date of the last save. Sections "Channel 1" .. "Channel 64"
// with "Alarm Code" (signed decimal) and the fourteen limit keys, section
// "Project" with "Repetition Time (sec)" and "Date" ("2026-12-09 14:05:09").
// Plain code: the settings page moves the settings between the file, the
// alarm data base, the alarm codes and its grid.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "measure/AlarmData.h"
#include "platform/DateTime.h"

class IniFile;
class MemStream;

namespace tr290 {

constexpr int kDefaultRepetition = 10;
// Seconds between alarm cycles a settings file may hold; the poll loop and
// Restart accept down to one second.
constexpr int kFileRepetitionMin = 3;
constexpr int kCycleRepetitionMin = 1;
constexpr int kRepetitionMax = 3600;

struct AlarmLimits {
    std::array<uint32_t, kInputs> codes{};
    std::array<std::array<int32_t, kChecks>, kInputs> limits{}; // [input - 1][check]
    int32_t repetition = kDefaultRepetition;
    double savedAt = 0; // days since 30 December 1899
};

// Every input untested, every limit its default.
AlarmLimits defaultAlarmLimits();

struct LimitsRead {
    bool dateOk = true; // false: "Date" is no date; everything else was read
    int clamped = 0;    // values out of range that were clamped
};
// Reads a settings file. A missing key or one that is not a number takes its
// default; limits and the repetition time outside their ranges are clamped
// and counted. savedAt changes only when "Date" is a date.
LimitsRead readAlarmLimits(const IniFile& ini, AlarmLimits& into);

// Both writers replace a file that refusedSettingsText refuses whole, as
// a loader would then take it, and edit any other file in place.

// Writes every key in one batch; afterInput(c) runs after input c is written.
// False when the file could not be written.
bool writeAlarmLimits(IniFile& ini, const AlarmLimits& from, const std::function<void(int input)>& afterInput);

// Only the "Alarm Code" keys of inputs 1..64, every other line kept; false
// when the file could not be written.
bool writeAlarmCodes(IniFile& ini, const std::array<uint32_t, kInputs>& codes);

// The "Date" form of the file and back.
using ::dateTimeText;
using ::parseDateTimeText;

// Why a settings file the operator chose is not taken, empty when it is: one
// that is not a regular file or cannot be read ("Cannot open  " + file), one
// longer than an ini file the program reads, and one that holds no key of
// the settings (no "Alarm Code" or limit of an input, no repetition time,
// or bytes that are no ini text). A missing file is taken: it loads every default.
std::string refusedSettingsText(const IniFile& ini);

// Status line texts of a load.
std::string limitsLoadedText(const std::string& fileName, double savedAt);
std::string cannotOpenText(const std::string& fileName);
std::string clampedText(int clamped);

// A limit typed into the settings grid: its first run of digits, clamped to
// the check's range; a text without digits keeps the limit it replaces.
struct TypedLimit {
    int32_t value = 0;
    bool number = true;   // the text holds a number
    bool clamped = false; // the number lay outside the check's range
};
TypedLimit typedLimit(int check, const std::string& text, int32_t previous);
// The status text of a typed limit the page did not take as it stood: the
// input, the check and the value used; empty when it was taken.
std::string correctionText(int input, int check, const std::string& text, const TypedLimit& used);

// A repetition time into lowest..3600 seconds.
int32_t clampRepetition(int64_t seconds, int lowest);

// The limit words of the alarm data base and the codes into settings and back.
void limitsFromDataBase(const MemStream& db, AlarmLimits& into);
void limitsToDataBase(const AlarmLimits& from, MemStream& db);

// Zeroes the alarm data base except the report start time and the
// repetition time, which the alarm cycle and the device configuration need.
void clearAlarmDataBase(MemStream& db);

} // namespace tr290
