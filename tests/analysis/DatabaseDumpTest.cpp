// The developer's word view of data base streams: rows per kilobyte, words in
// hexadecimal, the stream's end, the legend and the rows where records begin.
#include <gtest/gtest.h>

#include "analysis/DatabaseDump.h"

namespace {

// A container as the builder lays it out: full header, then a body whose
// S header points at its records (pointers relative to the body).
MemStream container(uint32_t sizeWord, int64_t realSize)
{
    MemStream db;
    db.setSize(realSize);
    db.putU32le(0, sizeWord);
    const int64_t body = 4096;
    db.putU32le(body, static_cast<uint32_t>(realSize - body));
    db.putU32le(body + 12, 3);
    db.putU32le(body + 20, 4096);  // PAT
    db.putU32le(body + 24, 6144);  // PMT
    db.putU32le(body + 68, 30720); // IP connection data
    return db;
}

} // namespace

TEST(DatabaseDump, WordsRowsEndAndMarks)
{
    const MemStream db = container(36864, 36864);
    const DatabaseDump d = DumpFullHeader(db, "Actual: KXnet.mFR");
    EXPECT_EQ(d.title, "Actual: KXnet.mFR");
    EXPECT_EQ(d.sizeText, "Size of Memory Stream: 36864 Byte");
    ASSERT_EQ(d.cells.size(), 1u + 36 + 10);
    ASSERT_EQ(d.cells[0].size(), 257u);
    EXPECT_EQ(d.cells[0][1], "0 ->0");
    EXPECT_EQ(d.cells[0][6], "5 ->20");
    EXPECT_EQ(d.cells[0][256], "255 ->1020");
    EXPECT_EQ(d.cells[7][0], " 7");
    EXPECT_EQ(d.cells[1][1], "00009000");
    EXPECT_EQ(d.cells[1][2], "    0 ");
    // The S header starts in row 5: its size word, Rep. Id and PAT pointer.
    EXPECT_EQ(d.cells[5][1], "00008000");
    EXPECT_EQ(d.cells[5][4], "00000003");
    EXPECT_EQ(d.cells[5][6], "00001000");
    // The last word of the data, then the end.
    EXPECT_EQ(d.cells[36][256], "    0 ");
    EXPECT_EQ(d.cells[38][2], "  -");
    // Records begin at body + pointer.
    EXPECT_EQ(d.cells[9][0], "PAT");
    EXPECT_EQ(d.cells[11][0], "PMT");
    EXPECT_EQ(d.cells[35][0], "Next: IP");
    EXPECT_EQ(d.cells[36][0], "Connection");
    EXPECT_EQ(d.cells[37][0], " List");
    EXPECT_EQ(d.cells[46][0], "Last Row");
    // The legend follows the data and names the words of the S header.
    EXPECT_EQ(d.cells[37][1], "Full Header");
    EXPECT_EQ(d.cells[37][6], " PAT");
    EXPECT_EQ(d.cells[37][23], "Next Pgm");
    EXPECT_EQ(d.cells[37][24], "Single Head");
    EXPECT_EQ(d.cells[37][33], "PID Report");
}

TEST(DatabaseDump, SizeWordsThatLieAreBoundedByTheStream)
{
    struct Case {
        uint32_t sizeWord;
        int64_t realSize;
        size_t rows;      // heading row included
        int64_t lastWord; // byte offset of the last word shown as data, -1 none
    };
    const Case cases[] = {
        {0, 36864, 33, -1},                     // no data: the least grid, all ends
        {4096, 36864, 33, 4092},                // the full header only
        {0xFFFFFFFF, 36864, 47, 36860},         // a huge word: the stream's own end
        {0x7FFFFFFF, 2 * 1024 * 1024, 1035, 1048572}, // capped at 1 MB
        {5000, 100, 33, 96},                    // a stream shorter than its size word
    };
    for (const Case& c : cases) {
        MemStream db;
        db.setSize(c.realSize);
        db.putU32le(0, c.sizeWord);
        const DatabaseDump d = DumpFullHeader(db, "t");
        ASSERT_EQ(d.cells.size(), c.rows) << c.sizeWord;
        const auto cell = [&](int64_t at) { return d.cells[static_cast<size_t>(at / 1024 + 1)][static_cast<size_t>(at % 1024 / 4 + 1)]; };
        if (c.lastWord >= 0) {
            EXPECT_NE(cell(c.lastWord), "  -") << c.sizeWord;
        }
        // The last word of the row after the data (the legend row keeps its far columns).
        const int64_t after = ((c.lastWord + 4 + 1023) / 1024) * 1024 + 1020;
        if (after < static_cast<int64_t>(c.rows - 1) * 1024) {
            EXPECT_EQ(cell(after), "  -") << c.sizeWord;
        }
        EXPECT_EQ(d.cells.back()[0], "Last Row");
    }
}

TEST(DatabaseDump, SHeaderViewCountsRowsFromTheBody)
{
    MemStream body;
    body.setSize(32768);
    body.putU32le(0, 32768);
    body.putU32le(20, 4096);
    body.putU32le(40, 20480);
    const DatabaseDump d = DumpSHeader(body, "KXnet.mSr");
    EXPECT_FALSE(d.fullHeader);
    EXPECT_EQ(d.cells[1][1], "00008000");
    EXPECT_EQ(d.cells[5][0], "PAT");
    EXPECT_EQ(d.cells[21][0], "TDT");
    EXPECT_EQ(d.cells[33][1], "S Header");
    EXPECT_EQ(d.cells[33][24], "  -"); // the report's words belong to the full-header view
}
