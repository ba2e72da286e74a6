// Alarm settings files: what is written, what a damaged file loads as, and
// the shipped settings files.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "TestUtil.h"
#include "measure/AlarmLimits.h"
#include "platform/IniFile.h"
#include "platform/MemStream.h"

namespace {

using namespace tr290;

const DateParts kSaved{2026, 12, 9, 14, 5, 9, 0};

AlarmLimits sample()
{
    AlarmLimits s = defaultAlarmLimits();
    s.codes[0] = kTested | 1u << SyncLoss | 1u << CcError;
    s.codes[63] = 1u << AppearPid;
    s.limits[0][SearchPid] = 8191;
    s.limits[63][InputRateMin] = INT32_MAX;
    s.repetition = 3600;
    s.savedAt = datePartsToDays(kSaved);
    return s;
}

AlarmLimits loaded(const std::string& path, LimitsRead* read = nullptr)
{
    AlarmLimits s;
    const LimitsRead r = readAlarmLimits(IniFile(path), s);
    if (read)
        *read = r;
    return s;
}

} // namespace

TEST(AlarmLimitsFile, SavedSettingsLoadBackAndASecondSaveWritesTheSameBytes)
{
    testutil::TempDir dir;
    const std::string path = dir.file("Limit290.ini");
    IniFile first(path);
    std::vector<int> marks;
    ASSERT_TRUE(writeAlarmLimits(first, sample(), [&](int c) { marks.push_back(c); }));
    ASSERT_EQ(marks.size(), 64u);
    EXPECT_EQ(marks.back(), 64);
    const std::string bytes = testutil::readFile(path);
    EXPECT_EQ(bytes.find("[Channel 1]\r\nAlarm Code=-2147483639\r\nSync Loss=3\r\nSync Error=8\r\n"), 0u);
    EXPECT_NE(bytes.find("Table Error - PID=8191\r\nPID Error - Number of packets=10\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[Channel 64]\r\nAlarm Code=8192\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Input DRmin (kbps)=2147483647\r\n"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("[Project]\r\nRepetition Time (sec)=3600\r\nDate=2026-12-09 14:05:09\r\n")) << bytes;

    // Over the same file, or over one that holds no settings, a save writes the same bytes.
    for (const std::string& old : {bytes, bytes + '\0', std::string("[Channel 3]\r\nAlarm=1\r\n")}) {
        testutil::writeFile(path, old);
        IniFile codes(path), again(path);
        ASSERT_TRUE(writeAlarmCodes(codes, sample().codes));
        EXPECT_EQ(refusedSettingsText(IniFile(path)), "");
        ASSERT_TRUE(writeAlarmLimits(again, sample(), nullptr));
        EXPECT_EQ(testutil::readFile(path), bytes);
    }

    LimitsRead read;
    const AlarmLimits back = loaded(path, &read);
    EXPECT_TRUE(read.dateOk);
    EXPECT_EQ(read.clamped, 0);
    EXPECT_EQ(back.codes, sample().codes);
    EXPECT_EQ(back.limits, sample().limits);
    EXPECT_EQ(back.repetition, 3600);
    DateParts t;
    ASSERT_TRUE(daysToDateParts(back.savedAt, t));
    EXPECT_EQ(dateTimeText(t), "2026-12-09 14:05:09");
    EXPECT_EQ(limitsLoadedText(path, back.savedAt),
              "Limits from  " + path + "     Date of last saving: 2026-12-09  14:05:09");
}

TEST(AlarmLimitsFile, DamagedValuesTakeDefaultsOrAreClampedAndCounted)
{
    struct Case {
        const char* name;
        std::string text; // appended to a file whose other keys are missing
        int input, check;
        int32_t limit;
        int repetition;
        int clamped;
        bool dateOk;
    };
    const Case cases[] = {
        {"keys missing", "[Channel 2]\r\n", 2, CcError, 50, 10, 0, true},
        {"not a number", "[Channel 2]\r\nCC Error=fifty\r\n", 2, CcError, 50, 10, 0, true},
        {"digits and text", "[Channel 2]\r\nCC Error=12ms\r\n", 2, CcError, 50, 10, 0, true},
        {"PID above 8191", "[Channel 3]\r\nTable Error - PID=9000\r\n", 3, SearchPid, 8191, 10, 1, true},
        {"watched PID above 8191", "[Channel 64]\r\nPID Scrambled=65535\r\n", 64, WatchedPid, 8191, 10, 1, true},
        {"negative limit", "[Channel 1]\r\nSync Loss=-5\r\n", 1, SyncLoss, 0, 10, 1, true},
        {"largest limit", "[Channel 1]\r\nInput DRmin (kbps)=2147483647\r\n", 1, InputRateMin, INT32_MAX, 10, 0, true},
        {"repetition 2", "[Project]\r\nRepetition Time (sec)=2\r\n", 1, SyncLoss, 3, 3, 1, true},
        {"repetition 5000", "[Project]\r\nRepetition Time (sec)=5000\r\n", 1, SyncLoss, 3, 3600, 1, true},
        {"repetition 3", "[Project]\r\nRepetition Time (sec)=3\r\n", 1, SyncLoss, 3, 3, 0, true},
        {"three at once",
         "[Channel 5]\r\nPID Appear=-1\r\nPID Scrambled=8192\r\n[Project]\r\nRepetition Time (sec)=0\r\n", 5,
         AppearPid, 0, 3, 3, true},
        {"date no date", "[Channel 1]\r\nSync Loss=7\r\n[Project]\r\nDate=yesterday\r\n", 1, SyncLoss, 7, 10, 0, false},
        {"date past month end", "[Project]\r\nDate=2026-02-30 10:00:00\r\n", 1, SyncLoss, 3, 10, 0, false},
        {"date with tail", "[Project]\r\nDate=2026-02-03 10:00:00 x\r\n", 1, SyncLoss, 3, 10, 0, false},
        {"hour 24", "[Project]\r\nDate=2026-02-03 24:00:00\r\n", 1, SyncLoss, 3, 10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir;
        const std::string path = dir.file("damaged.ini");
        testutil::writeFile(path, c.text);
        AlarmLimits s;
        s.savedAt = 1234.5; // kept when "Date" is no date
        const LimitsRead read = readAlarmLimits(IniFile(path), s);
        EXPECT_EQ(s.limits[static_cast<size_t>(c.input - 1)][static_cast<size_t>(c.check)], c.limit);
        EXPECT_EQ(s.repetition, c.repetition);
        EXPECT_EQ(read.clamped, c.clamped);
        EXPECT_EQ(read.dateOk, c.dateOk);
        EXPECT_EQ(s.savedAt, c.dateOk ? 0.0 : 1234.5);
        for (int input = 1; input <= kInputs; ++input)
            for (int k = 0; k < kChecks; ++k)
                ASSERT_TRUE(limitInRange(k, s.limits[static_cast<size_t>(input - 1)][static_cast<size_t>(k)]));
    }
}

TEST(AlarmLimitsFile, MissingFileLoadsEveryDefault)
{
    testutil::TempDir dir;
    LimitsRead read;
    AlarmLimits s = loaded(dir.file("none.ini"), &read);
    EXPECT_TRUE(read.dateOk);
    EXPECT_EQ(read.clamped, 0);
    const AlarmLimits d = defaultAlarmLimits();
    EXPECT_EQ(s.limits, d.limits);
    EXPECT_EQ(s.codes, d.codes);
    EXPECT_EQ(s.repetition, 10);
    EXPECT_EQ(s.savedAt, 0.0);
    EXPECT_EQ(limitsLoadedText("x.ini", s.savedAt), "Limits from  x.ini     Date of last saving: 1899-12-30  00:00:00");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.ini")));
}

TEST(AlarmLimitsFile, ShippedSettingsFilesAreTheDefaultsAsTheProgramWritesThem)
{
    for (const char* name : {"DefLimit.ini", "Limit290.ini"}) {
        SCOPED_TRACE(name);
        const std::string shipped = std::string(RQ_SOURCE_DIR) + "/data/TR290/" + name;
        LimitsRead read;
        const AlarmLimits s = loaded(shipped, &read);
        ASSERT_TRUE(read.dateOk);
        EXPECT_EQ(read.clamped, 0);
        AlarmLimits expected = defaultAlarmLimits();
        expected.savedAt = s.savedAt;
        EXPECT_EQ(s.codes, expected.codes);
        EXPECT_EQ(s.limits, expected.limits);
        EXPECT_EQ(s.repetition, 10);

        testutil::TempDir dir;
        IniFile rewritten(dir.file(name));
        ASSERT_TRUE(writeAlarmLimits(rewritten, expected, nullptr));
        EXPECT_EQ(testutil::readFile(dir.file(name)), testutil::readFile(shipped));
    }
}

TEST(AlarmDataBase, ClearingKeepsTheReportStartAndRepetitionTime)
{
    MemStream db(kDataBaseSize);
    for (int64_t at : {int64_t{0}, limitAt(64, 13), kCycleNumberAt, kStartTimeAt - 4, kStartTimeAt + 16,
                       kDataBaseSize - 4})
        db.putU32le(at, 0xA5A5A5A5);
    const double start = 46365.5;
    db.seek(kStartTimeAt);
    db.write(&start, sizeof start);
    db.putU32le(kRepetitionAt, 17);

    clearAlarmDataBase(db);
    EXPECT_EQ(db.size(), kDataBaseSize);
    const std::vector<uint8_t> kept = db.bytes(kStartTimeAt, 16);
    double back = 0;
    std::memcpy(&back, kept.data(), sizeof back);
    EXPECT_EQ(back, start);
    EXPECT_EQ(db.u32le(kRepetitionAt), 17u);
    for (int64_t at : {int64_t{0}, limitAt(64, 13), kCycleNumberAt, kStartTimeAt - 4, kStartTimeAt + 16,
                       kDataBaseSize - 4})
        EXPECT_EQ(db.u32le(at), 0u) << at;
}

TEST(AlarmLimitsTyped, ANumberIsTakenNoNumberKeepsTheLimitAndCorrectionsAreNamed)
{
    const struct {
        const char* text;
        int check;
        int32_t previous, value;
        const char* said; // the status text for input 3; empty: taken as typed
    } cases[] = {
        {"12 ms", PidDistance, 7, 12, ""},
        {"abc", CcError, 50, 50, "Channel 3, 1.4. CC Error: \"abc\" is no number - kept 50"},
        {"", SyncLoss, 3, 3, "Channel 3, 1.1. Sync Lost: \"\" is no number - kept 3"},
        {"9000", SearchPid, 100, 8191, "Channel 3, 1.5. Search PID: \"9000\" is out of range - 8191 used"},
        {"99999999999", InputRateMin, 1, INT32_MAX,
         "Channel 3, KX-1.1. Input DR min: \"99999999999\" is out of range - 2147483647 used"},
    };
    for (const auto& c : cases) {
        const TypedLimit used = typedLimit(c.check, c.text, c.previous);
        EXPECT_EQ(used.value, c.value) << c.text;
        EXPECT_EQ(correctionText(3, c.check, c.text, used), c.said) << c.text;
    }
}
