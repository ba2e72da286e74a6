/*
 * Builds the table section page and turns each table button into report runs whose lines land in
 * the memo. Each button gives a table code, a status text for errors and one or more runs. Each
 * run names a report function, its capture slot and whether it writes the other networks' list.
 * showReport runs a report over the byte range of its slot. The PMT button instead covers all PMT
 * slots from psiconf::kFirstPmtSlot. tableShown keeps the code of the last table, so
 * showTableAgain can run it again.
 */
#include "TableSectionPage.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <iterator>
#include <utility>

#include "analysis/Cat.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/Eit.h"
#include "analysis/Mip.h"
#include "analysis/Nit.h"
#include "analysis/Pat.h"
#include "analysis/Pmt.h"
#include "analysis/Sdt.h"
#include "analysis/TdtTot.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiConfig.h"
#include "device/FormRd.h"
#include "platform/Seams.h"
#include "platform/TextFile.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// Capture slots of the tables.
enum Slot : int {
    // These are slot indices of the PSI capture. A slot's byte range starts at slot ×
    // psi::kSlotBytes and is one slot long.
    kPatSlot = 0,
    kCatSlot = 1,
    kNitSlot = 2,
    kSdtSlot = 3,
    kBatSlot = 4,
    kTdtTotSlot = 5,
    kEitSlot = 6,
    kMipSlot = 7,
    kNitOtherSlot = 124,
    kSdtOtherSlot = 125,
    kEitOtherSlot = 126,
};
// This is the byte offset of the first PMT slot; the PMT range grows from here one slot per PMT.
constexpr int64_t kPmtStart = psiconf::kFirstPmtSlot * psi::kSlotBytes;

} // namespace

TableSectionPage::TableSectionPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel25(makeLamp(this, "Panel25")),
      RefreshPSIButton8(makeButton(this, "RefreshPSIButton8", "Refresh PSI Analyzer Packets")),
      Button10(makeButton(this, "Button10", "Erase PSI Analyzer Packets")), Memo9(new QPlainTextEdit(this)),
      Label3(new QLabel("PSI Analyzer", this)),
      ViewPATButton8(makeButton(this, "ViewPATButton8", "View Program Association Table - PAT")),
      ViewPMTButton8(makeButton(this, "ViewPMTButton8", "View Program Map Table - PMT")),
      ViewCATButton8(makeButton(this, "ViewCATButton8", "View Conditional Association T... - CAT")),
      ViewSDTButton8(makeButton(this, "ViewSDTButton8", "View Service Description Table - SDT")),
      ViewNITButton8(makeButton(this, "ViewNITButton8", "View Network Information Table - NIT")),
      ViewTDT_TOTButton8(makeButton(this, "ViewTDT_TOTButton8", "View  Time - Date Table - TDT/TOT")),
      ViewBATButton8(makeButton(this, "ViewBATButton8", "View Bouquet Association Table - BAT")),
      ViewEITButton8(makeButton(this, "ViewEITButton8", "View  Event Information Table - EIT")),
      ViewMIPButton8(makeButton(this, "ViewMIPButton8", "View Mega-frame Init... Packet - MIP")),
      Panel24(new QWidget(this)),
      ViewNITotherButton8(makeButton(Panel24, "ViewNITotherButton8", "View NIT / Other Network")),
      ViewSDTotherButton8(makeButton(Panel24, "ViewSDTotherButton8", "View SDT / Other TS")),
      ViewEITotherButton8(makeButton(Panel24, "ViewEITotherButton8", "View EIT / Other TS Present-F.")),
      ViewDITButton8(makeButton(Panel24, "ViewDITButton8", "View Discontinuty Information - DIT")),
      ExPSI2_CheckBox8(named(new QCheckBox("Extended PSI Analyzer Mode", this), "ExPSI2_CheckBox8")), rd_(rd)
{
    setObjectName("TabSheet14");
    Memo9->setObjectName("Memo9");
    // A fixed-pitch font without wrapping keeps the report's tab-aligned columns in line and each
    // report line on one screen line.
    Memo9->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo9->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo9->setPlainText("\n Select a Table !");
    Label3->setObjectName("Label3");

    auto* buttons = new QGridLayout;
    // Three table buttons side by side fit the page beside a tree wide enough for its nodes.
    buttons->setHorizontalSpacing(2);
    buttons->addWidget(Label3, 0, 0);
    buttons->addWidget(RefreshPSIButton8, 0, 1);
    buttons->addWidget(Panel25, 0, 2, Qt::AlignRight);
    // The buttons are placed three per row, row-major, from row 1. For example, index 4 (CAT)
    // lands in row 2, column 1. The nine buttons fill rows 1 to 3, which leaves row 4 for Panel24
    // and row 5 for the check box.
    QPushButton* const order[] = {ViewPATButton8,     ViewPMTButton8, ViewSDTButton8, ViewNITButton8, ViewCATButton8,
                                  ViewTDT_TOTButton8, ViewBATButton8, ViewEITButton8, ViewMIPButton8};
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
        buttons->addWidget(order[i], 1 + i / 3, i % 3);

    Panel24->setObjectName("Panel24");
    auto* others = new QHBoxLayout(Panel24);
    others->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {ViewNITotherButton8, ViewSDTotherButton8, ViewEITotherButton8, ViewDITButton8})
        others->addWidget(b);
    // The DIT button's handler only shows a placeholder text.
    ViewDITButton8->hide();
    buttons->addWidget(Panel24, 4, 0, 1, 3);
    ExPSI2_CheckBox8->setChecked(true);
    buttons->addWidget(ExPSI2_CheckBox8, 5, 0, 1, 2);
    buttons->addWidget(Button10, 5, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->addLayout(buttons);
    layout->addWidget(Memo9, 1);

    // Member-function pointers let one loop connect the buttons. A new table button needs an entry
    // here and a case in showTableAgain.
    const std::pair<QPushButton*, void (TableSectionPage::*)()> handlers[] = {
        {ViewPATButton8, &TableSectionPage::ViewPATButton8Click},
        {ViewPMTButton8, &TableSectionPage::ViewPMTButton8Click},
        {ViewSDTButton8, &TableSectionPage::ViewSDTButton8Click},
        {ViewNITButton8, &TableSectionPage::ViewNITButton8Click},
        {ViewCATButton8, &TableSectionPage::ViewCATButton8Click},
        {ViewTDT_TOTButton8, &TableSectionPage::ViewTDT_TOTButton8Click},
        {ViewBATButton8, &TableSectionPage::ViewBATButton8Click},
        {ViewEITButton8, &TableSectionPage::ViewEITButton8Click},
        {ViewEITotherButton8, &TableSectionPage::ViewEITotherButton8Click},
        {ViewMIPButton8, &TableSectionPage::ViewMIPButton8Click},
        {ViewNITotherButton8, &TableSectionPage::ViewNITotherButton8Click},
        {ViewSDTotherButton8, &TableSectionPage::ViewSDTotherButton8Click},
        {ViewDITButton8, &TableSectionPage::ViewDITButton8Click},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
}

// tableShown is set before the report runs, so a table whose report fails is still the one
// showTableAgain repeats. The status is reset first, which clears the error text of an earlier
// report.
template <class Run>
void TableSectionPage::showReportWith(int code, bool otherTables, Run run)
{
    TKXnet& k = rd_.KXnet;
    rd_.setStatus("Comment:");
    tableShown = code;
    run(k);
    QStringList lines;
    // All lines of the chosen list are shown: ReportLines2 for other networks' tables, ReportLines
    // otherwise.
    for (const std::string& line : otherTables ? k.ReportLines2 : k.ReportLines)
        lines << QString::fromStdString(line);
    Memo9->setPlainText(lines.join('\n'));
}

void TableSectionPage::showReport(int code, const char* errorText, std::initializer_list<TableRun> runs)
{
    // The list shown is decided by the first run, so runs must not be empty.
    const bool otherTables = runs.begin()->otherTables;
    showReportWith(code, otherTables, [&](TKXnet& k) {
        // Each run is guarded on its own: the lines a failing report wrote stay.
        for (const TableRun& r : runs) {
            try {
                // Each run covers exactly one slot. For example, kNitOtherSlot covers 124 ×
                // kSlotBytes up to 125 × kSlotBytes.
                const int64_t start = r.slot * psi::kSlotBytes;
                r.report(k, r.otherTables ? k.ReportLines2 : k.ReportLines, start, start + psi::kSlotBytes);
            } catch (const std::exception&) {
                // Only std::exception is caught. The error text replaces the status, and the runs
                // after it still execute.
                rd_.setStatus(errorText);
            }
        }
    });
}

void TableSectionPage::ViewPATButton8Click()
{
    showReport(1, "Data Error found in the PAT Sample !", {{PatReport, kPatSlot, false}});
}

void TableSectionPage::ViewPMTButton8Click()
{
    showReportWith(2, false, [this](TKXnet& k) {
        try {
            // n consecutive PMT slots are reported. An n of 0 gives an empty range whose start
            // equals its end.
            const int n = PmtSlotsOfCapture(k.PsiSample, CaptureInput(k));
            PmtReport(k, k.ReportLines, kPmtStart, kPmtStart + n * psi::kSlotBytes, [this](const std::string& text) {
                // The status line shows the report's progress while it runs.
                rd_.setStatus(text);
                // ComLab may be null. repaint draws at once, because the report runs inside the
                // click handler without returning to the event loop.
                if (rd_.ComLab)
                    rd_.ComLab->repaint();
            });
        } catch (const std::exception&) {
            rd_.setStatus("Data Error found in the PMT Sample !");
        }
    });
}

void TableSectionPage::ViewSDTButton8Click()
{
    showReport(3, "Data Error found in the SDT Sample !", {{SdtReport, kSdtSlot, false}});
}

void TableSectionPage::ViewNITButton8Click()
{
    showReport(4, "Data Error found in the NIT Sample !", {{NitReport, kNitSlot, false}});
}

void TableSectionPage::ViewCATButton8Click()
{
    showReport(5, "Data Error found in the CAT Sample !", {{CatReport, kCatSlot, false}});
}

void TableSectionPage::ViewTDT_TOTButton8Click()
{
    showReport(6, "Data Error found in the TDT - TOT Sample !", {{TdtTotReport, kTdtTotSlot, false}});
}

void TableSectionPage::ViewBATButton8Click()
{
    showReport(7, "Data Error found in the BAT Sample !", {{BatReport, kBatSlot, false}});
}

void TableSectionPage::ViewEITButton8Click()
{
    // The section list replaces the event report in the list: the memo shows the list.
    showReport(8, "Data Error found in the EIT Sample !", {{EitReport, kEitSlot, false}, {EitSectionList, kEitSlot, false}});
}

void TableSectionPage::ViewEITotherButton8Click()
{
    // Its lines go to ReportLines2, the list of other networks' tables.
    showReport(9, "Data Error found in the EIT Sample !", {{EitReport, kEitOtherSlot, true}});
}

void TableSectionPage::ViewMIPButton8Click()
{
    showReport(10, "Data Error found in the MIP Sample !", {{MipReport, kMipSlot, false}});
}

void TableSectionPage::ViewNITotherButton8Click()
{
    showReport(11, "Data Error found in the NIT Sample !", {{NitReport, kNitOtherSlot, true}});
}

void TableSectionPage::ViewSDTotherButton8Click()
{
    showReport(12, "Data Error found in the SDT Sample !", {{SdtReport, kSdtOtherSlot, true}});
}

void TableSectionPage::ViewDITButton8Click()
{
    // tableShown is left as it was, so showTableAgain still repeats the previous table.
    Memo9->setPlainText(" \n Under development.\n ");
}

void TableSectionPage::showTableAgain()
{
    // The cases match the code each handler passes to showReport. Any other code does nothing.
    switch (tableShown) {
    case 1: ViewPATButton8Click(); break;
    case 2: ViewPMTButton8Click(); break;
    case 3: ViewSDTButton8Click(); break;
    case 4: ViewNITButton8Click(); break;
    case 5: ViewCATButton8Click(); break;
    case 6: ViewTDT_TOTButton8Click(); break;
    case 7: ViewBATButton8Click(); break;
    case 8: ViewEITButton8Click(); break;
    case 9: ViewEITotherButton8Click(); break;
    case 10: ViewMIPButton8Click(); break;
    case 11: ViewNITotherButton8Click(); break;
    case 12: ViewSDTotherButton8Click(); break;
    default: break;
    }
}

void TableSectionPage::SaveTableReportastxt1Click()
{
    rd_.setStatus("Comment:");
    const std::string failed =
        saveMemoAsText(Memo9, "Save Table Report as ...", makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3);
    // An empty result means the save succeeded. Otherwise the returned name is shown in the status
    // line.
    if (!failed.empty())
        rd_.setStatus("Cannot write   " + failed);
}

void TableSectionPage::showExtendedMode(bool on)
{
    // The blocker stops the check box's signals until the method returns, so setChecked emits
    // nothing.
    QSignalBlocker block(ExPSI2_CheckBox8);
    ExPSI2_CheckBox8->setChecked(on);
    Panel24->setVisible(on);
}
