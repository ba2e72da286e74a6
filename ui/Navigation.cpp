#include "Navigation.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <map>

#include "widgets/Pictures.h"

namespace {

const char* const kStartTitle = "RQ-6203    64 - Channel  Real -Time  Transport Stream Analyzer";

// Menu entries that a page switch disables before it enables the page's own.
const char* const kLoadIpList = "Load IP Connection List from ... (*.ini)";
const char* const kLoadArrival = "Load Packet Arrival Time from ... (ATxxx.dat)";
const char* const kLoadPcr = "Load PCR Data Base from ... (*.dat)";
const char* const kLoadCollected = "Load Collected TS Packets from ... (*.ts)";
const char* const kLoadDataRate = "Load Input Data Rate File from ... (*.dat)";
const char* const kLoadIpDiag = "Load IP Network Diagnostics from ... (*.txt)";
const char* const kLoadPsiConfig = "Load PSI Channel Configuration from ... (*.ini)";
const char* const kLoadPsiDb = "Load PSI Analyzer Data Base from ... (*.dat)";
const char* const kLoadAlarm = "Load Alarm Settings from ... (*.ini)";
const char* const kLoadPidReport = "Load PID Analyzer Report from ... (*.txt)";
const char* const kSaveIpList = "Save IP Connection List as ... (*.ini)";
const char* const kSaveIpDiag = "Save IP Network Diagnostics as ...";
const char* const kSavePidReport = "Save Transport Stream PID Report as ...";
const char* const kSaveTableReport = "Save Table Report as ... (*.txt)";
const char* const kSaveTsSample = "Save TS Sample as ... (*.ts)";
const char* const kSaveArrivalTimes = "Save Packet Arrival Times as ... (*.txt)";
const char* const kSaveArrivalDb = "Save Packet Arrival Time Data Base as ... (*.dat)";
const char* const kSavePcr = "Save PCR Data Base as ... (*.dat)";
const char* const kSaveCollected = "Save Collected TS Packets as ... (*.ts)";
const char* const kSaveDiagnostic = "Save Device Diagnostic as ... (*.txt)";
const char* const kSaveDataRate = "Save Input Data Rate Report as ... (*.txt)";
const char* const kSavePsiConfig = "Save PSI Channel Configuration as ... (*.ini)";
const char* const kSaveTsReport = "Create and save Channel TS Report as ... (*.srp)";
const char* const kSavePsiDb = "Save PSI Analyzer Data Base as ... (*.dat)";
const char* const kSaveAlarm = "Save Alarm Settings as ... (*.ini)";
const char* const kDefaultLimits = "Load default Limits and Settings for Alarm Platform";

PageView onePage(int sheet, const char* title, SelectorView selector)
{
    return PageView{{{sheet, title}}, sheet, selector};
}

PageView configurationView(int32_t code)
{
    using S = SelectorView;
    switch (code) {
    case page::code(1, 1):
        return onePage(1, "Configuration - IP Input Configuration", S::Shown);
    case page::code(1, 2):
        return onePage(1, "Configuration - Device Communication", S::Hidden);
    case page::code(1, 3):
        return onePage(1, "Configuration - Set Device Timer", S::Hidden);
    case page::code(1, 4):
        return onePage(8, "Configuration - Device Settings", S::Hidden);
    case page::code(1, 5):
        return onePage(4, "Device Diagnostics", S::Shown);
    default:
        return onePage(1, "Configuration", S::Shown);
    }
}

PageView psiAnalyzerView(int32_t code)
{
    const SheetTitle config{12, "PSI Analyzer - PSI Analyzer Configuration - TS Tree"};
    const SheetTitle packets{13, "Table Packet Analyzer"};
    const SheetTitle sections{14, "Table Section Analyzer"};
    switch (page::sub(code)) {
    case 1:
        return PageView{{config}, 12, SelectorView::Shown};
    case 2:
        return PageView{{packets}, 13, SelectorView::Shown};
    case 3:
        return PageView{{sections}, 14, SelectorView::Shown};
    default:
        return PageView{{config, packets, sections}, 12, SelectorView::Shown};
    }
}

PageView alarmView(int active)
{
    return PageView{{{15, "ETSI TR 101 290 Analysis - Alarm Settings"}, {17, "Alarm Report"}}, active,
                    SelectorView::Unchanged};
}

} // namespace

const std::vector<PageNode>& pageNodes()
{
    static const std::vector<PageNode> nodes = {
        {"Measuring Platform", 0, -1, 71},
        {"Configuration", 1, -1, 50},
        {"Input Configuration", page::code(1, 1), 1, 51},
        {"Device Communication", page::code(1, 2), 1, 52},
        {"Set Device Timer", page::code(1, 3), 1, 53},
        {"Device Settings", page::code(1, 4), 1, 54},
        {"Device Diagnostics", page::code(1, 5), 1, 55},
        {"IP Network Traffic Analyzer", 2, -1, 56},
        {"Input Data Rate Analyzer", 3, -1, 57},
        {"IP Network Diagnostics", 4, -1, 58},
        {"PID Analyzer", 5, -1, 68},
        {"PSI Analyzer", 6, -1, 67},
        {"Configuration,  TS Tree", page::code(6, 1), 6, 61},
        {"Table Packet Analyzer", page::code(6, 2), 6, 62},
        {"Table Section Analyzer", page::code(6, 3), 6, 63},
        {"Arrival Time Analyzer", 7, -1, 64},
        {"PCR Analyzer", 8, -1, 28},
        {"Elementary Stream Analyzer", 9, -1, 29},
        {"TR 101 290 - Alarm Settings", 10, -1, 72},
        {"Alarm Report", 11, -1, 65},
        {"Create TS Report for Remux", 12, -1, 15},
        {"Quick Help", 14, -1, 69},
        {"One Touch Configuration", 15, -1, 66},
    };
    return nodes;
}

int selectedImageOf(const PageNode& node) { return node.code == 0 ? 71 : 73; }

void BuildPageTree(QTreeWidget* tree)
{
    tree->clear();
    tree->setIconSize(QSize(pictures::kTreeSize, pictures::kTreeSize));
    std::map<int32_t, QTreeWidgetItem*> parents;
    for (const PageNode& n : pageNodes()) {
        QTreeWidgetItem* item = n.parentCode < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(parents.at(n.parentCode));
        item->setText(0, QString::fromLatin1(n.text));
        item->setData(0, Qt::UserRole, n.code);
        item->setIcon(0, pictures::nodeIcon(n.image, selectedImageOf(n)));
        if (n.parentCode < 0)
            parents[n.code] = item;
    }
}

QTreeWidgetItem* findPageNode(QTreeWidget* tree, int32_t code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == code)
            return *it;
    return nullptr;
}

PageView pageView(int32_t code)
{
    using S = SelectorView;
    switch (page::number(code)) {
    case 0:
        return onePage(7, kStartTitle, S::Unchanged);
    case 1:
        return configurationView(code);
    case 2:
        return onePage(10, "IP Network Data Traffic Analyzer", S::Hidden);
    case 3:
        return onePage(3, "Input Stream Data Rate Analyzer", S::Shown);
    case 4:
        return onePage(11, "IP Network Diagnostics", S::Hidden);
    case 5:
        return onePage(6, "Transport Stream PID Analyzer", S::Shown);
    case 6:
        return psiAnalyzerView(code);
    case 7:
        return onePage(2, "TS Packet Arrival Time Analyzer ", S::Shown);
    case 8:
        return onePage(5, "Program Clock Reference - PCR Analyzer", S::Shown);
    case 9:
        return onePage(9, "TS Packet Collector  - Sampling Unit - Elementary Stream Analyzer", S::Hidden);
    case 10:
        return alarmView(15);
    case 11:
        return alarmView(17);
    case 12:
        return onePage(16, "Create TS Report for TS Remultiplexer Software", S::Unchanged);
    case 13:
        return onePage(18, "Reserved", S::Unchanged);
    case 14:
        return onePage(19, "Quick Help", S::Hidden);
    case 15:
        return onePage(20, "One Touch Device Configurator", S::Hidden);
    default:
        return PageView{};
    }
}

const std::vector<const char*>& pageMenuEntries()
{
    static const std::vector<const char*> entries = {
        kLoadIpList,    kLoadArrival,     kLoadPcr,        kLoadCollected,   kLoadDataRate,     kLoadIpDiag,
        kLoadPsiConfig, kLoadPsiDb,       kLoadAlarm,      kLoadPidReport,   kSaveIpList,       kSaveIpDiag,
        kSavePidReport, kSaveTableReport, kSaveTsSample,   kSaveArrivalTimes, kSaveArrivalDb,   kSavePcr,
        kSaveCollected, kSaveDiagnostic,  kSaveDataRate,   kSavePsiConfig,   kSaveTsReport,     kSavePsiDb,
        kSaveAlarm,     kDefaultLimits,
    };
    return entries;
}

std::vector<const char*> menuEntriesEnabledFor(int32_t code)
{
    switch (page::number(code)) {
    case 1:
        if (code == 1 || code == page::code(1, 1))
            return {kLoadIpList, kSaveIpList};
        if (code == page::code(1, 5))
            return {kSaveDiagnostic};
        return {};
    case 2:
        return {kSaveIpDiag};
    case 3:
        return {kLoadDataRate, kSaveDataRate};
    case 4:
        return {kLoadIpDiag, kSaveIpDiag};
    case 5:
        return {kSavePidReport, kLoadPidReport};
    case 6:
        return {kSaveTableReport, kSaveTsSample, kLoadPsiConfig, kSavePsiConfig, kSaveTsReport, kLoadPsiDb, kSavePsiDb};
    case 7:
        return {kLoadArrival, kSaveArrivalTimes};
    case 8:
        return {kLoadPcr, kSavePcr};
    case 9:
        return {kLoadCollected, kSaveCollected};
    case 10:
    case 11:
        return {kLoadAlarm, kSaveAlarm, kDefaultLimits};
    default:
        return {};
    }
}
