#include "GridFit.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace {

int widthForText(const QTableWidget* grid, int row, int column)
{
    const QModelIndex cell = grid->model()->index(row, column);
    return cell.data().toString().isEmpty() ? 0 : grid->sizeHintForIndex(cell).width();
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
                             if (grid->isColumnHidden(column))
                                 continue;
                             int width = grid->columnWidth(column);
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 width = std::max(width, widthForText(grid, row, column));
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
    headers->setSectionResizeMode(QHeaderView::Fixed);
    headers->show();
    grid->setColumnHidden(0, true);
    showRowHeaders(grid, 0, grid->rowCount() - 1);
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, grid,
                     [grid](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         if (topLeft.column() == 0)
                             showRowHeaders(grid, topLeft.row(), bottomRight.row());
                     });
}
