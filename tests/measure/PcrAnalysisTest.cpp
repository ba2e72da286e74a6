/*
 * Checks the PCR analysis on data bases built record by record. A record's first word holds a
 * 40-bit arrival stamp with a 24-bit packet counter above it. Its second word holds the PID, a
 * 33-bit PCR base and a 9-bit extension. analyzePcr turns one PID's records into repetition,
 * accuracy and jitter figures. copyPcrRing cuts a data base out of a ring image between two write
 * indices. buildPcrReport and pcrChart turn an analysis into report lines and chart settings.
 * Helpers move single arrivals or PCRs, or shift all records across a wrap, and the figures are
 * compared with worked values or with the unmoved sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "measure/PcrAnalysis.h"

using namespace pcr;

namespace {

using Bytes = std::vector<uint8_t>;

// The stamp wraps at 2^40 ticks, the low 40 bits of the first word.
constexpr int64_t kWrapTicks = int64_t{1} << 40;
constexpr uint64_t kBaseMax = (uint64_t{1} << 33) - 1;

struct Rec {
    int64_t ticks = 0;
    int64_t counter = 0;
    uint16_t pid = 256;
    uint64_t base = 0;
    uint32_t ext = 0;
};

// Splits a 27 MHz count into base p27 / 300 and extension p27 % 300, e.g. 1 080 027 → base 3600,
// extension 27.
Rec at27(int64_t ticks, int64_t counter, int64_t p27, uint16_t pid = 256)
{
    return {ticks, counter, pid, static_cast<uint64_t>(p27 / 300), static_cast<uint32_t>(p27 % 300)};
}

void putBigEndian(Bytes& b, size_t pos, uint64_t v)
{
    for (int k = 7; k >= 0; --k, v >>= 8)
        b[pos + static_cast<size_t>(k)] = static_cast<uint8_t>(v);
}

void putRecord(Bytes& b, size_t slot, const Rec& r)
{
    // The mask keeps 40 bits, so a stamp past the wrap lands as its wrapped value; the counter
    // goes in the bits above.
    putBigEndian(b, slot * kRecordSize, (static_cast<uint64_t>(r.counter) << 40) | (r.ticks & (kWrapTicks - 1)));
    // Extension in bits 0..8, base from bit 9, PID from bit 48.
    putBigEndian(b, slot * kRecordSize + 8, (uint64_t{r.pid} << 48) | (r.base << 9) | r.ext);
}

Bytes dataBase(const std::vector<Rec>& recs)
{
    // Slots past the given records stay zero and read as PID 0.
    Bytes b(kDataBaseSize, 0);
    for (size_t i = 0; i < recs.size(); ++i)
        putRecord(b, i, recs[i]);
    return b;
}

// n PCRs of PID 256 at a constant rate, the counter advancing by 1000 per PCR.
std::vector<Rec> steady(int n, int64_t stepTicks, int64_t stepP27)
{
    std::vector<Rec> recs;
    for (int i = 0; i < n; ++i)
        recs.push_back(at27(1000000 + i * stepTicks, 1000 * i, 27000000 + i * stepP27));
    return recs;
}

std::vector<Rec> withArrivalMoved(std::vector<Rec> recs, size_t k, int64_t ticks)
{
    recs[k].ticks += ticks;
    return recs;
}

std::vector<Rec> withPcrMoved(std::vector<Rec> recs, size_t k, int64_t p27)
{
    const int64_t p = static_cast<int64_t>(recs[k].base * 300 + recs[k].ext) + p27;
    recs[k].base = static_cast<uint64_t>(p / 300);
    recs[k].ext = static_cast<uint32_t>(p % 300);
    return recs;
}

std::array<int64_t, 3> figures(const Range& r)
{
    return {r.min, r.max, r.avg};
}

// 8 000 000 ticks at 200 a microsecond is 40 ms, as is 1 080 000 periods at 27 MHz.
const std::vector<Rec> kIdeal = steady(10, 8000000, 1080000); // one PCR every 40 ms
// The stamps run 1/1024 fast against the PCRs: 39.936 ms against 39.897 ms.
const std::vector<Rec> kDrifting = steady(10, 7987200, 1077219);

} // namespace

TEST(PcrAnalysis, FiguresOfRecordSequences)
{
    struct Case {
        const char* name;
        std::vector<Rec> recs;
        bool timeCorrection;
        int64_t sampleTicks;
        Range repetition, accuracy, jitter;
        std::vector<int64_t> jitterNs; // checked when given
    };
    // Jitter of each record after the first; index 2 is record 3.
    const std::vector<int64_t> oneMicrosecondAt3{0, 0, 1000, 0, 0, 0, 0, 0, 0};
    // Record 3 arriving 200 ticks (1000 ns) late makes gaps of 40.001 and 39.999 ms, truncated to
    // 40 and 39. Their mean is 359 / 9 → 39, and the jitter mean is 1000 / 9 → 111. Drifting
    // stamps gain 39 us on the PCRs every step, so uncorrected jitter grows 39 000 ns a record,
    // plus 1000 at record 3; correction removes the drift. sampleTicks spans first to last
    // arrival: 9 × 8 000 000 = 72 000 000. The two records' counter step is 990 + 2^24 − 16 777
    // 206 = 1000 packets.
    const Case cases[] = {
        {"ideal", kIdeal, false, 72000000, {40, 40, 40}, {0, 0, 0}, {0, 0, 0}, std::vector<int64_t>(9, 0)},
        {"arrival +1000 ns", withArrivalMoved(kIdeal, 3, 200), false, 72000000, {39, 40, 39}, {0, 0, 0},
         {0, 1000, 111}, oneMicrosecondAt3},
        {"arrival +1000 ns, corrected", withArrivalMoved(kIdeal, 3, 200), true, 72000000, {39, 40, 39}, {0, 0, 0},
         {0, 1000, 111}, oneMicrosecondAt3},
        {"drifting, arrival +1000 ns", withArrivalMoved(kDrifting, 3, 200), false, 71884800, {39, 39, 39}, {0, 0, 0},
         {39000, 351000, 195111}, {39000, 78000, 118000, 156000, 195000, 234000, 273000, 312000, 351000}},
        {"drifting, arrival +1000 ns, corrected", withArrivalMoved(kDrifting, 3, 200), true, 71884800, {39, 39, 39},
         {0, 0, 0}, {0, 1000, 111}, oneMicrosecondAt3},
        // 27 periods early against the counter: ±27000/54 between its neighbours.
        {"PCR +1 us", withPcrMoved(kIdeal, 3, 27), false, 72000000, {40, 40, 40}, {-500, 500, 0}, {-1000, 0, -111},
         {}},
        // The counter wraps between them: 1000 packets.
        {"two records", {at27(1000, 16777206, 30000), at27(8001000, 990, 30000 + 1080027)}, false, 8000000,
         {40, 40, 40}, {0, 0, 0}, {-1000, -1000, -1000}, {-1000}},
        {"stamp wrap", {at27(kWrapTicks - 4000000, 0, 0), at27(4000000, 1000, 1080000), at27(12000000, 2000, 2160000)},
         false, 16000000, {40, 40, 40}, {0, 0, 0}, {0, 0, 0}, {0, 0}},
        // Too few to compare: every figure 0, whatever the one record holds.
        {"one record", {at27(5000, 7, 900)}, true, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}},
        {"no record", {at27(5000, 7, 900, 300), at27(9000, 8, 1800, 300)}, true, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcrAnalysis a = analyzePcr(dataBase(c.recs), 256, c.timeCorrection);
        // The count expected is the number of PID 256 records; each consecutive pair of them gives
        // one value.
        const auto n =
            static_cast<size_t>(std::count_if(c.recs.begin(), c.recs.end(), [](const Rec& r) { return r.pid == 256; }));
        EXPECT_EQ(a.count, static_cast<int64_t>(n));
        EXPECT_EQ(a.sampleTicks, c.sampleTicks);
        const size_t values = n < 2 ? 0 : n - 1;
        EXPECT_EQ(a.repetitionMs.size(), values);
        EXPECT_EQ(a.accuracyNs.size(), values);
        EXPECT_EQ(a.jitterNs.size(), values);
        EXPECT_EQ(figures(a.repetition), figures(c.repetition));
        EXPECT_EQ(figures(a.accuracy), figures(c.accuracy));
        EXPECT_EQ(figures(a.jitter), figures(c.jitter));
        if (!c.jitterNs.empty()) {
            EXPECT_EQ(a.jitterNs, c.jitterNs);
        }
    }
}

TEST(PcrAnalysis, SampleAcrossAWrapGivesTheFiguresOfTheSampleBesideIt)
{
    // Drifting, one arrival late, one PCR early; each wrap falls between records 4 and 5.
    const std::vector<Rec> sample = withPcrMoved(withArrivalMoved(kDrifting, 3, 200), 6, 27);
    // The shifts put each wrap between records 4 and 5. Stamps 32 948 800 and 40 936 000 become 3
    // 993 600 before and after the wrap. Counters 4000 and 5000 become wrap − 500 and 500. PCRs 31
    // 308 876 and 32 386 095 become pcrWrap − 538 609 and 538 610.
    const int64_t counterWrap = int64_t{1} << 24, pcrWrap = (int64_t{1} << 33) * 300;
    const struct Case {
        const char* name;
        int64_t ticks, packets, p27;
    } cases[] = {{"no wrap", 5000000, 7, 1000},
                 {"stamp wrap", kWrapTicks - 36942400, 0, 0},
                 {"counter wrap", 0, counterWrap - 4500, 0},
                 {"PCR wrap", 0, 0, pcrWrap - 31847485}};
    for (const Case& c : cases) {
        std::vector<Rec> moved;
        for (const Rec& r : sample)
            moved.push_back(at27((r.ticks + c.ticks) % kWrapTicks, (r.counter + c.packets) % counterWrap,
                                 (static_cast<int64_t>(r.base * 300 + r.ext) + c.p27) % pcrWrap));
        for (bool timeCorrection : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (timeCorrection ? ", corrected" : ""));
            const PcrAnalysis beside = analyzePcr(dataBase(sample), 256, timeCorrection);
            const PcrAnalysis across = analyzePcr(dataBase(moved), 256, timeCorrection);
            EXPECT_EQ(across.sampleTicks, beside.sampleTicks);
            // Member pointers compare all three ranges in one loop.
            for (auto f : {&PcrAnalysis::repetition, &PcrAnalysis::accuracy, &PcrAnalysis::jitter})
                EXPECT_EQ(figures(across.*f), figures(beside.*f));
        }
    }
}

TEST(PcrAnalysis, ExtremeRecordsGiveBoundedFigures)
{
    // (2^33 − 1) · 300 + 511 = 2^33 · 300 + 211, which is where the 211 periods come from.
    const Rec top{0, 0, 9, kBaseMax, 511};
    // The top PCR word lies 211 periods past the PCR wrap, so PCR 0 after it
    // steps 211 back. The middle record, arriving before the first, lies a
    // whole stamp wrap later.
    const std::vector<Rec> backwards{{5, 0, 9, kBaseMax, 511}, top, {5, 0, 9, 0, 0}};
    // Tick 5 back to tick 0 spans a stamp wrap less 5 ticks, (2^40 − 5) × 5 ns. The next step adds
    // 25 ns of arrival and 211 periods, 211000 / 27 ns.
    const int64_t wrapNs = 5 * kWrapTicks - 25;
    // The counter steps on by half its range twice while the PCR steps 211 on.
    const std::vector<Rec> leaping{{200, 0xFFFFFF, 10, 0, 0}, {400, 0x800000, 10, 0, 0}, {600, 0, 10, kBaseMax, 511}};
    Bytes base = dataBase(backwards);
    // The PID 10 records go into slots 3..5, after the three PID 9 records.
    for (size_t i = 0; i < leaping.size(); ++i)
        putRecord(base, 3 + i, leaping[i]);

    const PcrAnalysis corrected = analyzePcr(base, 9, true);
    EXPECT_EQ(corrected.jitterNs, (std::vector<int64_t>{-211000 / 27, 0}));
    EXPECT_EQ(corrected.accuracyNs, (std::vector<int64_t>{0, -211000 / 54}));
    EXPECT_EQ(analyzePcr(base, 9, false).jitterNs, (std::vector<int64_t>{wrapNs, wrapNs + 25 + 211000 / 27}));
    const PcrAnalysis leaps = analyzePcr(base, 10, true);
    EXPECT_EQ(figures(leaps.accuracy), (std::array<int64_t, 3>{0, 211000 / 54, 211000 / 54 / 2}));

    // A data base of alternating extreme words runs through every step.
    Bytes damaged(kDataBaseSize);
    for (size_t i = 0; i < damaged.size(); ++i)
        damaged[i] = (i / 8) % 3 == 0 ? 0x00 : (i / 24) % 2 ? 0xFF : 0x7F;
    for (uint16_t pid : pcrPids(damaged)) {
        for (int mode : {1, 2, 4, 0x604}) {
            const PcrReport report = buildPcrReport(damaged, {1, false, "", "", "", pid, mode == 4});
            EXPECT_TRUE(report.analyzed);
            EXPECT_FALSE(pcrChart(report.analysis, pid, mode, false).points.empty());
        }
    }
}

TEST(PcrAnalysis, RingCopyTakesTheSlotsBetweenTheWriteIndices)
{
    struct Case {
        int channel;
        int before, after; // the write indices as the status pages hold them
        std::vector<std::pair<int, int>> slots;
    };
    const Case cases[] = {
        {1, 100, 50, {{50, 99}}},
        {64, 50, 100, {{101, 8191}, {0, 47}}},
        {7, 2, 100, {{101, 8191}}},
        {3, 10, 8191, {{0, 7}}},
        // The top three bits are not part of the index. Equal indices: nothing
        // arrived during the read, the whole ring is taken, oldest first.
        {3, 0xE000 | 300, 300, {{300, 8191}, {0, 299}}},
        {5, 0, 0, {{0, 8191}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Ring slot k gets stamp word k + 1, so a copied record shows which slot it came from.
        Bytes image(kRingImageSize, 0xA5); // other inputs' indices hold noise
        for (size_t k = 0; k < static_cast<size_t>(kRingSlots); ++k)
            putBigEndian(image, kStatusPageSize + k * kRecordSize, k + 1);
        // The channel's 16-bit write index is stored most significant byte first at 258 +
        // 2·channel. It is in the status page before the ring and at the same place in the page
        // after it.
        const size_t at = 258 + 2 * static_cast<size_t>(c.channel);
        const size_t again = kStatusPageSize + kDataBaseSize + at;
        image[at] = static_cast<uint8_t>(c.before >> 8), image[at + 1] = static_cast<uint8_t>(c.before);
        image[again] = static_cast<uint8_t>(c.after >> 8), image[again + 1] = static_cast<uint8_t>(c.after);

        const auto copied = copyPcrRing(image, c.channel);
        ASSERT_TRUE(copied.has_value());
        ASSERT_EQ(copied->size(), kDataBaseSize);
        size_t i = 0;
        // The listed slot ranges must fill the copy in order from record 0, and everything after
        // them must be zero.
        for (const auto& [first, last] : c.slots)
            for (int slot = first; slot <= last; ++slot, ++i)
                ASSERT_EQ(recordAt(*copied, i).stampWord, static_cast<uint64_t>(slot + 1)) << i;
        for (size_t b = i * kRecordSize; b < kDataBaseSize; ++b)
            ASSERT_EQ((*copied)[b], 0) << b;
    }
    const Bytes whole(kRingImageSize, 0);
    // An image one byte short and channels 0 and 65 each give no copy.
    EXPECT_FALSE(copyPcrRing(std::span(whole).first(kRingImageSize - 1), 1));
    EXPECT_FALSE(copyPcrRing(whole, 0));
    EXPECT_FALSE(copyPcrRing(whole, 65));
}

namespace {

// PID 256 with the second PCR 2 ms early and arriving 1500 ns late, between
// records of PIDs 33 and 8191 and the empty slots of PID 0.
Bytes reportBase()
{
    // For PID 256 the second PCR comes 1 026 000 periods after the first, 54 000 periods (2 ms)
    // short of 40 ms. It arrives 8 000 300 ticks later, 300 ticks (1500 ns) late.
    return dataBase({at27(0, 0, 0, 33), at27(1000000, 0, 27000000), at27(9000300, 1000, 28026000),
                     at27(500, 0, 0, 8191), at27(900, 0, 0, 33), at27(17000000, 2000, 29160000)});
}

ReportContext fromDevice(int32_t pid)
{
    return {7, false, "09.12.2026   10:15", "239.1.1.5 / 5000", "Studio 1", pid, false};
}

} // namespace

TEST(PcrAnalysis, ReportOfTheSelectedPid)
{
    const PcrReport report = buildPcrReport(reportBase(), fromDevice(256));
    // Sample time 16 000 000 ticks / 200 000 a ms = 80 ms. Gaps of 40.0015 and 39.9985 ms truncate
    // to 40 and 39, with mean 39. 54 000 periods / 54 gives ±1 000 000 ns accuracy. Jitter is 2
    // 000 000 + 1500 ns at record 2 and 0 at record 3, mean 1 000 750.
    const std::vector<std::string> expected{
        " PCR Analyzer Report", " ", " Analized Channel \t\t7", " Date (from PC) \t\t09.12.2026   10:15",
        " IP Address / Port \t\t239.1.1.5 / 5000", " User Name \t\tStudio 1", " Number of PCR PIDs \t3",
        " PCR PID 1\t\t33\th0021", " PCR PID 2\t\t256\th0100", " PCR PID 3\t\t8191\th1FFF", " ",
        " Selected PCR PID\t\t256", " Number of PCR \t\t3", " Sample Time \t\t80 ms", " ",
        " PCR Repetition Time \tmin \t39 ms", " PCR Repetition Time \tmax \t40 ms",
        " PCR Repetition Time \tawg \t39 ms", " ",
        " PCR_Accuracy \t\tmin\t-1 000 000 ns", " PCR_Accuracy \t\tmax\t1 000 000 ns",
        " PCR_Accuracy \t\tawg\t0 ns", " ",
        " PCR Overall Jitter \t\tmin\t0 ns", " PCR Overall Jitter \t\tmax\t2 001 500 ns",
        " PCR Overall Jitter \t\tawg\t1 000 750 ns", " "};
    EXPECT_EQ(report.lines, expected);
    // PIDs come in ascending order; the zeroed PID 0 slots are not listed.
    EXPECT_EQ(report.pids, (std::vector<uint16_t>{33, 256, 8191}));
    EXPECT_TRUE(report.analyzed);
    EXPECT_FALSE(report.tooFew);
    EXPECT_EQ(report.reportLine, 12);
    EXPECT_EQ(report.channelCaption, "Channel 7");
}

TEST(PcrAnalysis, ReportWithoutAnAnalyzablePid)
{
    struct Case {
        const char* name;
        Bytes base;
        ReportContext context;
        size_t lineCount;
        std::vector<std::pair<size_t, std::string>> lines;
        bool analyzed, tooFew;
    };
    ReportContext fromFile = fromDevice(256);
    fromFile.fromFile = true;
    // PID 33 has two records: the count is shown but the PID is "not found!" and tooFew is set. A
    // PID of -1 or 8192 gives the 12-line report with analyzed false. From a file the caption
    // changes and the user name is left blank.
    const Case cases[] = {
        {"two records", reportBase(), fromDevice(33), 27,
         {{11, " Selected PCR PID\t\t33  not found!"}, {12, " Number of PCR \t\t2"}}, true, true},
        {"no record", reportBase(), fromDevice(500), 27,
         {{11, " Selected PCR PID\t\t500  not found!"}, {12, " Number of PCR \t\t0"}, {13, " Sample Time \t\t0 ms"}},
         true, true},
        {"none selected", reportBase(), fromDevice(-1), 12, {{11, " Selected PCR PID\t\tNot found !"}}, false, false},
        {"beyond 8191", reportBase(), fromDevice(8192), 12, {{11, " Selected PCR PID\t\tNot found !"}}, false, false},
        {"empty list, from file", dataBase({}), fromFile, 9,
         {{2, " Analized Channel \t\tData from File"}, {5, " User Name "}, {6, " Number of PCR PIDs \t0"}, {7, " "},
          {8, " Selected PCR PID\t\tNot found !"}},
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcrReport report = buildPcrReport(c.base, c.context);
        ASSERT_EQ(report.lines.size(), c.lineCount);
        for (const auto& [index, text] : c.lines)
            EXPECT_EQ(report.lines[index], text) << index;
        EXPECT_EQ(report.analyzed, c.analyzed);
        EXPECT_EQ(report.tooFew, c.tooFew);
        EXPECT_EQ(report.channelCaption, c.context.fromFile ? "Data from File" : "Channel 7");
    }
}

TEST(PcrAnalysis, ChartOfEachMode)
{
    PcrAnalysis a;
    a.sampleTicks = 400000000;
    a.repetition = {39, 40, 39};
    a.repetitionMs = {40, 39};
    a.accuracyNs = {500, -500};
    a.jitterNs = {1000};
    struct Case {
        int mode;
        int what;
        const char* caption;
        uint32_t chartColour, pointColour;
        bool automatic;
        int64_t leftMin, leftMax;
        std::vector<int64_t> points;
    };
    // The low bits pick the figure: 1 repetition, 2 accuracy, 4 jitter, and 8 none. The upper byte
    // picks the scale: 0x602 gives ±500 000 000 ns, 0x304 ±50 000 and 0x106 ±500, while 0x002 is
    // automatic.
    const Case cases[] = {
        {0x001, 1, "PCR Repetition Time at PID = 256", 0xCCD7CE, 0xA0A080, false, 30, 50, {39, 40, 39}},
        {0x002, 2, "PCR Accuracy at PID = 256", 0xBEE6E7, 0xA0A080, true, 0, 0, {500, -500}},
        {0x304, 4, "PCR Overall Jitter at PID = 256", 0xE0E0A0, 0x8080E0, false, -50000, 50000, {1000}},
        {0x602, 2, "PCR Accuracy at PID = 256", 0xBEE6E7, 0xA0A080, false, -500000000, 500000000, {500, -500}},
        {0x106, 4, "PCR Overall Jitter at PID = 256", 0xE0E0A0, 0x8080E0, false, -500, 500, {1000}},
        {0x008, 0, "", 0, 0, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ChartView v = pcrChart(a, 256, c.mode, true);
        EXPECT_EQ(v.what, c.what);
        EXPECT_EQ(v.caption, c.caption);
        EXPECT_EQ(v.chartColour, c.chartColour);
        EXPECT_EQ(v.pointColour, c.pointColour);
        EXPECT_EQ(v.leftAutomatic, c.automatic);
        EXPECT_EQ(v.leftMin, c.leftMin);
        EXPECT_EQ(v.leftMax, c.leftMax);
        EXPECT_EQ(v.points, c.points);
        EXPECT_EQ(v.scaleButtonsVisible, c.what == 2 || c.what == 4);
        EXPECT_EQ(v.timeCorrectionVisible, c.what == 4);
        EXPECT_TRUE(v.fullSample);
        if (c.what == 1) {
            EXPECT_EQ(v.leftTitle, "PCR Repetition Time (ms)");
            // 400 000 000 ticks / 200 000 a ms = 2 000 ms.
            EXPECT_EQ(v.bottomTitle, "PCR Position in the Sample  -  Sample Time 2 000 ms");
        } else if (c.what != 0) {
            EXPECT_EQ(v.leftTitle, "PCR Error (ns)");
            EXPECT_EQ(v.bottomTitle, "PCR Number in the Sample  -  Sample Time 2 000 ms");
        }
    }
    // The repetition axis takes the minimum down to a multiple of 10 and the maximum up to the
    // next multiple of 10 above it: 105 → 100, 219 → 220, 40 → 50, 0 → 10.
    const std::array<int64_t, 4> roundings[] = {{40, 40, 40, 50}, {0, 0, 0, 10}, {105, 219, 100, 220}};
    for (auto [min, max, axisMin, axisMax] : roundings) {
        a.repetition = {min, max, min};
        const ChartView v = pcrChart(a, 256, 1, false);
        EXPECT_EQ(v.leftMin, axisMin);
        EXPECT_EQ(v.leftMax, axisMax);
    }
    // Each item shows the PID in decimal and as four hex digits.
    EXPECT_EQ(pidItemText(256), "  256   h0100");
    EXPECT_EQ(pidItemText(8191), "  8191   h1FFF");
}
