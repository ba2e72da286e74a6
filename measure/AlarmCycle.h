#pragma once
// The computations of the TR 101 290 alarm cycle: the device's running
// counters of the alarm counter pages, the counter page and the PID memory
// pages turned into per-cycle values of the alarm data base, the texts of the
// measured columns of the alarm grid and the lines of the alarm error report.
// Plain code: every entry takes the answer's bytes and checks them before it
// reads a field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "measure/AlarmData.h"

class MemStream;

namespace tr290 {

using Answer = std::span<const uint8_t>;
using AlarmCodes = std::array<uint32_t, kInputs>;

// An alarm counter page or the counter page (checked by counters::isCounterPage):
// every input's words up to byte 1058.
constexpr size_t kCounterAnswerSize = 1058;
constexpr size_t kCounterTimeAt = 26;
constexpr size_t kWordAAt = 34;  // input i at 34 + 8 (i - 1)
constexpr size_t kWordBAt = 546; // input i at 546 + 8 (i - 1); the packet counter on page 0x10

// A PID memory page answer: head, 16-byte page header (its device time at
// bytes 30..37), 32 entries of 32 bytes.
constexpr size_t kPidPageAnswerSize = 1062;
constexpr size_t kPidPageTimeAt = 30;
constexpr size_t kPidEntriesAt = 38;

// Further words of an input's block that keep the CRC counts of PIDs 0, 16 and 17.
constexpr std::array<int64_t, 3> kCrcPreviousAt = {256, 260, 264};
// Where the data rate pass keeps the packet count of page 0x10 and the PID pass its distance.
constexpr int64_t kPacketsPreviousAt = 128;
constexpr int64_t kDistanceTicksAt = 192;
// The measured values of the alarm counter pages' checks (kCounterPageChecks,
// 4 bytes each) as the cycle before left them: put back when page 0x10, read
// after them, finds that the cycle's readings only start a new base.
constexpr std::array<int, 5> kCounterPageChecks = {SyncLoss, SyncError, PatError, CcError, TspError};
constexpr int64_t kMeasuredBeforeAt = 272;
// Bit k: check k's PID entry only started a new base this cycle; nothing measured or reported for it.
constexpr int64_t kEntryNewBaseAt = 292;
// PID + 1 of the entry whose counts the search, watched and appear PID passes keep (0: none yet).
constexpr int64_t kSearchPidKeptAt = 296;
constexpr int64_t kWatchedPidKeptAt = 300;
constexpr int64_t kAppearPidKeptAt = 304;

// Change of a 32-bit device counter that runs on: a value below the previous
// one has wrapped once.
uint64_t counterChange(uint32_t now, uint64_t previous);
// A measured value keeps the low 31 bits.
constexpr int32_t low31(uint64_t v) { return static_cast<int32_t>(v & 0x7FFFFFFF); }
// Milliseconds between two device times; a difference that divides to 0 is 1.
int64_t elapsedMs(uint64_t now, uint64_t before);

// Pages 0x13, 0x14 and 0x10 into the data base; false (nothing read or
// written) when the answer is not a whole page of that number. Page 0x13,
// the first reading of a cycle, decides whether the cycle's readings only
// start a new base by the reset count (counterResets, TKXnet::CounterResets)
// and the device time; page 0x10 decides again by the packet counts and the
// measurement start time.
bool ComputeCounterDeltas(Answer answer, MemStream& db, uint32_t counterResets);
bool ComputeCounterDeltas2(Answer answer, MemStream& db);
bool ComputeInputRates(Answer answer, MemStream& db);

// The fields of one PID entry: the packet count and the six 32-bit words after it.
struct PidCounters {
    uint64_t count = 0;
    std::array<uint32_t, 6> w{};
};
// The device page that holds the entry of a PID of an input.
constexpr uint32_t pidPageOf(int input, int pid) { return static_cast<uint32_t>((input - 1) * 256 + pid / 32); }
bool isPidPageAnswer(Answer answer, uint32_t page);
// Entry index mod 32 of a PID page answer that isPidPageAnswer accepted.
PidCounters ReadErrorCounters(Answer answer, int index);

// The PID a check names by its limit (search, watched, appear PID).
int pidOfCheck(const MemStream& db, int input, int check);

// The four passes over the inputs that read PID pages.
enum class Pass { SearchPid, Crc, WatchedPid, AppearPid };
// The check bits that make a pass read an input's page.
uint32_t passBits(Pass pass);
// The first input from `from` on whose code asks for the pass; 0 when none is left.
int nextInputOf(const AlarmCodes& codes, Pass pass, int from);
// The PID whose page the pass reads for an input.
int pidOfPass(const MemStream& db, int input, Pass pass);
// The PID page answer of the pass for the PID asked into the data base; false
// (nothing read or written) when the answer is not the page of that PID. An
// entry of another PID than the kept counts' (its limit changed) or whose
// count went back only starts a new base, as do CRC counts that went back.
bool storePass(Pass pass, Answer answer, int input, int pid, MemStream& db);

// Texts of the measured columns of an input's row: entry k is column 6 + 2k.
std::array<std::string, kChecks> statusRowTexts(const MemStream& db, int input, uint32_t code);

// What one report run adds to the alarm report.
struct ReportRun {
    bool header = false;            // the memo is cleared and starts with the header
    double startTime = 0;           // the report's start (days), when the header was written; 0 none
    std::vector<std::string> lines; // to add in order
    uint32_t cycle = 0;             // the number of the cycle reported
    bool violations = false;        // at least one input violated a limit
};
std::string cycleNumberText(uint32_t cycle);
// The report's start is the start of the first cycle, unless Restart set it (days).
void noteCycleStart(MemStream& db, double now);
// The readings of this cycle only started a new base.
bool cycleIsNewBase(const MemStream& db);
// Counts the cycle in the data base and builds the report lines. memoLines:
// the lines the report holds now; separated: a separator closes a cycle with violations.
ReportRun errorReport(MemStream& db, const AlarmCodes& codes, int memoLines, bool separated);

} // namespace tr290
