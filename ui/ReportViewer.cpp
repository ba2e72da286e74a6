// The developer panel of the start page: the data base streams of the shared
// record and the sample TS report, word by word, for checking their formats.
#include <QPushButton>

#include "Base1.h"
#include "analysis/ChannelDb.h"
#include "analysis/DatabaseDump.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/TsReportFile.h"
#include "ui/StartPage.h"

void TFormR::connectReportViewer()
{
    StartPage* p = TabSheet7;
    connect(p->Button3, &QPushButton::clicked, this, &TFormR::Button3Click);
    connect(p->mSrButton, &QPushButton::clicked, this, &TFormR::mSrButtonClick);
    connect(p->Create_mSr_View_Button, &QPushButton::clicked, this, &TFormR::Create_mSr_View_ButtonClick);
    connect(p->Button1, &QPushButton::clicked, this, &TFormR::Button1Click);
    connect(p->Button5, &QPushButton::clicked, this, &TFormR::Button5Click);
    connect(p->Button4, &QPushButton::clicked, this, &TFormR::Button5Click);
    connect(p->Button7, &QPushButton::clicked, this, &TFormR::Button7Click);
    connect(p->MintasrpButton, &QPushButton::clicked, this, &TFormR::MintasrpButtonClick);
}

void TFormR::enterDevelopingMode()
{
    DevelopingMode = true;
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet7), true);
    TabSheet7->showDeveloperPanel(true);
}

void TFormR::showDump(const DatabaseDump& d)
{
    if (DevelopingMode)
        TabSheet7->showDump(d);
}

void TFormR::Button3Click() { showDump(DumpFullHeader(FormRd->KXnet.mFR, "Actual: KXnet.mFR")); }

void TFormR::mSrButtonClick() { showDump(DumpSHeader(FormRd->KXnet.mSr, "KXnet.mSr")); }

void TFormR::Create_mSr_View_ButtonClick()
{
    TKXnet& kx = FormRd->KXnet;
    BuildSHeader(kx.mSr, kx.IPConnTable, kx.Channel, 1, "The new single report!");
    showDump(DumpSHeader(kx.mSr, "New mSr"));
}

void TFormR::Button1Click() { showDump(DumpFullHeader(FormRd->KXnet.SectionImage, "Actual Section Report")); }

void TFormR::Button5Click() { showDump(DumpFullHeader(FormRd->KXnet.mFrep, "KXnet.mFrep")); }

void TFormR::Button7Click()
{
    // The alarm memory image is the alarm cycle's: the view shows its words
    // with the size word the grid needs, on a copy.
    MemStream view = FormRd->KXnet.m290;
    view.putU32le(0, 0x20000);
    showDump(DumpFullHeader(view, "KXnet.m290"));
}

void TFormR::MintasrpButtonClick()
{
    TKXnet& kx = FormRd->KXnet;
    const std::string file = kx.ProgramDir + "/Sources/mintaSRP.srp";
    MemStream report;
    // A damaged report is named and shown nowhere: the tree reads only sound offsets.
    if (const std::string error = LoadTsReportFile(file, report); !error.empty()) {
        FormRd->setStatus(error);
        return;
    }
    showDump(DumpFullHeader(report, "mintaSRP.srp file"));
    TsReport(report, TabSheet12->TreeView1, kx.Channel);
}
