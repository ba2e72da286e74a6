/*
 * Unit tests pin down the byte-buffer stream, the day-count date conversions and the text helpers
 * by their observable results. The stream tests check that reads, peeks and copies never reach
 * outside the stored size, and that missing bytes read as zero. They also check that file loads
 * report their outcome and leave the stream unchanged on failure. A table of step sequences drives
 * one stream and a plain byte vector side by side, compares every byte after each step, and then
 * checks the stream's reported non-zero extent, past which every byte must read zero. The date and
 * text tests check round trips, range limits and the fewest-blanks width search against fixed
 * cases.
 */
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
    // Seeking to 6 in an 8-byte stream and writing 4 bytes extends the size to 10 rather than
    // failing, so bytes 6 to 9 then hold 1, 2, 3, 4.
    s.seek(6);
    s.write(src, 4); // grows to 10
    EXPECT_EQ(s.size(), 10);
    EXPECT_EQ(s.position(), 10);

    uint8_t dst[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    s.seek(8);
    // From position 8 only bytes 8 and 9 exist, so read returns 2 and leaves dst[2] onward
    // untouched, still 9.
    EXPECT_EQ(s.read(dst, 8), 2); // only what lies inside
    EXPECT_EQ(dst[0], 3);
    EXPECT_EQ(dst[2], 9);
    s.seek(8);
    EXPECT_EQ(s.readZ(dst, 8), 2); // the rest reads as zero
    EXPECT_EQ(dst[1], 4);
    EXPECT_EQ(dst[2], 0);
    // A seek far past the end leaves nothing to read, so read returns 0 instead of failing, and a
    // negative seek clamps the position to 0.
    s.seek(1000);
    EXPECT_EQ(s.read(dst, 4), 0);
    s.seek(-5);
    EXPECT_EQ(s.position(), 0);

    // byteAt answers 0 for any index outside 0 to size-1, on either side.
    EXPECT_EQ(s.byteAt(-1), 0);
    EXPECT_EQ(s.byteAt(9), 4);
    EXPECT_EQ(s.byteAt(10), 0);
    // u32be puts the first of the four bytes in the most significant place. At 8 only 3 and 4
    // exist and the two missing bytes count as zero, giving 0x03040000.
    EXPECT_EQ(s.u32be(6), 0x01020304u);
    EXPECT_EQ(s.u32be(8), 0x03040000u);
    // bytes clips the requested length to what remains: from 9, asking for 100 yields the single
    // byte 4, and from the end it yields an empty vector.
    EXPECT_TRUE(s.bytes(9, 100) == std::vector<uint8_t>{4});
    EXPECT_TRUE(s.bytes(10, 1).empty());
}

TEST(MemStream, ZeroFillKeepsSizeAndRewinds)
{
    MemStream s;
    std::vector<uint8_t> data(100, 0xAB);
    s.write(data);
    // zeroFill clears the content but keeps all 100 bytes and moves the position back to 0.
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
    // copyFrom reads from the source's position, here 1, and stops at the source's end, so asking
    // for 10 bytes yields the 4 bytes 2 to 5.
    EXPECT_EQ(b.copyFrom(a, 10), 4);
    EXPECT_EQ(b.size(), 4);
    ASSERT_TRUE(b.saveToFile(dir.file("x.bin")));
    MemStream c;
    // The second argument is a size limit; a 4-byte file exactly at the limit loads, while a limit
    // of 3 makes the same file TooLarge.
    ASSERT_EQ(c.loadFromFile(dir.file("x.bin"), 4), FileRead::Read);
    EXPECT_EQ(c.bytes(0, 10), (std::vector<uint8_t>{2, 3, 4, 5}));
    EXPECT_EQ(c.loadFromFile(dir.file("missing.bin"), 4), FileRead::Missing);
    EXPECT_EQ(c.loadFromFile(dir.file("x.bin"), 3), FileRead::TooLarge);
    EXPECT_EQ(c.size(), 4); // a failed load leaves the stream as it was
    testutil::writeFile(dir.file("empty.bin"), "");
    // An empty file counts as a successful load that leaves an empty stream, not as Missing.
    ASSERT_EQ(c.loadFromFile(dir.file("empty.bin"), 4), FileRead::Read);
    EXPECT_EQ(c.size(), 0);
}

namespace {

// One step on a stream and on a plain byte vector that models it.
struct StreamStep {
    // SetSize uses a as the new size; WriteAt and CopySelf read a as a position and b as a length;
    // PokeData reads a as an index and b as a byte value.
    enum Kind { SetSize, WriteAt, PokeData, ZeroFill, Clear, CopySelf, CopyStream } kind;
    int64_t a = 0;
    int64_t b = 0;
};

// Applies one step to both the stream and the model so the test can compare them byte for byte
// after every step. The model spells out the expected rules: growth fills with zeros and writes
// past the end extend the size. PokeData and CopySelf need their positions inside the current
// size.
void applyStep(const StreamStep& st, MemStream& s, std::vector<uint8_t>& model)
{
    switch (st.kind) {
    case StreamStep::SetSize:
        s.setSize(st.a);
        model.resize(static_cast<size_t>(st.a), 0);
        break;
    case StreamStep::WriteAt: {
        // Makes b bytes whose value depends on b; for example, b = 100 writes 0xA4 because 100 %
        // 16 = 4. Stale bytes left by an earlier write of another length can then be told apart
        // from new ones.
        const std::vector<uint8_t> bytes(static_cast<size_t>(st.b), static_cast<uint8_t>(0xA0 + st.b % 16));
        s.seek(st.a);
        s.write(bytes);
        // Writing 2 bytes at 50 into a 10-byte model first grows it with zeros to 52, so the gap
        // 10 to 49 must read zero in the stream too.
        if (model.size() < static_cast<size_t>(st.a + st.b))
            model.resize(static_cast<size_t>(st.a + st.b), 0);
        std::copy(bytes.begin(), bytes.end(), model.begin() + st.a);
        break;
    }
    case StreamStep::PokeData:
        // Writes straight through the raw pointer, bypassing write(). The case 'poke marks the
        // whole stream' expects the extent to cover all 1000 bytes afterwards.
        s.data()[st.a] = static_cast<uint8_t>(st.b);
        model[static_cast<size_t>(st.a)] = static_cast<uint8_t>(st.b);
        break;
    case StreamStep::ZeroFill:
        s.zeroFill();
        std::fill(model.begin(), model.end(), 0);
        break;
    case StreamStep::Clear:
        s.clear();
        model.clear();
        break;
    case StreamStep::CopySelf: {
        // The one position is read from and then written at, behind what was read.
        const std::vector<uint8_t> src(model.begin() + st.a, model.begin() + st.a + st.b);
        s.seek(st.a);
        s.copyFrom(s, st.b);
        if (model.size() < static_cast<size_t>(st.a + 2 * st.b))
            model.resize(static_cast<size_t>(st.a + 2 * st.b), 0);
        std::copy(src.begin(), src.end(), model.begin() + st.a + st.b);
        break;
    }
    case StreamStep::CopyStream: {
        // The steps go on with a copy; the stream copied from is gone.
        MemStream copy(s);
        s.clear();
        s = copy;
        break;
    }
    }
}

} // namespace

TEST(MemStream, ClearingCostsOnlyWhatWasWrittenAndEveryByteStaysRight)
{
    using S = StreamStep;
    struct Case {
        const char* name;
        std::vector<StreamStep> steps;
        int64_t extent; // how far bytes may be non-zero at the end
    } cases[] = {
        {"write, shrink, grow", {{S::WriteAt, 0, 100}, {S::SetSize, 10}, {S::SetSize, 300}}, 10},
        {"preset, small write, zero fill", {{S::SetSize, 271360}, {S::WriteAt, 5120, 4}, {S::ZeroFill}}, 0},
        {"poke through data, zero fill", {{S::SetSize, 1000}, {S::PokeData, 900, 7}, {S::ZeroFill}}, 0},
        {"poke marks the whole stream", {{S::SetSize, 1000}, {S::PokeData, 3, 7}}, 1000},
        {"write behind a gap over stale bytes",
         {{S::WriteAt, 0, 40}, {S::SetSize, 10}, {S::WriteAt, 50, 2}}, 52},
        {"shrink below a write, zero fill, grow",
         {{S::WriteAt, 200, 50}, {S::SetSize, 100}, {S::ZeroFill}, {S::SetSize, 400}}, 0},
        {"clear and grow", {{S::WriteAt, 0, 64}, {S::Clear}, {S::SetSize, 64}}, 0},
        {"clear, grow inside the old storage, then past it",
         {{S::WriteAt, 0, 64}, {S::Clear}, {S::SetSize, 32}, {S::WriteAt, 100, 4}}, 104},
        {"copy within the stream", {{S::WriteAt, 0, 16}, {S::CopySelf, 4, 8}, {S::SetSize, 8}, {S::SetSize, 30}},
         8},
        {"copy of a shrunk stream, grown", {{S::WriteAt, 0, 50}, {S::SetSize, 20}, {S::CopyStream}, {S::SetSize, 60}},
         20},
        {"copy of a preset stream, written behind",
         {{S::SetSize, 4096}, {S::WriteAt, 4090, 6}, {S::CopyStream}, {S::WriteAt, 4100, 100}}, 4200},
        {"section image cycle",
         {{S::SetSize, 271360}, {S::ZeroFill}, {S::WriteAt, 8192, 200}, {S::SetSize, 10240},
          {S::SetSize, 271360}, {S::ZeroFill}, {S::WriteAt, 6144, 4}},
         6148},
    };
    // Each case starts from an empty stream. After every step the size must match exactly, and
    // ASSERT stops the case if it does not; the whole content must also match the model.
    for (const auto& c : cases) {
        MemStream s;
        std::vector<uint8_t> model;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            applyStep(c.steps[i], s, model);
            ASSERT_EQ(s.size(), static_cast<int64_t>(model.size())) << c.name << " step " << i;
            EXPECT_EQ(s.bytes(0, s.size()), model) << c.name << " step " << i;
        }
        // The extent must equal the expected value, and every byte from it to the end must read
        // zero, so an extent that falls short of the non-zero data fails. Example: in the section
        // image cycle, the zero fill after regrowing to 271360 discards the write at 8192, leaving
        // 4 bytes at 6144 and an extent of 6148.
        EXPECT_EQ(s.nonZeroExtent(), c.extent) << c.name;
        for (int64_t at = s.nonZeroExtent(); at < s.size(); ++at)
            ASSERT_EQ(s.byteAt(at), 0) << c.name << " at " << at;
    }
}

TEST(MemStream, LoadedStreamIsClearedWhole)
{
    testutil::TempDir dir;
    testutil::writeFile(dir.file("x.bin"), "abcdef");
    MemStream s;
    ASSERT_EQ(s.loadFromFile(dir.file("x.bin"), 6), FileRead::Read);
    // A load counts its whole content as possibly non-zero, so the extent equals the file size, 6.
    EXPECT_EQ(s.nonZeroExtent(), 6);
    // Shrinking to 3 and growing back to 6 must zero bytes 3 to 5 rather than bring back the
    // loaded bytes.
    s.setSize(3);
    s.setSize(6);
    EXPECT_EQ(s.bytes(0, 6), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0}));
    s.zeroFill();
    EXPECT_EQ(s.bytes(0, 6), std::vector<uint8_t>(6, 0));
}

TEST(DateTime, DayZeroAndRange)
{
    DateParts p;
    // Millisecond 0 is midnight of day zero of the date scale.
    ASSERT_TRUE(msToDateParts(0, p));
    EXPECT_EQ(formatDate(p), "1899-12-30");
    EXPECT_EQ(formatTime(p), "00:00:00");
    ASSERT_TRUE(msToDateParts(86400000LL * 2 + 3723000, p)); // two days, 01:02:03 later
    EXPECT_EQ(formatDate(p), "1900-01-01");
    EXPECT_EQ(formatTime(p), "01:02:03");
    DateParts today{2026, 12, 9, 14, 5, 9, 250};
    // A round trip through milliseconds keeps every part, down to msec.
    ASSERT_TRUE(msToDateParts(datePartsToMs(today), p));
    EXPECT_EQ(formatDate(p) + " " + formatTime(p), "2026-12-09 14:05:09");
    EXPECT_EQ(p.msec, 250);
    // datePartsToDays counts days from day zero, so the day two days later gives 2.0.
    EXPECT_DOUBLE_EQ(datePartsToDays(DateParts{1900, 1, 1}), 2.0);
    // Values too large or too small for the supported years make msToDateParts return false; the
    // last second below year 10000 is still accepted, the first second of year 10000 is not.
    EXPECT_FALSE(msToDateParts(INT64_MAX, p));
    EXPECT_FALSE(msToDateParts(INT64_MIN, p));
    EXPECT_FALSE(msToDateParts(datePartsToMs(DateParts{10000, 1, 1}), p));
    EXPECT_TRUE(msToDateParts(datePartsToMs(DateParts{9999, 12, 31, 23, 59, 59}), p));
}

TEST(Text, Latin1AndReportTexts)
{
    // latin1ToUtf8 turns each byte above 0x7F into a two-byte sequence. utf8ToLatin1 maps back and
    // replaces a character that has no Latin-1 form with '?'.
    EXPECT_EQ(latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(utf8ToLatin1("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 ?");
    EXPECT_EQ(reportTextToUtf8("ok \xC3\xA9"), "ok \xC3\xA9");       // ours: UTF-8 stays
    EXPECT_EQ(reportTextToUtf8("\x80 \xE9"), "\xE2\x82\xAC \xC3\xA9"); // written on Windows: Windows-1252
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));                           // overlong
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));                           // cut short
    // Behind runs of ASCII longer than eight bytes, and ending one.
    EXPECT_EQ(reportTextToUtf8(" PID Analyzer\x96Report\x80"), " PID Analyzer\xE2\x80\x93Report\xE2\x82\xAC");
    // The bytes under test sit behind long ASCII runs: an invalid pair at the very end must still
    // be found, and a valid two-byte sequence between long runs must pass.
    EXPECT_FALSE(isValidUtf8(" Time Gate 100 ms \xC0\x80"));
    EXPECT_TRUE(isValidUtf8(" Comment: caf\xC3\xA9 checked on site"));
}

TEST(Text, BlanksForWidthAreTheFewestThatReachIt)
{
    struct Case {
        const char* what;
        int have, blank, px;
        size_t maxBlanks;
        int firstExtra; // the first blank is this much wider (kerning)
        size_t blanks;
    };
    const Case cases[] = {
        {"wide already", 70, 6, 70, 400, 0, 0},
        {"exact", 40, 6, 70, 400, 0, 5},
        {"one pixel more", 40, 6, 71, 400, 0, 6},
        {"one blank", 69, 6, 70, 400, 0, 1},
        {"limit", 10, 3, 2000, 400, 0, 400},
        {"limit of one", 10, 3, 70, 1, 0, 1},
        {"no room", 10, 3, 70, 0, 0, 0},
        {"blank of no width", 10, 0, 70, 400, 0, 0},
        {"wider first blank", 40, 6, 70, 400, 2, 5},
        {"wider first blank, one less", 40, 6, 68, 400, 4, 4},
    };
    // measured models a text whose width grows by blank for each added blank, with the first blank
    // firstExtra wider. The counter checks that blanksForWidth finds its answer in at most five
    // measurements, not by trying counts one by one.
    for (const Case& c : cases) {
        int measures = 0;
        const auto measured = [&](size_t n) {
            ++measures;
            return c.have + static_cast<int>(n) * c.blank + (n > 0 ? c.firstExtra : 0);
        };
        // The expected result is the fewest n with measured(n) >= px. For example, 40 + 5 * 6 = 70
        // gives 5, px 71 gives 6, and with firstExtra 4, four blanks already reach 68. The count
        // never exceeds maxBlanks, which is 400 when 2000 px is out of reach, and a zero-width
        // blank yields 0.
        EXPECT_EQ(blanksForWidth(c.px, measured, c.maxBlanks), c.blanks) << c.what;
        EXPECT_LE(measures, 5) << c.what;
    }
}
