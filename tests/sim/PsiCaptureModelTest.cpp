// The simulated PSI capture: record layout, ring order, the filters of the
// configuration codes, the default configuration, and a file input whose
// PAT and PMTs must land in slots 0 and 8.

#include "sim/PsiCaptureModel.h"
#include "sim/TsFileSource.h"
#include "sim/TsGenerator.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>

using namespace sim;

namespace {

using Capture = std::vector<uint8_t>;
using Words = std::array<uint32_t, kPsiSlots>;

constexpr uint64_t kSecond = 200'000'000;
// 1 Jul 2026, 12:00:00 on the device clock.
constexpr uint64_t kNoon = (uint64_t{61222 - 15018} * 86400 + 12 * 3600) * kSecond;

Capture fill(StreamModel& model, int input, const Words& words, uint64_t ticks)
{
    Capture c(kPsiCaptureSize, 0xEE);
    model.fillPsiCapture(input, words, ticks, c.data());
    return c;
}

const uint8_t* record(const Capture& c, int slot, int r) { return &c[(slot * kRecordsPerSlot + r) * kRecordSize]; }

uint64_t stampOf(const uint8_t* rec)
{
    uint64_t v = 0;
    for (int i = 192; i < 200; ++i)
        v = (v << 8) | rec[i];
    return v;
}

bool recordEmpty(const uint8_t* rec) { return std::all_of(rec, rec + kRecordSize, [](uint8_t b) { return b == 0; }); }

int filledRecords(const Capture& c, int slot)
{
    int n = 0;
    for (int r = 0; r < kRecordsPerSlot; ++r)
        n += recordEmpty(record(c, slot, r)) ? 0 : 1;
    return n;
}

// The filled records of a slot, oldest first.
std::vector<const uint8_t*> inTimeOrder(const Capture& c, int slot)
{
    std::vector<const uint8_t*> recs;
    for (int r = 0; r < kRecordsPerSlot; ++r)
        if (!recordEmpty(record(c, slot, r)))
            recs.push_back(record(c, slot, r));
    std::sort(recs.begin(), recs.end(), [](auto a, auto b) { return stampOf(a) < stampOf(b); });
    return recs;
}

uint16_t pidOf(const uint8_t* rec) { return static_cast<uint16_t>(((rec[1] & 0x1F) << 8) | rec[2]); }

// The sections a slot holds, read from its packets in time order.
std::vector<Bytes> sectionsOfSlot(const Capture& c, int slot)
{
    std::vector<TsPacket> packets;
    for (const uint8_t* rec : inTimeOrder(c, slot)) {
        packets.emplace_back();
        std::copy(rec, rec + kTsPacketSize, packets.back().begin());
        packets.back()[0] = kSyncByte;
    }
    std::vector<const uint8_t*> ptrs;
    for (const auto& p : packets)
        ptrs.push_back(p.data());
    return sectionsOfPackets(ptrs);
}

Words wordsWith(std::initializer_list<std::pair<int, uint32_t>> entries)
{
    Words w{};
    for (auto [slot, word] : entries)
        w[static_cast<size_t>(slot)] = word;
    return w;
}

// A model whose input 1 plays the given packets.
std::unique_ptr<PsiCaptureModel> modelOf(const std::vector<TsPacket>& packets)
{
    std::vector<uint8_t> bytes;
    for (const auto& p : packets)
        bytes.insert(bytes.end(), p.begin(), p.end());
    std::map<int, std::unique_ptr<TsSource>> files;
    files[1] = TsFileSource::fromBytes(bytes, nullptr);
    return std::make_unique<PsiCaptureModel>(std::move(files), std::set<int>{});
}

TsPacket numbered(uint16_t pid, uint8_t mark)
{
    TsPacket p;
    p.fill(mark);
    writePacketHeader(p.data(), pid, false, 0);
    return p;
}

} // namespace

TEST(PsiCapture, RecordsCarryTheInputAndTheArrivalStamp)
{
    std::string error;
    auto model = makeTsStreamModel({}, {}, &error);
    ASSERT_TRUE(model) << error;
    Capture c = fill(*model, 5, defaultCaptureWords(*model, 5), kNoon);
    ASSERT_EQ(filledRecords(c, 0), 32);
    std::vector<uint64_t> stamps;
    for (int r = 0; r < kRecordsPerSlot; ++r) {
        const uint8_t* rec = record(c, 0, r);
        EXPECT_EQ(rec[0], 4); // input 5
        EXPECT_EQ(pidOf(rec), 0x0000);
        EXPECT_EQ(rec[5], 0x00); // table_id behind a zero pointer
        EXPECT_TRUE(std::all_of(rec + 188, rec + 192, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(rec + 200, rec + 256, [](uint8_t b) { return b == 0; }));
        stamps.push_back(stampOf(rec));
    }
    std::sort(stamps.begin(), stamps.end());
    EXPECT_LT(stamps.back(), kNoon);
    EXPECT_GT(stamps.back(), kNoon - kSecond / 10 - 1); // the PAT comes every 100 ms
    for (size_t i = 1; i < stamps.size(); ++i)
        EXPECT_EQ(stamps[i] - stamps[i - 1], kSecond / 10);
}

TEST(PsiCapture, RingWritesOnWhereTheCaptureStopped)
{
    // A 10-packet pass with PID 0x20 at positions 1, 4 and 7.
    std::vector<TsPacket> pass;
    for (uint8_t i = 0; i < 10; ++i)
        pass.push_back(numbered(i % 3 == 1 ? 0x0020 : 0x0030, i));
    auto model = modelOf(pass);
    const uint64_t ticks = TsGenerator::kPacketTicks; // no PCR in the pass: the built-in rate
    struct Case {
        uint64_t packets; // packets before the read
        int oldest;       // record holding the oldest packet
        int filled;
    } cases[] = {
        {123, 5, 32}, // 12 passes and 3 packets: 36 + 1 captured, the ring wrapped to record 5
        {110, 1, 32}, // 11 passes: 33 captured
        {107, 0, 32}, // 10 passes and 7 packets: 30 + 2, the ring just full
        {5, 0, 2},    // positions 1 and 4: two records, the rest empty
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        Capture cap = fill(*model, 1, wordsWith({{3, 0x40200000}}), c.packets * ticks);
        ASSERT_EQ(filledRecords(cap, 3), c.filled) << c.packets;
        // What the device saw, counted here packet by packet.
        std::vector<uint64_t> seen;
        for (uint64_t k = 0; k < c.packets; ++k)
            if (k % 10 % 3 == 1)
                seen.push_back(k);
        for (size_t j = seen.size() > 32 ? seen.size() - 32 : 0; j < seen.size(); ++j) {
            const uint8_t* rec = record(cap, 3, static_cast<int>(j % 32));
            EXPECT_EQ(stampOf(rec), seen[j] * ticks) << c.packets << " " << j;
            EXPECT_EQ(rec[100], seen[j] % 10) << c.packets << " " << j; // the packet's own bytes
        }
        if (c.filled > 0) {
            auto order = inTimeOrder(cap, 3);
            EXPECT_EQ(order.front(), record(cap, 3, c.oldest)) << c.packets;
        }
        // No other slot holds anything.
        for (int slot = 0; slot < kPsiSlots; ++slot) {
            if (slot != 3) {
                EXPECT_EQ(filledRecords(cap, slot), 0) << slot;
            }
        }
    }
}

TEST(PsiCapture, FiltersOfTheConfigurationCodes)
{
    auto model = makeTsStreamModel({}, {}, nullptr);
    struct Case {
        uint32_t word;
        std::vector<uint8_t> tables; // table ids the slot may hold; empty: slot off
    } cases[] = {
        {0x00110042, {}},                 // code 0: off
        {0x20110042, {}},                 // code 1: reserved, off
        {0x80110042, {}},                 // code 4: reserved, off
        {0xA0110042, {}},                 // code 5: reserved, off
        {0x40110000, {0x42, 0x46, 0x4A}}, // code 2: every packet of PID 0x11
        {0xC0110000, {0x42, 0x46, 0x4A}}, // code 6: the same
        {0xE0110042, {0x42}},             // code 7: table id 0x42
        {0xE0110046, {0x46}},
        {0xE011004A, {0x4A}},
        {0xE0110099, {}},                 // a table id the PID does not carry
        {0x60110003, {0x42}},             // code 3: service id = transport_stream_id 3
        {0x60110004, {0x46}},             // the other transport stream's SDT
        {0x61000000 | 31, {0x02}},        // code 3: the PMT of service 31 on its PID
        {0x61000000 | 32, {}},            // service 32 has its PMT elsewhere
        {0xE0120050, {0x50}},             // EIT schedule, sections spanning packets
        {0xE0100041, {0x41}},             // NIT other: two sub-tables
    };
    for (const auto& c : cases) {
        Capture cap = fill(*model, 3, wordsWith({{9, c.word}}), kNoon);
        int filled = filledRecords(cap, 9);
        if (c.tables.empty()) {
            EXPECT_EQ(filled, 0) << std::hex << c.word;
            continue;
        }
        EXPECT_EQ(filled, 32) << std::hex << c.word;
        uint16_t pid = static_cast<uint16_t>((c.word >> 16) & 0x1FFF);
        for (const uint8_t* rec : inTimeOrder(cap, 9))
            EXPECT_EQ(pidOf(rec), pid);
        std::set<uint8_t> seen;
        for (const Bytes& s : sectionsOfSlot(cap, 9)) {
            seen.insert(s[0]);
            EXPECT_EQ(crc32Mpeg2(s), 0u) << std::hex << c.word;
        }
        EXPECT_EQ(seen, std::set<uint8_t>(c.tables.begin(), c.tables.end())) << std::hex << c.word;
    }
}

TEST(PsiCapture, DefaultConfigurationOfTheDevice)
{
    Words w = defaultCaptureWords({{0, 0x0010}, {31, 0x0100}, {32, 0x0200}, {33, 0x0300}});
    const uint32_t head[] = {0xE0000000, 0xE0010001, 0xE0100040, 0xE0110042,
                             0xE011004A, 0x40140000, 0xE012004E, 0x40150000};
    const uint32_t tail[] = {0x40020000, 0x40130000, 0x401C0000, 0x401D0000, 0x401E0000,
                             0x401F0000, 0xE0100041, 0xE0110046, 0xE012004F, 0x40160000};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(w[k], head[k]) << k;
    EXPECT_EQ(w[8], 0x6100001Fu);
    EXPECT_EQ(w[9], 0x62000020u);
    EXPECT_EQ(w[10], 0x63000021u);
    for (int k = 11; k < 118; ++k)
        EXPECT_EQ(w[k], 0u) << k;
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(w[118 + k], tail[k]) << k;

    // 120 programs: PMT slots 8..117 only, the extra tables stay.
    std::vector<PatEntry> many;
    for (uint16_t n = 1; n <= 120; ++n)
        many.push_back({n, static_cast<uint16_t>(0x1000 + n)});
    Words full = defaultCaptureWords(many);
    EXPECT_EQ(full[117], 0x706E006Eu); // program 110 on PID 0x106E
    EXPECT_EQ(full[118], 0x40020000u);
    EXPECT_EQ(defaultCaptureWords({})[8], 0u);
}

TEST(PsiCapture, DefaultConfigurationFollowsTheInputsPat)
{
    auto model = makeTsStreamModel({}, {}, nullptr);
    Words w = defaultCaptureWords(*model, 7);
    EXPECT_EQ(w[8], 0x61000047u);  // service 71, PMT PID 0x100
    EXPECT_EQ(w[9], 0x62000048u);
    EXPECT_EQ(w[10], 0x63000049u);
    EXPECT_EQ(w[11], 0u);
    // Any other model: no PMT slots.
    struct Other : StreamModel {
        void fillPsiCapture(int, const Words&, uint64_t, uint8_t*) override {}
    } other;
    EXPECT_EQ(defaultCaptureWords(other, 7), defaultCaptureWords({}));
    EXPECT_EQ(defaultCaptureWords(*model, 0), defaultCaptureWords({}));
}

TEST(PsiCapture, DefaultSlotsOfTheBuiltInStream)
{
    auto model = makeTsStreamModel({}, {}, nullptr);
    Capture c = fill(*model, 2, defaultCaptureWords(*model, 2), kNoon);
    struct Case {
        int slot;
        std::set<uint8_t> tables;
    } cases[] = {
        {0, {0x00}}, {1, {0x01}}, {2, {0x40}}, {3, {0x42}}, {4, {0x4A}}, {5, {0x70, 0x73}}, {6, {0x4E}},
        {8, {0x02}}, {9, {0x02}}, {10, {0x02}}, {124, {0x41}}, {125, {0x46}}, {126, {0x4F}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(filledRecords(c, k.slot), 32) << k.slot;
        std::set<uint8_t> seen;
        for (const Bytes& s : sectionsOfSlot(c, k.slot))
            seen.insert(s[0]);
        EXPECT_EQ(seen, k.tables) << k.slot;
    }
    EXPECT_EQ(filledRecords(c, 7), 32); // MIPs
    for (int slot : {11, 50, 117, 118, 119, 120, 121, 122, 123, 127})
        EXPECT_EQ(filledRecords(c, slot), 0) << slot;
}

TEST(PsiCapture, NothingBeforeTheStreamStartsOrForOtherInputs)
{
    auto model = makeTsStreamModel({}, {}, nullptr);
    Words w = defaultCaptureWords(*model, 1);
    Capture zero(kPsiCaptureSize, 0);
    EXPECT_EQ(fill(*model, 1, w, 0), zero);
    EXPECT_EQ(fill(*model, 0, w, kNoon), zero);
    EXPECT_EQ(fill(*model, 65, w, kNoon), zero);
    EXPECT_EQ(fill(*model, 1, Words{}, kNoon), zero);
    // Just after the start: one PAT so far.
    Capture early = fill(*model, 1, w, 1);
    EXPECT_EQ(filledRecords(early, 0), 1);
    EXPECT_EQ(stampOf(record(early, 0, 0)), 0u);
}

TEST(PsiCapture, FfmpegFileFillsThePatAndPmtSlots)
{
    const std::string path = std::string(RQ_SOURCE_DIR) + "/tests/data/two_programs.ts";
    std::string error;
    auto model = makeTsStreamModel({{2, path}}, {}, &error);
    ASSERT_TRUE(model) << error;
    Words w = defaultCaptureWords(*model, 2);
    EXPECT_EQ(w[8], 0x61000101u); // program 257, PMT PID 0x100
    EXPECT_EQ(w[9], 0x61010102u); // program 258, PMT PID 0x101
    EXPECT_EQ(w[10], 0u);
    Capture c = fill(*model, 2, w, kNoon);

    // The file's own PAT and PMT packets, read here from the file.
    std::string ts = testutil::readFile(path);
    auto firstPacket = [&](uint16_t pid) {
        for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
            auto p = reinterpret_cast<const uint8_t*>(ts.data() + at);
            if (((p[1] & 0x1F) << 8 | p[2]) == pid)
                return Bytes(p, p + 188);
        }
        return Bytes{};
    };
    struct Case {
        int slot;
        uint16_t pid;
    } cases[] = {{0, 0x0000}, {8, 0x0100}, {9, 0x0101}, {3, 0x0011}};
    for (const auto& k : cases) {
        Bytes want = firstPacket(k.pid);
        ASSERT_EQ(want.size(), 188u);
        auto recs = inTimeOrder(c, k.slot);
        ASSERT_FALSE(recs.empty()) << k.slot;
        for (const uint8_t* rec : recs) {
            EXPECT_EQ(rec[0], 1); // input 2
            // Everything from the PID on is the file's, but the counter.
            EXPECT_EQ(rec[1], want[1]);
            EXPECT_EQ(rec[2], want[2]);
            EXPECT_EQ(rec[3] & 0xF0, want[3] & 0xF0);
            EXPECT_TRUE(std::equal(rec + 4, rec + 188, want.begin() + 4)) << k.slot;
            EXPECT_LT(stampOf(rec), kNoon);
        }
    }
    // No NIT, CAT or MIP in the file; no third program.
    for (int slot : {1, 2, 7, 10})
        EXPECT_EQ(filledRecords(c, slot), 0) << slot;
}

// The damage is the model's own: one model after another, each built-in
// stream shows the damage of the model that reads it, not of one before.
TEST(PsiCapture, DamagedCountersShowInTheCapturedPackets)
{
    Words w = wordsWith({{0, 0x40000000}});
    auto errors = [&](StreamModel& model, int input) {
        Capture c = fill(model, input, w, kNoon);
        auto recs = inTimeOrder(c, 0);
        int n = 0;
        for (size_t i = 1; i < recs.size(); ++i)
            n += (recs[i][3] & 0x0F) != ((recs[i - 1][3] + 1) & 0x0F) ? 1 : 0;
        return n;
    };
    struct Case {
        const char* name;
        std::vector<int> damaged;
        int input;
        int least, most;
    };
    const Case cases[] = {
        {"damaged input", {4}, 4, 3, 4},
        {"sound input beside it", {4}, 3, 0, 0},
        {"the damaged input in the next model, sound", {}, 4, 0, 0},
        {"the sound input in the next model, damaged", {3}, 3, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeTsStreamModel({}, c.damaged, nullptr);
        const int n = errors(*model, c.input);
        EXPECT_GE(n, c.least);
        EXPECT_LE(n, c.most);
    }
}

TEST(PsiCapture, FactoryRefusesBadInputsAndFiles)
{
    testutil::TempDir dir;
    testutil::writeFile(dir.file("empty.ts"), "");
    struct Case {
        std::map<int, std::string> files;
        std::vector<int> damaged;
        const char* message;
    } cases[] = {
        {{{0, dir.file("empty.ts")}}, {}, "input 0 is not an input 1..64"},
        {{{65, dir.file("empty.ts")}}, {}, "input 65 is not an input 1..64"},
        {{{3, dir.file("empty.ts")}}, {}, "input 3: "},
        {{{3, dir.file("none.ts")}}, {}, "file not found"},
        {{}, {70}, "continuity damage for input 70"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(makeTsStreamModel(c.files, c.damaged, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_TRUE(makeTsStreamModel({}, {1, 64}, nullptr));
}

TEST(PsiCapture, CallersOnSeveralThreadsGetWhatOneCallerGets)
{
    auto model = makeTsStreamModel({}, {}, nullptr);
    std::vector<Words> words;
    for (int input = 1; input <= 4; ++input)
        words.push_back(defaultCaptureWords(*model, input));
    std::vector<Capture> alone;
    for (int input = 1; input <= 4; ++input)
        alone.push_back(fill(*model, input, words[input - 1], kNoon));
    auto fresh = makeTsStreamModel({}, {}, nullptr);
    std::vector<Capture> together(4);
    std::vector<std::thread> threads;
    for (int input = 1; input <= 4; ++input)
        threads.emplace_back([&, input] { together[input - 1] = fill(*fresh, input, words[input - 1], kNoon); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(together, alone);
}

namespace {

// Damaged packets of PIDs 0x20..0x22: random unit starts, pointer fields
// (some past the payload), adaptation fields (some filling the packet) and
// payload bytes from a small set, so that section lengths, table ids and
// table_id_extensions repeat and sections end anywhere.
std::vector<TsPacket> damagedPackets(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    const uint8_t alphabet[] = {0x00, 0x01, 0x02, 0x10, 0x40, 0x41, 0xB0, 0xFF};
    auto pick = [&] { return alphabet[rng() % sizeof alphabet]; };
    std::vector<TsPacket> out;
    for (int i = 0; i < count; ++i) {
        TsPacket p;
        for (auto& b : p)
            b = pick();
        writePacketHeader(p.data(), static_cast<uint16_t>(0x20 + rng() % 3), rng() % 3 == 0, 0);
        const unsigned kind = rng() % 10;
        if (kind == 0) {
            p[3] = static_cast<uint8_t>((p[3] & 0xCF) | 0x20); // adaptation only
            p[4] = 183;
        } else if (kind <= 2) {
            p[3] = static_cast<uint8_t>(p[3] | 0x30); // adaptation and payload
            p[4] = static_cast<uint8_t>(rng() % 190);
        }
        out.push_back(p);
    }
    return out;
}

std::unique_ptr<TsSource> sourceOf(const std::vector<TsPacket>& packets)
{
    std::vector<uint8_t> bytes;
    for (const auto& p : packets)
        bytes.insert(bytes.end(), p.begin(), p.end());
    return TsFileSource::fromBytes(bytes, nullptr);
}

std::vector<const uint8_t*> pointersTo(const std::vector<TsPacket>& packets)
{
    std::vector<const uint8_t*> ptrs;
    for (const auto& p : packets)
        ptrs.push_back(p.data());
    return ptrs;
}

} // namespace

// Walking the packets one by one meets the same sections, with the same
// packets, as assembling the PID's whole stream at once.
TEST(PsiCapture, SectionWalkMeetsTheSectionsOfTheWholeStream)
{
    size_t complete = 0, cut = 0, short5 = 0, spread = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const auto packets = damagedPackets(seed, 300);
        const auto whole = sectionSpans(pointersTo(packets));
        std::vector<WalkedSection> walked;
        SectionWalk walk(8);
        const SectionWalk::Done keep = [&](const WalkedSection& s) { walked.push_back(s); };
        for (const auto& p : packets)
            walk.feed(p.data(), keep);
        walk.finish(keep);
        ASSERT_EQ(walked.size(), whole.size()) << seed;
        for (size_t i = 0; i < whole.size(); ++i) {
            const SectionSpan& w = whole[i];
            const WalkedSection& s = walked[i];
            EXPECT_EQ(s.firstPacket, w.firstPacket) << seed << " " << i;
            EXPECT_EQ(s.lastPacket, w.lastPacket) << seed << " " << i;
            EXPECT_EQ(s.complete, w.complete) << seed << " " << i;
            EXPECT_EQ(s.size, w.bytes.size()) << seed << " " << i;
            EXPECT_EQ(s.head, Bytes(w.bytes.begin(), w.bytes.begin() + std::min<size_t>(8, w.bytes.size())));
            (w.complete ? complete : cut) += 1;
            short5 += w.bytes.size() < 5 ? 1 : 0;
            spread += w.lastPacket > w.firstPacket + 1 ? 1 : 0;
        }
    }
    // The streams hold every kind of section the walk must handle.
    EXPECT_GT(complete, 100u);
    EXPECT_GT(cut, 100u);
    EXPECT_GT(short5, 20u);
    EXPECT_GT(spread, 20u);
}

// The index of a damaged stream gives each filter the packets that carry
// bytes of its sections, as found from the PID's whole stream.
TEST(PsiCapture, SectionIndexGivesThePacketsOfEachFilter)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const auto source = sourceOf(damagedPackets(seed, 400));
        ASSERT_TRUE(source);
        SectionIndex index(*source, seed % 2 == 0); // every PID at once, or each when asked for
        size_t entries = 0;
        for (uint16_t pid = 0x20; pid <= 0x22; ++pid) {
            const std::vector<uint32_t>& at = source->positionsOfPid(pid);
            std::vector<TsPacket> packets(at.size());
            for (size_t i = 0; i < at.size(); ++i)
                source->packet(at[i], packets[i].data());
            std::map<std::pair<bool, uint16_t>, std::set<uint32_t>> want;
            for (const SectionSpan& s : sectionSpans(pointersTo(packets)))
                for (size_t r = s.firstPacket; r <= s.lastPacket; ++r) {
                    want[{true, s.bytes[0]}].insert(at[r]);
                    if (s.bytes.size() >= 5)
                        want[{false, static_cast<uint16_t>(s.bytes[3] << 8 | s.bytes[4])}].insert(at[r]);
                }
            want[{true, 0x99}];      // a table id no section has
            want[{false, 0x9999}];   // nor this extension
            for (const auto& [key, positions] : want) {
                const auto got = index.positions(pid, key.first, key.second);
                EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.end()),
                          std::vector<uint32_t>(positions.begin(), positions.end()))
                    << seed << " PID " << pid << (key.first ? " table " : " extension ") << key.second;
                entries += positions.size();
            }
        }
        EXPECT_EQ(index.entries(), entries) << seed;
    }
}

// Packets packed with 36 five-byte sections cost one index entry per packet
// and table id or extension, however many sections share it.
TEST(PsiCapture, SectionIndexHoldsOneEntryPerPacketAndKey)
{
    struct Case {
        int tableIds;   // distinct table ids in a packet
        int extensions; // distinct extensions
        size_t entriesPerPacket;
    } cases[] = {{1, 1, 2}, {36, 1, 37}, {1, 36, 37}, {36, 36, 72}};
    for (const auto& c : cases) {
        std::vector<TsPacket> packets;
        for (int k = 0; k < 50; ++k) {
            TsPacket p;
            p.fill(0xFF);
            writePacketHeader(p.data(), 0x30, true, static_cast<uint8_t>(k));
            p[4] = 0;
            for (int s = 0; s < 36; ++s) {
                const uint8_t section[] = {static_cast<uint8_t>(0x40 + s % c.tableIds), 0x00, 0x02, 0x00,
                                           static_cast<uint8_t>(s % c.extensions)};
                std::copy(std::begin(section), std::end(section), p.begin() + 5 + 5 * s);
            }
            packets.push_back(p);
        }
        const auto source = sourceOf(packets);
        ASSERT_TRUE(source);
        EXPECT_EQ(SectionIndex(*source, true).entries(), 50 * c.entriesPerPacket) << c.tableIds << "/" << c.extensions;
    }
}

namespace {

// A stream that counts the packets read from it.
class CountingSource : public TsSource {
public:
    explicit CountingSource(std::vector<TsPacket> packets) : packets_(std::move(packets))
    {
        std::vector<uint16_t> pids;
        for (const auto& p : packets_)
            pids.push_back(packetPid(p.data()));
        setPass(std::move(pids), std::vector<bool>(packets_.size(), true), {}, TsGenerator::kPacketTicks);
    }
    mutable size_t reads = 0;

protected:
    void fillPacket(uint64_t, uint64_t pos, uint8_t cc, uint8_t* out) const override
    {
        ++reads;
        std::copy(packets_[pos].begin(), packets_[pos].end(), out);
        setPacketCc(out, cc);
    }

private:
    std::vector<TsPacket> packets_;
};

} // namespace

// Filling a capture reads no more packets than the slots keep, whatever the
// stream's length and the filters: the sections are found with the model.
TEST(PsiCapture, CaptureReadsOnlyThePacketsItKeeps)
{
    std::vector<Bytes> sections;
    for (int repeat = 0; repeat < 15; ++repeat)
        for (uint16_t service = 1; service <= 40; ++service)
            for (uint8_t table : {0x50, 0x51, 0x52})
                sections.push_back(longSection({table, service, 0}, Bytes(500, 0x11), true));
    auto packets = packetizeSections(0x12, sections);
    const size_t passPackets = packets.size();
    auto counting = std::make_unique<CountingSource>(std::move(packets));
    CountingSource& source = *counting;
    std::map<int, std::unique_ptr<TsSource>> files;
    files[1] = std::move(counting);
    PsiCaptureModel model(std::move(files), {});
    const uint64_t later = kNoon;
    for (uint32_t base : {0x60120000u, 0xE0120000u}) {
        Words words{};
        for (uint32_t k = 0; k < kPsiSlots; ++k)
            words[k] = base | (base == 0x60120000u ? k % 40 + 1 : 0x50 + k % 3);
        source.reads = 0;
        Capture c = fill(model, 1, words, later);
        EXPECT_LE(source.reads, size_t{kPsiSlots} * kRecordsPerSlot) << std::hex << base;
        EXPECT_EQ(filledRecords(c, 0), 32);
    }
    EXPECT_GT(passPackets, 4000u);
}
