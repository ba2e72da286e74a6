#include "MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace {

struct Entry {
    const char* caption; // nullptr: a separator
    const char* name;    // object name of the entry
};

struct MenuDef {
    const char* title;
    const char* name;
    std::vector<Entry> entries;
};

constexpr Entry kSeparator{nullptr, nullptr};

const std::vector<MenuDef>& menus()
{
    static const std::vector<MenuDef> defs = {
        {"     File     ",
         "File1",
         {{"Load Settings", "LoadSettings1"},
          {"Save Settings", "SaveSettings1"},
          kSeparator,
          {"Save Settings and Exit", "SaveSettingsandExit1"},
          {"Exit", "Exit1"}}},
        {"     Load from ...     ",
         "Loadfrom1",
         {{"Load IP Connection List from ... (*.ini)", "LoadIPConnectionListfrom1"},
          kSeparator,
          {"Load Input Data Rate File from ... (*.dat)", "LoadInputDataRateFilefrom1"},
          {"Load IP Network Diagnostics from ... (*.txt)", "LoadIPNetworkDiagnosticsfromtxt1"},
          kSeparator,
          {"Load PID Analyzer Report from ... (*.txt)", "LoadPIDAnalyzerReportfromtxt1"},
          kSeparator,
          {"Load PSI Analyzer Data Base from ... (*.dat)", "LoadPSIAnalyzerDataBasefromdat1"},
          kSeparator,
          {"Load Packet Arrival Time from ... (ATxxx.dat)", "LoadPacketArrivalTimefromATxxxdat1"},
          kSeparator,
          {"Load PCR Data Base from ... (*.dat)", "LoadPCRDataBasefrom1"},
          kSeparator,
          {"Load Collected TS Packets from ... (*.ts)", "LoadCollectedPacketsfromts1"},
          kSeparator,
          {"Load Alarm Settings from ... (*.ini)", "LoadAlarmSettingsfromini1"}}},
        {"     Save as ...     ",
         "Saveas1",
         {{"Save IP Connection List as ... (*.ini)", "SaveIPConnectionListas1"},
          kSeparator,
          {"Save Input Data Rate Report as ... (*.txt)", "SaveInputDataRateReportastxt1"},
          {"Save IP Network Diagnostics as ...", "SaveIPNetworkDiagnosticsas1"},
          kSeparator,
          {"Save Transport Stream PID Report as ...", "SaveTransportStreamPIDReportas1"},
          kSeparator,
          {"Save Table Report as ... (*.txt)", "SaveTableReportastxt1"},
          {"Save TS Sample as ... (*.ts)", "SaveTSSampleasts1"},
          {"Create and save Channel TS Report as ... (*.srp)", "CreateandSaveTSReportassrpfromPSI1"},
          {"Save PSI Analyzer Data Base as ... (*.dat)", "SavePSIAnalyzerDataBaseasdat1"},
          kSeparator,
          {"Save Packet Arrival Times as ... (*.txt)", "SavePacketArrivalTimesastxt1"},
          {"Save Packet Arrival Time Data Base as ... (*.dat)", "SavePacketArrivalTimeDataBaseasdat1"},
          kSeparator,
          {"Save PCR Data Base as ... (*.dat)", "SavePCRDataBaseas1"},
          kSeparator,
          {"Save Collected TS Packets as ... (*.ts)", "SaveCollectedTSPacketsasts1"},
          kSeparator,
          {"Save Alarm Settings as ... (*.ini)", "SaveAlarmSettingsasini1"},
          kSeparator,
          {"Save Device Diagnostic as ... (*.txt)", "SaveDeviceDiagnosticastxt1"}}},
        {"     Edit     ",
         "Edit1",
         {{"Load PSI Channel Configuration from ... (*.ini)", "LoadPSIConfigurationfromini1"},
          {"Save PSI Channel Configuration as ... (*.ini)", "SavePSIConfigurationasini1"},
          kSeparator,
          {"Load default Limits and Settings for Alarm Platform", "LoaddefaultlimitsandsettingsforAlarmPlatform1"}}},
        {"     Read back ... from Device",
         "ReadbackfromDevice1",
         {{"IP Connection List", "IPConnectionList2"},
          kSeparator,
          {"PSI Analyzer Program from Selected Channel", "PSIAnalyzerProgramfromSelectedChannel1"}}},
        {"     Tools     ",
         "Tools1",
         {{"RQ-6418B Transport Stream Analyzer", "RQ6418BTransportStreamAnalyzer1"},
          {"Wireshark - Ethernet Analyzer", "WiresharkEthernetAnalyzer1"},
          {"VLC Media Player", "VLCMediaPlayer1"},
          {"TS Reader Lite", "TSReaderLite1"}}},
        {"     Help     ",
         "Help1",
         {{"English", "English1"}, {"Hungarian", "Hungarian1"}, kSeparator, {"RQ-6203", "RQ6xxx1"}}},
        {"     About     ",
         "About1",
         {{"RQ-6203 Real-Time TS Analyzer", "RQ6203_RealTimeTSanalyzer1"}, {"Norvatelix Ltd.", "NorvatelixLtd1"}}},
    };
    return defs;
}

} // namespace

std::map<QString, QAction*> BuildMainMenu(QMenuBar* bar)
{
    std::map<QString, QAction*> entries;
    for (const MenuDef& def : menus()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(def.title));
        menu->setObjectName(def.name);
        for (const Entry& e : def.entries) {
            if (!e.caption) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromLatin1(e.caption));
            action->setObjectName(e.name);
            entries[action->text()] = action;
        }
    }
    // The two help languages are a choice shown by check marks.
    entries.at("English")->setCheckable(true);
    entries.at("Hungarian")->setCheckable(true);
    return entries;
}
