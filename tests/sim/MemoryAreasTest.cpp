// Memory page answers of every area of the device memory map.

#include <gtest/gtest.h>
#include <map>
#include <set>

#include "DeviceFixture.h"
#include "TsCheck.h"
#include "sim/InputProfile.h"

using namespace simtest;

namespace {

constexpr uint32_t pidPage(int ch, uint32_t b) { return static_cast<uint32_t>(ch - 1) * 256 + b; }
constexpr uint32_t psiPage(int ch, uint32_t p) { return 0x4000 + static_cast<uint32_t>(ch - 1) * 1024 + p; }
constexpr uint32_t pcrPage(int ch, uint32_t p) { return 0x14000 + static_cast<uint32_t>(ch - 1) * 128 + p; }
constexpr uint32_t arrivalPage(int ch, uint32_t p) { return 0x16000 + static_cast<uint32_t>(ch - 1) * 128 + p; }
constexpr uint32_t ringPage(int n, uint32_t p) { return 0x18000 + static_cast<uint32_t>(n - 1) * 8192 + p; }

class MemoryTest : public DeviceTest {
protected:
    void eraseRange(uint32_t first, uint32_t count)
    {
        for (uint32_t done = 0; done < count; done += 128) {
            Bytes f = frame({});
            for (uint32_t p = done; p < std::min(count, done + 128); ++p) {
                const Bytes r = frame({memoryErase(first + p)});
                f.insert(f.end(), r.begin() + 22, r.end());
            }
            const Bytes req = frame({answerRequest(0)});
            f.insert(f.end(), req.begin() + 22, req.end());
            ASSERT_TRUE(send(f));
        }
    }
    // The 16-byte time records of a 128-page ring (or of its first pages), slot by slot.
    std::vector<std::pair<uint64_t, uint64_t>> ring(uint32_t first, uint32_t pages = 128)
    {
        std::vector<std::pair<uint64_t, uint64_t>> slots;
        for (uint32_t p = 0; p < pages; ++p) {
            const Bytes m = memory(first + p);
            for (size_t j = 0; j < 64; ++j)
                slots.emplace_back(rd(m, 38 + 16 * j, 8), rd(m, 38 + 16 * j + 8, 8));
        }
        return slots;
    }
    Bytes status4() { return page(0x04); }
    // Packet records with an arrival stamp in the first pages of a collector ring.
    int recordsIn(int collector, uint32_t pages)
    {
        int n = 0;
        for (uint32_t p = 0; p < pages; ++p) {
            const Bytes m = memory(ringPage(collector, p));
            for (size_t j = 0; j < 4; ++j)
                n += rd(m, 38 + 256 * j + 192, 8) != 0;
        }
        return n;
    }
};

TEST_F(MemoryTest, PageAnswerHasHeaderAndData)
{
    advanceMs(7);
    const Bytes a = memory(0x14005);
    ASSERT_EQ(a.size(), 1062u);
    EXPECT_EQ(text(a, 0, 6), "RUDiRE");
    EXPECT_EQ(a[21], 0x02);
    EXPECT_EQ(rd(a, 22, 4), 0x14005u);
    EXPECT_EQ(rd(a, 30, 8), clockNow());
}

TEST_F(MemoryTest, PagesOutsideTheMemoryMapReadAsZero)
{
    for (uint32_t p : {0x20000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        const Bytes a = memory(p);
        ASSERT_EQ(a.size(), 1062u);
        for (size_t i = 38; i < a.size(); ++i)
            ASSERT_EQ(a[i], 0) << p;
    }
}

TEST_F(MemoryTest, PidEntriesCountFromTheErase)
{
    eraseRange(pidPage(2, 0), 256);
    const uint64_t erasedAt = clockNow();
    advanceMs(1000);
    const Bytes one = memory(pidPage(2, 0));
    advanceMs(1000);
    const Bytes two = memory(pidPage(2, 0));
    const uint64_t pageTime = rd(two, 30, 8);
    // PID 0 (entry 0) carries the PAT; PID 5 nothing.
    const uint64_t count1 = rd(one, 38, 8);
    const uint64_t count2 = rd(two, 38, 8);
    EXPECT_GT(count1, 0u);
    EXPECT_EQ(count2, 2 * count1);
    EXPECT_EQ(rd(two, 38 + 8, 8) >> 60, (count2 - 1) & 0x0F) << "last continuity counter";
    EXPECT_EQ(rd(two, 38 + 8, 8) & 0x0FFFFFFFFFFFFFFFULL, 0u) << "no errors";
    EXPECT_EQ(rd(two, 38 + 16, 8) >> 32, 0u) << "no last error";
    EXPECT_GT(rd(two, 38 + 16, 8) & 0xFFFFFFFF, 0u) << "largest packet distance";
    const uint64_t lastPacketBits = rd(two, 38 + 24, 8) & 0xFFFFFFFF;
    EXPECT_LE(lastPacketBits, (pageTime >> 16) & 0xFFFFFFFF);
    EXPECT_GE(lastPacketBits, (erasedAt >> 16) & 0xFFFFFFFF);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(rd(two, 38 + 32 * 5 + i, 1), 0u);
}

TEST_F(MemoryTest, ErasedPidPageStartsAtZero)
{
    const Bytes a = ask({memoryErase(pidPage(3, 0)), memoryRead(pidPage(3, 0))});
    for (size_t i = 38; i < a.size(); ++i)
        ASSERT_EQ(a[i], 0) << i;
    // The pages not erased keep counting.
    bool counting = false;
    for (uint32_t b = 0; b < 256 && !counting; ++b) {
        const Bytes m = memory(pidPage(3, b));
        for (size_t e = 0; e < 32; ++e)
            counting |= rd(m, 38 + 32 * e, 8) > 0;
    }
    EXPECT_TRUE(counting);
}

TEST_F(MemoryTest, MemoryEraseAllClearsEveryArea)
{
    const Bytes ack = ask({{0x0624, {0, 0}}, {0x0622, {0, 0}}, answerRequest(0)});
    EXPECT_EQ(rd(ack, 21, 4), 0x020F0002u);
    for (uint32_t p : {pidPage(1, 0), pidPage(64, 255), pcrPage(1, 0), arrivalPage(64, 127), psiPage(1, 0)}) {
        const Bytes m = memory(p);
        for (size_t i = 38; i < m.size(); ++i)
            ASSERT_EQ(m[i], 0) << std::hex << p;
    }
    const Bytes index = status4();
    for (size_t i = 22 + 260; i < 22 + 516; ++i)
        EXPECT_EQ(index[i], 0) << "ring indices back at slot 0";
}

TEST_F(MemoryTest, PcrRingRecordsAndWriteIndex)
{
    const int ch = 2;
    eraseRange(pcrPage(ch, 0), 128);
    const uint64_t erasedAt = clockNow();
    advanceMs(1000);
    const uint64_t index = rd(status4(), 22 + 258 + 2 * ch, 2) & 0x1FFF;
    const auto slots = ring(pcrPage(ch, 0));
    size_t written = 0;
    while (written < slots.size() && slots[written].first != 0)
        ++written;
    EXPECT_GT(written, 0u);
    EXPECT_EQ(index, written) << "the write index is the next free slot";
    for (size_t k = written; k < slots.size(); ++k)
        ASSERT_EQ(slots[k].first, 0u) << k;

    // The PIDs with PCRs are the ones the PID data flags as carrying PCRs.
    std::set<uint16_t> pcrPids;
    for (uint32_t b = 0; b < 256; ++b) {
        const Bytes m = memory(pidPage(ch, b));
        for (size_t e = 0; e < 32; ++e)
            if (rd(m, 38 + 32 * e, 8) && (rd(m, 38 + 32 * e + 24, 8) >> 62 & 1))
                pcrPids.insert(static_cast<uint16_t>(b * 32 + e));
    }
    ASSERT_FALSE(pcrPids.empty());
    std::map<uint16_t, std::pair<uint64_t, uint64_t>> previous; // PID -> stamp, PCR in 27 MHz periods
    uint64_t lastStamp = 0, lastCounter = 0;
    for (size_t k = 0; k < written; ++k) {
        const uint64_t stamp = slots[k].first & 0xFFFFFFFFFFULL;
        const uint64_t counter = slots[k].first >> 40;
        const auto pid = static_cast<uint16_t>(slots[k].second >> 48 & 0x1FFF);
        const uint64_t pcr = (slots[k].second >> 9 & 0x1FFFFFFFFULL) * 300 + (slots[k].second & 0x1FF);
        EXPECT_TRUE(pcrPids.count(pid)) << pid;
        EXPECT_LT(slots[k].second & 0x1FF, 300u) << "extension";
        EXPECT_GE(stamp, erasedAt & 0xFFFFFFFFFFULL);
        EXPECT_GE(stamp, lastStamp);
        EXPECT_GE(counter, lastCounter);
        lastStamp = stamp;
        lastCounter = counter;
        if (previous.count(pid)) {
            // The program clock advances 27 periods per 200 device ticks.
            const auto [s0, p0] = previous[pid];
            const int64_t byStamp = static_cast<int64_t>(stamp - s0) * 27 / 200;
            EXPECT_LE(std::abs(static_cast<int64_t>(pcr - p0) - byStamp), 1) << k;
        }
        previous[pid] = {stamp, pcr};
    }
    EXPECT_EQ(previous.size(), pcrPids.size());
}

TEST_F(MemoryTest, PcrRingWrapsRoundItsSlots)
{
    const int ch = 5;
    eraseRange(pcrPage(ch, 0), 128);
    advanceMs(200000); // more than 8192 records
    const uint64_t index = rd(status4(), 22 + 258 + 2 * ch, 2) & 0x1FFF;
    const auto slots = ring(pcrPage(ch, 0));
    for (const auto& s : slots)
        ASSERT_NE(s.first, 0u);
    // The slot at the write index holds the oldest record, the one before it the newest.
    const uint64_t newest = slots[(index + 8191) % 8192].first & 0xFFFFFFFFFFULL;
    const uint64_t oldest = slots[index].first & 0xFFFFFFFFFFULL;
    for (const auto& s : slots) {
        EXPECT_LE(s.first & 0xFFFFFFFFFFULL, newest);
        EXPECT_GE(s.first & 0xFFFFFFFFFFULL, oldest);
    }
}

// A signed difference of two 40-bit arrival stamps.
int64_t stampMove(uint64_t to, uint64_t from)
{
    const uint64_t d = (to - from) & 0xFFFFFFFFFFULL;
    return d >= (1ULL << 39) ? static_cast<int64_t>(d) - (1LL << 40) : static_cast<int64_t>(d);
}

TEST_F(MemoryTest, PcrJitterMovesOnlyTheArrivalStampsWithinItsReach)
{
    const int ch = 2;
    eraseRange(pcrPage(ch, 0), 128);
    advanceMs(2000); // 150 records, of which the first two pages hold 128
    const auto exact = ring(pcrPage(ch, 0), 2);
    ASSERT_NE(exact.back().first, 0u);
    struct Case {
        int ns;
        int64_t reachTicks; // whole 5 ns ticks within the jitter
    };
    for (const Case c : {Case{1000000, 200000}, Case{1000, 200}, Case{7, 1}, Case{4, 0}}) {
        device->setPcrJitterNs(c.ns);
        const auto first = ring(pcrPage(ch, 0), 2);
        advanceMs(1000);
        EXPECT_EQ(ring(pcrPage(ch, 0), 2), first) << c.ns << " ns: a record keeps its stamp from read to read";
        int64_t low = 0, high = 0;
        for (size_t k = 0; k < first.size(); ++k) {
            EXPECT_EQ(first[k].second, exact[k].second) << c.ns << " ns: the PCR word stays";
            EXPECT_EQ(first[k].first >> 40, exact[k].first >> 40) << c.ns << " ns: the packet counter stays";
            const int64_t move = stampMove(first[k].first, exact[k].first);
            low = std::min(low, move);
            high = std::max(high, move);
        }
        EXPECT_GE(low, -c.reachTicks) << c.ns;
        EXPECT_LE(high, c.reachTicks) << c.ns;
        if (c.reachTicks > 0) {
            // The moves spread over the reach both ways.
            EXPECT_LT(2 * low, -c.reachTicks) << c.ns;
            EXPECT_GT(2 * high, c.reachTicks) << c.ns;
        }
    }
    device->setPcrJitterNs(0);
    EXPECT_EQ(ring(pcrPage(ch, 0), 2), exact) << "no jitter: exact stamps";
}

constexpr int kFileInput = 3;

// The time record of packet `index` of the PCR test file's stream: the
// arrival stamp at the file's packet rate with the packet number, and the
// PID and PCR of the packet, running on where the file starts again.
std::pair<uint64_t, uint64_t> fileRecord(uint64_t index)
{
    const uint64_t pcr = PcrTestFile::runningPcr(index);
    const uint64_t pid = PcrTestFile::pcrPidAt(index % PcrTestFile::kPackets);
    return {(index & 0xFFFFFF) << 40 | (index * PcrTestFile::kPacketTicks & 0xFFFFFFFFFFULL),
            pid << 48 | (pcr / 300) << 9 | pcr % 300};
}

// Packets of the PCR test file's stream that carry a PCR and arrive in [from, until).
std::vector<uint64_t> filePcrPackets(uint64_t from, uint64_t until)
{
    std::vector<uint64_t> out;
    const uint64_t t = PcrTestFile::kPacketTicks;
    for (uint64_t i = (from + t - 1) / t; i * t < until; ++i)
        if (PcrTestFile::pcrPidAt(i % PcrTestFile::kPackets))
            out.push_back(i);
    return out;
}

TEST_F(MemoryTest, PcrRingOfAFileInputHoldsItsPcrPacketsSlotBySlot)
{
    playPcrTestFile(kFileInput);
    struct Case {
        const char* name;
        int64_t ms;
        size_t records; // 12 PCR packets a 1 ms pass
    };
    for (const Case& c : {Case{"five passes", 5, 60}, Case{"round the ring", 700, 8400}}) {
        eraseRange(pcrPage(kFileInput, 0), 128);
        const uint64_t from = clockNow();
        advanceMs(c.ms);
        const auto packets = filePcrPackets(from, clockNow());
        ASSERT_EQ(packets.size(), c.records) << c.name;
        EXPECT_EQ(rd(status4(), 22 + 258 + 2 * kFileInput, 2), c.records % 8192) << c.name << ": write index";
        const auto slots = ring(pcrPage(kFileInput, 0));
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            // Record r goes to slot r mod 8192; the newest one stays.
            const auto want = slot < c.records ? fileRecord(packets[slot + 8192 * ((c.records - 1 - slot) / 8192)])
                                               : std::pair<uint64_t, uint64_t>{0, 0};
            ASSERT_EQ(slots[slot], want) << c.name << ", slot " << slot;
        }
    }
}

// A looped file, a PCR of PID 0x100 every 7th of 70 packets, wrapping within it: across the
// passes each PCR is one step on and its stamp as far on as the PCR says, within a tick.
TEST_F(MemoryTest, LoopedFilePcrsKeepTheirStepAcrossThePasses)
{
    struct Case { const char* name; uint64_t step; int64_t ms; }; // 27000 periods: 1 ms; a pass is 10 steps
    for (const Case c : {Case{"across a pass boundary", 27000, 15}, Case{"fifty passes", 27000, 505},
                         Case{"no whole number of ticks", 27001, 505}}) {
        SCOPED_TRACE(c.name);
        std::vector<sim::TsPacket> file;
        for (uint64_t pos = 0; pos < 70; ++pos) {
            const uint64_t pcr = (sim::kPcrWrap - 99'999 + pos / 7 * c.step) % sim::kPcrWrap;
            file.push_back(pos % 7 == 2 ? makePacket(0x100, 0, true, pcr) : makePacket(0x300, pos & 0x0F));
        }
        std::map<int, std::unique_ptr<sim::TsSource>> files;
        files[kFileInput] = sim::TsFileSource::fromBytes(join(file), nullptr);
        device->setStreamModel(std::make_unique<sim::PsiCaptureModel>(std::move(files), std::set<int>{}));
        eraseRange(pcrPage(kFileInput, 0), 128);
        advanceMs(c.ms);
        auto slots = ring(pcrPage(kFileInput, 0), 8);
        std::erase(slots, std::pair<uint64_t, uint64_t>{0, 0});
        ASSERT_GE(slots.size(), static_cast<size_t>(c.ms - 1));
        auto pcrOf = [](uint64_t w) { return (w >> 9 & 0x1FFFFFFFFULL) * 300 + (w & 0x1FF); };
        for (size_t k = 1; k < slots.size(); ++k) {
            const uint64_t pcrStep = pcrOf(slots[k].second) + sim::kPcrWrap - pcrOf(slots[k - 1].second);
            ASSERT_EQ(pcrStep % sim::kPcrWrap, c.step) << k;
            ASSERT_EQ(((slots[k].first >> 40) - (slots[k - 1].first >> 40)) & 0xFFFFFF, 7u) << k;
            const int64_t ticks = stampMove(slots[k].first, slots[0].first);
            ASSERT_LT(std::abs(ticks * 27 - static_cast<int64_t>(k * c.step * 200)), 27) << k;
        }
    }
}

TEST_F(MemoryTest, ArrivalRingStampsEveryPacketOfTheInputsStream)
{
    struct Case {
        const char* name;
        int ch;
        bool file;      // the PCR test file: a packet every 2000 ticks, from clock 0
        int jitterNs;
        int gapMs;
    };
    const Case cases[] = {
        {"built-in IP input", 3, false, 0, 0},   {"built-in ASI input", 62, false, 0, 0},
        {"file on an IP input", 3, true, 0, 0},  {"pause of 100 ms a second", 62, false, 0, 100},
        {"jitter of 20 us", 62, false, 20000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            playPcrTestFile(c.ch);
        else
            device->setStreamModel(nullptr);
        device->setArrivalTiming(c.jitterNs, c.gapMs);
        eraseRange(arrivalPage(c.ch, 0), 128);
        const uint64_t erasedAt = clockNow();
        advanceMs(c.file ? 50 : 1500);
        const uint64_t index = rd(status4(), 22 + 388 + 2 * (c.ch - 1), 2) & 0x1FFF;
        std::vector<uint64_t> w;
        for (const auto& slot : ring(arrivalPage(c.ch, 0))) {
            if (slot.first == 0)
                break;
            EXPECT_EQ(slot.second, 0u);
            w.push_back(slot.first);
        }
        ASSERT_GT(w.size(), 1000u);
        ASSERT_LT(w.size(), 8192u);
        EXPECT_EQ(index, w.size()) << "write index: the slot of the next record";
        const uint64_t rate = sim::inputProfile(c.ch).packetsPerSecond;
        std::vector<int64_t> gaps;
        for (size_t k = 1; k < w.size(); ++k) {
            ASSERT_EQ((w[k] >> 40) - (w[k - 1] >> 40), 1u) << "packet numbers run on, slot " << k;
            gaps.push_back(stampMove(w[k], w[k - 1]));
        }
        if (c.file) {
            // Datagrams of seven, stamped 1 us apart from the first packet's arrival.
            const uint64_t t = PcrTestFile::kPacketTicks;
            const uint64_t first = (erasedAt + t - 1) / t; // the first packet after the erase
            for (size_t k = 0; k < w.size(); ++k) {
                const uint64_t n = first + k;
                ASSERT_EQ(w[k], (n & 0xFFFFFF) << 40 | (((n - k % 7) * t + k % 7 * 200) & 0xFFFFFFFFFFULL)) << k;
            }
            continue;
        }
        // A pause packs the packets of a second towards its start: the first may come before the erase.
        EXPECT_GE(stampMove(w.front(), erasedAt), -c.jitterNs / 5 - c.gapMs * kTicksPerMs);
        EXPECT_LE(stampMove(w.back(), clockNow()), c.jitterNs / 5) << "no packet ahead of the device clock";
        const int64_t spacing = kTicksPerSecond / static_cast<int64_t>(rate);
        const auto longest = *std::max_element(gaps.begin(), gaps.end());
        const auto shortest = *std::min_element(gaps.begin(), gaps.end());
        if (c.ch < 61) {
            EXPECT_EQ(gaps[0], 200);
            EXPECT_GT(gaps[6], 200);
        } else if (c.gapMs > 0) {
            EXPECT_GE(longest, c.gapMs * kTicksPerMs) << "the pause at a second's end";
            EXPECT_LE(shortest, spacing * (1000 - c.gapMs) / 1000 + 1) << "packets closer before it";
        } else if (c.jitterNs > 0) {
            EXPECT_GT(longest, spacing + c.jitterNs / 5) << "moves spread both ways";
            EXPECT_LT(shortest, spacing - c.jitterNs / 5);
            EXPECT_LE(longest, spacing + 1 + 2 * c.jitterNs / 5);
        } else {
            EXPECT_GE(shortest, spacing);
            EXPECT_LE(longest, spacing + 1);
        }
    }
}

TEST_F(MemoryTest, CollectorOfOnePidHoldsItsPacketsInOrder)
{
    ask({{0x0640, {0x00, 0x02, 0x00, 0x00}}, answerRequest(0)}); // collector 1, input 3, PID 0
    const uint64_t startedAt = clockNow();
    advanceMs(2000);
    const Bytes m = memory(ringPage(1, 0));
    uint64_t lastStamp = 0;
    for (size_t j = 0; j < 4; ++j) {
        const uint8_t* rec = m.data() + 38 + 256 * j;
        EXPECT_EQ(rec[0], 2) << "input - 1 in place of the sync byte";
        const TsHeader h = tsHeader(rec);
        EXPECT_EQ(h.pid, 0);
        EXPECT_TRUE(h.unitStart);
        EXPECT_EQ(h.continuity, j);
        const Bytes section = sectionAt(rec);
        EXPECT_EQ(section.at(0), 0x00) << "a PAT";
        EXPECT_TRUE(crcOk(section));
        const uint64_t stamp = rd(m, 38 + 256 * j + 192, 8);
        EXPECT_GE(stamp, startedAt);
        EXPECT_GT(stamp, lastStamp);
        lastStamp = stamp;
    }
}

TEST_F(MemoryTest, StoppedCollectorKeepsItsSample)
{
    ask({{0x0640, {0x01, 0x00, 0x00, 0x14}}, answerRequest(0)}); // collector 2, input 1, PID 0x14 (TDT)
    advanceMs(5500);
    ask({{0x0641, {0x00, 0x01}}, answerRequest(0)});
    const int stopped = recordsIn(2, 4);
    EXPECT_EQ(stopped, 5);
    advanceMs(5000);
    EXPECT_EQ(recordsIn(2, 4), stopped);
}

TEST_F(MemoryTest, CollectorOfAllPidsKeepsEachPidsContinuity)
{
    ask({{0x0640, {0x02, 0x00, 0x80, 0x00}}, answerRequest(0)}); // collector 3, input 1, all PIDs
    advanceMs(1000);
    std::map<uint16_t, int> lastCc;
    std::set<uint16_t> pids;
    for (uint32_t p = 0; p < 256; ++p) {
        const Bytes m = memory(ringPage(3, p));
        for (size_t j = 0; j < 4; ++j) {
            const TsHeader h = tsHeader(m.data() + 38 + 256 * j);
            if (lastCc.count(h.pid)) {
                ASSERT_EQ(h.continuity, (lastCc[h.pid] + 1) & 0x0F) << "PID " << h.pid;
            }
            lastCc[h.pid] = h.continuity;
            pids.insert(h.pid);
        }
    }
    EXPECT_TRUE(pids.count(0x0000));
    EXPECT_TRUE(pids.count(0x1FFF));
    EXPECT_GE(pids.size(), 5u);
}

TEST_F(MemoryTest, DamagedInputBreaksContinuity)
{
    ask({{0x0640, {0x00, kDamagedInput - 1, 0x02, 0x00}}, answerRequest(0)}); // PID 0x200, the first video
    advanceMs(2000);
    int breaks = 0, last = -1;
    for (uint32_t p = 0; p < 256; ++p) {
        const Bytes m = memory(ringPage(1, p));
        for (size_t j = 0; j < 4; ++j) {
            const TsHeader h = tsHeader(m.data() + 38 + 256 * j);
            EXPECT_EQ(h.pid, 0x0200);
            if (last >= 0 && h.continuity != ((last + 1) & 0x0F))
                ++breaks;
            last = h.continuity;
        }
    }
    EXPECT_GT(breaks, 0);
}

// Transport errors and scrambling show in the collected packets of a video
// PID, and neither in those of the PAT.
TEST_F(MemoryTest, CollectedPacketsCarryTheTransportErrorAndScramblingDamage)
{
    const int input = 12;
    device->setDamage(input, {false, true, true});
    struct Case {
        uint8_t collector, pidHigh, pidLow;
        bool scrambled;
    };
    for (const Case& c : {Case{0, 0x02, 0x00, true}, Case{1, 0x00, 0x00, false}}) {
        ask({{0x0640, {c.collector, input - 1, c.pidHigh, c.pidLow}}, answerRequest(0)});
        advanceMs(2000);
        int packets = 0, errors = 0;
        for (uint32_t p = 0; p < 64; ++p) {
            const Bytes m = memory(ringPage(c.collector + 1, p));
            for (size_t j = 0; j < 4; ++j) {
                const uint8_t* rec = m.data() + 38 + 256 * j;
                if (rd(m, 38 + 256 * j + 192, 8) == 0)
                    continue;
                ++packets;
                errors += (rec[1] & 0x80) != 0;
                EXPECT_EQ(rec[3] >> 6, c.scrambled ? 2 : 0) << "record " << packets;
            }
        }
        ASSERT_GE(packets, 20);
        EXPECT_EQ(errors, packets / 64) << "every 64th packet";
    }
}

TEST_F(MemoryTest, CollectorWithoutRingModeStopsAtTheRingsEnd)
{
    ask({{0x0640, {0x03, 0x00, 0x80, 0x00}}, answerRequest(0)});
    const uint64_t startedAt = clockNow();
    advanceMs(60000);
    const Bytes first = memory(ringPage(4, 0));
    const Bytes last = memory(ringPage(4, 8191));
    EXPECT_EQ(rd(first, 38 + 192, 8), startedAt);
    EXPECT_NE(rd(last, 38 + 3 * 256 + 192, 8), 0u);
    EXPECT_LT(rd(last, 38 + 3 * 256 + 192, 8), startedAt + 10ULL * 200000000);
}

TEST_F(MemoryTest, CollectorInRingModeGoesRound)
{
    ask({{0x0640, {0x03, 0x00, 0xC0, 0x00}}, answerRequest(0)});
    const uint64_t startedAt = clockNow();
    advanceMs(60000);
    EXPECT_GT(rd(memory(ringPage(4, 0)), 38 + 192, 8), startedAt + 10ULL * 200000000);
}

// A stream model that writes which input and which page each byte belongs to.
class RecordingModel : public sim::StreamModel {
public:
    struct Call {
        int input;
        std::array<uint32_t, sim::kPsiSlots> words;
        uint64_t ticks;
    };
    explicit RecordingModel(std::vector<Call>& calls) : calls_(calls) {}
    void fillPsiCapture(int input, const std::array<uint32_t, sim::kPsiSlots>& words, uint64_t ticks,
                        uint8_t* out) override
    {
        calls_.push_back({input, words, ticks});
        for (size_t i = 0; i < static_cast<size_t>(sim::kPsiCaptureSize); ++i)
            out[i] = static_cast<uint8_t>(i % 1024 == 0 ? input : i / 1024 + i);
    }

private:
    std::vector<Call>& calls_;
};

class PsiCaptureTest : public MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        device->setStreamModel(std::make_unique<RecordingModel>(calls));
    }
    std::vector<RecordingModel::Call> calls;
};

TEST_F(PsiCaptureTest, PagesComeFromTheModelInPlace)
{
    for (uint32_t p = 0; p < 1024; ++p) {
        advanceMs(1);
        const Bytes m = memory(psiPage(5, p));
        ASSERT_EQ(m[38], 5);
        for (size_t i = 1; i < 1024; i += 97)
            ASSERT_EQ(m[38 + i], static_cast<uint8_t>(p + p * 1024 + i)) << p << " " << i;
    }
    ASSERT_EQ(calls.size(), 1u) << "one capture for the whole read";
    EXPECT_EQ(calls[0].input, 5);
    EXPECT_EQ(calls[0].words[0], 0xE0000000u);
    EXPECT_EQ(calls[0].ticks, kY2k + 1 * 200000ULL);
}

TEST_F(PsiCaptureTest, NewCaptureWordsOrAPauseBuildANewCapture)
{
    memory(psiPage(1, 0));
    Bytes data{0x80, 0};
    for (int k = 0; k < 128; ++k) {
        const Bytes w = be(0x40000000u | static_cast<uint32_t>(k) << 16, 4);
        data.insert(data.end(), w.begin(), w.end());
    }
    ask({{0x0630, data, 0x0101}, answerRequest(0)});
    memory(psiPage(1, 1));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].words[5], 0x40050000u);
    advanceMs(1001);
    memory(psiPage(1, 2));
    EXPECT_EQ(calls.size(), 3u);
    memory(psiPage(2, 0));
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].input, 2);
}

TEST_F(PsiCaptureTest, ErasedPagesStayEmptyForASecond)
{
    eraseRange(psiPage(4, 0), 8);
    for (uint32_t p = 0; p < 8; ++p) {
        const Bytes m = memory(psiPage(4, p));
        for (size_t i = 38; i < m.size(); ++i)
            ASSERT_EQ(m[i], 0) << p;
    }
    EXPECT_EQ(memory(psiPage(4, 8))[38], 4) << "pages not erased keep their capture";
    advanceMs(1000);
    EXPECT_EQ(memory(psiPage(4, 0))[38], 4);
}

TEST_F(DeviceTest, PlainPatternCaptureHoldsThePat)
{
    const uint32_t first = 0x4000 + 2 * 1024; // input 3
    Bytes slot0;
    for (uint32_t p = 0; p < 8; ++p) {
        const Bytes m = memory(first + p);
        slot0.insert(slot0.end(), m.begin() + 38, m.end());
    }
    const Bytes section = sectionAt(slot0.data());
    EXPECT_EQ(slot0[0], 2);
    EXPECT_EQ(section.at(0), 0x00);
    EXPECT_EQ(rd(section, 3, 2), 3u) << "transport stream id";
    EXPECT_TRUE(crcOk(section));
}

} // namespace
