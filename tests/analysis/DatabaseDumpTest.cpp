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

TEST(DatabaseDump, AreaColoursFollowThePointerCells)
{
    auto grid = [](bool full) {
        DatabaseDump d;
        d.fullHeader = full;
        d.cells.assign(40, std::vector<std::string>(kDumpColumns));
        return d;
    };
    DatabaseDump full = grid(true);
    full.cells[1][1] = "00001000";  // total size 4096: end of data on row 4
    full.cells[5][6] = "00000400";  // PAT at body 1024: base row 5
    full.cells[5][8] = "00003000";  // SDT: base row 16
    full.cells[5][9] = "00004000";  // NIT: base row 20
    full.cells[5][10] = "    0 ";   // zero pointer
    full.cells[5][12] = "  -";      // no word there
    full.cells[5][19] = "00008000"; // PID filter: base row 36
    DatabaseDump body = grid(false);
    body.cells[1][6] = "00000800";  // PAT: base row 2
    body.cells[1][10] = "00002800"; // CAT: base row 10
    body.cells[1][14] = "00003800"; // EIT: base row 14

    struct Case {
        const char* name;
        const DatabaseDump& d;
        int col, row;
        uint32_t colour;
    } cases[] = {
        {"full header", full, 3, 2, 0xA0C0D0},
        {"end of data over the full header", full, 1, 4, 0x2060FF},
        {"S header", full, 200, 5, 0xE0E0A0},
        {"PAT over the S header", full, 1, 6, 0x80E0A0},
        {"PMTs from b + 3", full, 1, 8, 0xA0F0D0},
        {"PMTs up to b + 11", full, 1, 16, 0xA0F0D0},
        {"SDT to NIT", full, 1, 17, 0xE0D080},
        {"NIT base row is the last", full, 1, 20, 0xE0D080},
        {"past the NIT: nothing", full, 1, 21, kNoAreaColour},
        {"PID filter 16 rows", full, 1, 52, 0xE0D0B0},
        {"heading column never", full, 0, 2, kNoAreaColour},
        {"S header rows of a body", body, 1, 2, 0x80F0B0},
        {"PAT of a body", body, 1, 3, 0x60D080},
        {"no PMT range in a body", body, 1, 5, kNoAreaColour},
        {"CAT of a body: two rows", body, 1, 12, 0xE0A0E0},
        {"CAT of a body ends at b + 2", body, 1, 13, kNoAreaColour},
        {"EIT of a body ends at b + 2", body, 1, 17, kNoAreaColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DumpCellColour(c.d, c.col, c.row), c.colour);
    }
}
