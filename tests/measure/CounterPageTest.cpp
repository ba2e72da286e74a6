// The counter page and the traffic rates, from counter answers built by hand.

#include <gtest/gtest.h>

#include <vector>

#include "measure/CounterPage.h"

namespace {

using counters::Previous;

// A 1072-byte counter answer whose bytes 22 and 23 hold the marker 0x0F and page 0x10; the bad
// cases below change only those two bytes or the size to make isCounterPage refuse it. Each writer
// returns *this so a whole answer is built in one chain.
struct CounterAnswer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(1072, 0);
    CounterAnswer()
    {
        bytes[22] = 0x0F;
        bytes[23] = 0x10;
        bytes[24] = 0x02;
    }
    // Writes v most significant byte first into at..at+7; operator[] does not check, so at + 7
    // must stay below 1072.
    CounterAnswer& put(size_t at, uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (56 - 8 * i));
        return *this;
    }
    // The device time word is bytes 26..33, right before table A.
    CounterAnswer& time(uint64_t ticks) { return put(26, ticks); }
    // Table A word k starts at 34 + 8k, so input n's packet word at 546 + 8(n − 1) is a(63 + n):
    // input 1 at 546 = 34 + 8·64.
    CounterAnswer& a(int k, uint64_t v) { return put(34 + 8 * static_cast<size_t>(k), v); }
};

// The bars are added from IPTV/RTP (0) down to Input Packets (12), then Packets max.
constexpr size_t kInputPacketsBar = 12, kMulticastBar = 10;

// With 200 000 000 ticks a second the first step's 10·kSecond is 10 000 ms after the zero time it
// is compared with.
constexpr uint64_t kSecond = 200'000'000; // device ticks

} // namespace

TEST(CounterPage, WholePageAndFieldsAtTheirPositions)
{
    CounterAnswer c;
    // Input 1's packet word is at 546 and input 64's at 546 + 8·63 = 1050; the time gets a value
    // with a different byte in each place, so a wrong byte order or offset changes the number read
    // back.
    c.time(0x0102030405060708).a(counters::kStopTime, 77).put(546 + 8 * 63, 4242).put(546, 11);
    EXPECT_TRUE(counters::isCounterPage(c.bytes));
    uint64_t t = 0;
    ASSERT_TRUE(counters::deviceTimeOf(c.bytes, t));
    EXPECT_EQ(t, 0x0102030405060708u);
    EXPECT_EQ(counters::tableA(c.bytes, counters::kStopTime), 77u);
    EXPECT_EQ(counters::inputPackets(c.bytes, 1), 11u);
    EXPECT_EQ(counters::inputPackets(c.bytes, 64), 4242u);
    // Inputs are numbered 1 to 64: 0 and 65 lie outside and read as 0, not as a neighbouring word.
    EXPECT_EQ(counters::inputPackets(c.bytes, 0), 0u);
    EXPECT_EQ(counters::inputPackets(c.bytes, 65), 0u);

    struct Bad {
        const char* what;
        size_t size;
        uint8_t marker, page;
    } bad[] = {{"one byte short of input 64", counters::kPageSize - 1, 0x0F, 0x10},
               {"status page", 1072, 0x0F, 0x00},
               {"other marker", 1072, 0x0E, 0x10},
               {"empty", 0, 0, 0}};
    // Each bad answer is a copy of the good one with one thing changed, so a refusal can only come
    // from that change.
    for (const Bad& b : bad) {
        std::vector<uint8_t> v = c.bytes;
        v.resize(b.size);
        // An answer of 0 bytes has no bytes 22 and 23; the guard keeps the empty case from writing
        // past the end.
        if (v.size() > 23) {
            v[22] = b.marker;
            v[23] = b.page;
        }
        EXPECT_FALSE(counters::isCounterPage(v)) << b.what;
    }
    // 33 bytes end one byte before the last byte of the time word, so deviceTimeOf returns false.
    std::vector<uint8_t> tooShort(c.bytes.begin(), c.bytes.begin() + 33);
    EXPECT_FALSE(counters::deviceTimeOf(tooShort, t));
}

TEST(TrafficRates, PerSecondRatesBitRatesAndTheKeptMaximum)
{
    // Rows give the counts written into the answer and the expected outputs. In "one second later"
    // 2000 input packets in 1000 ms give 2000/s, 125 000 IP bytes give 1 000 000 bit/s, and 1000
    // ASI packets give 1000 × 188 × 8 = 1 504 000 bit/s. In these rows axisMax is the step's input
    // rate plus a tenth (2000 → 2200, 1000 → 1100). Each row that starts a new base expects a dt
    // of 1 ms, no rates and axisMax 0.
    struct Step {
        const char* what;
        uint64_t time;
        uint64_t inputPackets, multicast, ipBytes, asiPackets, rxErrors;
        int64_t dtMs;
        int32_t inputRate, multicastRate;
        int64_t packetsMax, axisMax, ipBitRate, asiBitRate;
        uint32_t resets = 0; // frames sent that set counters back
        bool newBase = false;
        uint64_t start = 0; // the measurement start time
        int shared = 0;     // the shared counters since the last step: 1 another page read the device time, 2 zeroed
    } steps[] = {
        // The first answer compares with zero counters and time 0.
        {"first", 10 * kSecond, 1000, 800, 0, 0, 0, 10000, 100, 80, 100, 110, 0, 0},
        {"one second later", 11 * kSecond, 3000, 2400, 125000, 1000, 2, 1000, 2000, 1600, 2000, 2200, 1000000,
         1504000},
        {"half a second, fewer packets", 11 * kSecond + kSecond / 2, 3500, 2800, 125000, 1000, 2, 500, 1000, 800,
         2000, 1100, 0, 0},
        // Equal device times: dt counts as 1 ms.
        {"equal times", 11 * kSecond + kSecond / 2, 3502, 2800, 125000, 1000, 2, 1, 2000, 0, 2000, 2200, 0, 0},
        // After a reset a reading only starts a new base: no rates, the kept maximum as it was.
        {"a counter went back", 12 * kSecond, 1502, 0, 125000, 1000, 0, 1, 0, 0, 2000, 0, 0, 0, 0, true},
        {"rates from the new base", 13 * kSecond, 2502, 500, 250000, 2000, 0, 1000, 1000, 500, 2000, 1100, 1000000,
         1504000},
        {"a reset sent in between", 14 * kSecond, 3502, 1000, 250000, 2000, 0, 1, 0, 0, 2000, 0, 0, 0, 1, true},
        {"the device time went back", 13 * kSecond, 4502, 1500, 250000, 2000, 0, 1, 0, 0, 2000, 0, 0, 0, 1, true},
        // A restart soon after a reset: every count ran on past the kept one, the start time is new.
        {"the start time changed", 14 * kSecond, 9000, 5000, 900000, 9000, 0, 1, 0, 0, 2000, 0, 0, 0, 1, true, 7},
        {"rates from the restarted base", 15 * kSecond, 10000, 5500, 1025000, 10000, 0, 1000, 1000, 500, 2000, 1100,
         1000000, 1504000, 1, false, 7},
        {"another page read the device time since", 16 * kSecond, 11000, 6000, 1150000, 11000, 0, 1, 0, 0, 2000, 0, 0,
         0, 1, true, 7, 1},
        {"a Stop of another page zeroed the shared counters", 17 * kSecond, 12000, 6500, 1275000, 12000, 0, 1, 0, 0,
         2000, 0, 0, 0, 1, true, 7, 2},
        {"rates again", 18 * kSecond, 13000, 7000, 1400000, 13000, 0, 1000, 1000, 500, 2000, 1100, 1000000, 1504000, 1,
         false, 7},
    };
    // All three carry state from step to step. prev holds the last answer's device time at index 0
    // and its table A words at their own indices, max the kept Packets max, and kept the counts of
    // the current base. They start empty, so the first answer is compared with zeros.
    Previous prev{};
    int64_t max = 0;
    counters::Counts kept;
    for (const Step& s : steps) {
        CounterAnswer c;
        c.time(s.time)
            .a(counters::kInputPackets, s.inputPackets)
            .a(4, s.multicast)
            .a(counters::kIpInputData, s.ipBytes)
            .a(counters::kAsiInputsData, s.asiPackets)
            .a(counters::kRxErrors, s.rxErrors)
            .a(counters::kCrcErrors, 9)
            .a(counters::kStartTime, s.start);
        // Case 1 puts a time half a second before this answer into prev[0], so it no longer
        // matches the base's time. Case 2 zeroes the array. Either way a new base is expected.
        if (s.shared == 1)
            prev[0] = static_cast<int64_t>(s.time - kSecond / 2);
        else if (s.shared == 2)
            prev.fill(0);
        // max comes back from the step before. That is how the 2000 of "one second later" stays as
        // Packets max through the slower steps and every new base.
        const counters::Traffic t = counters::trafficRates(c.bytes, prev, max, kept, s.resets);
        max = t.packetsMax;
        EXPECT_EQ(t.newBase, s.newBase) << s.what;
        EXPECT_EQ(t.dtMs, s.dtMs) << s.what;
        EXPECT_EQ(t.bars[kInputPacketsBar], s.inputRate) << s.what;
        EXPECT_EQ(t.bars[kMulticastBar], s.multicastRate) << s.what;
        EXPECT_EQ(t.packetsMax, s.packetsMax) << s.what;
        EXPECT_EQ(t.bars.back(), s.packetsMax) << s.what;
        EXPECT_EQ(t.axisMax, s.axisMax) << s.what;
        EXPECT_EQ(t.ipBitRate, s.ipBitRate) << s.what;
        EXPECT_EQ(t.asiBitRate, s.asiBitRate) << s.what;
        EXPECT_EQ(t.rxErrors, s.rxErrors) << s.what;
        EXPECT_EQ(t.crcErrors, 9u) << s.what;
        // Even a call that only starts a new base leaves this answer's time and input packets
        // count in prev.
        EXPECT_EQ(prev[0], static_cast<int64_t>(s.time)) << s.what;
        EXPECT_EQ(prev[counters::kInputPackets], static_cast<int64_t>(s.inputPackets)) << s.what;
    }
}

TEST(TrafficRates, HugeCounterJumpsSaturateAndTheBarKeepsTheLow32Bits)
{
    Previous prev{};
    CounterAnswer c;
    // The time is 1 tick after a zero prev, so dt counts as 1 ms. INT64_MAX packets in 1 ms
    // overflow any per-second rate.
    c.time(1).a(counters::kInputPackets, 0x7FFFFFFFFFFFFFFF).a(counters::kIpInputData, 0x7FFFFFFFFFFFFFFF);
    counters::Counts kept;
    const counters::Traffic t = counters::trafficRates(c.bytes, prev, 0, kept, 0);
    EXPECT_EQ(t.ipBitRate, INT64_MAX);
    EXPECT_EQ(t.axisMax, INT64_MAX);
    // The rate saturates at the largest 64-bit value, whose low 32 bits read -1.
    EXPECT_EQ(t.bars[kInputPacketsBar], -1);
}
