/*
 * Holds the per-check table of captions, settings keys and default limits, in the order of the
 * Check enum, and the helpers that read, write and range-check the limit words of the alarm data
 * base.
 */
#include "AlarmData.h"

#include "device/Routines.h"
#include "platform/DateTime.h"
#include "platform/MemStream.h"

namespace tr290 {

const std::array<CheckInfo, kChecks> kCheckInfo = {{
    {"      1.1.", " Sync Lost", "Sync Loss", 3, false},
    {"      1.2.", " Sync Error", "Sync Error", 8, false},
    {"    1.3.a.", " PAT Error", "PAT Error", 2, false},
    {"      1.4.", " CC Error", "CC Error", 50, false},
    {"      1.5.", "Search PID", "Table Error - PID", 100, true},
    {"      1.6.", " PID Error", "PID Error - Number of packets", 10, false},
    {"      2.1.", " TSP Error", "TSP Error", 20, false},
    {"      2.2.", " CRC Error", "CRC Error", 5, false},
    {"    KX-1.1.", " Input DR min", "Input DRmin (kbps)", 38000, false},
    {"    KX-1.2.", "PID Scrambled", "PID Scrambled", 101, true},
    {"    KX-1.3.", " PID CC Error", "PID CC Error", 3, false},
    {"    KX-1.4.", " PID DR min", "PID DRmin (kbps)", 2000, false},
    {"    KX-1.5.", " PID Distance", "PID Arrival-distance (ms)", 12, false},
    {"    KX-1.6.", " PID Appear", "PID Appear", 8189, true},
}};

std::string pcDateTimeText(double days)
{
    DateParts p;
    // A days value that daysToDateParts rejects prints as default-constructed date parts.
    if (!daysToDateParts(days, p))
        p = DateParts{};
    return formatDate(p) + "  " + formatTime(p);
}

int32_t limitOf(const MemStream& db, int input, int check)
{
    // The stored 32-bit word is read back as a signed limit.
    return static_cast<int32_t>(db.u32le(limitAt(input, check)));
}

void setLimit(MemStream& db, int input, int check, int32_t value) { StreamWriteInt(limitAt(input, check), value, db); }

int32_t clampLimit(int check, int64_t value)
{
    // For example, SearchPid with 9000 gives 8191, any check with -5 gives 0, and CcError with
    // 9000 keeps 9000.
    const int64_t top = kCheckInfo[static_cast<size_t>(check)].limitIsPid ? 8191 : INT32_MAX;
    return static_cast<int32_t>(value < 0 ? 0 : (value > top ? top : value));
}

bool limitInRange(int check, int64_t value) { return clampLimit(check, value) == value; }

} // namespace tr290
