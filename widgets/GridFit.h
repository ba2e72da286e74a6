#pragma once
// Grids whose texts are shown whole: every column is at least its least width
// and as wide as the widest text in it, and the first column can stay in
// place when the grid scrolls sideways.

#include <span>

class QTableWidget;

// Sets each column to its least width, or to the width its widest text needs when that is more.
void fitColumnsToTexts(QTableWidget* grid, std::span<const int> leastWidths);

// From now on a text written into a cell, by code or by the operator, widens
// its column when the column is too narrow for it.
void widenColumnsForNewTexts(QTableWidget* grid);

// Shows the texts of the first column as row headers, which stay at the left
// edge while the other columns scroll. The cells keep their texts and their
// row and column numbers; only the column itself is hidden.
void keepFirstColumnInPlace(QTableWidget* grid);
