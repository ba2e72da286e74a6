// The PID memory and the alarm counters of inputs that carry a stream: the
// entries against the packets of the file and against the packets the
// simulator hands out, the damage switches, erase and counter reset, and
// the 32-bit alarm counters that run on.

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "DeviceFixture.h"
#include "common/TestUtil.h"
#include "sim/TsGenerator.h"

using namespace simtest;

namespace {

const std::string kData = std::string(RQ_SOURCE_DIR) + "/tests/data/";
constexpr int kCbrInput = 2;
constexpr int kDamagedFileInput = 3;
constexpr int kTwoProgramsInput = 4;
constexpr int kBuiltInInput = 5;

uint32_t pidPage(int input, uint16_t pid) { return static_cast<uint32_t>(input - 1) * 256 + pid / 32; }

// One entry of a PID memory page answer, field by field.
struct Entry {
    uint64_t packets = 0;
    uint64_t lastCc = 0, ccErrors = 0, teiPackets = 0, syncErrors = 0;
    uint64_t lastErrorBits = 0, distanceUnits = 0;
    bool scrambledSeen = false, pcrSeen = false, scrambledNow = false, priority = false;
    uint64_t crcErrors = 0, lastPacketBits = 0;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "packets " << e.packets << ", last CC " << e.lastCc << ", CC errors " << e.ccErrors << ", TEI "
        << e.teiPackets << ", sync " << e.syncErrors << ", last error " << e.lastErrorBits << ", distance "
        << e.distanceUnits << ", flags " << e.scrambledSeen << e.pcrSeen << e.scrambledNow << e.priority << ", CRC "
        << e.crcErrors << ", last packet " << e.lastPacketBits;
}

Entry entryOf(const Bytes& page, uint16_t pid)
{
    const size_t at = 38 + 32 * (pid % 32);
    const uint64_t w8 = rd(page, at + 8, 8), w16 = rd(page, at + 16, 8), w24 = rd(page, at + 24, 8);
    Entry e;
    e.packets = rd(page, at, 8);
    e.lastCc = w8 >> 60;
    e.ccErrors = w8 >> 32 & 0x0FFFFFFF;
    e.teiPackets = w8 >> 16 & 0xFFFF;
    e.syncErrors = w8 & 0xFFFF;
    e.lastErrorBits = w16 >> 32;
    e.distanceUnits = w16 & 0xFFFFFFFF;
    e.scrambledSeen = w24 >> 63 & 1;
    e.pcrSeen = w24 >> 62 & 1;
    e.scrambledNow = w24 >> 61 & 1;
    e.priority = w24 >> 60 & 1;
    e.crcErrors = w24 >> 32 & 0xFFFFFF;
    e.lastPacketBits = w24 & 0xFFFFFFFF;
    return e;
}

uint64_t timeBits(uint64_t ticks) { return ticks >> 16 & 0xFFFFFFFF; }

// Packets of the stream that arrived in [from, until): packet k arrives at k packet spacings.
uint64_t packetsBefore(uint64_t ticks, uint64_t spacing) { return (ticks + spacing - 1) / spacing; }

// The tally of each PID walked packet by packet over what a source hands
// out, each packet's continuity judged against the PID's packet before it
// (null packets' counters mean nothing).
std::map<uint16_t, sim::TsSource::PidTally> walkTallies(const sim::TsSource& src, uint64_t first, uint64_t end)
{
    std::map<uint16_t, sim::TsSource::PidTally> out;
    std::map<uint16_t, unsigned> lastCc;
    sim::TsPacket p;
    for (uint64_t k = first - std::min(first, src.passPackets()); k < end; ++k) {
        src.packet(k, p.data());
        const auto pid = static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]);
        const unsigned cc = p[3] & 0x0F;
        const bool payload = p[3] & 0x10;
        const bool sound = (p[3] & 0x20) && p[4] > 0 && (payload ? p[4] <= 182 : p[4] == 183);
        const bool ccError = pid != 0x1FFF && lastCc.count(pid) && !(sound && (p[5] & 0x80)) &&
                             cc != ((lastCc[pid] + (payload ? 1 : 0)) & 0x0F);
        lastCc[pid] = cc;
        if (k < first)
            continue;
        sim::TsSource::PidTally& t = out[pid];
        if (t.packets > 0)
            t.largestGap = std::max(t.largestGap, k - t.lastIndex);
        t.lastIndex = k;
        ++t.packets;
        const bool tei = p[1] & 0x80;
        t.ccErrors += ccError;
        t.teiPackets += tei;
        if (ccError || tei)
            t.lastErrorIndex = k;
        t.lastCc = static_cast<uint8_t>(cc);
        t.scrambledNow = (p[3] & 0xC0) == 0x80;
        t.scrambledSeen |= t.scrambledNow;
        t.pcrSeen |= (p[3] & 0x20) && p[4] > 0 && (p[5] & 0x10);
        t.priority = p[1] & 0x20;
    }
    return out;
}

// A tally as the PID memory entry keeps it.
Entry entryOf(const sim::TsSource::PidTally& t, const sim::TsSource& src)
{
    Entry e;
    e.packets = t.packets;
    e.lastCc = t.lastCc;
    e.ccErrors = t.ccErrors;
    e.teiPackets = t.teiPackets;
    e.lastErrorBits = t.lastErrorIndex ? timeBits(src.arrivalTicks(*t.lastErrorIndex)) : 0;
    e.distanceUnits = t.largestGap * src.packetTicks() >> 16;
    e.scrambledSeen = t.scrambledSeen;
    e.pcrSeen = t.pcrSeen;
    e.scrambledNow = t.scrambledNow;
    e.priority = t.priority;
    e.lastPacketBits = timeBits(src.arrivalTicks(t.lastIndex));
    return e;
}

// The entries of the packets that arrived in [from, until).
std::map<uint16_t, Entry> walkEntries(const sim::TsSource& src, uint64_t from, uint64_t until)
{
    std::map<uint16_t, Entry> out;
    for (const auto& [pid, t] : walkTallies(src, src.packetsBefore(from), src.packetsBefore(until)))
        out[pid] = entryOf(t, src);
    return out;
}

void expectSameEntry(const Entry& got, const Entry& want, const std::string& where)
{
    EXPECT_EQ(got, want) << where;
    EXPECT_EQ(got.syncErrors + got.crcErrors, 0u) << where;
}

class PidMemoryTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        std::string error;
        auto model = sim::makeTsStreamModel({{kCbrInput, kData + "cbr_one_program.ts"},
                                             {kDamagedFileInput, kData + "cbr_one_program.ts"},
                                             {kTwoProgramsInput, kData + "two_programs.ts"}},
                                            {kDamagedFileInput}, &error);
        ASSERT_TRUE(model) << error;
        device->setStreamModel(std::move(model));
    }

    // The alarm cycle's start: the whole memory erased, then counter groups 0..7 reset.
    void eraseAndReset()
    {
        ask({{0x0622, {0, 0}}, {0x0610, {0x00, 0xFF}}, answerRequest(0)});
        erasedAt = clockNow();
    }

    // The source of an input as the test opens it itself, with the input's damage.
    std::unique_ptr<sim::TsSource> sourceOf(int input)
    {
        std::unique_ptr<sim::TsSource> src;
        if (input == kCbrInput || input == kDamagedFileInput)
            src = sim::TsFileSource::open(kData + "cbr_one_program.ts", nullptr);
        else if (input == kTwoProgramsInput)
            src = sim::TsFileSource::open(kData + "two_programs.ts", nullptr);
        else
            src = std::make_unique<sim::TsGenerator>(input);
        const sim::Damage d = device->damage(input);
        src->setCcDamage(d.cc);
        src->setTeiDamage(d.tei);
        src->setScrambledPids(d.scrambled ? sim::elementaryStreamPids(*src) : std::set<uint16_t>{});
        return src;
    }

    // Every entry of an input's PID pages that is seen, by PID.
    std::map<uint16_t, Entry> readEntries(int input)
    {
        std::map<uint16_t, Entry> out;
        for (uint32_t b = 0; b < 256; ++b) {
            const Bytes m = memory(static_cast<uint32_t>(input - 1) * 256 + b);
            for (uint16_t e = 0; e < 32; ++e) {
                const auto pid = static_cast<uint16_t>(b * 32 + e);
                bool zero = true;
                for (size_t i = 0; i < 32; ++i)
                    zero &= m[38 + 32 * e + i] == 0;
                if (!zero)
                    out[pid] = entryOf(m, pid);
            }
        }
        return out;
    }

    uint64_t wordB(const Bytes& alarm, int input) { return rd(alarm, 546 + 8 * static_cast<size_t>(input - 1), 8); }

    uint64_t erasedAt = 0;
};

// Packets and PCR PIDs counted straight from the file's bytes.
TEST_F(PidMemoryTest, FileInputsCountThePacketsOfTheirFile)
{
    struct Case {
        int input;
        const char* file;
        std::vector<uint16_t> pcrPids;
    };
    const Case cases[] = {{kCbrInput, "cbr_one_program.ts", {0x200}},
                          {kTwoProgramsInput, "two_programs.ts", {0x200, 0x202}}};
    eraseAndReset();
    advanceMs(8000);
    for (const Case& c : cases) {
        const std::string file = testutil::readFile(kData + c.file);
        const uint64_t passPackets = file.size() / 188;
        const auto src = sourceOf(c.input);
        const uint64_t first = src->packetsBefore(erasedAt), end = src->packetsBefore(clockNow());
        ASSERT_GT(end - first, 2 * passPackets) << "the span holds more than two passes of the file";
        std::map<uint16_t, uint64_t> perPid;
        for (uint64_t k = first; k < end; ++k) {
            const auto* p = reinterpret_cast<const uint8_t*>(&file[(k % passPackets) * 188]);
            ++perPid[static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2])];
        }
        const auto entries = readEntries(c.input);
        ASSERT_EQ(entries.size(), perPid.size()) << c.file;
        for (const auto& [pid, count] : perPid) {
            ASSERT_TRUE(entries.count(pid)) << c.file << " PID " << pid;
            const Entry& e = entries.at(pid);
            EXPECT_EQ(e.packets, count) << c.file << " PID " << pid;
            const bool pcr = std::find(c.pcrPids.begin(), c.pcrPids.end(), pid) != c.pcrPids.end();
            EXPECT_EQ(e.pcrSeen, pcr) << c.file << " PID " << pid;
            EXPECT_EQ(e.ccErrors + e.teiPackets + e.lastErrorBits, 0u) << c.file << " PID " << pid;
            EXPECT_FALSE(e.scrambledSeen || e.scrambledNow) << c.file << " PID " << pid;
        }
    }
}

// Every field of every entry agrees with the packets the simulator hands
// out over the same span, whatever damage is switched on.
TEST_F(PidMemoryTest, EntriesAgreeWithTheHandedOutPacketsUnderEachDamage)
{
    struct Case {
        int input;
        sim::Damage damage;
    };
    const Case cases[] = {
        {kCbrInput, {}},
        {kDamagedFileInput, {true, false, false}},
        {kTwoProgramsInput, {false, true, false}},
        {kTwoProgramsInput, {false, false, true}},
        {kBuiltInInput, {}},
        {kBuiltInInput, {true, true, true}},
    };
    for (const Case& c : cases) {
        device->setDamage(c.input, c.damage);
        eraseAndReset();
        advanceMs(2750);
        const auto src = sourceOf(c.input);
        const auto want = walkEntries(*src, erasedAt, clockNow());
        const auto got = readEntries(c.input);
        const std::string where = "input " + std::to_string(c.input) + " damage " + std::to_string(c.damage.cc) +
                                  std::to_string(c.damage.tei) + std::to_string(c.damage.scrambled);
        ASSERT_EQ(got.size(), want.size()) << where;
        for (const auto& [pid, e] : want) {
            ASSERT_TRUE(got.count(pid)) << where << " PID " << pid;
            expectSameEntry(got.at(pid), e, where + " PID " + std::to_string(pid));
        }
    }
}

// The damage of one input shows on it alone; scrambling spares PSI/SI,
// PMT and null packets; switched off, the flags and counts go with it.
TEST_F(PidMemoryTest, DamageSwitchesAtRunTimeShowOnTheirInputOnly)
{
    struct Step {
        sim::Damage damage;
        bool scrambled;
        bool transportErrors;
    };
    const Step steps[] = {{{false, true, true}, true, true}, {{false, false, true}, true, false}, {{}, false, false}};
    for (const Step& s : steps) {
        device->setDamage(kCbrInput, s.damage);
        eraseAndReset();
        advanceMs(3000);
        const auto entries = readEntries(kCbrInput);
        ASSERT_EQ(entries.size(), 6u);
        for (const auto& [pid, e] : entries) {
            const bool elementary = pid == 0x200 || pid == 0x201;
            EXPECT_EQ(e.scrambledSeen, s.scrambled && elementary) << pid;
            EXPECT_EQ(e.scrambledNow, s.scrambled && elementary) << pid;
            // One in 64 of the PID's packets, counted from the stream's start.
            EXPECT_GE(e.teiPackets, s.transportErrors ? e.packets / 64 : 0u) << pid;
            EXPECT_LE(e.teiPackets, s.transportErrors ? e.packets / 64 + 1 : 0u) << pid;
            EXPECT_EQ(e.ccErrors, 0u) << pid;
        }
        const Bytes alarm = page(0x13);
        for (int n = 1; n <= 64; ++n) {
            const bool cc = n == kDamagedFileInput || n == kDamagedInput;
            const bool tei = n == kCbrInput && s.transportErrors;
            EXPECT_EQ((wordB(alarm, n) & 0xFFFFFFFF) != 0, cc) << "continuity errors, input " << n;
            EXPECT_EQ(wordB(alarm, n) >> 32 != 0, tei) << "transport errors, input " << n;
        }
        for (const auto& [pid, e] : readEntries(kTwoProgramsInput))
            EXPECT_FALSE(e.scrambledSeen || e.teiPackets) << "the other file input, PID " << pid;
    }
}

// The alarm cycle erases the memory and resets the counters together, so
// page 0x13 holds each input's sum of its PID entries.
TEST_F(PidMemoryTest, AlarmCountersAreTheSumsOfTheirInputsPidEntries)
{
    device->setDamage(kTwoProgramsInput, {true, true, false});
    device->setDamage(kBuiltInInput, {true, false, false});
    eraseAndReset();
    advanceMs(5200);
    const Bytes alarm = page(0x13);
    for (int n : {kCbrInput, kDamagedFileInput, kTwoProgramsInput, kBuiltInInput, 6}) {
        uint64_t cc = 0, tei = 0;
        for (const auto& [pid, e] : readEntries(n)) {
            cc += e.ccErrors;
            tei += e.teiPackets;
        }
        EXPECT_EQ(wordB(alarm, n) & 0xFFFFFFFF, cc) << n;
        EXPECT_EQ(wordB(alarm, n) >> 32, tei) << n;
        EXPECT_EQ(rd(alarm, 34 + 8 * static_cast<size_t>(n - 1), 8), 0u) << "no sync losses or errors, input " << n;
        const bool damaged = n == kDamagedFileInput || n == kTwoProgramsInput || n == kBuiltInInput;
        EXPECT_EQ(cc > 0, damaged) << n;
    }
    const Bytes pat = page(0x14);
    for (size_t i = 34; i < pat.size(); ++i)
        ASSERT_EQ(pat[i], 0) << i;
}

// A counter reset zeroes the alarm counters but keeps the PID memory; an
// erase zeroes the PID memory; both then count afresh.
TEST_F(PidMemoryTest, CounterResetAndEraseRestartTheCounts)
{
    const uint16_t video = 0x200;
    const uint32_t videoPage = pidPage(kDamagedFileInput, video);
    eraseAndReset();
    advanceMs(4000);
    const Entry before = entryOf(memory(videoPage), video);
    ASSERT_GT(before.ccErrors, 0u);
    ASSERT_GT(wordB(page(0x13), kDamagedFileInput), 0u);

    const Bytes reset = ask({{0x0610, {0x00, 0xFF}}, answerRequest(0x13)});
    const uint64_t resetAt = clockNow();
    EXPECT_EQ(wordB(reset, kDamagedFileInput), 0u);
    EXPECT_EQ(entryOf(memory(videoPage), video).ccErrors, before.ccErrors);

    const Bytes erased = ask({memoryErase(videoPage), memoryRead(videoPage)});
    for (size_t i = 38; i < erased.size(); ++i)
        ASSERT_EQ(erased[i], 0) << i;
    advanceMs(4000);
    const auto src = sourceOf(kDamagedFileInput);
    const auto want = walkEntries(*src, resetAt, clockNow());
    expectSameEntry(entryOf(memory(videoPage), video), want.at(video), "video PID after its erase");
    uint64_t cc = 0;
    for (const auto& [pid, e] : want)
        cc += e.ccErrors;
    EXPECT_EQ(wordB(page(0x13), kDamagedFileInput), cc);
}

// Transport errors of a fast input over 40 days pass 2^32: the alarm
// counter shows the low 32 bits of the count.
TEST_F(DeviceTest, AlarmCountersRunOnPast32Bits)
{
    const int input = 9;
    playPcrTestFile(input);
    device->setDamage(input, {false, true, false});
    ask({{0x0610, {0x00, 0xFF}}, answerRequest(0)});
    const uint64_t from = clockNow();
    advanceMs(40LL * 86400 * 1000);
    // The file's PIDs by position: 0x100 at every tenth, 0x200 at 5 and 55, 0x300 elsewhere.
    auto packetsOfPid = [](int pidKind, uint64_t k) {
        uint64_t n = 0;
        for (uint64_t pos = 0; pos < PcrTestFile::kPackets; ++pos) {
            const uint16_t pcrPid = PcrTestFile::pcrPidAt(pos);
            const int kind = pcrPid == 0x100 ? 0 : pcrPid == 0x200 ? 1 : 2;
            if (kind == pidKind)
                n += k / PcrTestFile::kPackets + (pos < k % PcrTestFile::kPackets ? 1 : 0);
        }
        return n;
    };
    const uint64_t first = packetsBefore(from, PcrTestFile::kPacketTicks);
    const uint64_t end = packetsBefore(clockNow(), PcrTestFile::kPacketTicks);
    uint64_t tei = 0;
    for (int kind = 0; kind < 3; ++kind)
        tei += packetsOfPid(kind, end) / 64 - packetsOfPid(kind, first) / 64;
    ASSERT_GT(tei, uint64_t{1} << 32);
    const Bytes alarm = page(0x13);
    EXPECT_EQ(rd(alarm, 546 + 8 * (input - 1), 8) >> 32, tei & 0xFFFFFFFF);
}

// A file with faults of its own: PID 0x100 repeats a counter once and
// skips three three times, once unsignalled, once signalled beside a PCR and
// once in a packet that carries none, as is a discontinuity where its counter
// follows (twice more in unsound fields); 0x101 has packets without payload, 0x102 carries
// transport errors, scrambled and priority packets, and null packets.
std::vector<uint8_t> faultyFile()
{
    std::vector<sim::TsPacket> packets;
    unsigned next100 = 0, next101 = 0, next102 = 0;
    for (unsigned pos = 0; pos < 1200; ++pos) {
        if (pos % 7 == 3) {
            packets.push_back(makePacket(0x1FFF, 0));
        } else if (pos % 50 == 11) {
            const bool payload = pos % 100 == 11;
            next101 += payload;
            packets.push_back(makePacket(0x101, static_cast<uint8_t>(next101 & 0x0F), payload));
        } else if (pos % 13 == 5) {
            sim::TsPacket p = makePacket(0x102, static_cast<uint8_t>(next102++ & 0x0F));
            p[1] = static_cast<uint8_t>(p[1] | (pos % 39 == 5 ? 0x80 : 0) | (pos % 2 ? 0x20 : 0));
            p[3] = static_cast<uint8_t>(p[3] | (pos % 26 == 5 ? 0x80 : 0));
            packets.push_back(p);
        } else {
            if (pos == 400 || pos == 431 || pos == 700 || pos == 950 || pos == 960)
                next100 += 3;
            const unsigned cc = pos == 202 ? next100 - 1 : next100++;
            std::optional<uint64_t> pcr;
            if (pos % 100 == 0)
                pcr = uint64_t{pos} * 2700;
            packets.push_back(makePacket(0x100, static_cast<uint8_t>(cc & 0x0F), pos != 960, pcr));
            if (pos == 700 || pos == 800)
                packets.back()[5] |= 0x80;
            if (pos == 431) // a field of its flags alone
                packets.back()[3] |= 0x20, packets.back()[4] = 1, packets.back()[5] = 0x80;
            if (pos == 950 || pos == 960) // flagged, in a field one byte too long with payload or too short without
                packets.back()[3] |= 0x20, packets.back()[4] = pos == 950 ? 183 : 182, packets.back()[5] = 0x80;
        }
    }
    return join(packets);
}

// The arithmetic tally agrees with the packets over short and long spans,
// near the stream's start and far on, under every damage.
TEST(PidTally, AgreesWithTheHandedOutPacketsOfAFaultyFile)
{
    std::string error;
    auto src = sim::TsFileSource::fromBytes(faultyFile(), &error);
    ASSERT_TRUE(src) << error;
    const uint64_t pass = src->passPackets();
    EXPECT_EQ(src->tallyPid(0x100, 0, pass).ccErrors, 4u) << "the repeat and the skips not soundly signalled";
    struct Span {
        uint64_t first, end;
    };
    const Span spans[] = {{0, 1},       {3, 4},       {1000, 1150}, {1100, 1500},
                          {150, 450},   {1300, 1403}, {5000, 12200}, {1300, 1300},
                          {pass * 1000000007 + 77, pass * 1000000009}};
    const sim::Damage damages[] = {{}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const sim::Damage& d : damages) {
        src->setCcDamage(d.cc);
        src->setTeiDamage(d.tei);
        src->setScrambledPids(d.scrambled ? std::set<uint16_t>{0x100} : std::set<uint16_t>{});
        for (const Span& s : spans) {
            const auto walked = walkTallies(*src, s.first, s.end);
            for (uint16_t pid : {0x100, 0x101, 0x102, 0x1FFF, 0x200}) {
                const auto got = src->tallyPid(pid, s.first, s.end);
                const auto it = walked.find(pid);
                const sim::TsSource::PidTally want = it == walked.end() ? sim::TsSource::PidTally{} : it->second;
                const std::string where = "damage " + std::to_string(d.cc) + std::to_string(d.tei) +
                                          std::to_string(d.scrambled) + " span " + std::to_string(s.first) + ".." +
                                          std::to_string(s.end) + " PID " + std::to_string(pid);
                EXPECT_EQ(got, want) << where;
            }
        }
    }
}

// Sections whose CRC_32 fails count on their PID from the stream's start on; sound ones, the TDT
// (it has no CRC) and sections on a PID of no table count none.
TEST_F(DeviceTest, SectionsWithABrokenCrcCountOnTheirPid)
{
    auto broken = [](sim::Bytes s) { return s.back() ^= 0x01, s; };
    const sim::Bytes pat = sim::buildPat(1, 0, {{1, 0x100}}), pmt = sim::buildPmt(1, 0, 0x101, {}, {{2, 0x101, {}}});
    const sim::Bytes tot = sim::buildTot(0, {});
    struct Case { const char* name; uint16_t pid; std::vector<sim::Bytes> sections; uint64_t brokenPerPass; };
    const Case cases[] = {{"PAT", 0x000, {pat, broken(pat)}, 1}, {"PMT", 0x100, {broken(pmt), broken(pmt)}, 2},
                          {"TDT and TOT", 0x014, {broken(sim::buildTdt(0)), broken(tot), tot}, 1},
                          {"elementary stream", 0x101, {broken(pmt)}, 0}};
    std::vector<sim::TsPacket> packets;
    for (const Case& c : cases)
        for (const sim::TsPacket& p : sim::packetizeSections(c.pid, c.sections))
            packets.push_back(p);
    packets.resize(16, makePacket(sim::kNullPid, 0)); // a pass of 4 ms; the device clock starts on one
    std::map<int, std::unique_ptr<sim::TsSource>> files;
    files[1] = sim::TsFileSource::fromBytes(join(packets), nullptr);
    const sim::TsSource& src = *files[1];
    device->setStreamModel(std::make_unique<sim::PsiCaptureModel>(std::move(files), std::set<int>{}));
    ask({{0x0622, {0, 0}}, answerRequest(0)});
    advanceMs(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entryOf(memory(pidPage(1, c.pid)), c.pid).crcErrors, 100 * c.brokenPerPass);
        EXPECT_EQ(src.tallyPid(c.pid, 0, 1600).crcErrors, 100 * c.brokenPerPass);
    }
}

} // namespace
