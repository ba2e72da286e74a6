/*
 * Fits QTableWidget columns to their texts and can show column 0 as row headers. Widths come from
 * the view's size hint for a cell and are cached per grid and per text. fitColumnsToTexts sets all
 * widths once. The other two functions listen to the model's dataChanged, so later edits widen
 * columns and refresh the headers.
 */
#include "GridFit.h"

#include <QHash>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <map>

namespace {

// The widths a grid's texts need. Its cells differ only in their texts, so one
// measure serves every cell that shows the same text: a 64-input grid
// repeats most of its texts down the columns.
class TextWidths {
public:
    int of(const QTableWidget* grid, const QModelIndex& cell, const QString& text)
    {
        // The cache is cleared when the grid's font changes, since the old widths no longer hold,
        // and when it passes 8192 texts, so ever-new texts cannot grow it without bound.
        if (grid->font() != font_ || widths_.size() > 8192) {
            widths_.clear();
            font_ = grid->font();
        }
        const auto known = widths_.constFind(text);
        if (known != widths_.constEnd())
            return *known;
        // Measured only once; every later cell with the same text reuses this width.
        const int width = grid->sizeHintForIndex(cell).width();
        widths_.insert(text, width);
        return width;
    }

private:
    QFont font_;
    QHash<QString, int> widths_;
};

TextWidths& widthsOf(const QTableWidget* grid)
{
    static std::map<const QTableWidget*, TextWidths> grids;
    const auto [at, added] = grids.try_emplace(grid);
    // Connected only for a new entry, so each grid gets one connection; erasing the entry keeps a
    // later grid at the same address from inheriting its widths.
    if (added)
        QObject::connect(grid, &QObject::destroyed, [grid] { grids.erase(grid); });
    return at->second;
}

int widthForText(const QTableWidget* grid, int row, int column)
{
    const QModelIndex cell = grid->model()->index(row, column);
    const QString text = cell.data().toString();
    // Empty cells count as width 0 and never enter the cache.
    return text.isEmpty() ? 0 : widthsOf(grid).of(grid, cell, text);
}

void showRowHeaders(QTableWidget* grid, int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        const QTableWidgetItem* cell = grid->item(row, 0);
        const QString text = cell ? cell->text() : QString();
        if (QTableWidgetItem* header = grid->verticalHeaderItem(row))
            header->setText(text);
        else
            grid->setVerticalHeaderItem(row, new QTableWidgetItem(text));
    }
    // The header's width follows its widest text.
    grid->doItemsLayout();
}

} // namespace

void fitColumnsToTexts(QTableWidget* grid, std::span<const int> leastWidths)
{
    for (int column = 0; column < grid->columnCount(); ++column) {
        // Columns past the end of leastWidths have a least width of 0: with {40} and three
        // columns, only column 0 is held at 40. The width is set exactly, so a column may also
        // shrink.
        int width = column < static_cast<int>(leastWidths.size()) ? leastWidths[static_cast<size_t>(column)] : 0;
        for (int row = 0; row < grid->rowCount(); ++row)
            width = std::max(width, widthForText(grid, row, column));
        grid->setColumnWidth(column, width);
    }
}

void widenColumnsForNewTexts(QTableWidget* grid)
{
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, grid,
                     [grid](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                             // Hidden columns, such as column 0 after keepFirstColumnInPlace, are
                             // not widened.
                             if (grid->isColumnHidden(column))
                                 continue;
                             int width = grid->columnWidth(column);
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 width = std::max(width, widthForText(grid, row, column));
                             // Only widens; a shorter new text never narrows a column.
                             if (width > grid->columnWidth(column))
                                 grid->setColumnWidth(column, width);
                         }
                     });
}

void keepFirstColumnInPlace(QTableWidget* grid)
{
    QHeaderView* headers = grid->verticalHeader();
    headers->setFont(grid->font());
    headers->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With fixed sections the operator cannot drag the row heights of the headers that stand in
    // for column 0.
    headers->setSectionResizeMode(QHeaderView::Fixed);
    headers->show();
    grid->setColumnHidden(0, true);
    showRowHeaders(grid, 0, grid->rowCount() - 1);
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, grid,
                     [grid](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         // Only a change whose range starts at column 0 refreshes the headers, and
                         // then only for the changed rows.
                         if (topLeft.column() == 0)
                             showRowHeaders(grid, topLeft.row(), bottomRight.row());
                     });
}
