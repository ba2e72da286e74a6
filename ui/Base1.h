#pragma once
// The main window of the program: the navigation tree at the left, the page
// control with the analyzer pages, the 64-input selector strip at the right,
// the status line and lamps at the bottom and the main menu. It creates the
// communication object, which owns the shared record, the link and the poll loop.

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/FormRd.h"
#include "device/IpConnectionList.h"
#include "widgets/DialogFolders.h"
#include "ui/Navigation.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class AlarmReportPage;
class AlarmSettingsPage;
class ArrivalTimePage;
class ConfigPage;
class DeviceSettingsPage;
class DiagnosticsPage;
class InputDataRatePage;
class IpDiagPage;
class OneTouchPage;
class PcrPage;
class PidPage;
class PsiConfigPage;
class QuickHelpPage;
class ReservedPage;
class SampleCapturePage;
class StartPage;
struct DatabaseDump;
struct SettingsValues;
class TAboutBox;
class TablePacketPage;
class TableSectionPage;
class TrafficPage;
class TsReportPage;

class TFormR : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormR(QWidget* parent = nullptr);
    ~TFormR() override;

    // The window's one-time set-up, then the communication object's, then the About box.
    void FormCreate();
    // The close question; true when the window may close.
    bool FormCloseQuery();

    // Navigation. ShowPage shows the page of KXnet.PageIndex; selectPage
    // navigates by code, selecting the page's node too.
    void ShowPage();
    void DisableMenuItems();
    void selectPage(int32_t code);
    // A new current node of the tree, chosen by mouse or keyboard.
    void TreeView2Change(QTreeWidgetItem* current);

    // Input selector strip.
    void Image10MouseMove(int x, int y);
    void Image10Click();
    void HelpTimerTimer();
    // Redraws the strip with the chosen inputs as set B.
    void redrawInputStrip();

    QAction* menuEntry(const QString& caption) const;

    // The PSI capture of the selected input and its channel data base.
    void RefreshPSIButton6Click();
    // "Extended PSI Analyzer Mode" of the packet and section pages: both boxes
    // hold one state, which shows or hides the further tables' buttons.
    void ExPSI1_CheckBox8Click();
    void ExPSI2_CheckBox8Click();
    void setExtendedPsiMode(bool on);
    // Answer step of the capture read (or of a capture loaded from a file).
    void psiDatabaseAnswer();
    void LoadPSIAnalyzerDataBasefromdat1Click();
    void SavePSIAnalyzerDataBaseasdat1Click();
    // Shows a channel data base as the TS tree; set by the TS report.
    std::function<void(const MemStream& db, QTreeWidget* tree)> tsReportHook;

    // PSI analyzer configuration: the capture words of one input or of all
    // 64 from their PATs, their read-back, report and ini files, and the
    // erase of an input's captured packets, with the answer steps of these
    // runs. An erase keeps the input it started with over its rounds.
    void ConfigChButton6Click();
    void PSIAnal1_64ConfigButton6Click();
    void ViewPSIconfigButton6Click();
    void ErasePSIdataButton7Click();
    void PSIAnalyzerProgramfromSelectedChannel1Click();
    void SavePSIConfigurationasini1Click();
    void LoadPSIConfigurationfromini1Click();
    void connectPsiConfiguration();
    void psiConfigChannelAnswer();
    void psiConfigChannelDoneAnswer();
    void psiConfigAllAnswer();
    void psiConfigAllPatAnswer();
    void psiConfigAllUploadStep();
    void psiConfigReadBackAnswer();
    void psiEraseAnswer();
    // Runs the answer step of waitCode at once, with no device answer to check.
    void runPsiStepNow(int waitCode, int answerIntervalMs);
    bool psiStepNow_ = false;
    int psiConfigInput_ = 1;
    // Inputs (bit n - 1) whose captured PAT was damaged in the running configuration of
    // all inputs or the one-touch configuration: nothing was programmed for them.
    uint64_t patDamagedInputs_ = 0;
    // The status text's tail that names them.
    std::string patDamagedTexts() const;
    int psiEraseInput_ = 1;
    int psiEraseRound_ = 0;

    // Measurement control of the whole device.
    void SetTimerButtonClick();
    void StartStopSpeedButtonClick();
    void EraseCountersButton1Click();
    void EraseSDRAMButton1Click();

    // The network settings commands of the device settings page and their
    // acknowledgements: each asks, sends one frame and shows what the device
    // then reports.
    void connectDeviceSettings();
    void ReplaceIPAddressButtonClick();
    void ReplaceIP_OutputButtonClick();
    void ReplaceInMACButtonClick();
    void ReplaceOutMACButtonClick();
    void GW_Mask_In_ButtonClick();
    void SetOutputGatewayMaskButtonClick();
    void InputLockButtonClick();
    void SetOutputLockButtonClick();
    void SetUserTextButtonClick();
    void SetARP_IGMP_ReportTimeButtonClick();
    void Button16Click();
    void settingsCommand(const std::string& question, const std::string& status, int waitCode,
                         const std::function<void(FrameBuilder&)>& records);
    void settingsAnswer(int waitCode);

    // The IP connection list: editor, files, download and read-back.
    void SaveIPConnectionListas1Click();
    void LoadIPConnectionListfrom1Click();
    void Memo1KeyPress();
    void IPconReadOnlyCheckBox2Click();
    void CompileIPconnectionListButtonClick();
    void LoadIPConnectionListButtonClick();
    void IPConnectionList2Click();
    // Writes a table into the editor as list text, with its header lines.
    void printIpConnectionList(const IpConnTable& table);

    TFormRd* FormRd;

    QTreeWidget* TreeView2;
    int32_t TreeView2Tag = 0; // page code last shown
    QTabWidget* PageControl1;
    QFrame* Panel60;  // input selector panel
    QLabel* Image10;  // input selector strip
    int Image10Tag = 1; // input under the mouse
    QLabel* Panel61;  // hover box of the strip
    QTimer* HelpTimer;
    QTimer* IPcomboTimer;
    QTimer* MarkerTimer;
    QFrame* BottomPanel;

    ConfigPage* TabSheet1;
    ArrivalTimePage* TabSheet2;
    InputDataRatePage* TabSheet3;
    DiagnosticsPage* TabSheet4;
    PcrPage* TabSheet5;
    PidPage* TabSheet6;
    StartPage* TabSheet7;
    DeviceSettingsPage* TabSheet8;
    SampleCapturePage* TabSheet9;
    TrafficPage* TabSheet10;
    IpDiagPage* TabSheet11;
    PsiConfigPage* TabSheet12;
    TablePacketPage* TabSheet13;
    TableSectionPage* TabSheet14;
    AlarmSettingsPage* TabSheet15;
    TsReportPage* TabSheet16;
    AlarmReportPage* TabSheet17;
    ReservedPage* TabSheet18;
    QuickHelpPage* TabSheet19;
    OneTouchPage* TabSheet20;

    TAboutBox* AboutBox = nullptr;

    // Help: the language of the help document and the document itself.
    void English1Click();
    void Hungarian1Click();
    void RQ6xxx1Click();
    // About: the About box (the window waits for it) and the maker's web page.
    void RQ6203_RealTimeTSanalyzer1Click();
    void NorvatelixLtd1Click();
    // Tools: the outside programs, found on the PATH.
    void RQ6418BTransportStreamAnalyzer1Click();
    void WiresharkEthernetAnalyzer1Click();
    void VLCMediaPlayer1Click();
    void TSReaderLite1Click();

    bool DevelopingMode = false;
    // Developing mode, one way: the start page's tab and its developer panel
    // with the data base views below come up.
    void enterDevelopingMode();
    // The developer panel: the data base streams word by word (developing mode only).
    void Button3Click();
    void mSrButtonClick();
    void Create_mSr_View_ButtonClick();
    void Button1Click();
    void Button5Click();
    void Button7Click();
    void MintasrpButtonClick();
    std::string BaseFolder;
    DialogFolders Folders;

    // Saving on "Yes" to the close question: the settings file, then the IP
    // connection list, each given its file name; false when it could not be
    // written (the status line says so), and the window stays open.
    std::function<bool(const std::string&)> saveSettingsHook;
    std::function<bool(const std::string&)> saveIpConnectionListHook;

    // Tab sheet 1..20.
    QWidget* sheet(int number) const;

    // The operator's settings file: read into the controls and the shared
    // record at start and by "Load Settings", with the PSI analyzer
    // configuration "PSIconf.dat"; the status texts of files that could not
    // be read (or values that were no number) and the addresses and ports
    // not taken as they stand, empty when none.
    StatusNote LoadSettingsFromIni(const std::string& fileName);
    // Writes the settings file, the alarm codes of "TR290/Limit290.ini" and
    // "PSIconf.dat"; false, with the file named in the status line, when one
    // could not be written.
    bool SaveSettingsToIni(const std::string& fileName);
    void LoadSettings1Click();
    void SaveSettings1Click();
    void SaveSettingsandExit1Click();
    void Exit1Click();
    // Ends the program without the close question; tests replace it.
    std::function<void()> terminate;
    // The program folder's "IPconPGM/Connect.ini" into the shared record,
    // listed in the editor when print; the status text of a failure (refused
    // is then set) or of the values not taken as they stand, else empty. A
    // refused file keeps the list there is; at start, when there is none
    // yet, the list starts as with a missing file.
    StatusNote loadProgramIpConnectionList(bool print, bool* refused = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The settings read from the file into the controls and the shared record.
    void showSettings(const SettingsValues& s);
    bool settingsShown_ = false;
    // The settings file was refused at start: the window runs on defaults
    // the operator did not choose, so nothing is sent to the default address unasked.
    bool settingsRefusedAtStart_ = false;
    void buildWindow();
    QWidget* buildSelector();
    QFrame* buildBottomPanel();
    void paintBackdrops();
    void presetTrafficChart();
    void setHelpCaptions();
    void connectPsiDatabase();
    // The one-channel and multi-channel TS reports (ui/TsReport.cpp).
    void connectTsReport();
    void connectMeasurementControl();
    void connectIpConnections();
    // The input data rate page: its marker timer, the traffic page it shares
    // the time label and history scroll with, its menu entries.
    void connectInputDataRate();
    // The menu entries of the collected TS packets.
    void connectSampleCapture();
    // The settings menu entries and the start-up loads in their order:
    // settings, IP connection list, alarm limits, then the automatic query.
    void connectSettings();
    void connectReportViewer();
    void connectHelpAndTools();
    // Shows a dump in the developer grid; nothing outside developing mode.
    void showDump(const DatabaseDump& d);
    // Acknowledgement steps of the measurement commands.
    void setDeviceTimeAnswer();
    void startStopAnswer();
    void eraseCommand(const char* question, const char* command, int waitCode,
                      Bytes (*frame)(const std::string& frameAddress));
    void eraseAnswer(const char* done);
    void resetCountersAnswer(const char* done);
    // Answer steps of the list download and read-back.
    void ipConnListLoadedAnswer();
    void ipConnListAnswer();
    void ipConnListCompareAnswer();
    void redrawInputMasks();
    void setMemoColour(uint32_t bbggrr);

    void syncTreeToPage();
    void applyPageView(int32_t code);
    void fitPageAreaFor(const PageView& view);
    // Hides the visible tabs whose index is not marked shown.
    void hideTabsExcept(const std::vector<bool>& shown);
    void runStartActions(int32_t code);
    void runConfigurationActions(int32_t code);
    void runAlarmPageActions();
    void armRingReadPage(int pageNumber, int intervalMs, bool measuring);
    bool forcedMeasurements() const;

    std::map<QString, QAction*> menuEntries_;
    std::array<QWidget*, page::kSheets + 1> sheets_{};

    // The one-touch configuration (ui/OneTouch.cpp): the start button, one
    // step per poll tick, the answer steps that move the run on, and the end
    // of a run, whichever way it ends, which gives the start button back.
public:
    QCheckBox* CheckBox9 = nullptr; // "Send Query automatically at Start"
    void AutoConfigButton20Click();
    void oneTouchStep(int step);
    bool oneTouchRunning() const { return oneTouchRunning_; }
    // A false answer to a step of a run ends the run (no-op when none runs).
    void oneTouchFalseAnswer(int waitCode);

private:
    void connectOneTouch();
    void sendOneTouchStep(int step);
    void putStopDown();
    bool oneTouchAnswerOk();
    void oneTouchCheckAnswer();
    void oneTouchConfirmed(int step, const char* done);
    void appendOneTouchStatus(const char* text);
    void patLoadAnswer();
    void patCollectAnswer();
    void readPatSlot(int input);
    void patAnalyzeAnswer();
    void pmtLoadAnswer();
    void psiDoneAnswer();
    void restartAnswer();
    void stopOneTouch(const std::string& why);
    void endOneTouch();
    // A step the device left unanswered: true when it goes out again at the next tick.
    bool repeatOneTouchStep(int waitCode);
    bool oneTouchRunning_ = false;
    // The state word of the step last left unanswered, and how often it was sent without an answer.
    uint32_t silentState_ = 0;
    int silentSends_ = 0;
};
