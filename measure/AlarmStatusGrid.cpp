/*
 * Writes the measured texts of each input into the limit columns of the grid. The texts come from
 * tr290::statusRowTexts and depend on the input's alarm code. The grid is grown when it has too
 * few rows or columns, and missing items are created, so every input and check gets a cell.
 */
#include "AlarmSettingsPage.h"

#include <QTableWidget>

#include "device/FormRd.h"
#include "measure/AlarmCycle.h"
#include "platform/MemStream.h"

void AlarmSettingsPage::FillAlarmStatusGrid(MemStream& alarms, QTableWidget* grid)
{
    if (!grid)
        return;
    const int lastColumn = tr290::limitColumn(tr290::kChecks - 1);
    // Grows the grid so the row of the last input exists.
    if (grid->rowCount() <= tr290::rowOf(tr290::kInputs))
        grid->setRowCount(tr290::rowOf(tr290::kInputs) + 1);
    // Grows the grid so the last check's limit column exists.
    if (grid->columnCount() <= lastColumn + 1)
        grid->setColumnCount(lastColumn + 2);
    for (int c = 1; c <= tr290::kInputs; ++c) {
        const auto texts = tr290::statusRowTexts(alarms, c, rd_.KXnet.AlarmCodes[static_cast<size_t>(c - 1)]);
        for (int k = 0; k < tr290::kChecks; ++k) {
            const int row = tr290::rowOf(c), column = tr290::limitColumn(k);
            QTableWidgetItem* cell = grid->item(row, column);
            if (!cell) {
                cell = new QTableWidgetItem;
                grid->setItem(row, column, cell);
            }
            cell->setText(QString::fromStdString(texts[static_cast<size_t>(k)]));
        }
    }
}
