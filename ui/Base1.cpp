/*
 * Builds the analyzer's main window. It creates twenty pages that share one TFormRd, shows them in
 * a bottom-tabbed widget with a page tree on the left and an input selector strip on the right,
 * and puts the status panels and activity gauge in a bottom bar. The constructor only lays the
 * window out and wires page buttons and menu actions to page slots. FormCreate must run afterwards
 * to set the base folder, fill the tree, size the window, start polling and create the About box.
 * Closing asks whether to save, through optional hooks.
 */
#include "Base1.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "analysis/PsiConfigPage.h"
#include "analysis/SampleCapturePage.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "analysis/TsReportPage.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/DiagnosticsPage.h"
#include "device/OneTouchPage.h"
#include "measure/AlarmReportPage.h"
#include "measure/AlarmSettingsPage.h"
#include "measure/ArrivalTimePage.h"
#include "measure/InputDataRatePage.h"
#include "measure/IpDiagPage.h"
#include "measure/CounterPage.h"
#include "measure/PcrPage.h"
#include "measure/PidPage.h"
#include "measure/TrafficPage.h"
#include "platform/Seams.h"
#include "ui/AboutBox.h"
#include "ui/InputStrip.h"
#include "ui/MainMenu.h"
#include "widgets/Palette.h"
#include "ui/QuickHelpPage.h"
#include "ui/ReservedPage.h"
#include "ui/StartPage.h"
#include "widgets/Widgets.h"

namespace {

// Joined with kCredit to form the window title in FormCreate.
const char* const kCaption = "   RQ-6203   64-Channel   Real-Time TS Analyzer Controller   V1.0 Beta";
const char* const kCredit = "          Qt edition for Linux";
const char* const kStartTitle = "RQ-6203    64 - Channel  Real -Time  Transport Stream Analyzer";
// The menu bar's height is added to kClientHeight when FormCreate resizes the window.
constexpr int kClientWidth = 1000;
constexpr int kClientHeight = 610;

constexpr uint32_t kLampIdle = 0xA0B0B0;
constexpr uint32_t kTimePanel = 0x84F0FF;

// Colours of the decorative page backgrounds, top and bottom (0xRRGGBB).
constexpr uint32_t kBackdropTop = 0xF4F7FB, kBackdropBottom = 0xC8D4E2;

// This is a floor only; FormCreate widens the tree to its widest node.
constexpr int kTreeWidth = 210; // at least
constexpr int kSelectorWidth = 48;
// The strip's top-left corner inside Panel60, and the panel's minimum height leaves kStripTop
// above and below a selected strip.
constexpr int kStripLeft = 9;
constexpr int kStripTop = 4;
constexpr int kHelpDelayMs = 200;

// The traffic chart before the first count arrives, bar by bar as the counter answers add them.
constexpr double kPresetBars[] = {100, 1000, 50, 10, 20, 1200, 15, 8, 1300, 150, 1150, 8, 1200, 1480};

// Decorative pictures behind the pages, sized to their panel less 4 pixels.
constexpr ComponentName<QLabel> kBackdrops[] = {"Image1",  "Image2",  "Image3",  "Image6",  "Image7",
                                                "Image11", "Image12", "Image13", "Image17", "Image24"};

// The timer is created stopped and is owned by its parent, which deletes it.
QTimer* makeTimer(QObject* parent, const char* name, int intervalMs)
{
    auto* t = new QTimer(parent);
    t->setObjectName(name);
    t->setInterval(intervalMs);
    return t;
}

// The widest texts the panels of the bottom bar show: each panel is as wide as
// its widest text, and the status line takes the rest of the bar.
constexpr const char* kCommunicationTexts[] = {"Communication: False Answer", "Device Answer not received !",
                                               "Cannot connect to Network!"};
constexpr const char* kMeasurementTexts[] = {"Measurements: Running", "Measurements: Stopped"};
constexpr const char* kTimeTexts[] = {"  PC Time: 2088-08-28  08:58:58", " Device Time:  2088-08-28  08:58:58",
                                      " Time from file:  2088-08-28  08:58:58"};
// The activity gauge shows no text: ten steps of a few pixels each.
constexpr int kGaugeWidth = 60;

// A label with no widest texts gets stretch factor 1 and takes the bar's remaining width. Any
// other label is measured with each listed text in turn and fixed to the largest size hint. For
// example, the measurement panel fits the wider of "Running" and "Stopped", so switching between
// them never shifts the bar.
void placeInBar(QHBoxLayout* bar, QLabel* label, std::span<const char* const> widest)
{
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMargin(2);
    if (widest.empty()) {
        bar->addWidget(label, 1);
        return;
    }
    const QString shown = label->text();
    int width = 0;
    for (const char* text : widest) {
        label->setText(QString::fromLatin1(text));
        width = std::max(width, label->sizeHint().width());
    }
    // Restores the label's text, because the measuring loop overwrote it.
    label->setText(shown);
    label->setFixedWidth(width);
    bar->addWidget(label);
}

} // namespace

// Widgets that buildWindow and its helpers create start as null here. IPcomboTimer and MarkerTimer
// are borrowed from the config and input data rate pages, not created.
TFormR::TFormR(QWidget* parent)
    : QMainWindow(parent), FormRd(new TFormRd(this)), TreeView2(new QTreeWidget), PageControl1(new QTabWidget),
      Panel60(nullptr), Image10(nullptr), Panel61(nullptr), HelpTimer(makeTimer(this, "HelpTimer", kHelpDelayMs)),
      IPcomboTimer(nullptr), MarkerTimer(nullptr),
      BottomPanel(nullptr)
{
    setObjectName("FormR");
    // Answer steps and lamps find the pages' widgets in the main window.
    FormRd->window = this;
    connect(HelpTimer, &QTimer::timeout, this, &TFormR::HelpTimerTimer);
    buildWindow();
}

// TAboutBox is built with no Qt parent, so the main window has to delete it itself.
TFormR::~TFormR() { delete AboutBox; }

// Every page gets the same TFormRd, so answers and lamps handled there reach all pages. The
// status-answer connections fan one query out to the config, settings and collector pages.
void TFormR::buildWindow()
{
    TFormRd& rd = *FormRd;
    TabSheet1 = new ConfigPage(rd);
    TabSheet2 = new ArrivalTimePage(rd);
    TabSheet3 = new InputDataRatePage(rd);
    TabSheet4 = new DiagnosticsPage(rd);
    TabSheet5 = new PcrPage(rd);
    TabSheet6 = new PidPage(rd);
    TabSheet7 = new StartPage(rd);
    TabSheet8 = new DeviceSettingsPage(rd);
    TabSheet9 = new SampleCapturePage(rd);
    TabSheet10 = new TrafficPage(rd);
    TabSheet11 = new IpDiagPage(rd);
    TabSheet11->attach(TabSheet10);
    TabSheet12 = new PsiConfigPage(rd);
    TabSheet13 = new TablePacketPage(rd);
    TabSheet14 = new TableSectionPage(rd);
    TabSheet15 = new AlarmSettingsPage(rd);
    TabSheet16 = new TsReportPage(rd);
    TabSheet17 = new AlarmReportPage(rd);
    TabSheet18 = new ReservedPage(rd);
    TabSheet19 = new QuickHelpPage(rd);
    TabSheet20 = new OneTouchPage(rd);
    IPcomboTimer = TabSheet1->IPcomboTimer;
    TabSheet17->attach(TabSheet15);
    // Every "Query - Read Settings from Device" button runs the same query, and a
    // status answer fills the settings and collector pages too.
    connect(TabSheet8->Button2, &QPushButton::clicked, TabSheet1, &ConfigPage::QueryButtonClick);
    connect(TabSheet9->ReadSettingsESButton9, &QPushButton::clicked, TabSheet1, &ConfigPage::QueryButtonClick);
    connect(TabSheet1, &ConfigPage::statusAnswerShown, TabSheet8, &DeviceSettingsPage::showStatusAnswer);
    connect(TabSheet1, &ConfigPage::statusAnswerShown, TabSheet9, &SampleCapturePage::showCollectorSettings);
    // Slot 0 is null so that sheets_[n] is TabSheet n for n from 1 to 20.
    sheets_ = {nullptr,    TabSheet1,  TabSheet2,  TabSheet3,  TabSheet4,  TabSheet5,  TabSheet6,
               TabSheet7,  TabSheet8,  TabSheet9,  TabSheet10, TabSheet11, TabSheet12, TabSheet13,
               TabSheet14, TabSheet15, TabSheet16, TabSheet17, TabSheet18, TabSheet19, TabSheet20};

    PageControl1->setObjectName("PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    // Each tab starts labelled with its page's object name; FormCreate later gives the start page
    // its title.
    for (int n = 1; n <= page::kSheets; ++n)
        PageControl1->addTab(sheets_[static_cast<size_t>(n)], sheets_[static_cast<size_t>(n)]->objectName());
    // Until the first page switch only the start page has a tab.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, PageControl1->widget(i) == TabSheet7);
    PageControl1->setCurrentWidget(TabSheet7);

    TreeView2->setObjectName("TreeView2");
    TreeView2->setHeaderHidden(true);
    TreeView2->setFixedWidth(kTreeWidth);
    // A change of tree selection switches pages through TreeView2Change; FormCreate blocks this
    // signal while it fills the tree.
    connect(TreeView2, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView2Change(current); });

    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(3);
    pages->addWidget(TreeView2);
    pages->addWidget(PageControl1, 1);
    pages->addWidget(buildSelector());

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addLayout(pages, 1);
    layout->addWidget(buildBottomPanel());
    setCentralWidget(central);

    letTextsBeCut(central);

    // menuEntries_ maps captions to actions. A caption that BuildMainMenu did not create yields
    // null, and that connection is not made.
    menuEntries_ = BuildMainMenu(menuBar());
    connect(menuEntry("Save Table Report as ... (*.txt)"), &QAction::triggered, TabSheet14,
            &TableSectionPage::SaveTableReportastxt1Click);
    connect(menuEntry("Save Transport Stream PID Report as ..."), &QAction::triggered, TabSheet6,
            &PidPage::SaveToFileButton5Click);
    connect(menuEntry("Load PID Analyzer Report from ... (*.txt)"), &QAction::triggered, TabSheet6,
            &PidPage::LoadPIDAnalyzerReportfromtxt1Click);
    connect(menuEntry("Save IP Network Diagnostics as ..."), &QAction::triggered, TabSheet11,
            &IpDiagPage::SaveIPDiagnosticsButton3Click);
    connect(menuEntry("Load IP Network Diagnostics from ... (*.txt)"), &QAction::triggered, TabSheet11,
            &IpDiagPage::LoadIPNetworkDiagnosticsfromtxt1Click);
    connect(menuEntry("Save PCR Data Base as ... (*.dat)"), &QAction::triggered, TabSheet5,
            &PcrPage::SavePCRDataBaseas1Click);
    connect(menuEntry("Load PCR Data Base from ... (*.dat)"), &QAction::triggered, TabSheet5,
            &PcrPage::LoadPCRDataBasefrom1Click);
    connect(menuEntry("Save Packet Arrival Times as ... (*.txt)"), &QAction::triggered, TabSheet2,
            &ArrivalTimePage::SavePacketArrivalTimesastxt1Click);
    connect(menuEntry("Load Packet Arrival Time from ... (ATxxx.dat)"), &QAction::triggered, TabSheet2,
            &ArrivalTimePage::LoadPacketArrivalTimefromATxxxdat1Click);
    connect(menuEntry("Save Packet Arrival Time Data Base as ... (*.dat)"), &QAction::triggered, TabSheet2,
            &ArrivalTimePage::SavePacketArrivalTimeDataBaseasdat1Click);
    connect(menuEntry("Load default Limits and Settings for Alarm Platform"), &QAction::triggered, TabSheet15,
            &AlarmSettingsPage::LoaddefaultlimitsandsettingsforAlarmPlatform1Click);
    connect(menuEntry("Save Alarm Settings as ... (*.ini)"), &QAction::triggered, TabSheet15,
            &AlarmSettingsPage::SaveAlarmSettingsasini1Click);
    connect(menuEntry("Load Alarm Settings from ... (*.ini)"), &QAction::triggered, TabSheet15,
            &AlarmSettingsPage::LoadAlarmSettingsfromini1Click);
    connect(menuEntry("Save Device Diagnostic as ... (*.txt)"), &QAction::triggered, TabSheet4,
            &DiagnosticsPage::SaveDeviceDiagnosticastxt1Click);
    connectPsiDatabase();
    connectTsReport();
    connectPsiConfiguration();
    connectMeasurementControl();
    connectDeviceSettings();
    connectIpConnections();
    connectOneTouch();
    connectInputDataRate();
    connectReportViewer();
    connectHelpAndTools();
    connectSampleCapture();
    connectSettings();
    // DisableMenuItems runs only after every connection is made, so it sets the menu's starting
    // state last.
    DisableMenuItems();
}

// The strip image in Image10 needs mouse tracking and this window's event filter to see pointer
// moves without a button pressed. The Panel61 box starts hidden.
QWidget* TFormR::buildSelector()
{
    Panel60 = new QFrame;
    Panel60->setObjectName("Panel60");
    Panel60->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel60->setFixedWidth(kSelectorWidth);
    Panel60->setMinimumHeight(strip::kHeightSelected + 2 * kStripTop);

    Image10 = new QLabel(Panel60);
    Image10->setObjectName("Image10");
    Image10->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image10->setMouseTracking(true);
    Image10->move(kStripLeft, kStripTop);
    Image10->installEventFilter(this);

    Panel61 = new QLabel(Panel60);
    Panel61->setObjectName("Panel61");
    Panel61->setAlignment(Qt::AlignCenter);
    Panel61->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel61->resize(kSelectorWidth - 10, 16);
    // The box floats over the strip; the strip keeps receiving the pointer under it.
    Panel61->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel61->hide();

    redrawInputStrip();
    return Panel60;
}

// From left to right the bar holds the stretching status line, the communication, measurement and
// time panels at their fixed widths, and the gauge.
QFrame* TFormR::buildBottomPanel()
{
    BottomPanel = new QFrame;
    BottomPanel->setObjectName("BottomPanel");
    auto* bar = new QHBoxLayout(BottomPanel);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(3);
    placeInBar(bar, FormRd->ComLab, {});
    placeInBar(bar, FormRd->Panel71, kCommunicationTexts);
    placeInBar(bar, FormRd->Panel77, kMeasurementTexts);
    placeInBar(bar, FormRd->Panel20, kTimeTexts);
    FormRd->Gauge4->setFixedWidth(kGaugeWidth);
    bar->addWidget(FormRd->Gauge4);
    setLampColor(FormRd->Panel71, tColor(kLampIdle));
    setLampColor(FormRd->Panel77, tColor(kLampIdle));
    setLampColor(FormRd->Panel20, tColor(kTimePanel));
    return BottomPanel;
}

// Developing mode starts off and the start page shows Panel13 instead of Panel16; the About box
// can turn developing mode on later.
void TFormR::FormCreate()
{
    DevelopingMode = false;
    TabSheet7->Panel16->hide();
    TabSheet7->Panel13->show();

    setWindowTitle(QString::fromLatin1(kCaption) + QString::fromLatin1(kCredit));
    move(0, 0);
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    // The shared record has no program folder yet: the current folder is the base.
    BaseFolder = QDir::currentPath().toStdString();
    TabSheet4->DrawStartMeters();
    FormRd->poll.ReadTimerMode = 0;
    FormRd->poll.restart(1000);
    // BaseFolder must be set before this line, because the dialog folders and the close-time IP
    // list path derive from it.
    Folders = makeDialogFolders(BaseFolder);
    paintBackdrops();

    {
        // The blocker stops currentItemChanged while nodes are added, so no page switch runs
        // during building; it is released at the end of the block.
        QSignalBlocker block(TreeView2);
        BuildPageTree(TreeView2);
        findPageNode(TreeView2, page::code(1))->setExpanded(true);
        findPageNode(TreeView2, page::code(6))->setExpanded(true);
    }
    // The tree is as wide as its widest node needs, so every node shows its whole text.
    const int widest = static_cast<QAbstractItemView*>(TreeView2)->sizeHintForColumn(0);
    TreeView2->setFixedWidth(std::max(kTreeWidth, widest + 2 * TreeView2->frameWidth()));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet7), QString::fromLatin1(kStartTitle));
    PageControl1->setCurrentWidget(TabSheet7);
    presetTrafficChart();
    setHelpCaptions();

    FormRd->FormCreate();
    // Created only after FormRd's own FormCreate, and connected so that a double click on its
    // version line reaches enterDevelopingMode.
    AboutBox = new TAboutBox(this);
    connect(AboutBox, &TAboutBox::developingModeOn, this, &TFormR::enterDevelopingMode);
}

// Backdrop labels that the window does not contain are skipped.
void TFormR::paintBackdrops()
{
    const QColor top = rgb(kBackdropTop), bottom = rgb(kBackdropBottom);
    for (ComponentName<QLabel> name : kBackdrops)
        if (auto* image = findComponent(this, name))
            new BackdropFit(image, 4, 4, 0, top, bottom);
}

void TFormR::presetTrafficChart()
{
    TrafficPage* traffic = TabSheet10;
    traffic->Chart2->chart()->setTitle("Data Traffic on the IP Input (Packet/sec)");
    setRangeWithRoundTicks(traffic->ValueAxis2, 0, 2000);
    std::vector<TrafficPage::Bar> bars;
    // Each bar takes its label and colour from kTrafficBars and its starting height from
    // kPresetBars at the same index.
    for (size_t b = 0; b < counters::kTrafficBars.size(); ++b)
        bars.push_back({QString::fromLatin1(counters::kTrafficBars[b].label), counters::kTrafficBars[b].colour,
                        kPresetBars[b]});
    traffic->setBars(bars);
}

void TFormR::setHelpCaptions()
{
    TabSheet13->Label68->setText("Color Packet Selector Mode:\nClick Byte 1 to switch on.\n"
                                 "Click Byte 5...188 to switch off.\nClick Byte 2...4 to see Selected PIDs.");
    TabSheet12->Label7->setText("Create PSI Analyzer\nConfiguration from PAT and");
}

// Yes saves the settings and then the IP connection list. If either hook reports failure, the
// window stays open; a missing hook counts as success. No closes without saving, and any other
// answer keeps the window open.
bool TFormR::FormCloseQuery()
{
    switch (theDialogs().ask("Do you want to save the settings ?", true, 745, 40)) {
    case Dialogs::Answer::Yes:
        if (saveSettingsHook && !saveSettingsHook(FormRd->KXnet.SettingsFile))
            return false;
        // A list that could not be written is not lost by closing: the window
        // stays open with the message, as for the settings.
        return !saveIpConnectionListHook || saveIpConnectionListHook(BaseFolder + "/IPconPGM/Connect.ini");
    case Dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

void TFormR::closeEvent(QCloseEvent* event)
{
    // An ignored close event leaves the window open, which is how a refused save or a cancel keeps
    // the program running.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

QAction* TFormR::menuEntry(const QString& caption) const
{
    auto it = menuEntries_.find(caption);
    return it == menuEntries_.end() ? nullptr : it->second;
}

// Numbers outside 1 to kSheets return null instead of reading past sheets_.
QWidget* TFormR::sheet(int number) const
{
    return number >= 1 && number <= page::kSheets ? sheets_[static_cast<size_t>(number)] : nullptr;
}

void TFormR::connectInputDataRate()
{
    InputDataRatePage* page = TabSheet3;
    MarkerTimer = page->MarkerTimer;
    // The chart series are cleared, so the input data rate chart starts empty until data arrives.
    page->attach(TabSheet10);
    page->Series13Line->clear();
    page->Series14->clear();
    connect(menuEntry("Load Input Data Rate File from ... (*.dat)"), &QAction::triggered, page,
            &InputDataRatePage::LoadInputDataRateFilefrom1Click);
    connect(menuEntry("Save Input Data Rate Report as ... (*.txt)"), &QAction::triggered, page,
            &InputDataRatePage::SaveInputDataRateReportastxt1Click);
}
