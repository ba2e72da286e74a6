// The input data rate core: readings, the history file and its playback, the report's gate.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TestUtil.h"
#include "measure/DataRate.h"

namespace {

using datarate::Record;
// 200 000 000 ticks a second, as in the counter page.
constexpr uint64_t kSecond = 200'000'000; // device ticks
// A whole number of days in ticks; readings add whole seconds to it.
constexpr uint64_t kStart = 46365ULL * 86400 * kSecond;

// Most significant byte first, as the device's answers hold their words.
void put(uint8_t* at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// A record of reading p: one a second, input 5 counting 5000 packets a second
// (1000 more at reading 1000).
Record reading(int64_t p)
{
    // A Record keeps table A's word layout, with word 1 holding the device time (see
    // DataRateReading). Word 63 + 5 is therefore input 5's packet count.
    Record r{};
    put(&r[8 * 1], kStart + static_cast<uint64_t>(p) * kSecond);
    // From reading 999 to 1000 the count rises by 6000, which the playback below turns into 6000 ×
    // 188 × 8 = 9 024 kbit/s.
    put(&r[8 * (63 + 5)], static_cast<uint64_t>(p) * 5000 + (p >= 1000 ? 1000 : 0));
    return r;
}

// A counter answer with the device time at 26 and input 2's count at 546 + 8, which is table A
// word 65.
std::vector<uint8_t> counterAnswer(uint64_t time, uint64_t input2)
{
    std::vector<uint8_t> a(1072, 0);
    a[22] = 0x0F;
    a[23] = 0x10;
    put(&a[26], time);
    put(&a[42], 0x5707);  // the stop time the device sends
    put(&a[546 + 8], input2);
    return a;
}

} // namespace

TEST(DataRateHistory, BlocksOfSixteenGoToTheEndOfAnExistingFileAndPlayBack)
{
    struct Case {
        const char* name;
        int64_t readings;
        bool fileThere;
        int64_t fileBytes;
        int64_t diskSpace = -1; // bytes the disk still takes (the file holds an old block); -1: enough
    } cases[] = {{"fifteen readings stay in memory", 15, true, 0},
                 {"the sixteenth appends one block", 16, true, 16384},
                 {"a missing file is not made", 16, false, -1},
                 {"a day of readings", 86400, true, 86400 * 1024},
                 {"8 KB free: none of the block, the old block as it was", 16, true, 16384, 8192},
                 {"a full disk: the old block as it was", 16, true, 16384, 0}};
    // The history buffer holds sixteen 1024-byte records. appendToHistory returns a value each
    // time a block fills, whether or not the file took it, so blocks is readings / 16 in every
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir;
        const std::string file = dir.file("Input_DR.dat");
        std::string old;
        // Only the disk-space cases get an old block. Other existing files start empty, so their
        // size is the appended blocks alone: 86 400 readings make 5400 blocks, 86 400 × 1024
        // bytes.
        for (int64_t p = 100; c.diskSpace >= 0 && p < 116; ++p)
            old.append(reinterpret_cast<const char*>(reading(p).data()), 1024);
        if (c.fileThere)
            testutil::writeFile(file, old);
        MemStream history(16384);
        int64_t blocks = 0;
        // The limit covers only the appends. It is set back to -1 so viewFile and the next case
        // see no limit.
        limitDiskSpaceForTests(c.diskSpace);
        for (int64_t p = 0; p < c.readings; ++p)
            blocks += datarate::appendToHistory(history, reading(p), file).has_value();
        limitDiskSpaceForTests(-1);
        EXPECT_EQ(blocks, c.readings / 16);
        std::error_code ec;
        // With an error code, file_size of a missing file returns static_cast<uintmax_t>(-1),
        // which reads -1 here.
        EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(file, ec)), c.fileBytes);
        // With 8 KB free half a block would fit, yet the file must keep only the old block.
        EXPECT_TRUE(c.diskSpace < 0 || testutil::readFile(file) == old) << "the old block byte for byte";
        // Fewer than three records give no report (see DataRateFile), and a missing file stops
        // here too.
        if (c.fileBytes < 3 * 1024)
            continue;
        // Input 5, marker at 1000; there is one rate for each pair of consecutive readings.
        const datarate::FileView v = datarate::viewFile(file, 5, 1000);
        ASSERT_EQ(static_cast<int64_t>(v.rates.size()), c.readings - 1);
        // 5000 packets in 1000 ms: 5 × 188 × 8 = 7520 kbit/s; 6000 packets to reading 1000.
        EXPECT_EQ(v.rates[5].rate, 7520);
        // With 16 readings position 999 lies past the last rate, so the min picks rate 14, still
        // 7520. Only the day of readings reaches the 6000-packet step at 999.
        const int64_t atMarker = c.readings > 1000 ? 9024 : 7520;
        EXPECT_EQ(v.rates[std::min<size_t>(999, v.rates.size() - 1)].rate, atMarker);
        EXPECT_EQ(v.rates.back().maximum, atMarker);
        EXPECT_EQ(v.rates.back().minimum, 7520);
        // The selected line groups thousands with a space.
        EXPECT_NE(v.report.selectedLine.find("DR: " + std::string(c.readings > 1000 ? "9 024" : "7 520")),
                  std::string::npos);
    }
}

TEST(DataRateFile, LoadsTheWholeRecordsOfAnyFileAndSaysWhatIsLeftOver)
{
    struct Case {
        const char* name;
        int64_t bytes; // -1: no file
        bool ok;
        int64_t records, leftOver;
        bool reported;
    } cases[] = {{"no file", -1, false, 0, 0, false},
                 {"empty", 0, true, 0, 0, false},
                 {"two records and 100 bytes", 2 * 1024 + 100, true, 2, 100, false},
                 {"three records less a byte", 3 * 1024 - 1, true, 2, 1023, false},
                 {"three records", 3 * 1024, true, 3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir;
        const std::string file = dir.file("Input_DR.dat");
        std::string bytes;
        for (int64_t p = 0; p < 4; ++p)
            bytes.append(reinterpret_cast<const char*>(reading(p).data()), 1024);
        // Only the first c.bytes of four records are written, so a part record is left over. "no
        // file" writes nothing and ok is false.
        if (c.bytes >= 0)
            testutil::writeFile(file, bytes.substr(0, static_cast<size_t>(c.bytes)));
        const datarate::FileView v = datarate::viewFile(file, 64, 99);
        EXPECT_EQ(v.file.ok, c.ok);
        EXPECT_EQ(v.file.records, c.records);
        EXPECT_EQ(v.file.leftOver, c.leftOver);
        // One rate per consecutive pair, and none for 0 or 1 record.
        EXPECT_EQ(static_cast<int64_t>(v.rates.size()), std::max<int64_t>(0, c.records - 1));
        EXPECT_EQ(v.reported, c.reported);
        const std::string said = datarate::truncatedText(file, v.file);
        // The text is empty just when the file splits into whole records. Otherwise it names the
        // count of whole records and the bytes after them.
        EXPECT_EQ(said.empty(), c.leftOver == 0);
        if (c.leftOver) {
            EXPECT_NE(said.find(std::to_string(c.records) + " whole records, the last " +
                                std::to_string(c.leftOver) + " bytes"),
                      std::string::npos);
        }
    }
}

TEST(DataRateFile, RecordsThatAreNotReadingsAreRefusedByName)
{
    // kOverADay is 86 402 s, past a day even after the one-second step between readings.
    constexpr int64_t kHour = 3600 * static_cast<int64_t>(kSecond), kOverADay = 86402 * static_cast<int64_t>(kSecond);
    struct Case {
        const char* name;
        int64_t from;    // the records changed: from here on (or only this one when its time is 0)
        int64_t shift;   // ticks added to their device times
        bool zero, restart;
        const char* refused; // in the status text; empty: it loads
        size_t rates;
        char fill = 0; // 64 KB of this byte instead of readings
    } cases[] = {
        {"a history of three blocks", 0, 0, false, false, "", 47},
        {"no device time", 5, 0, true, false, "is not an input data rate history: reading 6 has no device time", 0},
        {"a day later within a block", 20, kOverADay, false, false, "reading 21 has a device time more than a day", 0},
        {"a day back within a block", 20, -kOverADay, false, false, "reading 21 has a device time more than a day", 0},
        {"an hour back: the device timer set", 20, -kHour, false, false, "", 46},
        {"two days between blocks", 32, 2 * kOverADay, false, false, "", 47},
        {"a device restart: every count starts again", 20, 0, false, true, "", 46},
        {"a transport stream", -1, 0, false, false, "reading 2 has a device time more than a day", 0},
        {"64 KB of A", 0, 0, false, false, "reading 2 has the device time of the reading before", 0, 'A'},
        {"64 KB of 0xFF", 0, 0, false, false, "reading 2 has the device time of the reading before", 0, '\xFF'},
        {"64 KB of blanks", 0, 0, false, false, "reading 2 has the device time of the reading before", 0, ' '},
        {"a folder", -2, 0, false, false, "Cannot read  ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir;
        std::string file = dir.file("Input_DR.dat"), bytes;
        // 48 readings make three 16-record blocks and 47 consecutive pairs, hence 47 rates when
        // nothing is changed.
        for (int64_t p = 0; p < 48; ++p) {
            // For a restart, readings from c.from count again from reading(0): reading 20's count
            // 0 falls below reading 19's 95 000. That pair gives no rate, leaving 46. The hour
            // back likewise loses one pair. Two days at 32, a block boundary, still loads all 47.
            Record r = reading(c.restart && p >= c.from ? p - c.from : p);
            const uint64_t time = kStart + static_cast<uint64_t>(p) * kSecond + static_cast<uint64_t>(p >= c.from ? c.shift : 0);
            // In the zero case only reading c.from gets time 0; the refusal numbers it from 1, so
            // index 5 is "reading 6".
            put(&r[8], c.zero && p == c.from ? 0 : time);
            bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
        }
        // -1 reads a transport stream from the source tree and -2 the temporary folder itself. A
        // fill writes identical records, so reading 2 repeats reading 1's device time.
        if (c.from == -1)
            file = std::string(RQ_SOURCE_DIR) + "/tests/data/cbr_one_program.ts";
        else if (c.from == -2)
            file = dir.path().string();
        else if (c.fill)
            testutil::writeFile(file, std::string(64 * 1024, c.fill));
        else
            testutil::writeFile(file, bytes);
        const datarate::FileView v = datarate::viewFile(file, 5, 30);
        // find("") returns 0, so the next check tests only cases that expect a refusal. The one
        // after requires any refusal to name the file.
        EXPECT_EQ(v.refusal.empty(), *c.refused == 0) << v.refusal;
        EXPECT_NE(v.refusal.find(c.refused), std::string::npos) << v.refusal;
        EXPECT_EQ(v.refusal.find(file) != std::string::npos, *c.refused != 0) << "the file is named";
        EXPECT_EQ(v.rates.size(), c.rates);
        EXPECT_EQ(v.reported, c.rates > 0);
    }
}

TEST(DataRateReading, RateSinceTheBaseOrANewBase)
{
    struct Case {
        const char* name;
        uint64_t dtTicks, before, now;
        bool baseValid;
        uint32_t resets;         // the base was taken under 0
        bool otherPageReadSince; // the kept device time is not the base's
        bool newBase;
        int32_t rate;
        size_t backAt = 0; // a further count at this answer position read 5 before and 4 now
        bool restarted = false; // the measurement start time is not the base's
    } cases[] = {
        {"a second", kSecond, 1000, 6000, true, 0, false, false, 7520},
        {"less than 1 ms apart divides by 1 ms", 100000, 10, 11, true, 0, false, false, 1504},
        {"a packet count that went back (a restart)", 200000, 10, 0, true, 0, false, true, 0},
        {"no base after a Stop or at start", kSecond, 1000, 6000, false, 0, false, true, 0},
        {"a counter reset was sent", kSecond, 1000, 6000, true, 1, false, true, 0},
        {"the device time went back", 0 - kSecond, 1000, 6000, true, 0, false, true, 0},
        {"another page read the device since", kSecond, 1000, 6000, true, 0, true, true, 0},
        {"only the ASI inputs' data count went back", kSecond, 1000, 6000, true, 0, false, true, 0, 34 + 8 * 18},
        {"only ASI input 61's count went back", kSecond, 1000, 6000, true, 0, false, true, 0, 546 + 8 * 60},
        {"only ASI input 64's count went back", kSecond, 1000, 6000, true, 0, false, true, 0, 546 + 8 * 63},
        {"a restart soon after a reset: the counts ran on, the start time changed", kSecond, 1000, 6000, true, 0, false,
         true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // previous holds the device time the last answer left at index 0 and input 2's count at 63
        // + 2. otherPageReadSince puts kStart + 5 there, which is not the base's time.
        counters::Previous previous{};
        previous[0] = static_cast<int64_t>(c.otherPageReadSince ? kStart + 5 : kStart);
        previous[63 + 2] = static_cast<int64_t>(c.before);
        // kept gives the base's counts and a is the new answer dtTicks later. For "the device time
        // went back", 0 − kSecond wraps in uint64, so a's time is kStart − kSecond.
        std::vector<uint8_t> kept = counterAnswer(kStart, c.before), a = counterAnswer(kStart + c.dtTicks, c.now);
        // A further count going from 5 to 4 is enough for a new base, whether it is table A word
        // 18 (34 + 8·18) or input 61 or 64.
        if (c.backAt) {
            put(&kept[c.backAt], 5);
            put(&a[c.backAt], 4);
        }
        // Byte 34 is table A word 0, the measurement start time. restarted changes only this word
        // in the new answer.
        put(&kept[34], kStart - 60 * kSecond);
        put(&a[34], c.restarted ? kStart : kStart - 60 * kSecond);
        datarate::RateBase base{c.baseValid, counters::countsOf(kept, 0)};
        const datarate::Reading r = datarate::takeReading(a, previous, base, c.resets);
        EXPECT_EQ(r.newBase, c.newBase);
        // Input 2's rate in kbit/s: 5000 packets in a second × 188 × 8 = 7 520. 100 000 ticks is
        // 0.5 ms, so one packet over 1 ms is 1000/s, or 1 504 kbit/s.
        EXPECT_EQ(r.rates[1], c.rate);
        // previous takes the new answer's values and base ends valid, whether or not a new base
        // was started.
        EXPECT_EQ(previous[63 + 2], static_cast<int64_t>(c.now));
        EXPECT_EQ(previous[0], static_cast<int64_t>(kStart + c.dtTicks));
        EXPECT_TRUE(base.valid);
        const Record rec = datarate::recordOf(a);
        EXPECT_EQ(datarate::wordOf(rec, 0, 1), kStart + c.dtTicks) << "word 1 is the device time, not the stop time";
        EXPECT_EQ(datarate::wordOf(rec, 0, 65), c.now);
    }
}

TEST(DataRateReport, GateOfTheWindowAndTheMarker)
{
    constexpr int kMarkerMode = -1; // the mode the marker's scroll bar gives at its position
    struct Case {
        const char* name;
        uint64_t gateTicks;
        int mode;
        int64_t position, records;
        const char* inputLine;
        const char* positionText;
        int64_t inputPacketsRate;
        uint64_t latestInput3 = 3000;
        uint64_t latestStart = kStart - 60 * kSecond; // the measurement start time of the latest record
        const char* ipLine = nullptr;  // 1 250 000 IP bytes in the gate
        const char* asiLine = nullptr; // 1000 ASI packets in the gate
    } cases[] = {
        {"a second, real time", kSecond, 0, 7, 50, "DR: 3 008 kbit/s", "(last position)", 500},
        {"less than 1 ms apart: no division, 0", 150000, 0, 7, 50, "DR: 0 kbit/s", "(last position)", 0},
        {"marker within the file", kSecond, 0x101, 7, 50, "DR: 3 008", "(marker position: 7)", 500},
        {"marker past the file", kSecond, 0x101, 70, 50, "DR: 3 008", "(marker position: 49)", 500},
        {"marker on the last rate", kSecond, kMarkerMode, 48, 50, "DR: 3 008", "(marker position: 48)", 500},
        {"marker on the last record", kSecond, kMarkerMode, 49, 50, "DR: 3 008", "(last position)", 500},
        {"a count went back: a new base, no rate", kSecond, 0, 7, 50, "DR: 0 kbit/s", "(last position)", 0, 999},
        {"the start time changed: a new base, no rate", kSecond, 0x101, 7, 50, "DR: 0 kbit/s", "(marker position: 7)",
         0, 3000, kStart - kSecond},
        {"IP bytes and ASI packets of a second in bit/s", kSecond, 0, 7, 50, "DR: 3 008 kbit/s", "(last position)", 500,
         3000, kStart - 60 * kSecond, " IP Input Data Rate: \t\t10 000 000 bit/s",
         " ASI Inputs Data Rate: \t\t1 504 000 bit/s"},
        {"IP bytes and ASI packets of half a second in bit/s", kSecond / 2, 0, 7, 50, "DR: 6 016 kbit/s",
         "(last position)", 1000, 3000, kStart - 60 * kSecond, " IP Input Data Rate: \t\t20 000 000 bit/s",
         " ASI Inputs Data Rate: \t\t3 008 000 bit/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two 1024-byte records: the earlier at 0, the latest at 1024. Word 0 is the measurement
        // start time and word 1 the device time; the gate is the difference of the two device
        // times.
        std::vector<uint8_t> window(2048, 0);
        put(&window[0], kStart - 60 * kSecond);
        put(&window[1024], c.latestStart);
        put(&window[8], kStart);
        put(&window[1024 + 8], kStart + c.gateTicks);
        // Input 3 goes from 1000 to 3000: 2000 packets × 188 × 8 in a second is 3 008 kbit/s, and
        // in half a second 6 016. A 150 000-tick gate is 0.75 ms; the report gives 0 there instead
        // of the 1 ms that takeReading divides by.
        put(&window[8 * (63 + 3)], 1000);
        put(&window[1024 + 8 * (63 + 3)], c.latestInput3);
        // Word 2 rising 100 → 600 gives inputPacketsRate 500 a second. Word 16 rising by 1 250 000
        // bytes gives 10 000 000 bit/s, and word 18 rising by 1000 packets gives 1 504 000 bit/s.
        put(&window[8 * 2], 100);
        put(&window[1024 + 8 * 2], 600);
        put(&window[8 * 16], 7'000'000);
        put(&window[1024 + 8 * 16], 8'250'000);
        put(&window[8 * 18], 40'000);
        put(&window[1024 + 8 * 18], 41'000);
        // Position 48 of 50 records gives the marker text and 49, the last record, the
        // last-position text. Past the file, position 70 shows as records − 1 = 49.
        const int mode = c.mode == kMarkerMode ? datarate::markerMode(c.position, c.records) : c.mode;
        // The last field selects input 3, which the selected line must start with.
        datarate::ReportContext ctx{mode, "f.dat", c.position, c.records, 3};
        const datarate::TrafficReport t = datarate::inputTrafficReport(window, ctx);
        EXPECT_NE(t.selectedLine.find(c.inputLine), std::string::npos) << t.selectedLine;
        EXPECT_EQ(t.selectedLine.rfind(" Input3\t", 0), 0u);
        bool found = false;
        for (const std::string& l : t.lines)
            found |= l.find(" Time (now) \t") == 0 && l.find(c.positionText) != std::string::npos;
        EXPECT_TRUE(found);
        EXPECT_EQ(t.inputPacketsRate, c.inputPacketsRate);
        EXPECT_EQ(t.bars.back().rate, c.inputPacketsRate) << "Packets max";
        for (const char* line : {c.ipLine, c.asiLine})
            EXPECT_TRUE(!line || std::find(t.lines.begin(), t.lines.end(), line) != t.lines.end()) << line;
    }
}
