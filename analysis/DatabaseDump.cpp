#include "DatabaseDump.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "analysis/ChannelDb.h"

namespace {

constexpr int64_t kRowBytes = 1024;
constexpr int64_t kMaxDumpBytes = 1024 * 1024;

// Names of the S header's words 1..22, by column (word + 1); column 1 names the header.
constexpr std::array<const char*, 24> kSHeaderNames = {
    nullptr,  nullptr,  "Pointers:", nullptr,      " Rep. Id", "PID db",  " PAT",    " PMT",
    " SDT",   " NIT",   " CAT",      " TDT",       " TOT",     " BAT",    " EIT",    "User Def",
    "User-2", "User-3", "IP Con",    "PID Filter", "PAT-PMT",  "SDT Pgm", "NIT Pgm", "Next Pgm"};
// The words a TS report adds behind them, named in the full-header view.
constexpr std::array<const char*, 10> kReportNames = {"Single Head", "Input No", "Input PID", " New PID", "   Port",
                                                      "Number of",   "Data Rate", "Source",   "Name",     "PID Report"};

struct Mark {
    int slot;
    std::vector<const char*> lines; // one per row from the record's first row on
};
const std::array<Mark, 14> kMarks = {{{chdb::kPatSlot, {"PAT"}},
                                      {chdb::kPmtSlot, {"PMT"}},
                                      {chdb::kSdtSlot, {"SDT"}},
                                      {chdb::kNitSlot, {"NIT"}},
                                      {chdb::kCatSlot, {"CAT"}},
                                      {chdb::kTdtSlot, {"TDT"}},
                                      {chdb::kTotSlot, {"TOT"}},
                                      {chdb::kBatSlot, {"BAT"}},
                                      {chdb::kEitSlot, {"EIT"}},
                                      {chdb::kUser2Slot, {"User D-2"}},
                                      {chdb::kUser3Slot, {"User D-3"}},
                                      {chdb::kIpConSlot, {"Next: IP", "Connection", " List"}},
                                      {chdb::kPidFilterSlot, {"PID", "Filter", "Program", "First", "256 byte", "Header !"}},
                                      {chdb::kPatPmtSlot, {"Pf Pgm:"}}}};

std::string wordText(uint32_t v)
{
    if (v == 0)
        return "    0 ";
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

DatabaseDump dump(const MemStream& db, const std::string& title, bool fullHeader)
{
    DatabaseDump d;
    d.title = title;
    d.fullHeader = fullHeader;
    const uint32_t sizeWord = db.u32le(0);
    d.sizeText = "Size of Memory Stream: " + std::to_string(sizeWord) + " Byte";

    // The size word says how far the data reach; the stream's real size and 1 MB bound it.
    const int64_t end = std::min<int64_t>({static_cast<int64_t>(sizeWord), db.size(), kMaxDumpBytes});
    const int64_t kb = (end + kRowBytes - 1) / kRowBytes;
    const int dataRows = static_cast<int>(std::max<int64_t>(kDumpMinRows, kb + 10));
    d.cells.assign(static_cast<size_t>(dataRows) + 1, std::vector<std::string>(kDumpColumns));

    for (int c = 1; c < kDumpColumns; ++c)
        d.cells[0][static_cast<size_t>(c)] = std::to_string(c - 1) + " ->" + std::to_string(4 * (c - 1));
    for (int r = 1; r <= dataRows; ++r) {
        auto& row = d.cells[static_cast<size_t>(r)];
        row[0] = " " + std::to_string(r);
        for (int c = 1; c < kDumpColumns; ++c) {
            const int64_t at = (r - 1) * kRowBytes + 4 * (c - 1);
            row[static_cast<size_t>(c)] = at + 4 <= end ? wordText(db.u32le(at)) : "  -";
        }
    }

    // The rows where the body's records begin, found through its pointer table.
    const int64_t body = fullHeader ? chdb::kFullHeaderSize : 0;
    for (const Mark& m : kMarks) {
        const uint32_t p = db.u32le(body + m.slot);
        if (p == 0 || static_cast<int64_t>(p) + body >= end)
            continue;
        const int64_t first = (static_cast<int64_t>(p) + body) / kRowBytes + 1;
        for (size_t i = 0; i < m.lines.size() && first + static_cast<int64_t>(i) <= dataRows; ++i)
            d.cells[static_cast<size_t>(first) + i][0] = m.lines[i];
    }

    // The legend row follows the data; the last row says so.
    auto& legend = d.cells[static_cast<size_t>(std::min<int64_t>(kb + 1, dataRows))];
    legend[1] = fullHeader ? "Full Header" : "S Header";
    for (size_t c = 2; c < kSHeaderNames.size(); ++c)
        if (kSHeaderNames[c])
            legend[c] = kSHeaderNames[c];
    if (fullHeader)
        for (size_t i = 0; i < kReportNames.size(); ++i)
            legend[kSHeaderNames.size() + i] = kReportNames[i];
    d.cells.back()[0] = "Last Row";
    return d;
}

} // namespace

DatabaseDump DumpFullHeader(const MemStream& db, const std::string& title) { return dump(db, title, true); }

DatabaseDump DumpSHeader(const MemStream& db, const std::string& title) { return dump(db, title, false); }

namespace {

// A pointer cell as the painter reads it: hexadecimal text, -1 when it is
// not one (empty, blanks, "  -").
int64_t pointerOf(const DatabaseDump& d, int row, int col)
{
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= d.cells.size() ||
        static_cast<size_t>(col) >= d.cells[static_cast<size_t>(row)].size())
        return -1;
    const std::string& text = d.cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
    if (text.empty() || text.size() > 8)
        return -1;
    int64_t v = 0;
    for (char ch : text) {
        const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                   : -1;
        if (digit < 0)
            return -1;
        v = v * 16 + digit;
    }
    return v;
}

struct Area {
    int col;      // pointer cell of the area's first row
    int endCol;   // pointer cell of its last row (0: a fixed row count)
    int from, to; // rows b + from .. b + to
    uint32_t colour;
};

// The areas behind the S header, in painting order; the CAT and the EIT span
// more rows in the full-header view.
constexpr std::array<Area, 9> kBodyAreas = {{{8, 9, 1, 0, 0xE0D080},
                                             {10, 0, 1, 8, 0xE0A0E0},
                                             {12, 0, 1, 2, 0x80E0C0},
                                             {14, 0, 1, 8, 0x20F0F0},
                                             {16, 0, 1, 2, 0x80B0C0},
                                             {18, 0, 1, 2, 0x80E0F0},
                                             {19, 0, 1, 16, 0xE0D0B0},
                                             {21, 22, 1, 0, 0xE0E0B0},
                                             {23, 0, 1, 4, 0xC0B0E0}}};

} // namespace

uint32_t DumpCellColour(const DatabaseDump& d, int col, int row)
{
    if (col < 1 || row < 1)
        return kNoAreaColour;
    const bool full = d.fullHeader;
    const int pointerRow = full ? 5 : 1;
    auto baseRow = [&](int c) -> int64_t {
        const int64_t p = pointerOf(d, pointerRow, c);
        if (p <= 0)
            return -1;
        return full ? (p + chdb::kFullHeaderSize) / kRowBytes : p / kRowBytes;
    };
    uint32_t colour = kNoAreaColour;
    auto paint = [&](int64_t first, int64_t last, uint32_t c) {
        if (row >= first && row <= last)
            colour = c;
    };
    if (full) {
        paint(1, 4, 0xA0C0D0);
        paint(5, 7, 0xE0E0A0);
    } else {
        paint(1, 3, 0x80F0B0);
    }
    if (const int64_t b = baseRow(6); b >= 0) {
        paint(b + 1, b + 2, full ? 0x80E0A0 : 0x60D080);
        if (full)
            paint(b + 3, b + 11, 0xA0F0D0);
    }
    for (const Area& a : kBodyAreas) {
        const int64_t b = baseRow(a.col);
        if (b < 0)
            continue;
        if (a.endCol != 0) {
            const int64_t e = baseRow(a.endCol);
            if (e >= 0)
                paint(b + a.from, e, a.colour);
            continue;
        }
        const bool short_ = !full && (a.col == 10 || a.col == 14);
        paint(b + a.from, b + (short_ ? 2 : a.to), a.colour);
    }
    if (const int64_t size = pointerOf(d, 1, 1); size > 0)
        paint(size / kRowBytes, size / kRowBytes, 0x2060FF);
    return colour;
}
