// The alarm cycle's evaluations of the counter pages and PID pages, the
// alarm grid texts and the alarm error report, from answers built by hand.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/Routines.h"
#include "measure/AlarmCycle.h"
#include "platform/DateTime.h"
#include "platform/MemStream.h"

using namespace tr290;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low n bytes of v big-endian at at, most significant first. Example: n = 4 and v =
// 0x01020304 give the bytes 01 02 03 04. The caller must leave room for n bytes.
void putBe(Bytes& b, size_t at, uint64_t v, int n = 8)
{
    for (int i = 0; i < n; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
}

// An alarm counter page or the counter page.
struct CounterAnswer {
    // A zero-filled answer with byte 22 = 0x0F, byte 23 = the page and byte 24 = 0x02.
    // WrongCounterAnswersAreNotRead shows that changing byte 22 or 23 makes the answer rejected.
    Bytes bytes = Bytes(kCounterAnswerSize, 0);
    explicit CounterAnswer(uint8_t page)
    {
        bytes[22] = 0x0F;
        bytes[23] = page;
        bytes[24] = 0x02;
    }
    // The device time sits big-endian at byte 26. Word A of input n is at 34 + 8(n-1) and word B
    // at 546 + 8(n-1), for inputs 1 to 64. Example: word A of input 5 is at byte 66.
    CounterAnswer& time(uint64_t ticks) { return putBe(bytes, 26, ticks), *this; }
    CounterAnswer& a(int input, uint64_t v) { return putBe(bytes, 34 + 8 * size_t(input - 1), v), *this; }
    CounterAnswer& b(int input, uint64_t v) { return putBe(bytes, 546 + 8 * size_t(input - 1), v), *this; }
};

// A PID memory page answer.
struct PidPage {
    // The PID page answer has six header bytes, 0x02 at byte 21, the page number as 4 big-endian
    // bytes at 22 and the device time at 30.
    Bytes bytes = Bytes(kPidPageAnswerSize, 0);
    explicit PidPage(uint32_t page)
    {
        std::memcpy(bytes.data(), "RUDiRE", 6);
        bytes[21] = 0x02;
        putBe(bytes, 22, page, 4);
    }
    PidPage& time(uint64_t ticks) { return putBe(bytes, 30, ticks), *this; }
    // Entry of a PID: the count and the words W0..W5.
    PidPage& entry(int pid, uint64_t count, std::array<uint32_t, 6> w = {})
    {
        // Each page holds 32 entries of 32 bytes from byte 38, and pid % 32 picks the slot.
        // Example: PID 101 goes in slot 5, at byte 198. The slot holds an 8-byte count, then six
        // 4-byte words.
        const size_t at = 38 + 32 * size_t(pid % 32);
        putBe(bytes, at, count);
        for (size_t i = 0; i < 6; ++i)
            putBe(bytes, at + 8 + 4 * i, w[i], 4);
        return *this;
    }
};

struct DataBase {
    MemStream db{kDataBaseSize};
    // m reads a signed 32-bit little-endian value at offset x in the block of an input, and set
    // writes one.
    int32_t m(int input, int64_t x) const { return static_cast<int32_t>(db.u32le(blockAt(input) + x)); }
    void set(int input, int64_t x, uint32_t v) { db.putU32le(blockAt(input) + x, v); }
};

// Device ticks per millisecond, as the rate steps below show: 1000 * kMs is one second.
constexpr uint64_t kMs = 200000;

} // namespace

// The measured value is the new count minus the kept one, modulo 2^32, with only 31 bits kept.
// Examples: 0xFFFFFFF0 to 0x10 gives 32; 10 to 3 gives 0xFFFFFFF9, kept as 0x7FFFFFF9.
TEST(AlarmCycle, CounterPagesGiveTheChangesOfTheRunningCounters)
{
    struct Case {
        const char* what;
        uint32_t before, now;
        int32_t measured;
    } cases[] = {
        {"wrapped once", 0xFFFFFFF0, 0x00000010, 32},
        {"unchanged", 1234, 1234, 0},
        {"plain rise", 7, 19, 12},
        {"whole range keeps 31 bits", 0, 0xFFFFFFFF, 0x7FFFFFFF},
        {"fell by 7 counts as a wrap", 10, 3, 0x7FFFFFF9},
    };
    for (const Case& c : cases) {
        DataBase d;
        // Sync losses in word A's high half, sync errors in its low half; CC errors in
        // word B's low half, transport errors in its high half; each with its own value.
        auto page = [&](uint32_t v, uint64_t t) {
            CounterAnswer p(0x13);
            p.time(t).a(5, uint64_t{v} << 32 | (v + 1u)).b(5, uint64_t{v + 3u} << 32 | (v + 2u));
            return p.bytes;
        };
        // The first page only sets the kept counts. The second gives the changes, stored at 8 + 16
        // * check in the input's block.
        ASSERT_TRUE(ComputeCounterDeltas(page(c.before, 0x0102030405060708), d.db, 0)) << c.what;
        ASSERT_TRUE(ComputeCounterDeltas(page(c.now, 0x1112131415161718), d.db, 0)) << c.what;
        for (int k : {SyncLoss, SyncError, CcError, TspError})
            EXPECT_EQ(d.m(5, 8 + 16 * k), c.measured) << c.what << " check " << k;
        // The device time of the latest counter page is kept big-endian at kDeviceTimeAt.
        EXPECT_EQ(d.db.u64be(kDeviceTimeAt), 0x1112131415161718u) << c.what;
        // The neighbouring inputs 4 and 6 must stay untouched.
        EXPECT_EQ(d.m(4, 8), 0) << c.what;
        EXPECT_EQ(d.m(6, 8), 0) << c.what;
    }
    // Each half of the two words counts into its own check.
    DataBase d;
    ASSERT_TRUE(ComputeCounterDeltas(CounterAnswer(0x13).bytes, d.db, 0));
    // From a zero base: word A's high half is sync loss (2) and its low half sync errors (5); word
    // B's high half is TS errors (7) and its low half CC errors (11).
    ASSERT_TRUE(ComputeCounterDeltas(CounterAnswer(0x13).a(9, 2ull << 32 | 5).b(9, 7ull << 32 | 11).bytes, d.db, 0));
    const std::pair<int, int32_t> halves[] = {{SyncLoss, 2}, {SyncError, 5}, {TspError, 7}, {CcError, 11}};
    for (auto [check, measured] : halves)
        EXPECT_EQ(d.m(9, 8 + 16 * check), measured) << "check " << check;
}

TEST(AlarmCycle, PatErrorsAreTheSumOfBothHalvesAndInputRatesUseTheDeviceTime)
{
    DataBase d;
    // PAT errors at offset 40 are the sum of the changes of both halves of word A, and word B is
    // ignored. Trace: 0 to (5, 7) gives 12; (5, 7) to (8, 0x10) gives 3 + 9; (8, 0x10) to (0x10,
    // 0x10) gives 8 + 0.
    ASSERT_TRUE(ComputeCounterDeltas2(CounterAnswer(0x14).a(2, 5ull << 32 | 7).b(2, ~0ull).bytes, d.db));
    EXPECT_EQ(d.m(2, 40), 12);
    ASSERT_TRUE(ComputeCounterDeltas2(CounterAnswer(0x14).a(2, 8ull << 32 | 0x10).bytes, d.db));
    EXPECT_EQ(d.m(2, 40), 3 + 9);
    ASSERT_TRUE(ComputeCounterDeltas2(CounterAnswer(0x14).a(2, 0x10ull << 32 | 0x10).bytes, d.db));
    EXPECT_EQ(d.m(2, 40), 8);

    // The rate in kbps at offset 136 is the rise of word B of input 64 times 1504, divided by the
    // milliseconds since the last page, never less than 1. Last step: 4000 packets over 1999.5 ms,
    // taken as 1999, gives 4000 * 1504 / 1999.
    struct Step {
        uint64_t time;
        uint64_t packets;
        int32_t kbps;
    } steps[] = {
        {1000 * kMs, 1000, 1504},             // 1000 packets in 1 s
        {1000 * kMs, 1010, 10 * 1504},        // no time passed: 1 ms
        {1000 * kMs + kMs / 2, 1011, 1504},   // under a millisecond: 1 ms
        {3000 * kMs, 1011 + 4000, 4000 * 1504 / 1999},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(ComputeInputRates(CounterAnswer(0x10).time(s.time).b(64, s.packets).bytes, d.db));
        EXPECT_EQ(d.m(64, 136), s.kbps) << s.time;
        // Input 63 gets no rate from input 64's counters.
        EXPECT_EQ(d.m(63, 136), 0);
    }
}

TEST(AlarmCycle, WrongCounterAnswersAreNotRead)
{
    struct Bad {
        const char* what;
        size_t size;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"one byte short", kCounterAnswerSize - 1, 0, 0},
        {"marker", kCounterAnswerSize, 22, 0x0E},
        {"another page", kCounterAnswerSize, 23, 0x12},
    };
    // Each bad answer is tried as each of the three pages. EXPECT_FALSE over the || demands that
    // all three functions refuse it, and the data base must keep every byte.
    for (const Bad& c : cases)
        for (uint8_t page : {uint8_t{0x13}, uint8_t{0x14}, uint8_t{0x10}}) {
            CounterAnswer p(page);
            p.time(5000 * kMs).a(1, ~0ull).b(1, ~0ull);
            if (c.at != 0)
                p.bytes[c.at] = c.value;
            p.bytes.resize(c.size);
            DataBase d;
            const Bytes before = d.db.bytes(0, kDataBaseSize);
            EXPECT_FALSE(ComputeCounterDeltas(p.bytes, d.db, 1) || ComputeCounterDeltas2(p.bytes, d.db) ||
                         ComputeInputRates(p.bytes, d.db))
                << c.what << " page " << int(page);
            EXPECT_EQ(d.db.bytes(0, kDataBaseSize), before) << c.what;
        }
}

TEST(AlarmCycle, PassStoresOfThePidPages)
{
    constexpr int c = 3;
    DataBase d;
    setLimit(d.db, c, SearchPid, 100);
    setLimit(d.db, c, WatchedPid, 101);
    setLimit(d.db, c, AppearPid, 8189);
    const uint32_t watchedPage = pidPageOf(c, 101);
    // The test pins the page of input 3, PID 101, to 2 * 256 + 3. The search PID 100 is read from
    // the same page.
    ASSERT_EQ(watchedPage, 2u * 256 + 3);

    // Search PID, twice: the second cycle counts the change.
    for (uint64_t count : {500ull, 740ull})
        ASSERT_TRUE(storePass(Pass::SearchPid, PidPage(watchedPage).entry(100, count).bytes, c, 100, d.db));
    // The search PID count rose from 500 to 740, and the change of 240 is stored both at 72 and at
    // 88.
    EXPECT_EQ(d.m(c, 72), 240);
    EXPECT_EQ(d.m(c, 88), 240);

    // CRC counts of PIDs 0, 16 and 17, 24 bits each; other PIDs are not counted.
    auto crcPage = [&](uint32_t n0, uint32_t n16, uint32_t n17) {
        return PidPage(pidPageOf(c, 0))
            .entry(0, 1, {0, 0, 0, 0, 0xF0000000 | n0, 0})
            .entry(16, 1, {0, 0, 0, 0, n16, 0})
            .entry(17, 1, {0, 0, 0, 0, n17, 0})
            .entry(18, 1, {0, 0, 0, 0, 999, 0})
            .bytes;
    };
    ASSERT_TRUE(storePass(Pass::Crc, crcPage(1, 2, 3), c, 0, d.db));
    // From a zero base, 1 + 2 + 3 = 6. Then 1→4, 2→2 and 3→10 give 3 + 0 + 7.
    EXPECT_EQ(d.m(c, 120), 6);
    ASSERT_TRUE(storePass(Pass::Crc, crcPage(4, 2, 10), c, 0, d.db));
    EXPECT_EQ(d.m(c, 120), 3 + 0 + 7);
    for (uint32_t n0 : {0xFFFFFAu, 0x000005u}) // the count runs on past its top
        ASSERT_TRUE(storePass(Pass::Crc, crcPage(n0, 2, 10), c, 0, d.db));
    // After 0xFFFFFA, the count 5 wraps within 24 bits: 5 - 0xFFFFFA mod 2^24 = 11, and PIDs 16
    // and 17 did not change.
    EXPECT_EQ(d.m(c, 120), 11);
    // An erase of the input's PID memory between two cycles sets counts back: a new base,
    // neither measured nor reported against the limit 0; the next cycle counts 3 again.
    AlarmCodes crcCodes{};
    // Input c is tested for CRC errors, and the cycle number is 5 because cycles 0 and 1 report
    // nothing.
    crcCodes[c - 1] = kTested | 1u << CrcError;
    d.db.putU32le(kCycleNumberAt, 5);
    const struct {
        const char* name;
        std::array<uint32_t, 3> erased, next; // PIDs 0, 16, 17
    } erases[] = {{"the PAT's and the SDT's went back", {0, 2, 1}, {3, 2, 1}},
                  {"only the PAT's", {0, 2, 1}, {1, 4, 1}},
                  {"only the NIT's", {1, 0, 1}, {1, 3, 1}},
                  {"only the SDT's", {1, 3, 0}, {1, 3, 3}}};
    // An erase keeps the last measured value and reports nothing, though that value exceeds the
    // limit 0. The next page measures 3. Example, PAT only: 0→1, 2→4 and 1→1 give 1 + 2 + 0.
    int32_t measured = 11;
    for (const auto& e : erases) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(storePass(Pass::Crc, crcPage(e.erased[0], e.erased[1], e.erased[2]), c, 0, d.db));
        EXPECT_EQ(d.m(c, 120), measured);
        EXPECT_FALSE(errorReport(d.db, crcCodes, 10, false).violations);
        ASSERT_TRUE(storePass(Pass::Crc, crcPage(e.next[0], e.next[1], e.next[2]), c, 0, d.db));
        // The measured value is also kept for the next erase case's first check.
        EXPECT_EQ(measured = d.m(c, 120), 3);
        EXPECT_TRUE(errorReport(d.db, crcCodes, 10, false).violations);
    }

    // Watched PID: scrambled flag, CC errors (28 bits), rate over the page times, distance.
    // An entry read first, of another PID or whose count went back only starts a new base: not reported.
    AlarmCodes codes{};
    codes[c - 1] = kTested | 1u << PidCcError;
    d.db.putU32le(kCycleNumberAt, 5);
    struct Watch {
        uint64_t time, count;
        uint32_t w0, w3, w4;
        int32_t scrambled, cc, kbps, ms;
        int pid = 101;
        bool newBase = false;
    } watches[] = {
        {1000 * kMs, 2000, 0xA0000005, 3052, 1u << 29, 1, 0, 0, 1000, 101, true},
        {2000 * kMs, 3000, 0x10000007, 1, 0xDFFFFFFF, 0, 2, 1504, 0},
        {2000 * kMs, 3001, 0x00000007, 0xFFFFFFFF, 0, 0, 0, 1504, 0},
        // The 28-bit count runs on past its top.
        {3000 * kMs, 3001, 0x0FFFFFFE, 0, 0, 0, 0x0FFFFFF7, 0, 0},
        {4000 * kMs, 3001, 0x00000003, 0, 0, 0, 5, 0, 0},
        {5000 * kMs, 5000, 0x00000001, 0, 0, 0, 5, 0, 0, 102, true},
        {6000 * kMs, 7000, 0x00000004, 0, 0, 0, 3, 3008, 0, 102},
        {7000 * kMs, 100, 0x00000009, 0, 0, 0, 3, 3008, 0, 102, true},
    };
    // W0's low 28 bits count CC errors, and the rate is the rise of the count times 1504 per
    // elapsed millisecond. Examples: 5→7 gives 2 and 1000 packets in 1000 ms give 1504;
    // 0x0FFFFFFE→3 wraps to 5; PID 102's 2000 packets in 1000 ms give 3008. A new base keeps the
    // values before it.
    for (const Watch& s : watches) {
        ASSERT_TRUE(storePass(Pass::WatchedPid,
                              PidPage(watchedPage).time(s.time).entry(s.pid, s.count, {s.w0, 0, 0, s.w3, s.w4, 0}).bytes,
                              c, s.pid, d.db));
        EXPECT_EQ(d.m(c, 152), s.scrambled) << s.count;
        EXPECT_EQ(d.m(c, 168), s.cc) << s.count;
        EXPECT_EQ(d.m(c, 184), s.kbps) << s.count;
        EXPECT_EQ(d.m(c, 200), s.ms) << s.count;
        // A violation is expected only when CC errors were measured by a read that did not just
        // set a new base.
        EXPECT_EQ(errorReport(d.db, codes, 10, false).violations, s.cc != 0 && !s.newBase) << s.count;
    }

    // Appear PID.
    for (uint64_t count : {0ull, 0ull, 17ull})
        ASSERT_TRUE(storePass(Pass::AppearPid, PidPage(pidPageOf(c, 8189)).entry(8189, count).bytes, c, 8189, d.db));
    // The Appear PID count of the last page, 17, is stored at offset 216.
    EXPECT_EQ(d.m(c, 216), 17);

    // A page of another PID, another input or cut short is not read.
    const Bytes before = d.db.bytes(0, kDataBaseSize);
    Bytes cut = PidPage(watchedPage).entry(101, 9999).bytes;
    cut.resize(kPidPageAnswerSize - 1);
    EXPECT_FALSE(storePass(Pass::WatchedPid, cut, c, 101, d.db));
    EXPECT_FALSE(storePass(Pass::WatchedPid, PidPage(watchedPage + 1).entry(101, 9999).bytes, c, 101, d.db));
    EXPECT_FALSE(storePass(Pass::SearchPid, PidPage(watchedPage).entry(100, 9999).bytes, c + 1, 100, d.db));
    EXPECT_FALSE(storePass(Pass::AppearPid, PidPage(watchedPage).entry(100, 9999).bytes, 65, 100, d.db));
    EXPECT_EQ(d.db.bytes(0, kDataBaseSize), before);
}

TEST(AlarmCycle, PassesPickTheInputsWhoseChecksAskForThem)
{
    // codes is indexed by input minus one. Input 5's PidPackets bit puts it in the search PID
    // pass, input 21's PidDistance bit in the watched PID pass, and input 31, with counter checks
    // only, is in no pass.
    AlarmCodes codes{};
    codes[1] = 1u << SearchPid;
    codes[4] = 1u << PidPackets | kTested;
    codes[9] = 1u << CrcError;
    codes[20] = 1u << PidDistance;
    codes[63] = 1u << AppearPid | 1u << WatchedPid;
    codes[30] = kTested | 0x0F; // counter checks only: no page
    struct Case {
        Pass pass;
        int from, next;
    } cases[] = {
        {Pass::SearchPid, 1, 2},   {Pass::SearchPid, 3, 5},  {Pass::SearchPid, 6, 0},  {Pass::Crc, 1, 10},
        {Pass::Crc, 11, 0},        {Pass::WatchedPid, 1, 21}, {Pass::WatchedPid, 22, 64}, {Pass::AppearPid, 64, 64},
        {Pass::AppearPid, 65, 0},
    };
    // nextInputOf gives the first input from `from` on that needs the pass, or 0 if none is left.
    // The kTested bit does not matter: input 2 is picked without it.
    for (const Case& c : cases)
        EXPECT_EQ(nextInputOf(codes, c.pass, c.from), c.next) << int(c.pass) << " from " << c.from;
}

TEST(AlarmCycle, StatusGridTextsOfTheCheckBits)
{
    DataBase d;
    constexpr int c = 7;
    const std::pair<int64_t, uint32_t> values[] = {{8, 1},   {24, 2},     {40, 3},   {56, 4},    {76, 100},
                                                   {72, 0},  {104, 6},    {120, 7},  {136, 38500}, {156, 4097},
                                                   {152, 1}, {168, 0},    {184, 2100}, {200, 12}, {220, 8189},
                                                   {216, 0}};
    for (auto [x, v] : values)
        d.set(c, x, v);
    using Row = std::array<std::string, kChecks>;
    // With no check bits, and also with only kTested, only the counter columns 0, 1, 3 and 6 and
    // the input rate show values. The other columns are empty, and the last one is a single space.
    const Row none = {"  1", "  2", "", "  4", "", "", "  6", "", " 38 500 kbps", "", "", "", "", " "};
    EXPECT_EQ(statusRowTexts(d.db, c, 0), none);
    EXPECT_EQ(statusRowTexts(d.db, c, kTested), none);

    const Row all = {"  1",      "  2",         "  3",         "  4",       " PID: 100", " Not found",
                     "  6",      "  7",         " 38 500 kbps", " 4 097 Scrambled", " No Error",
                     " 2 100 kbps", " 12 ms", "    - "};
    // 0x3FFF sets all 14 check bits, so every column shows its text, such as " Not found" for a
    // search PID count of 0.
    EXPECT_EQ(statusRowTexts(d.db, c, 0x3FFF), all);

    // Only bits 10..12 of the watched PID: its PID column stays empty.
    const Row distanceOnly = statusRowTexts(d.db, c, 1u << PidDistance);
    EXPECT_EQ(distanceOnly[9], "");
    EXPECT_EQ(distanceOnly[10], " No Error");
    EXPECT_EQ(distanceOnly[12], " 12 ms");

    d.set(c, 72, 33);
    d.set(c, 152, 0);
    d.set(c, 168, 5);
    d.set(c, 216, 2);
    // A search PID count of 33, a watched PID that is not scrambled with 5 CC errors, and an
    // Appear PID count of 2 give the texts below.
    const Row found = statusRowTexts(d.db, c, 1u << PidPackets | 1u << WatchedPid | 1u << AppearPid);
    EXPECT_EQ(found[4], " PID: 100");
    EXPECT_EQ(found[5], "  33");
    EXPECT_EQ(found[9], " 4 097 Free");
    EXPECT_EQ(found[10], " CC Err: 5");
    EXPECT_EQ(found[13], " PID:  8 189 (2)");
}

namespace {

// Fixture with a fixed device time written big-endian at kDeviceTimeAt, deviceDate as its expected
// text, the start time stored as the 8 raw bytes of a double in days, low word first, and a
// repetition of 20 seconds.
struct Report {
    DataBase d;
    AlarmCodes codes{};
    std::string deviceDate;
    Report()
    {
        const int64_t ticks = DeviceTicksFromDate({2026, 12, 9, 10, 30, 15, 0});
        Bytes t(8);
        putBe(t, 0, static_cast<uint64_t>(ticks));
        d.db.seek(kDeviceTimeAt);
        d.db.write(t);
        deviceDate = "2026-12-09  10:30:15";
        const double start = datePartsToDays({2026, 12, 9, 9, 0, 0, 0});
        uint64_t raw = 0;
        std::memcpy(&raw, &start, 8);
        d.db.putU32le(kStartTimeAt, static_cast<uint32_t>(raw));
        d.db.putU32le(kStartTimeAt + 4, static_cast<uint32_t>(raw >> 32));
        d.db.putU32le(kRepetitionAt, 20);
    }
    void cycle(uint32_t n) { d.db.putU32le(kCycleNumberAt, n); }
};

} // namespace

TEST(AlarmCycle, ReadingsAfterAResetOrAClockThatWentBackOnlyStartANewBase)
{
    // Three cycles read counts of 9000, the case's count, reset count and device time, then 10 more a second later.
    const struct {
        const char* name;
        uint32_t resets;
        uint64_t time;
        bool newBase;
        uint64_t count = 9030;
        uint64_t start = 50000 * kMs; // the measurement start time on page 0x10
    } cases[] = {{"nothing in between", 4, 101000 * kMs, false}, {"same device time", 4, 100000 * kMs, false},
                 {"a reset sent in between", 5, 101000 * kMs, true}, {"device time went back", 4, 99999 * kMs, true},
                 {"a restart: the counts went back, the time moved on", 4, 101000 * kMs, true, 30},
                 {"a restart: the counts ran on past the kept ones, the start time changed", 4, 101000 * kMs, true,
                  9030, 100900 * kMs}};
    constexpr int c = 2;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Report r;
        r.cycle(5);
        r.codes[c - 1] = kTested | 1u << CcError;
        setLimit(r.d.db, c, SearchPid, 100);
        // The measured PAT errors, CC errors, search PID packets and input rate of a cycle.
        auto cycle = [&](uint32_t resets, uint64_t t, uint64_t count, uint64_t start) {
            ComputeCounterDeltas(CounterAnswer(0x13).time(t).b(c, count).bytes, r.d.db, resets);
            ComputeCounterDeltas2(CounterAnswer(0x14).a(c, count).bytes, r.d.db);
            // Word A of input 1 on page 0x10 is the measurement start time.
            ComputeInputRates(CounterAnswer(0x10).time(t).a(1, start).b(c, count).bytes, r.d.db);
            storePass(Pass::SearchPid, PidPage(pidPageOf(c, 100)).entry(100, count).bytes, c, 100, r.d.db);
            return std::array{r.d.m(c, 40), r.d.m(c, 56), r.d.m(c, 72), r.d.m(c, 136)};
        };
        auto first = cycle(4, 100000 * kMs, 9000, 50000 * kMs);
        // 77 is written over the stored CC errors so that a new base, which keeps the stored
        // values, is seen as an unchanged result.
        r.d.set(c, 56, static_cast<uint32_t>(first[1] = 77)); // CC errors over the limit 0, kept from before
        // A new base comes from a changed reset count, a device time that went back, counts that
        // went back, or a changed start time. An equal device time alone is not one.
        EXPECT_EQ(cycle(k.resets, k.time, k.count, k.start) == first, k.newBase);
        // Without a new base, the 30 new CC errors exceed the limit 0 and give report lines.
        EXPECT_EQ(errorReport(r.d.db, r.codes, 10, false).lines.empty(), k.newBase);
        // One second later, 10 more counts give 10 CC errors in every case, measured against the
        // second cycle.
        EXPECT_EQ(cycle(k.resets, k.time + 1000 * kMs, k.count + 10, k.start)[1], 10);
    }
}

TEST(AlarmCycle, ReportHeaderAndCycleNumber)
{
    Report r;
    // Each errorReport call moves the stored cycle number on by one. This call, at cycle 0,
    // returns the header lines.
    ReportRun run = errorReport(r.d.db, r.codes, 0, true);
    ASSERT_TRUE(run.header);
    const std::vector<std::string> header = {"\t\t\tTransport Stream Error Report",
                                             "\t\t\t-------------------------------------",
                                             " ",
                                             " Start Time: \t\t2026-12-09  09:00:00\t\tDate: 2026-12-09  10:30:15",
                                             " Repetition Time: \t\t20 sec",
                                             " User Comment: \t",
                                             " ",
                                             " Channel\t\tDate \t\tErrors:"};
    EXPECT_EQ(run.lines, header);
    EXPECT_EQ(run.cycle, 0u);
    EXPECT_DOUBLE_EQ(run.startTime, datePartsToDays({2026, 12, 9, 9, 0, 0, 0}));
    EXPECT_EQ(r.d.db.u32le(kCycleNumberAt), 1u);

    // Cycles 0 and 1 report nothing, whatever the values.
    r.codes[0] = kTested | 1u << SyncLoss;
    setLimit(r.d.db, 1, SyncLoss, 0);
    r.d.set(1, 8, 9);
    // At cycle 1 the header is still given and the sync loss of 9, over the limit 0, is not
    // reported. At cycle 2 there is no header and the violation is reported, followed by a dashed
    // line when the last argument is true.
    run = errorReport(r.d.db, r.codes, 4, true);
    EXPECT_TRUE(run.header);
    EXPECT_FALSE(run.violations);
    EXPECT_EQ(run.lines.size(), header.size());
    run = errorReport(r.d.db, r.codes, 9, true);
    EXPECT_FALSE(run.header);
    EXPECT_EQ(run.cycle, 2u);
    EXPECT_EQ(run.lines, std::vector<std::string>({" Ch 1\t" + r.deviceDate + "\tSync Loss: 9\t",
                                                   "---------------------------------------------------"}));
    EXPECT_EQ(r.d.db.u32le(kCycleNumberAt), 3u);
    // cycleNumberText groups thousands with spaces.
    EXPECT_EQ(cycleNumberText(1234567), "Cycle Number: 1 234 567");

    // No start time before a cycle started; then the first cycle's start.
    Report fresh;
    // A zero start time leaves the start field empty. noteCycleStart is called twice, and only the
    // first start appears in the header.
    fresh.d.db.putU32le(kStartTimeAt, 0);
    fresh.d.db.putU32le(kStartTimeAt + 4, 0);
    EXPECT_EQ(errorReport(fresh.d.db, fresh.codes, 0, true).lines[3], " Start Time: \t\t\t\tDate: " + fresh.deviceDate);
    noteCycleStart(fresh.d.db, datePartsToDays({2026, 12, 9, 9, 0, 0, 0}));
    noteCycleStart(fresh.d.db, datePartsToDays({2026, 12, 9, 9, 0, 20, 0}));
    EXPECT_EQ(errorReport(fresh.d.db, fresh.codes, 0, true).lines[3], header[3]);
}

TEST(AlarmCycle, ReportTextOfEachViolation)
{
    struct Case {
        int check;
        int32_t limit;
        uint32_t measured;
        // Counter checks fail above the limit and minimum-rate checks below it. The search PID
        // fails at a count of 0, PID packets fail below the limit, the watched PID fails when
        // scrambled, and the Appear PID with a count of 0 gives nothing.
        const char* text; // empty: no violation
    } cases[] = {
        {SyncLoss, 3, 4, "Sync Loss: 4"},
        {SyncLoss, 3, 3, ""},
        {SyncError, 8, 9, "Sync Error: 9"},
        {PatError, 2, 3, "PAT Error: 3"},
        {CcError, 0, 1, "CC Error: 1"},
        {CcError, 50, 50, ""},
        {SearchPid, 100, 0, "PID = 100 not found !"},
        {SearchPid, 100, 1, ""},
        {PidPackets, 10, 0, "Number of Packets: 0 at PID = 4097"},
        {PidPackets, 10, 10, ""},
        {TspError, 20, 21, "TPS Error: 21"},
        {CrcError, 5, 6, "CRC Error: 6"},
        {InputRateMin, 38000, 37999, "Input DR min Error: 37999 kbps "},
        {InputRateMin, 38000, 38000, ""},
        {WatchedPid, 4101, 1, "PID: 4 101 Scrambled "},
        {WatchedPid, 4101, 0, ""},
        {PidCcError, 3, 4, "PID=1 234 CC Error: 4"},
        {PidRateMin, 2000, 1999, "PID=1 234 DR: 1999 kbps "},
        {PidDistance, 12, 13, "PID=1 234 Distance: 13 ms "},
        {PidDistance, 12, 12, ""},
        {AppearPid, 8189, 0, ""},
        {CcError, -1, 0, "CC Error: 0"}, // limits compare as signed
    };
    for (const Case& c : cases) {
        Report r;
        r.cycle(5);
        constexpr int input = 12;
        // The PIDs the texts name: search PID 4097 unless the case sets it, watched PID 1234.
        setLimit(r.d.db, input, SearchPid, 4097);
        setLimit(r.d.db, input, WatchedPid, 1234);
        setLimit(r.d.db, input, c.check, c.limit);
        r.d.set(input, 8 + 16 * c.check, c.measured);
        r.codes[input - 1] = kTested | 1u << c.check;
        // An untested input with the same values is measured but never reported.
        r.codes[input] = 1u << c.check;
        const ReportRun run = errorReport(r.d.db, r.codes, 10, false);
        if (*c.text == '\0') {
            EXPECT_TRUE(run.lines.empty()) << c.check << " " << c.measured;
            EXPECT_FALSE(run.violations);
            continue;
        }
        EXPECT_TRUE(run.violations);
        EXPECT_EQ(run.lines, std::vector<std::string>({" Ch 12\t" + r.deviceDate + "\t" + c.text + "\t"}))
            << c.check;
    }

    // Several violations of one input in bit order on one line; a tested input without checks gives none.
    Report r;
    r.cycle(2);
    r.codes[0] = kTested | 1u << SyncLoss | 1u << TspError;
    r.codes[1] = kTested;
    r.d.set(1, 8, 7);
    r.d.set(1, 104, 30);
    setLimit(r.d.db, 1, TspError, 20);
    // Input 1's two violations share one line in check-bit order, input 2 with kTested and no
    // checks adds nothing, and true adds the dashed line.
    const ReportRun run = errorReport(r.d.db, r.codes, 10, true);
    EXPECT_EQ(run.lines, std::vector<std::string>({" Ch 1\t" + r.deviceDate + "\tSync Loss: 7\tTPS Error: 30\t",
                                                   "---------------------------------------------------"}));
}
