#include "StartPage.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/DatabaseDump.h"
#include "widgets/ByteGrid.h"
#include "widgets/Widgets.h"

namespace {
constexpr int kWordColumnWidth = 64;
constexpr int kButtonsPerRow = 4;
} // namespace

StartPage::StartPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel13(new QFrame(this)), Panel16(new QFrame(this)),
      Label18(named(new QLabel(Panel16), "Label18")), Label19(named(new QLabel(Panel16), "Label19")),
      TSreportStringGrid(named(new ByteGrid(Panel16), "TSreportStringGrid")),
      Button3(makeButton(Panel16, "Button3", "View KXnet.mFr")),
      mSrButton(makeButton(Panel16, "mSrButton", "View KXnet.mSr")),
      Create_mSr_View_Button(makeButton(Panel16, "Create_mSr_View_Button", "New Single Report")),
      Button1(makeButton(Panel16, "Button1", "View SecRep")),
      Button5(makeButton(Panel16, "Button5", "View KXnet.mFrep")), Button4(makeButton(Panel16, "Button4", "Draw Tree")),
      Button7(makeButton(Panel16, "Button7", "View m290")),
      MintasrpButton(makeButton(Panel16, "MintasrpButton", "Load sample srp")), rd_(rd)
{
    setObjectName("TabSheet7");
    Panel13->setObjectName("Panel13");
    Panel13->setFrameShape(QFrame::StyledPanel);
    addBackdrop(Panel13, "Image1");
    Panel16->setObjectName("Panel16");
    Panel16->setFrameShape(QFrame::StyledPanel);
    TSreportStringGrid->setFixedColumns(1);

    // Two rows of buttons: in one row they would need more than the page's
    // width, and showing the panel would widen the whole window.
    auto* buttons = new QGridLayout;
    int at = 0;
    for (QPushButton* b :
         {Button3, mSrButton, Create_mSr_View_Button, Button1, Button5, Button4, Button7, MintasrpButton}) {
        buttons->addWidget(b, at / kButtonsPerRow, at % kButtonsPerRow);
        ++at;
    }
    buttons->setColumnStretch(kButtonsPerRow, 1);
    auto* labels = new QHBoxLayout;
    labels->addWidget(Label18);
    labels->addWidget(Label19);
    labels->addStretch(1);
    auto* developer = new QVBoxLayout(Panel16);
    developer->addLayout(buttons);
    developer->addLayout(labels);
    developer->addWidget(TSreportStringGrid, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Panel13, 1);
    layout->addWidget(Panel16, 1);
}

void StartPage::showDeveloperPanel(bool on)
{
    Panel13->setVisible(!on);
    Panel16->setVisible(on);
}

void StartPage::showDump(const DatabaseDump& d)
{
    Label18->setText(QString::fromStdString(d.title));
    Label19->setText(QString::fromStdString(d.sizeText));
    ByteGridModel* cells = TSreportStringGrid->cells();
    const int rows = static_cast<int>(d.cells.size());
    cells->resize(rows, kDumpColumns);
    for (int r = 0; r < rows; ++r) {
        const auto& row = d.cells[static_cast<size_t>(r)];
        // The area colour depends on the row alone; the heading column keeps its own.
        const uint32_t colour = DumpCellColour(d, 1, r);
        const QColor area = colour == kNoAreaColour ? QColor() : tColor(colour);
        for (int c = 0; c < kDumpColumns && c < static_cast<int>(row.size()); ++c) {
            cells->setText(r, c, QString::fromStdString(row[static_cast<size_t>(c)]));
            cells->setBackground(r, c, c == 0 ? QColor() : area);
        }
    }
    cells->publish();
    // The words fit the column; a heading of three-digit numbers needs more.
    for (int c = 1; c < kDumpColumns; ++c)
        TSreportStringGrid->fitColumnToHeading(c, kWordColumnWidth);
}
