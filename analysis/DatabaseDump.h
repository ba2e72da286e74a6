#pragma once
// The developer's word-by-word view of a data base stream: one grid row per
// kilobyte, 256 words of 8 hexadecimal digits per row, the S header's words
// named in a legend row and the rows where the body's records begin marked.
// Shown only in developing mode; the page that shows it decides that.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MemStream.h"

struct DatabaseDump {
    std::string title;    // Label18
    std::string sizeText; // Label19
    bool fullHeader = true; // the body's S header starts at row 5 (else at row 1)
    // cells[row][column]: row 0 the column headings, column 0 the row headings and marks.
    std::vector<std::vector<std::string>> cells;
};

constexpr int kDumpColumns = 257;
constexpr int kDumpMinRows = 32;

// A container with its full header at 0 and its first body at 4096.
DatabaseDump DumpFullHeader(const MemStream& db, const std::string& title);
// A body on its own, its S header at 0.
DatabaseDump DumpSHeader(const MemStream& db, const std::string& title);

// Background of cell (col, row) of a dump, by the table area its row lies in:
// the areas are found through the pointer cells the grid shows. kNoAreaColour
// when the cell lies in no area (the grid's own colour).
constexpr uint32_t kNoAreaColour = 0xFFFFFFFF;
uint32_t DumpCellColour(const DatabaseDump& d, int col, int row);
