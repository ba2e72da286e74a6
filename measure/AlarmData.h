#pragma once
// The alarm data base of the TR 101 290 alarm platform (KXnet.m290) and the
// fourteen checks it watches per input. Plain code: the settings page, the
// alarm cycle and its report all read and write the data base through these
// positions, so the layout is written down once.

#include <array>
#include <cstdint>
#include <string>

class MemStream;

namespace tr290 {

constexpr int kInputs = 64;
constexpr int kChecks = 14;
// Bit 31 of an input's alarm code: the input is tested (reported).
constexpr uint32_t kTested = 0x80000000u;

// The checks in bit order of the alarm code.
enum Check : int {
    SyncLoss = 0,
    SyncError = 1,
    PatError = 2,
    CcError = 3,
    SearchPid = 4,    // limit: the PID that must be present
    PidPackets = 5,   // limit: fewest packets of the search PID per cycle
    TspError = 6,
    CrcError = 7,
    InputRateMin = 8, // kbit/s
    WatchedPid = 9,   // limit: the PID watched by the next four checks (scrambled flag)
    PidCcError = 10,
    PidRateMin = 11,  // kbit/s
    PidDistance = 12, // ms
    AppearPid = 13,   // limit: the PID whose appearance is watched
};

struct CheckInfo {
    const char* number;  // grid row 0 caption
    const char* name;    // grid row 1 caption
    const char* key;     // key of the alarm settings file
    int32_t defaultLimit;
    bool limitIsPid;     // the limit names a PID (0..8191)
};
extern const std::array<CheckInfo, kChecks> kCheckInfo;

constexpr int64_t kDataBaseSize = 128 * 1024;
constexpr int64_t kBlockSize = 1024;
// Global words of the data base.
constexpr int64_t kDeviceTimeAt = 0x10000; // device time of the last page 0x13, 8 bytes as sent (big-endian)
constexpr int64_t kCycleNumberAt = 0x10008;
// The reset count (TKXnet::CounterResets) the kept counters were read under,
// and 1 while the readings of the cycle only start a new base (nothing measured).
constexpr int64_t kResetCountAt = 0x10010;
constexpr int64_t kNewBaseAt = 0x10014;
constexpr int64_t kRateTimeAt = 0x10040;   // device time of the previous page 0x10
// Table A entries 2..18 of the previous page 0x10 (8 bytes each), whose
// going back tells of a device restart as the inputs' packet counts do.
constexpr int64_t kTrafficCountsAt = 0x10048;
// The measurement start time of the previous page 0x10: the device sets it
// anew at every restart and counter reset.
constexpr int64_t kMeasStartAt = 0x100D0;
constexpr int64_t kStartTimeAt = 0x10100;  // start of the report, 8-byte PC date-time (days)
constexpr int64_t kRepetitionAt = 0x10108; // seconds between cycles
constexpr int64_t pidTimeAt(int input) { return 0x10400 + 32 * int64_t{input - 1}; }

// Input c (1..64) owns 1024 bytes; check k owns 16 of them: the counter
// value of the previous cycle, the measured value, the limit.
constexpr int64_t blockAt(int input) { return kBlockSize * (input - 1); }
constexpr int64_t previousAt(int input, int check) { return blockAt(input) + 16 * check; }
constexpr int64_t measuredAt(int input, int check) { return previousAt(input, check) + 8; }
constexpr int64_t limitAt(int input, int check) { return previousAt(input, check) + 12; }

// The settings grid: row 1 + c is input c, check k owns a limit column and a flag column.
constexpr int rowOf(int input) { return input + 1; }
constexpr int limitColumn(int check) { return 6 + 2 * check; }
constexpr int flagColumn(int check) { return 7 + 2 * check; }

// A PC date-time (days since 30 December 1899) as "date  time"; day zero when out of range.
std::string pcDateTimeText(double days);

int32_t limitOf(const MemStream& db, int input, int check);
void setLimit(MemStream& db, int input, int check, int32_t value);

// The range a limit may take: a PID 0..8191, any other limit 0..2^31-1.
int32_t clampLimit(int check, int64_t value);
bool limitInRange(int check, int64_t value);

} // namespace tr290
