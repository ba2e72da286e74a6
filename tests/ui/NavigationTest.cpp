// Navigation tree and page switch: every node shows its tab sheets with their
// titles, records its page code, shows or hides the input selector, starts
// what its page needs and enables its menu entries.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "WindowFixture.h"
#include "widgets/Pictures.h"
#include "device/ConfigPage.h"
#include "measure/ArrivalTimePage.h"
#include "measure/InputDataRatePage.h"
#include "measure/PidPage.h"

namespace {

// Bit added to the expected poll state when a page leaves its measurement stopped. In the rows
// below, a bare page code means the measurement was started; the code with this bit means it was
// left stopped, e.g. 2 | kStop is 0x1000002.
constexpr uint32_t kStop = 0x1000000;

// Unchanged means the selector is expected to keep whatever visibility it had before the switch.
enum class Sel { Shown, Hidden, Unchanged };

// Expectations for one tree node. The table is kept in tree order because
// TreeHoldsEveryNodeInOrderWithItsCode compares the two position by position.
struct NodeCase {
    const char* node;
    // Page code expected in PageIndex and TreeView2Tag. In the table, child codes carry the child
    // number in the upper 16 bits and the parent's code in the lower bits, e.g. 0x20006 is the
    // second child of PSI Analyzer (6).
    int32_t code;
    std::map<int, std::string> sheets; // visible tab sheets and their titles
    // Sheet expected to be current after the switch; in every row it is one of the keys of sheets.
    int active;
    Sel selector;
};

// Lets gtest print a failing case by its node text instead of dumping the struct's bytes.
void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.node; }

// The doubled spaces are part of the expected sheet 7 title and must stay.
const std::string kStart = "RQ-6203    64 - Channel  Real -Time  Transport Stream Analyzer";
// Shared by PSI Analyzer and its first child, which both show sheet 12.
const std::string kPsiTitle = "PSI Analyzer - PSI Analyzer Configuration - TS Tree";

// The function-local static is built once on first use. The same reference serves the
// instantiation, the tree order test and each index lookup.
const std::vector<NodeCase>& nodeCases()
{
    static const std::vector<NodeCase> cases = {
        {"Measuring Platform", 0, {{7, kStart}}, 7, Sel::Unchanged},
        {"Configuration", 1, {{1, "Configuration"}}, 1, Sel::Shown},
        {"Input Configuration", 0x10001, {{1, "Configuration - IP Input Configuration"}}, 1, Sel::Shown},
        {"Device Communication", 0x20001, {{1, "Configuration - Device Communication"}}, 1, Sel::Hidden},
        {"Set Device Timer", 0x30001, {{1, "Configuration - Set Device Timer"}}, 1, Sel::Hidden},
        {"Device Settings", 0x40001, {{8, "Configuration - Device Settings"}}, 8, Sel::Hidden},
        {"Device Diagnostics", 0x50001, {{4, "Device Diagnostics"}}, 4, Sel::Shown},
        {"IP Network Traffic Analyzer", 2, {{10, "IP Network Data Traffic Analyzer"}}, 10, Sel::Hidden},
        {"Input Data Rate Analyzer", 3, {{3, "Input Stream Data Rate Analyzer"}}, 3, Sel::Shown},
        {"IP Network Diagnostics", 4, {{11, "IP Network Diagnostics"}}, 11, Sel::Hidden},
        {"PID Analyzer", 5, {{6, "Transport Stream PID Analyzer"}}, 6, Sel::Shown},
        {"PSI Analyzer",
         6,
         {{12, kPsiTitle}, {13, "Table Packet Analyzer"}, {14, "Table Section Analyzer"}},
         12,
         Sel::Shown},
        {"Configuration,  TS Tree", 0x10006, {{12, kPsiTitle}}, 12, Sel::Shown},
        {"Table Packet Analyzer", 0x20006, {{13, "Table Packet Analyzer"}}, 13, Sel::Shown},
        {"Table Section Analyzer", 0x30006, {{14, "Table Section Analyzer"}}, 14, Sel::Shown},
        {"Arrival Time Analyzer", 7, {{2, "TS Packet Arrival Time Analyzer "}}, 2, Sel::Shown},
        {"PCR Analyzer", 8, {{5, "Program Clock Reference - PCR Analyzer"}}, 5, Sel::Shown},
        {"Elementary Stream Analyzer",
         9,
         {{9, "TS Packet Collector  - Sampling Unit - Elementary Stream Analyzer"}},
         9,
         Sel::Hidden},
        {"TR 101 290 - Alarm Settings",
         10,
         {{15, "ETSI TR 101 290 Analysis - Alarm Settings"}, {17, "Alarm Report"}},
         15,
         Sel::Unchanged},
        {"Alarm Report", 11, {{15, "ETSI TR 101 290 Analysis - Alarm Settings"}, {17, "Alarm Report"}}, 17, Sel::Unchanged},
        {"Create TS Report for Remux", 12, {{16, "Create TS Report for TS Remultiplexer Software"}}, 16, Sel::Unchanged},
        {"Quick Help", 14, {{19, "Quick Help"}}, 19, Sel::Hidden},
        {"One Touch Configuration", 15, {{20, "One Touch Device Configurator"}}, 20, Sel::Hidden},
    };
    return cases;
}

} // namespace

class EveryNode : public WindowTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(EveryNode, ShowsItsSheetsTitlesAndSelector)
{
    // Each case runs twice, once with the selector hidden beforehand and once with it shown, so
    // Unchanged rows are checked in both states.
    const NodeCase& c = GetParam();
    for (bool selectorBefore : {false, true}) {
        // Start from a page that leaves the selector the way the case needs it.
        choose(selectorBefore ? "PID Analyzer" : "Quick Help");
        ASSERT_EQ(selectorShown(), selectorBefore);
        // Choosing the page already shown does nothing (see SelectingThePageShownDoesNothing). So
        // for PID Analyzer (5) and Quick Help (14) the test first moves to the start node, which
        // leaves the selector untouched.
        if (c.code == 5 || c.code == 14)
            choose("Measuring Platform");

        choose(c.node);
        // The switch must store the code both in the record and in the tree's tag.
        EXPECT_EQ(kx().PageIndex, c.code);
        EXPECT_EQ(w->TreeView2Tag, c.code);
        std::set<int> expectedSheets;
        for (const auto& [sheet, title] : c.sheets) {
            expectedSheets.insert(sheet);
            EXPECT_EQ(tabTitle(sheet), title) << c.node;
        }
        // Comparing the whole set means any extra visible sheet fails too, not only a missing one.
        EXPECT_EQ(visibleSheets(), expectedSheets) << c.node;
        EXPECT_EQ(activeSheet(), c.active) << c.node;
        // Example: Alarm Report is Unchanged, so it expects the selector hidden when reached after
        // Quick Help and shown when reached after PID Analyzer.
        const bool expectedSelector = c.selector == Sel::Unchanged ? selectorBefore : c.selector == Sel::Shown;
        EXPECT_EQ(selectorShown(), expectedSelector) << c.node;
    }
}

// Each test is named from its node text, with every non-alphanumeric character turned into an
// underscore. For example, "TR 101 290 - Alarm Settings" becomes "TR_101_290___Alarm_Settings".
// The unsigned char cast keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Tree, EveryNode, ::testing::ValuesIn(nodeCases()),
                         [](const ::testing::TestParamInfo<NodeCase>& info) {
                             std::string name = info.param.node;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(WindowTest, TreeHoldsEveryNodeInOrderWithItsCode)
{
    std::vector<std::pair<std::string, int>> nodes;
    // QTreeWidgetItemIterator walks depth-first, each parent before its children. The flat list
    // therefore matches the table, where children follow their parent. Codes are read from
    // Qt::UserRole of column 0.
    for (QTreeWidgetItemIterator it(w->TreeView2); *it; ++it)
        nodes.push_back({(*it)->text(0).toStdString(), (*it)->data(0, Qt::UserRole).toInt()});
    ASSERT_EQ(nodes.size(), nodeCases().size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].first, nodeCases()[i].node);
        EXPECT_EQ(nodes[i].second, nodeCases()[i].code);
    }
    // 15 top-level nodes plus 5 and 3 children give the 23 rows of the table.
    EXPECT_EQ(w->TreeView2->topLevelItemCount(), 15);
    EXPECT_EQ(node("Configuration")->childCount(), 5);
    EXPECT_EQ(node("PSI Analyzer")->childCount(), 3);
    // Both parents must start expanded, otherwise the keyboard test could not step from
    // Configuration into its first child.
    EXPECT_TRUE(node("Configuration")->isExpanded());
    EXPECT_TRUE(node("PSI Analyzer")->isExpanded());
}

TEST_F(WindowTest, EveryNodeShowsItsPictureAndTheSelectedPicture)
{
    // Renders the icon at 16x16 in the given mode and converts both sides to ARGB32, so a
    // difference in pixel format alone does not fail. A null rendering never matches.
    auto sameImage = [](const QIcon& icon, QIcon::Mode mode, int index) {
        const QImage shown = icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
        return !shown.isNull() && shown == pictures::imageList2(index).convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(w->TreeView2->iconSize(), QSize(16, 16));
    size_t i = 0;
    // The ASSERT stops indexing before running past pageNodes when the tree has more nodes; the
    // check after the loop catches a tree with fewer.
    for (QTreeWidgetItemIterator it(w->TreeView2); *it; ++it, ++i) {
        ASSERT_LT(i, pageNodes().size());
        const PageNode& n = pageNodes()[i];
        // The start node (code 0) expects selected picture 71; every other node expects 73.
        const int selected = n.code == 0 ? 71 : 73;
        const QIcon icon = (*it)->icon(0);
        EXPECT_TRUE(sameImage(icon, QIcon::Normal, n.image)) << n.text;
        EXPECT_TRUE(sameImage(icon, QIcon::Selected, selected)) << n.text;
    }
    EXPECT_EQ(i, pageNodes().size());
}

TEST_F(WindowTest, MouseClickOnANodeSwitchesThePage)
{
    // A real mouse click needs the window exposed, so that visualItemRect maps to a point on
    // screen.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTreeWidgetItem* item = node("PCR Analyzer");
    QTest::mouseClick(w->TreeView2->viewport(), Qt::LeftButton, {}, w->TreeView2->visualItemRect(item).center());
    EXPECT_EQ(kx().PageIndex, 8);
    EXPECT_EQ(activeSheet(), 5);
}

TEST_F(WindowTest, KeyboardMovesThroughThePages)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->selectPage(0);
    w->TreeView2->setFocus();
    // Down moves the current item in tree order: from the start node to Configuration (1), then
    // into its first child 0x10001, because Configuration is expanded.
    QTest::keyClick(w->TreeView2, Qt::Key_Down);
    EXPECT_EQ(kx().PageIndex, 1);
    EXPECT_EQ(visibleSheets(), std::set<int>{1});
    QTest::keyClick(w->TreeView2, Qt::Key_Down);
    EXPECT_EQ(kx().PageIndex, 0x10001);
    EXPECT_EQ(tabTitle(1), "Configuration - IP Input Configuration");
}

TEST_F(WindowTest, NavigationByCodeSelectsTheNodeToo)
{
    // Switching by code must also move the tree's current item, not only the sheets.
    w->selectPage(0x20006);
    EXPECT_EQ(w->TreeView2->currentItem(), node("Table Packet Analyzer"));
    EXPECT_EQ(visibleSheets(), std::set<int>{13});

    // A code written into the record and shown directly, as the settings load does.
    kx().PageIndex = 11;
    // ShowPage takes the code from the record, here 11, and selects the matching node.
    w->ShowPage();
    EXPECT_EQ(w->TreeView2->currentItem(), node("Alarm Report"));
    EXPECT_EQ(activeSheet(), 17);
}

// No node has code 13 (Create TS Report is 12, Quick Help 14). The page still shows sheet 18 and
// clears the tree's current item.
TEST_F(WindowTest, CodeThirteenShowsTheReservedSheetWithNoNode)
{
    choose("PID Analyzer");
    w->selectPage(13);
    EXPECT_EQ(kx().PageIndex, 13);
    EXPECT_EQ(visibleSheets(), std::set<int>{18});
    EXPECT_EQ(tabTitle(18), "Reserved");
    EXPECT_EQ(w->TreeView2->currentItem(), nullptr);
    // Choosing a node afterwards switches again.
    choose("PID Analyzer");
    EXPECT_EQ(kx().PageIndex, 5);
    EXPECT_EQ(visibleSheets(), std::set<int>{6});
}

TEST_F(WindowTest, APageOfSixteenOrMoreShowsNoSheet)
{
    choose("PID Analyzer");
    // 16 lies above the highest node code (15). No sheet is shown and every page menu entry is
    // disabled.
    w->selectPage(16);
    EXPECT_TRUE(visibleSheets().empty());
    for (const char* caption : pageMenuEntries())
        EXPECT_FALSE(w->menuEntry(caption)->isEnabled()) << caption;
}

TEST_F(WindowTest, SelectingThePageShownDoesNothing)
{
    choose("PID Analyzer");
    // Both markers would be overwritten by a real switch, so seeing them intact proves that
    // reselecting page 5 restarts no poll and retitles no sheet.
    poll().state = 0x77;
    w->PageControl1->setTabText(w->PageControl1->indexOf(w->sheet(6)), "marker");
    w->selectPage(5);
    EXPECT_EQ(poll().state, 0x77u);
    EXPECT_EQ(tabTitle(6), "marker");
}

TEST_F(WindowTest, EachPageEnablesItsMenuEntries)
{
    // std::map visits codes in ascending order (0 to 15, then 0x10001, 0x20001, 0x20006 and so
    // on). Consecutive keys always differ, so no step is skipped by the same-page rule.
    const std::map<int32_t, std::set<std::string>> enabled = {
        {0, {}},
        {1, {"Load IP Connection List from ... (*.ini)", "Save IP Connection List as ... (*.ini)"}},
        {0x10001, {"Load IP Connection List from ... (*.ini)", "Save IP Connection List as ... (*.ini)"}},
        {0x20001, {}},
        {0x30001, {}},
        {0x40001, {}},
        {0x50001, {"Save Device Diagnostic as ... (*.txt)"}},
        {2, {"Save IP Network Diagnostics as ..."}},
        {3, {"Load Input Data Rate File from ... (*.dat)", "Save Input Data Rate Report as ... (*.txt)"}},
        {4, {"Load IP Network Diagnostics from ... (*.txt)", "Save IP Network Diagnostics as ..."}},
        {5, {"Save Transport Stream PID Report as ...", "Load PID Analyzer Report from ... (*.txt)"}},
        {6,
         {"Save Table Report as ... (*.txt)", "Save TS Sample as ... (*.ts)",
          "Load PSI Channel Configuration from ... (*.ini)", "Save PSI Channel Configuration as ... (*.ini)",
          "Create and save Channel TS Report as ... (*.srp)", "Load PSI Analyzer Data Base from ... (*.dat)",
          "Save PSI Analyzer Data Base as ... (*.dat)"}},
        {0x20006,
         {"Save Table Report as ... (*.txt)", "Save TS Sample as ... (*.ts)",
          "Load PSI Channel Configuration from ... (*.ini)", "Save PSI Channel Configuration as ... (*.ini)",
          "Create and save Channel TS Report as ... (*.srp)", "Load PSI Analyzer Data Base from ... (*.dat)",
          "Save PSI Analyzer Data Base as ... (*.dat)"}},
        {7, {"Load Packet Arrival Time from ... (ATxxx.dat)", "Save Packet Arrival Times as ... (*.txt)"}},
        {8, {"Load PCR Data Base from ... (*.dat)", "Save PCR Data Base as ... (*.dat)"}},
        {9, {"Load Collected TS Packets from ... (*.ts)", "Save Collected TS Packets as ... (*.ts)"}},
        {10,
         {"Load Alarm Settings from ... (*.ini)", "Save Alarm Settings as ... (*.ini)",
          "Load default Limits and Settings for Alarm Platform"}},
        {11,
         {"Load Alarm Settings from ... (*.ini)", "Save Alarm Settings as ... (*.ini)",
          "Load default Limits and Settings for Alarm Platform"}},
        {12, {}},
        {13, {}},
        {14, {}},
        {15, {}},
    };
    // Every entry that a page switch turns off; the arrival time data base save stays off everywhere.
    const std::vector<std::string> switched = {
        "Load IP Connection List from ... (*.ini)", "Load Packet Arrival Time from ... (ATxxx.dat)",
        "Load PCR Data Base from ... (*.dat)", "Load Collected TS Packets from ... (*.ts)",
        "Load Input Data Rate File from ... (*.dat)", "Load IP Network Diagnostics from ... (*.txt)",
        "Load PSI Channel Configuration from ... (*.ini)", "Load PSI Analyzer Data Base from ... (*.dat)",
        "Load Alarm Settings from ... (*.ini)", "Load PID Analyzer Report from ... (*.txt)",
        "Save IP Connection List as ... (*.ini)", "Save IP Network Diagnostics as ...",
        "Save Transport Stream PID Report as ...", "Save Table Report as ... (*.txt)", "Save TS Sample as ... (*.ts)",
        "Save Packet Arrival Times as ... (*.txt)", "Save Packet Arrival Time Data Base as ... (*.dat)",
        "Save PCR Data Base as ... (*.dat)", "Save Collected TS Packets as ... (*.ts)",
        "Save Device Diagnostic as ... (*.txt)", "Save Input Data Rate Report as ... (*.txt)",
        "Save PSI Channel Configuration as ... (*.ini)", "Create and save Channel TS Report as ... (*.srp)",
        "Save PSI Analyzer Data Base as ... (*.dat)", "Save Alarm Settings as ... (*.ini)",
        "Load default Limits and Settings for Alarm Platform"};
    for (const auto& [code, on] : enabled) {
        w->selectPage(code);
        // An entry must be enabled exactly when it is in the page's list. Entries listed for no
        // page, such as the arrival time data base save, must be off on every page.
        for (const std::string& caption : switched) {
            QAction* a = w->menuEntry(QString::fromStdString(caption));
            ASSERT_NE(a, nullptr) << caption;
            // std::hex prints child codes the way the table writes them, e.g. 20006.
            EXPECT_EQ(a->isEnabled(), on.count(caption) == 1) << "page " << std::hex << code << ": " << caption;
        }
        // Entries outside the page set are never touched.
        EXPECT_TRUE(w->menuEntry("Load Settings")->isEnabled());
        EXPECT_TRUE(w->menuEntry("IP Connection List")->isEnabled());
    }
}

TEST_F(WindowTest, ConfigurationSubPagesShowTheirParts)
{
    ConfigPage* c = w->TabSheet1;
    // isHidden is used rather than isVisible because the window is never shown here, and isVisible
    // would be false for every widget.
    auto shown = [](QWidget* x) { return !x->isHidden(); };
    struct Row {
        int32_t code;
        bool memo, panel1, panel8, panel62, image9, start, stop, readOnly, compile, load, edit2;
    };
    // Rows run in order. The final row, code 1, checks that the parent page shows every part again
    // after the sub-pages hid some. Note that 0x20001 and 0x30001 differ only in Panel62.
    const Row rows[] = {
        {0x10001, true, false, false, false, false, false, false, true, true, true, true},
        {0x20001, false, true, true, false, true, true, true, false, false, false, false},
        {0x30001, false, true, true, true, true, true, true, false, false, false, false},
        {1, true, true, true, true, true, true, true, true, true, true, true},
    };
    for (const Row& r : rows) {
        w->selectPage(r.code);
        SCOPED_TRACE(r.code);
        EXPECT_EQ(shown(c->Memo1), r.memo);
        EXPECT_EQ(shown(c->Panel1), r.panel1);
        EXPECT_EQ(shown(c->Panel8), r.panel8);
        EXPECT_EQ(shown(c->Panel62), r.panel62);
        EXPECT_EQ(shown(c->Image9), r.image9);
        EXPECT_EQ(shown(c->StartSpeedButton), r.start);
        EXPECT_EQ(shown(c->StopSpeedButton), r.stop);
        EXPECT_EQ(shown(c->IPconReadOnlyCheckBox2), r.readOnly);
        EXPECT_EQ(shown(c->CompileIPconnectionListButton), r.compile);
        EXPECT_EQ(shown(c->LoadIPConnectionListButton), r.load);
        EXPECT_EQ(shown(c->Edit2), r.edit2);
    }
}

TEST_F(WindowTest, DeviceSettingsAndDiagnosticsLeaveTheConfigurationTabHidden)
{
    // Both are Configuration children, yet they show sheets 8 and 4. Sheet 1 stays hidden and
    // keeps its plain title, with no "Configuration - ..." suffix.
    for (int32_t code : {0x40001, 0x50001}) {
        w->selectPage(code);
        EXPECT_EQ(visibleSheets().count(1), 0u);
        EXPECT_EQ(tabTitle(1), "Configuration");
    }
}

TEST_F(WindowTest, ConfigurationDrawsTheStripWithTheListMasks)
{
    // Input 7: disabled but with address and port; input 2: unicast.
    MemStream& t = kx().IPConnTable;
    // Each table entry is 16 bytes: four address bytes, then the port high byte first, then
    // further bytes. The two entries differ only in the eighth byte, which the comment above marks
    // as disabled versus unicast.
    const uint8_t entry7[16] = {10, 0, 0, 7, 0x13, 0x88, 0, 0};
    const uint8_t entry2[16] = {10, 0, 0, 2, 0x13, 0x88, 0, 2};
    // Input n sits at offset (n - 1) * 16, so input 7 is written at 96 and input 2 at 16.
    t.seek(6 * 16);
    t.write(entry7, 16);
    t.seek(1 * 16);
    t.write(entry2, 16);
    // Makes input 3 the chosen input, so the rows of inputs 4 and above move down.
    kx().Channel = 3;
    w->selectPage(0x10001);
    const QImage strip = w->Image10->pixmap().toImage();
    ASSERT_EQ(strip.height(), 529);
    // Inputs after the chosen one lie two bands lower; bars are painted 8n - 5 .. 8n - 3.
    EXPECT_EQ(strip.pixel(15, 8 * 9 - 4), qRgb(0xF0, 0xF0, 0x00));  // input 7, set C
    EXPECT_EQ(strip.pixel(15, 8 * 2 - 4), qRgb(0x00, 0xFF, 0x00));  // input 2, set B
    EXPECT_EQ(strip.pixel(15, 8 * 63 - 4), qRgb(0x00, 0xFF, 0x00)); // input 61 (ASI), set B
    EXPECT_EQ(strip.pixel(15, 8 * 8 - 4), qRgb(0xD0, 0xD0, 0xC0));  // input 6, no set
    // The chosen input is sampled in a different column and below its own band.
    EXPECT_EQ(strip.pixel(25, 8 * 3 + 12), qRgb(0xB0, 0xB0, 0xA0)); // input 3 chosen and in set A
}

// CheckBox96 forces the measurement. Without it, both network pages leave their measurement
// stopped.
TEST_F(WindowTest, TrafficAndIpDiagnosticsFollowForcedMeasurements)
{
    struct Row {
        const char* node;
        bool forced;
        uint32_t state;
    };
    const Row rows[] = {
        {"IP Network Traffic Analyzer", false, 2 | kStop},
        {"IP Network Traffic Analyzer", true, 2},
        {"IP Network Diagnostics", false, 4 | kStop},
        {"IP Network Diagnostics", true, 4},
    };
    for (const Row& r : rows) {
        // Leaving to the start node first makes the checkbox change happen while another page is
        // shown, and makes the next choose a real switch.
        choose("Measuring Platform");
        w->TabSheet1->CheckBox96->setChecked(r.forced);
        choose(r.node);
        EXPECT_EQ(poll().state, r.state) << r.node << " forced " << r.forced;
    }
}

// Only the forced-and-running rows start the measurement and step the activity gauge once.
TEST_F(WindowTest, ArrivalAndPcrPagesArmTheirReadOnlyWhenForcedAndRunning)
{
    struct Row {
        const char* node;
        bool forced, running;
        uint32_t state;
        int gaugeSteps;
    };
    const Row rows[] = {
        {"Arrival Time Analyzer", false, true, 7 | kStop, 0}, {"Arrival Time Analyzer", true, false, 7 | kStop, 0},
        {"Arrival Time Analyzer", true, true, 7, 1},          {"PCR Analyzer", false, false, 8 | kStop, 0},
        {"PCR Analyzer", true, false, 8 | kStop, 0},          {"PCR Analyzer", true, true, 8, 1},
    };
    for (const Row& r : rows) {
        choose("Measuring Platform");
        w->TabSheet1->CheckBox96->setChecked(r.forced);
        kx().MeasRunning = r.running;
        const int gaugeBefore = w->FormRd->Gauge4->value();
        choose(r.node);
        EXPECT_EQ(poll().state, r.state) << r.node;
        // The gauge wraps within 1..10, so the difference is taken modulo 10. Example: from 10 to
        // 1 gives (1 - 10 + 10) % 10 = 1.
        EXPECT_EQ((w->FormRd->Gauge4->value() - gaugeBefore + 10) % 10, r.gaugeSteps) << r.node;
        // No device read may still be pending after any row.
        EXPECT_FALSE(w->FormRd->busy());
    }
}

TEST_F(WindowTest, ArrivalPageTakesThePollIntervalFromTheSamplingTime)
{
    QScrollBar* sampling = w->TabSheet2->ScrollBar3;
    // Lowering the minimum lets the scroll bar reach the negative positions in the rows.
    sampling->setMinimum(-4);
    // Position to poll interval as the page must set it: positions of 1 and above give whole
    // seconds, 0 gives 800 ms, -1 gives 600 ms and -4 gives 100 ms.
    const std::pair<int, int> rows[] = {{3, 3000}, {1, 1000}, {10, 10000}, {0, 800}, {-1, 600}, {-4, 100}};
    for (auto [position, ms] : rows) {
        choose("Measuring Platform");
        sampling->setValue(position);
        choose("Arrival Time Analyzer");
        EXPECT_EQ(poll().ReadTimer->interval(), ms) << position;
    }
    // Two clicks restore the checkbox to its original state.
    for (int click = 0; click < 2; ++click) // "Save to file" ticked and unticked: 100 ms is no more
        w->TabSheet2->CheckBox8->click();
    // The label and the timer both show the position raised to 1 s. The PCR page then keeps that
    // interval.
    EXPECT_EQ(w->TabSheet2->Label67->text(), "Sampling Time: 1 s");
    EXPECT_EQ(poll().ReadTimer->interval(), 1000);
    choose("PCR Analyzer");
    EXPECT_EQ(poll().ReadTimer->interval(), 1000);
}

TEST_F(WindowTest, InputDataRatePagePutsTheModeButtonDown)
{
    InputDataRatePage* p = w->TabSheet3;
    w->TabSheet1->CheckBox96->setChecked(true);
    choose("Input Data Rate Analyzer");
    EXPECT_TRUE(p->ContinueSButton2->isChecked());
    EXPECT_FALSE(p->StopSButton2->isChecked());
    // When forced, the page starts measuring and polls every second.
    EXPECT_EQ(poll().state, 3u);
    EXPECT_EQ(poll().ReadTimer->interval(), 1000);
    EXPECT_TRUE(poll().ReadTimer->isActive());

    choose("Measuring Platform");
    w->TabSheet1->CheckBox96->setChecked(false);
    choose("Input Data Rate Analyzer");
    EXPECT_FALSE(p->ContinueSButton2->isChecked());
    EXPECT_TRUE(p->StopSButton2->isChecked());
    // Only the stop bit is checked here, not the whole state.
    EXPECT_EQ(poll().state & kStop, kStop);
}

TEST_F(WindowTest, DiagnosticsNodeSwitchesTheAutomaticRefresh)
{
    w->TabSheet1->CheckBox96->setChecked(true);
    choose("Device Diagnostics");
    EXPECT_EQ(poll().state, 0x50001u);
    choose("Measuring Platform");
    w->TabSheet1->CheckBox96->setChecked(false);
    choose("Device Diagnostics");
    // 0x1050001 is 0x50001 with kStop added, so without forcing the diagnostics refresh is left
    // stopped.
    EXPECT_EQ(poll().state, 0x1050001u);
}

TEST_F(WindowTest, StartPageRestartsThePollAtOneSecond)
{
    choose("PCR Analyzer");
    // Stopping the timer by hand shows that the start node restarts it rather than finding it
    // already running.
    poll().ReadTimer->stop();
    choose("Measuring Platform");
    EXPECT_TRUE(poll().ReadTimer->isActive());
    EXPECT_EQ(poll().ReadTimer->interval(), 1000);
}

TEST_F(WindowTest, PageSwitchGoesStraightToTheNewSheet)
{
    // The sizes the sheets are given: though the selector comes and goes, only the
    // sheet shown is laid out, and only at its own width.
    struct Sizes : QObject {
        // Every Resize event a sheet receives, with the size it had when the event arrived.
        std::vector<std::pair<QWidget*, QSize>> given;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Resize)
                given.emplace_back(static_cast<QWidget*>(o), static_cast<QWidget*>(o)->size());
            // Returning false lets each resize still reach the sheet.
            return false;
        }
    } sizes;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->selectPage(2);
    // The bar settles from the start-up status text on two lines to the next on one.
    for (int settle = 0; settle < 3; ++settle)
        QApplication::processEvents();
    std::vector<int> passed;
    // Records each current-tab change. A switch must produce exactly one change, straight to the
    // new sheet, with no intermediate tab.
    QObject::connect(w->PageControl1, &QTabWidget::currentChanged, [&passed](int index) { passed.push_back(index); });
    for (int n = 1; n <= 20; ++n)
        w->sheet(n)->installEventFilter(&sizes);
    int32_t from = 2;
    for (int32_t code : {8, 10, 11, 5, 0x20006, 0x10001, 16, 3, 2, 8}) {
        passed.clear();
        sizes.given.clear();
        w->selectPage(code);
        QApplication::processEvents();
        // Codes without an active sheet (16) produce no expected tab change.
        if (const int active = pageView(code).active) {
            EXPECT_EQ(passed, std::vector<int>{w->PageControl1->indexOf(w->sheet(active))}) << code;
        }
        // A code of 16 or more shows no tab at all: the tab bar comes back with the next page.
        for (const auto& [sheet, size] : sizes.given)
            EXPECT_TRUE(from >= 16 || (sheet->isVisible() && size == sheet->size())) << code;
        // Remembers the previous code, so that the switch from 16 to 3 may relayout.
        from = code;
    }
}

TEST_F(WindowTest, ActivityGaugePaintsWithTheWindowNotInsideTheStep)
{
    struct PaintCount : QObject {
        int paints = 0;
        // Counts paint events without filtering them out.
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QProgressBar* gauge = w->FormRd->Gauge4;
    QCoreApplication::processEvents();
    gauge->installEventFilter(&count);
    const int before = gauge->value();
    // Stepping must only schedule a repaint: no paint happens inside the call, and the value wraps
    // within 1..10, e.g. 10 becomes 1.
    w->FormRd->StepActivityGauge();
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(gauge->value(), before % 10 + 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Exactly one paint once posted events are flushed, so repeated updates are merged.
    EXPECT_EQ(count.paints, 1);
}

// A UDP socket standing in for the device at 127.0.0.2.
class FakeDevice {
public:
    explicit FakeDevice(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.2", &sa.sin_addr);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        // Receive timeout of 2 s, so receive returns instead of blocking forever when nothing is
        // sent.
        timeval tv{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~FakeDevice() { ::close(fd_); }
    bool bound() const { return bound_; }
    // Returns one datagram of up to 2048 bytes, or an empty vector when recv times out or fails (n
    // <= 0).
    std::vector<uint8_t> receive()
    {
        std::vector<uint8_t> buf(2048);
        const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return buf;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// The memory read frame of one page: head, frame type 2, register 0x0620 with two words.
std::vector<uint8_t> memoryReadFrame(uint32_t page)
{
    std::string head = std::string("RUDiRE") + "_Norvatelix-Net";
    std::vector<uint8_t> f(head.begin(), head.end());
    // The page follows the register and word count high byte first. Example: 512 gives 00 00 02
    // 00.
    const uint8_t rest[] = {0x02, 0x06, 0x20, 0x00, 0x02, static_cast<uint8_t>(page >> 24),
                            static_cast<uint8_t>(page >> 16), static_cast<uint8_t>(page >> 8),
                            static_cast<uint8_t>(page)};
    f.insert(f.end(), std::begin(rest), std::end(rest));
    return f;
}

TEST_F(WindowTest, PidPageReadsTheInputsPidMemoryWhenForcedAndRunning)
{
    // The fake device listens on the port the window sends to, and IPaddress points the window at
    // it.
    FakeDevice device(static_cast<uint16_t>(kx().portCom));
    ASSERT_TRUE(device.bound());
    kx().IPaddress = "127.0.0.2";
    kx().Channel = 3;
    kx().MeasRunning = true;
    w->TabSheet1->CheckBox96->setChecked(true);
    // Channel 3 is chosen, and the measurement is both forced and running, so the PID page must
    // start its memory read.
    choose("PID Analyzer");

    EXPECT_EQ(poll().state, 5u);
    // The button captions carry the chosen input number.
    EXPECT_EQ(w->TabSheet6->ReadTSdataButton4->text().toStdString(), "Refresh Channel 3 Data Base");
    EXPECT_EQ(w->TabSheet6->EraseTSdataButton4->text().toStdString(), "Erase Channel 3 Data Base");
    EXPECT_EQ(kx().WaitCode, 300);
    EXPECT_EQ(w->FormRd->AnswerTimer->interval(), 950);
    EXPECT_EQ(kx().PidChannel, 3);
    EXPECT_EQ(kx().SdramStart.load(), 512u);
    EXPECT_EQ(kx().SdramCount.load(), 256);
    // The first datagram must be the read of page 512, matching SdramStart.
    EXPECT_EQ(device.receive(), memoryReadFrame(512));
    // The fake device never answers. Waiting up to 5 s for the link to finish its exchange keeps
    // it from outliving the test.
    ASSERT_TRUE(testutil::waitUntil([&] { return !w->FormRd->link.busy(); }, 5000));
}

TEST_F(WindowTest, PidPageStartsNoReadUnlessForcedAndRunningOrWithoutAnInput)
{
    struct Row {
        bool forced, running;
        int channel;
    };
    // Each row misses one condition: not forced, not running, or channel 0, which is the no-input
    // case the test name refers to.
    for (Row r : {Row{false, true, 3}, Row{true, false, 3}, Row{true, true, 0}}) {
        choose("Measuring Platform");
        // Cleared first so that any read setup in the row would show as a nonzero WaitCode.
        kx().WaitCode = 0;
        kx().Channel = r.channel;
        kx().MeasRunning = r.running;
        w->TabSheet1->CheckBox96->setChecked(r.forced);
        choose("PID Analyzer");
        // Unlike the other measuring pages, the expected state is a bare 5 even when nothing is
        // started.
        EXPECT_EQ(poll().state, 5u);
        EXPECT_EQ(kx().WaitCode, 0);
        EXPECT_FALSE(w->FormRd->busy());
    }
}
