#include <gtest/gtest.h>

#include "TestUtil.h"
#include "platform/DateTime.h"
#include "platform/MemStream.h"
#include "platform/Text.h"

TEST(MemStream, ReadsStayInsideTheBuffer)
{
    MemStream s(8);
    EXPECT_EQ(s.size(), 8);
    uint8_t src[4] = {1, 2, 3, 4};
    s.seek(6);
    s.write(src, 4); // grows to 10
    EXPECT_EQ(s.size(), 10);
    EXPECT_EQ(s.position(), 10);

    uint8_t dst[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    s.seek(8);
    EXPECT_EQ(s.read(dst, 8), 2); // only what lies inside
    EXPECT_EQ(dst[0], 3);
    EXPECT_EQ(dst[2], 9);
    s.seek(8);
    EXPECT_EQ(s.readZ(dst, 8), 2); // the rest reads as zero
    EXPECT_EQ(dst[1], 4);
    EXPECT_EQ(dst[2], 0);
    s.seek(1000);
    EXPECT_EQ(s.read(dst, 4), 0);
    s.seek(-5);
    EXPECT_EQ(s.position(), 0);

    EXPECT_EQ(s.byteAt(-1), 0);
    EXPECT_EQ(s.byteAt(9), 4);
    EXPECT_EQ(s.byteAt(10), 0);
    EXPECT_EQ(s.u32be(6), 0x01020304u);
    EXPECT_EQ(s.u32be(8), 0x03040000u);
    EXPECT_TRUE(s.bytes(9, 100) == std::vector<uint8_t>{4});
    EXPECT_TRUE(s.bytes(10, 1).empty());
}

TEST(MemStream, ZeroFillKeepsSizeAndRewinds)
{
    MemStream s;
    std::vector<uint8_t> data(100, 0xAB);
    s.write(data);
    s.zeroFill();
    EXPECT_EQ(s.size(), 100);
    EXPECT_EQ(s.position(), 0);
    EXPECT_EQ(s.byteAt(99), 0);
}

TEST(MemStream, CopyFromAndFiles)
{
    testutil::TempDir dir;
    MemStream a, b;
    std::vector<uint8_t> data{1, 2, 3, 4, 5};
    a.write(data);
    a.seek(1);
    EXPECT_EQ(b.copyFrom(a, 10), 4);
    EXPECT_EQ(b.size(), 4);
    ASSERT_TRUE(b.saveToFile(dir.file("x.bin")));
    MemStream c;
    ASSERT_TRUE(c.loadFromFile(dir.file("x.bin")));
    EXPECT_EQ(c.bytes(0, 10), (std::vector<uint8_t>{2, 3, 4, 5}));
    EXPECT_FALSE(c.loadFromFile(dir.file("missing.bin")));
    EXPECT_EQ(c.size(), 4); // a failed load leaves the stream as it was
    testutil::writeFile(dir.file("empty.bin"), "");
    ASSERT_TRUE(c.loadFromFile(dir.file("empty.bin")));
    EXPECT_EQ(c.size(), 0);
}

TEST(DateTime, DayZeroAndRange)
{
    DateParts p;
    ASSERT_TRUE(msToDateParts(0, p));
    EXPECT_EQ(formatDate(p), "1899-12-30");
    EXPECT_EQ(formatTime(p), "00:00:00");
    ASSERT_TRUE(msToDateParts(86400000LL * 2 + 3723000, p)); // two days, 01:02:03 later
    EXPECT_EQ(formatDate(p), "1900-01-01");
    EXPECT_EQ(formatTime(p), "01:02:03");
    DateParts today{2026, 12, 9, 14, 5, 9, 250};
    ASSERT_TRUE(msToDateParts(datePartsToMs(today), p));
    EXPECT_EQ(formatDate(p) + " " + formatTime(p), "2026-12-09 14:05:09");
    EXPECT_EQ(p.msec, 250);
    EXPECT_DOUBLE_EQ(datePartsToDays(DateParts{1900, 1, 1}), 2.0);
    EXPECT_FALSE(msToDateParts(INT64_MAX, p));
    EXPECT_FALSE(msToDateParts(INT64_MIN, p));
    EXPECT_FALSE(msToDateParts(datePartsToMs(DateParts{10000, 1, 1}), p));
    EXPECT_TRUE(msToDateParts(datePartsToMs(DateParts{9999, 12, 31, 23, 59, 59}), p));
}

TEST(Text, Latin1AndReportTexts)
{
    EXPECT_EQ(latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(utf8ToLatin1("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 ?");
    EXPECT_EQ(reportTextToUtf8("ok \xC3\xA9"), "ok \xC3\xA9");       // ours: UTF-8 stays
    EXPECT_EQ(reportTextToUtf8("\x80 \xE9"), "\xE2\x82\xAC \xC3\xA9"); // written on Windows: Windows-1252
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));                           // overlong
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));                           // cut short
}
