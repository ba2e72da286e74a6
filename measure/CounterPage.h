#pragma once
// The device's counter page (answer page 0x10): the device time, the
// measurement start and stop times, the Ethernet packet counters of the
// analyzer input by kind, the error and data counters, and the transport
// packets of every input, all 64-bit big-endian. And the traffic page's
// rates between two counter answers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace counters {

constexpr size_t kDeviceTimeAt = 26;
constexpr size_t kTableAAt = 34;         // entry k at 34 + 8 × k
constexpr size_t kInputPacketsAt = 546;  // input n at 546 + 8 × (n − 1)
// The answer up to the last input's counter.
constexpr size_t kPageSize = kInputPacketsAt + 8 * 64;

// Table A entries.
enum : int {
    kStartTime = 0,
    kStopTime = 1,
    kInputPackets = 2,
    kIptvRtp = 14,
    kRxErrors = 15,
    kIpInputData = 16,
    kCrcErrors = 17,
    kAsiInputsData = 18,
};

// A whole counter page: long enough for every counter, answer marker 0x0F at
// byte 22 and the page (0x10, or an alarm counter page 0x13/0x14) at byte 23.
bool isCounterPage(std::span<const uint8_t> answer, uint8_t page = 0x10);
// The device time of an answer; false when the answer is too short to hold it.
bool deviceTimeOf(std::span<const uint8_t> answer, uint64_t& ticks);
uint64_t tableA(std::span<const uint8_t> answer, int k);
uint64_t inputPackets(std::span<const uint8_t> answer, int input);

// The counters kept between two answers: [0] the device time of the previous
// traffic answer, [1] of the current one, [k] (2..18) the previous value of
// table A entry k. The input data rate page keeps its inputs in 64..127.
using Previous = std::array<int64_t, 128>;

struct TrafficBar {
    const char* label;
    int k;           // table A entry, -1 for "Packets max"
    uint32_t colour; // 0xRRGGBB
};
// The bars in the order they are added to the chart.
extern const std::array<TrafficBar, 14> kTrafficBars;

// The 64-bit counts of a reading that pages take differences of: table A
// entries 2..18, then the packet counters of inputs 1..64.
constexpr size_t kTrafficCounts = kAsiInputsData - kInputPackets + 1;
constexpr size_t kCounts = kTrafficCounts + 64;

// A reading of device counters as a later reading is compared with it. A
// reading of fewer counts (a PID entry, an alarm counter page) leaves the others 0.
struct Counts {
    uint32_t resets = 0; // frames sent that set device counters back (TKXnet::CounterResets)
    uint64_t time = 0;   // device time
    uint64_t start = 0;  // measurement start time (table A entry 0), set anew at every restart and reset
    std::array<uint64_t, kCounts> counts{};
};
// Of a counter page answer, read under `resets`.
Counts countsOf(std::span<const uint8_t> answer, uint32_t resets);
// Of a 1024-byte counter record: word 0 the measurement start time, word 1
// the device time, words 2..18, words 64..127.
Counts countsOfRecord(std::span<const uint8_t> record);

// Whether a reading starts a new base for the differences against the kept
// one: a frame that set device counters back was sent in between (another
// reset count), the measurement start time changed (the device restarted or
// its counters were reset, however soon after a reset and however far the
// counts have run since), the device time went back, or any count went back
// (a restart: the device time then moves on while every counter starts
// again; a 64-bit count runs for centuries before it wraps). Every page that
// takes differences of device counters asks this, in real time and in playback.
bool startsNewBase(const Counts& kept, const Counts& now);
// The same for a page whose previous values are the shared PrevCounters:
// also when they no longer hold the kept reading, because another page read
// the device time since or a Stop zeroed them.
bool startsNewBase(const Counts& kept, const Counts& now, const Previous& previous);

struct Traffic {
    // The reading only became the base of the next one: every rate is zero,
    // the kept maximum (and its bar) as it was.
    bool newBase = false;
    int64_t dtMs = 1;
    std::array<int32_t, 14> bars{}; // values in kTrafficBars order; the last is "Packets max"
    int64_t packetsMax = 0;         // the largest Input Packets rate seen
    int64_t axisMax = 0;            // Input Packets rate + a tenth
    uint64_t rxErrors = 0;
    int64_t ipBitRate = 0;
    uint64_t crcErrors = 0;
    int64_t asiBitRate = 0;
};

// Rates since the previous traffic answer; updates the kept counters and the
// kept maximum. The answer must be a whole counter page. kept: the previous
// traffic reading, replaced by this one, read under `resets`; a new base
// when startsNewBase says so with the shared previous values.
Traffic trafficRates(std::span<const uint8_t> answer, Previous& previous, int64_t packetsMaxBefore, Counts& kept,
                     uint32_t resets);

} // namespace counters
