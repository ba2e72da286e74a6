// The main window's creation steps, its layout and menus, and the close question.

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFrame>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <sys/stat.h>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <filesystem>

#include "WindowFixture.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/TablePacketPage.h"
#include "measure/TrafficPage.h"
#include "ui/AboutBox.h"
#include "ui/StartPage.h"

namespace {

QColor bgr(uint32_t v) { return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v >> 16)); }

} // namespace

TEST_F(WindowTest, CaptionSizeAndPlace)
{
    const std::string caption = w->windowTitle().toStdString();
    const std::string head = "   RQ-6203   64-Channel   Real-Time TS Analyzer Controller   V1.0 Beta ";
    EXPECT_EQ(caption.substr(0, head.size()), head);
    EXPECT_EQ(w->width(), 1000);
    EXPECT_EQ(w->height() - w->menuBar()->sizeHint().height(), 610);
    EXPECT_EQ(w->pos(), QPoint(0, 0));
}

TEST_F(WindowTest, StartsOnTheStartPageWithThePollRunning)
{
    EXPECT_EQ(visibleSheets(), std::set<int>{7});
    EXPECT_EQ(activeSheet(), 7);
    EXPECT_EQ(tabTitle(7), "RQ-6203    64 - Channel  Real -Time  Transport Stream Analyzer");
    EXPECT_EQ(w->PageControl1->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w->PageControl1->count(), 20);
    EXPECT_EQ(kx().PageIndex, 0);
    EXPECT_EQ(w->TreeView2Tag, 0);
    // Input 1 until the settings name the saved input.
    EXPECT_EQ(kx().Channel, 1);
    EXPECT_EQ(kx().ChannelMask, 1u);

    EXPECT_TRUE(poll().ReadTimer->isActive());
    EXPECT_EQ(poll().ReadTimer->interval(), 1000);
    EXPECT_EQ(poll().ReadTimerMode, 0);
    EXPECT_FALSE(w->FormRd->AnswerTimer->isActive());
    EXPECT_FALSE(w->HelpTimer->isActive());
    EXPECT_EQ(w->HelpTimer->interval(), 200);
    EXPECT_FALSE(w->IPcomboTimer->isActive());
    EXPECT_EQ(w->IPcomboTimer->interval(), 500);
    EXPECT_FALSE(w->MarkerTimer->isActive());
    EXPECT_EQ(w->MarkerTimer->interval(), 500);

    EXPECT_FALSE(w->DevelopingMode);
    EXPECT_TRUE(w->TabSheet7->Panel16->isHidden());
    EXPECT_FALSE(w->TabSheet7->Panel13->isHidden());
    EXPECT_TRUE(w->Panel61->isHidden());
    for (const char* caption : pageMenuEntries())
        EXPECT_FALSE(w->menuEntry(caption)->isEnabled()) << caption;
}

TEST_F(WindowTest, EveryPageIsATabSheetWithItsName)
{
    for (int n = 1; n <= 20; ++n) {
        ASSERT_NE(w->sheet(n), nullptr);
        EXPECT_EQ(w->sheet(n)->objectName().toStdString(), "TabSheet" + std::to_string(n));
        EXPECT_EQ(w->findChild<QWidget*>(QString("TabSheet%1").arg(n)), w->sheet(n));
    }
    EXPECT_EQ(w->sheet(0), nullptr);
    EXPECT_EQ(w->sheet(21), nullptr);
    for (const char* name : {"TreeView2", "PageControl1", "Panel60", "Image10", "Panel61", "ComLab", "Panel71",
                             "Panel77", "Panel20", "Gauge4", "Chart2", "Memo1", "Memo9", "Label68", "Label7",
                             "ScrollBar3", "StringGrid1", "CheckBox96"})
        EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(WindowTest, FileDialogsStartInTheDataFolders)
{
    const std::string base = QDir::currentPath().toStdString();
    EXPECT_EQ(w->BaseFolder, base);
    const DialogFolders& f = w->Folders;
    const std::pair<std::string, std::string> rows[] = {
        {f.OpenDialog1, "TextFile"}, {f.OpenDialog2, "IPconPGM"},  {f.OpenDialog3, "DataRate"},
        {f.OpenDialog4, "TSsample"}, {f.OpenDialog5, "PCR"},       {f.OpenDialog6, "ArrTime"},
        {f.OpenDialog7, "Settings/PSIconfd"}, {f.OpenDialog8, "Reports"}, {f.OpenDialog9, "PSI_anal"},
        {f.OpenDialog10, "TR290"},   {f.SaveDialog1, "TSsample"},  {f.SaveDialog2, "IPconPGM"},
        {f.SaveDialog3, "TextFile"}, {f.SaveDialog4, "TSsample"},  {f.SaveDialog5, "PCR"},
        {f.SaveDialog6, "ArrTime"},  {f.SaveDialog7, "Settings/PSIconfd"}, {f.SaveDialog8, "Reports"},
        {f.SaveDialog9, "PSI_anal"}, {f.SaveDialog10, "TR290"},
    };
    for (const auto& [folder, sub] : rows)
        EXPECT_EQ(folder, base + "/" + sub + "/");
}

TEST(MainWindowFolders, CreationMakesNoFolder)
{
    testutil::TempDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    {
        // Without a settings file the start query goes to the default device address.
        testutil::OutsideSends defaultDevice;
        TFormR w;
        w.FormCreate();
        EXPECT_EQ(w.Folders.OpenDialog2, dir.path().string() + "/IPconPGM/");
        EXPECT_EQ(w.FormRd->KXnet.ProgramDir, dir.path().string());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    QDir::setCurrent(before);
}

// Whatever is at a path read at start, the program starts and the loader keeps
// its defaults; a folder or an unreadable file is named with the loader's text.
// The start query goes to the default device address for a missing settings
// file, and nowhere after a refused one: its refusal stays in the status line.
TEST(MainWindowCreation, StartsWhateverIsAtItsFilePaths)
{
    const std::pair<const char*, std::string> files[] = {{"Settings/RQ6203a.ini", "Cannot open  "},
                                                         {"IPconPGM/Connect.ini", "Cannot open:   "},
                                                         {"TR290/Limit290.ini", "Cannot open  "}};
    const QString before = QDir::currentPath();
    for (const auto& [file, cannotOpen] : files)
        for (const std::string kind : {"folder", "unreadable", "empty", "missing", "fifo"}) {
            SCOPED_TRACE(file + (" " + kind));
            testutil::TempDir dir;
            const std::filesystem::path path = dir.path() / file;
            std::filesystem::create_directories(kind == "folder" ? path : path.parent_path());
            if (kind == "unreadable") // reading its own memory at address 0 fails, for root too
                std::filesystem::create_symlink("/proc/self/mem", path);
            if (kind == "empty")
                testutil::writeFile(path.string(), "");
            if (kind == "fifo") { // no writer: opening it for reading would wait for good
                EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
            }
            ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
            testutil::OutsideSends defaultDevice;
            TFormR w;
            w.FormCreate();
            const bool failed = kind == "folder" || kind == "unreadable" || kind == "fifo";
            const std::string status = w.FormRd->ComLab->text().toStdString();
            EXPECT_EQ(status.find(failed ? cannotOpen + path.string() : "Cannot open") != std::string::npos, failed);
            const bool settingsRefused = failed && file == std::string("Settings/RQ6203a.ini");
            EXPECT_EQ(defaultDevice.refused(),
                      settingsRefused ? std::vector<std::string>{} : std::vector<std::string>{"10.123.13.101:64947"});
            EXPECT_EQ(w.FormRd->deviceNames.nameOf(2), "Unknown Device");
            EXPECT_EQ(w.FormRd->KXnet.IPConnTable.byteAt(16 * 60 + 5), 1); // input 61: ASI port 1
            EXPECT_EQ(w.FormRd->KXnet.m290.u32le(12 + 16 * 3), 50u);        // input 1: CC Error limit
            QDir::setCurrent(before);
        }
}

TEST(MainWindowCreation, WindowFirstThenCommunicationObjectThenAboutBox)
{
    TFormR w;
    bool windowReady = false, aboutBoxExisted = true;
    w.FormRd->startupLoads.push_back([&] {
        windowReady = !w.windowTitle().isEmpty() && w.TreeView2->topLevelItemCount() == 15 &&
                      w.TabSheet10->barCount() == 14;
        aboutBoxExisted = w.AboutBox != nullptr;
        return std::string();
    });
    w.FormCreate();
    EXPECT_TRUE(windowReady);
    EXPECT_FALSE(aboutBoxExisted);
    ASSERT_NE(w.AboutBox, nullptr);
    EXPECT_EQ(w.AboutBox->objectName(), "AboutBox");
    EXPECT_FALSE(w.AboutBox->isVisible());
    EXPECT_EQ(w.FormRd->KXnet.m290.size(), 128 * 1024);
}

TEST_F(WindowTest, TrafficChartHoldsTheFourteenPresetBars)
{
    struct Bar {
        const char* label;
        uint32_t colour;
        double value;
    };
    const Bar bars[] = {
        {"IPTV/RTP", 0xF0A080, 100},       {"IPTV/UDP", 0xA0B0A0, 1000},    {"IGMP", 0xF0B0F0, 50},
        {"ICMP", 0xE0E0F0, 10},            {"TCP", 0x80A0FF, 20},           {"UDP", 0xD0D0D0, 1200},
        {"ARP", 0x20C060, 15},             {"IPv6", 0xB080FF, 8},           {"IPv4", 0xC0C0C0, 1300},
        {"Unicast", 0x10B040, 150},        {"Multicast", 0x90A090, 1150},   {"Broadcast", 0x20F0F0, 8},
        {"Input Packets", 0xF0A080, 1200}, {"Packets max", 0xD0A080, 1480},
    };
    TrafficPage* traffic = w->TabSheet10;
    auto* view = w->findChild<QChartView*>("Chart2");
    ASSERT_EQ(view, traffic->Chart2);
    EXPECT_TRUE(traffic->isAncestorOf(view));
    EXPECT_EQ(view->chart()->title().toStdString(), "Data Traffic on the IP Input (Packet/sec)");
    auto* series = qobject_cast<QHorizontalBarSeries*>(view->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->name(), "Series2");
    EXPECT_EQ(traffic->ValueAxis2->max(), 2000);
    ASSERT_EQ(series->count(), 14);
    for (int i = 0; i < 14; ++i) {
        QBarSet* set = series->barSets()[i];
        EXPECT_EQ(set->label().toStdString(), bars[i].label);
        EXPECT_EQ(set->color(), bgr(bars[i].colour)) << bars[i].label;
        ASSERT_EQ(set->count(), 1);
        EXPECT_EQ(set->at(0), bars[i].value);
    }
}

TEST_F(WindowTest, HelpCaptionsOfThePacketAndPsiPages)
{
    EXPECT_EQ(w->TabSheet13->Label68->text().toStdString(),
              "Color Packet Selector Mode:\nClick Byte 1 to switch on.\nClick Byte 5...188 to switch off.\n"
              "Click Byte 2...4 to see Selected PIDs.");
    EXPECT_EQ(w->TabSheet12->Label7->text().toStdString(), "Create PSI Analyzer\nConfiguration from PAT and");
}

TEST_F(WindowTest, MenusInOrder)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> menus = {
        {"     File     ", {"Load Settings", "Save Settings", "-", "Save Settings and Exit", "Exit"}},
        {"     Load from ...     ",
         {"Load IP Connection List from ... (*.ini)", "-", "Load Input Data Rate File from ... (*.dat)",
          "Load IP Network Diagnostics from ... (*.txt)", "-", "Load PID Analyzer Report from ... (*.txt)", "-",
          "Load PSI Analyzer Data Base from ... (*.dat)", "-", "Load Packet Arrival Time from ... (ATxxx.dat)", "-",
          "Load PCR Data Base from ... (*.dat)", "-", "Load Collected TS Packets from ... (*.ts)", "-",
          "Load Alarm Settings from ... (*.ini)"}},
        {"     Save as ...     ",
         {"Save IP Connection List as ... (*.ini)", "-", "Save Input Data Rate Report as ... (*.txt)",
          "Save IP Network Diagnostics as ...", "-", "Save Transport Stream PID Report as ...", "-",
          "Save Table Report as ... (*.txt)", "Save TS Sample as ... (*.ts)",
          "Create and save Channel TS Report as ... (*.srp)", "Save PSI Analyzer Data Base as ... (*.dat)", "-",
          "Save Packet Arrival Times as ... (*.txt)", "Save Packet Arrival Time Data Base as ... (*.dat)", "-",
          "Save PCR Data Base as ... (*.dat)", "-", "Save Collected TS Packets as ... (*.ts)", "-",
          "Save Alarm Settings as ... (*.ini)", "-", "Save Device Diagnostic as ... (*.txt)"}},
        {"     Edit     ",
         {"Load PSI Channel Configuration from ... (*.ini)", "Save PSI Channel Configuration as ... (*.ini)", "-",
          "Load default Limits and Settings for Alarm Platform"}},
        {"     Read back ... from Device", {"IP Connection List", "-", "PSI Analyzer Program from Selected Channel"}},
        {"     Tools     ",
         {"RQ-6418B Transport Stream Analyzer", "Wireshark - Ethernet Analyzer", "VLC Media Player",
          "TS Reader Lite"}},
        {"     Help     ", {"English", "Hungarian", "-", "RQ-6203"}},
    };
    const QList<QAction*> top = w->menuBar()->actions();
    ASSERT_EQ(top.size(), 8);
    for (size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(top[static_cast<int>(i)]->text().toStdString(), menus[i].first);
        std::vector<std::string> entries;
        for (QAction* a : top[static_cast<int>(i)]->menu()->actions())
            entries.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        EXPECT_EQ(entries, menus[i].second) << menus[i].first;
    }
    EXPECT_EQ(top[7]->text().toStdString(), "     About     ");
    EXPECT_EQ(top[7]->menu()->actions().value(0)->text().toStdString(), "RQ-6203 Real-Time TS Analyzer");
    EXPECT_EQ(top[7]->menu()->actions().size(), 2);
}

TEST_F(WindowTest, LayoutTreeLeftPagesMiddleSelectorRightStatusBelow)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto at = [this](QWidget* x) { return x->mapTo(w.get(), QPoint(0, 0)); };
    const QPoint tree = at(w->TreeView2), pages = at(w->PageControl1), selector = at(w->Panel60);
    EXPECT_LT(tree.x() + w->TreeView2->width(), pages.x() + 1);
    EXPECT_LE(pages.x() + w->PageControl1->width(), selector.x());
    EXPECT_LE(selector.x() + w->Panel60->width(), 1000);
    EXPECT_GE(w->Panel60->height(), 529);

    TFormRd* rd = w->FormRd;
    QWidget* bottom[] = {rd->ComLab, rd->Panel71, rd->Panel77, rd->Panel20, rd->Gauge4};
    int lastRight = -1;
    for (QWidget* x : bottom) {
        EXPECT_TRUE(w->BottomPanel->isAncestorOf(x)) << x->objectName().toStdString();
        EXPECT_GE(at(x).x(), lastRight);
        EXPECT_GE(at(x).y(), pages.y() + w->PageControl1->height());
        lastRight = at(x).x() + x->width();
    }
    EXPECT_LE(lastRight, 1000);
    EXPECT_EQ(rd->Panel71->text().toStdString(), "Communication");
    EXPECT_EQ(rd->Panel77->text().toStdString(), "Measurements");
    EXPECT_EQ(rd->Panel71->palette().color(QPalette::Window), bgr(0xA0B0B0));
}

TEST_F(WindowTest, BackgroundPicturesFillTheirPanels)
{
    // Each picture: 2 pixels in from its panel, line by line from 0xF4F7FB at the top to 0xC8D4E2 at the bottom.
    struct Case {
        const char* name;
        int32_t code;
        const char* image;
        int growBefore, growAfter; // the window grown before the page is shown, and while it is
    } cases[] = {
        {"start page", 0, "Image1", 0, 0},
        {"PCR", 8, "Image11", 0, 0},
        {"quick help, first shown after the window grew", 14, "Image24", 40, 0},
        {"diagnostics, the window grown while shown", 0x50001, "Image3", 0, 40},
    };
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->resize(w->size() + QSize(c.growBefore, c.growBefore));
        QApplication::processEvents();
        auto* image = w->findChild<QLabel*>(c.image);
        ASSERT_NE(image, nullptr);
        // A page not opened yet has cost no painting.
        EXPECT_EQ(image->pixmap().isNull(), c.code != 0);
        w->selectPage(c.code);
        QApplication::processEvents();
        w->resize(w->size() + QSize(c.growAfter, c.growAfter));
        QApplication::processEvents();
        EXPECT_EQ(image->geometry(), QRect(QPoint(2, 2), image->parentWidget()->size() - QSize(4, 4)));
        const QImage shown = image->pixmap().toImage();
        ASSERT_EQ(shown.size(), image->size());
        const int y = shown.height() / 3, last = shown.height() - 1;
        auto at = [&](int top, int bottom) { return static_cast<int>(top + (bottom - top) * double(y) / last + 0.5); };
        EXPECT_EQ(shown.pixel(0, 0), qRgb(0xF4, 0xF7, 0xFB));
        EXPECT_EQ(shown.pixel(shown.width() - 1, last), qRgb(0xC8, 0xD4, 0xE2));
        EXPECT_EQ(shown.pixel(shown.width() / 2, y), qRgb(at(0xF4, 0xC8), at(0xF7, 0xD4), at(0xFB, 0xE2)));
    }

    w->selectPage(7);
    QApplication::processEvents();
    auto* diagram = w->findChild<QLabel*>("Image8");
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->width(), 600);
    EXPECT_EQ(diagram->height(), diagram->parentWidget()->height() - 21);
}

class CloseQuestion : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        w->saveSettingsHook = [this](const std::string& f) {
            saved.push_back("settings:" + f);
            return true;
        };
        w->saveIpConnectionListHook = [this](const std::string& f) { return saved.push_back("list:" + f), true; };
        w->show();
    }
    std::vector<std::string> saved;
};

TEST_F(CloseQuestion, YesSavesSettingsThenTheListAndCloses)
{
    dialogs->answers = {Dialogs::Answer::Yes};
    EXPECT_TRUE(w->close());
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].text, "Do you want to save the settings ?");
    EXPECT_TRUE(dialogs->asked[0].withCancel);
    EXPECT_EQ(dialogs->asked[0].x, 745);
    EXPECT_EQ(dialogs->asked[0].y, 40);
    const std::vector<std::string> expected = {"settings:" + kx().SettingsFile,
                                               "list:" + w->BaseFolder + "/IPconPGM/Connect.ini"};
    EXPECT_EQ(saved, expected);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CloseQuestion, NoClosesWithoutSaving)
{
    dialogs->answers = {Dialogs::Answer::No};
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CloseQuestion, CancelKeepsTheWindowOpen)
{
    dialogs->answers = {Dialogs::Answer::Cancel};
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs->asked.size(), 1u);
}
