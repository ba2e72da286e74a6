// The TR 101 290 alarm settings page in the whole window: the grid, editing
// by click, the two views, the cycle buttons, the settings files through the
// buttons and menus, and the poll loop's alarm cycle start against the
// simulated device.

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "measure/AlarmData.h"
#include "measure/AlarmSettingsPage.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

// Fixed time installed as the clock in SetUp; the saved Date line and the report start time are
// expected to equal it.
const DateParts kNow{2026, 12, 9, 14, 5, 9, 0};

// Callers pass complete CRLF-terminated lines, since nothing is inserted between the Channel 1
// lines and the Project header.
std::string settingsFile(const std::string& channel1, const std::string& project = "")
{
    return "[Channel 1]\r\n" + channel1 + "[Project]\r\n" + project;
}

struct AlarmPage : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutil::TempDir folder;
    AlarmSettingsPage* page = nullptr;
    QTableWidget* grid = nullptr;

    // Dialogs and clock are installed before `startBoth` builds the window. `ProgramDir` points at
    // the temp folder, whose TR290 subfolder holds the limit files. The alarm tab is made visible,
    // current and shown so clicks and grabs reach painted cells.
    void SetUp() override
    {
        installDialogs(dialogs);
        installClock(std::make_shared<FixedClock>(kNow));
        std::filesystem::create_directory(folder.path() / "TR290");
        startBoth();
        rd->KXnet.ProgramDir = folder.path().string();
        page = w->TabSheet15;
        grid = page->StringGrid1;
        w->PageControl1->setTabVisible(w->PageControl1->indexOf(page), true);
        w->PageControl1->setCurrentWidget(page);
        w->show();
        page->SetupAlarmGrid(grid);
    }
    // Fails if an answer run is still going after 30 s, then restores the system clock for later
    // tests.
    void TearDown() override
    {
        EXPECT_TRUE(waitForAnswerRun(*rd, 30000));
        installClock(std::make_shared<SystemClock>());
    }

    std::string limitFile() const { return folder.file("TR290/Limit290.ini"); }
    std::string status() const { return rd->ComLab->text().toStdString(); }
    // Takes column first, while `QTableWidget::item` takes row first; every helper here keeps the
    // (col, row) order.
    QString cell(int col, int row) const { return grid->item(row, col)->text(); }
    void click(int col, int row)
    {
        // Scrolling first keeps `visualItemRect` inside the viewport, so the click lands on the
        // cell's centre.
        QTableWidgetItem* item = grid->item(row, col);
        grid->scrollToItem(item);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
    }
    // Share of a cell's pixels in the colour (0xBBGGRR) as painted now.
    double shareOf(int col, int row, uint32_t colour)
    {
        // Clearing the selection keeps the highlight colour out of the grab.
        grid->clearSelection();
        QTableWidgetItem* item = grid->item(row, col);
        grid->scrollToItem(item);
        const QImage shot = grid->viewport()->grab().toImage();
        // Shrunk by one pixel on each side so grid lines are not counted; the result is hits over
        // area, so above 0.5 means mostly that colour.
        const QRect r = grid->visualItemRect(item).adjusted(1, 1, -1, -1);
        int hits = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                hits += shot.pixelColor(x, y).rgb() == tColor(colour).rgb() ? 1 : 0;
        return double(hits) / (r.width() * r.height());
    }
    // The operator presses F2 on the cell: an editor opens, or nothing happens.
    bool editorOpensOn(int col, int row)
    {
        QTableWidgetItem* item = grid->item(row, col);
        grid->scrollToItem(item);
        grid->setCurrentItem(item);
        grid->setFocus();
        // Any visible `QLineEdit` under the viewport after F2 counts as an editor; Escape closes
        // it without committing.
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        if (editor)
            QTest::keyClick(editor, Qt::Key_Escape);
        // Deleting the closed editor now keeps the next call from finding it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor != nullptr;
    }
    void trigger(const char* menu)
    {
        QAction* a = w->menuEntry(menu);
        ASSERT_NE(a, nullptr) << menu;
        // Enabled before triggering, so the handler runs whatever state the menu entry was left
        // in.
        a->setEnabled(true);
        a->trigger();
    }
    void viewSettings() { page->ViewAlarmSettingsSButton15->click(); }
    void viewMeasured() { page->SpeedButton4->click(); }
};

} // namespace

TEST_F(AlarmPage, GridHeaderAndInputColumnsFromTheConnectionList)
{
    MemStream& table = rd->KXnet.IPConnTable;
    // Each 16-byte entry holds four IP bytes, then a big-endian port (0x04D2 = 1234, 0x1388 =
    // 5000), two more bytes and an 8-character name. A last of those two bytes of 0 shows "Off"; 1
    // or 3 shows "On".
    const uint8_t entry1[16] = {239, 1, 2, 3, 0x04, 0xD2, 0, 1, 'N', 'e', 'w', 's', ' ', ' ', ' ', ' '};
    const uint8_t entry60[16] = {10, 0, 0, 60, 0x13, 0x88, 0, 0, 'O', 'f', 'f', ' ', ' ', ' ', ' ', ' '};
    const uint8_t entry62[16] = {1, 2, 3, 4, 0x00, 0x50, 0, 3, 'A', 'S', 'I', ' ', 'T', 'w', 'o', ' '};
    for (auto [input, bytes] : {std::pair{1, entry1}, std::pair{60, entry60}, std::pair{62, entry62}}) {
        // The entry for input n starts at offset 16*(n-1).
        table.seek(16 * (input - 1));
        table.write(bytes, 16);
    }
    // Rebuilt after the table is written so the grid reads the new entries.
    page->SetupAlarmGrid(grid);

    EXPECT_EQ(grid->columnCount(), 34);
    // Two header rows plus 64 inputs, so input n sits in row n+1.
    EXPECT_EQ(grid->rowCount(), 66);
    EXPECT_EQ(grid->rowHeight(40), 15);
    const std::pair<int, int> widths[] = {{1, 90}, {3, 22}, {5, 40}, {6, 58}, {7, 12},
                                          {21, 12}, {22, 72}, {24, 90}, {26, 64}, {32, 90}, {33, 12}};
    // `EXPECT_GE`, because the style may widen a column beyond its set width.
    for (auto [col, width] : widths)
        EXPECT_GE(grid->columnWidth(col), width) << col;
    // The inputs are row headers, in sight whatever the grid scrolls to.
    EXPECT_TRUE(grid->isColumnHidden(0));
    for (int row : {1, 2, 61, 63})
        EXPECT_EQ(grid->verticalHeaderItem(row)->text(), cell(0, row)) << row;
    const char* const heads[] = {"    Input", "      IP Address", "   Port", " En", "   Name", "Tested"};
    for (int col = 0; col <= 5; ++col)
        EXPECT_EQ(cell(col, 1), heads[col]);
    EXPECT_EQ(cell(3, 0), " ");
    EXPECT_EQ(cell(7, 0), " ");
    EXPECT_EQ(cell(6, 0), "      1.1.");
    EXPECT_EQ(cell(6, 1), " Sync Lost");
    EXPECT_EQ(cell(10, 0), "    1.3.a.");
    EXPECT_EQ(cell(32, 0), "    KX-1.6.");
    EXPECT_EQ(cell(32, 1), " PID Appear");
    // Flag columns are 7, 9, … 33, each following the value column it belongs to (6 Sync Lost
    // through 32 PID Appear).
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(cell(7 + 2 * k, 1), "A");

    const QString row2[] = {" Channel 1", " 239.1.2.3", " 1234", " On", " News    "};
    const QString row61[] = {" Channel 60", " 10.0.0.60", " 5000", " Off", " Off     "};
    const QString row63[] = {" Channel 62", "    ASI 2", " 2", " On", " ASI Two "};
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(cell(col, 2), row2[col]);
        EXPECT_EQ(cell(col, 61), row61[col]);
        EXPECT_EQ(cell(col, 63), row63[col]);
    }
    for (int input = 61; input <= 64; ++input) {
        EXPECT_EQ(cell(1, input + 1), QString("    ASI %1").arg(input - 60));
        EXPECT_EQ(cell(2, input + 1), QString(" %1").arg(input - 60));
    }
}

TEST_F(AlarmPage, ClicksToggleTestedAndFlagsOnlyWhileEditingSettings)
{
    // In the measured view, clicks only move `AlarmGridCol`/`AlarmGridRow`; no text changes and no
    // editor opens.
    click(5, 2);
    click(7, 2);
    EXPECT_EQ(rd->KXnet.AlarmGridCol, 7);
    EXPECT_EQ(rd->KXnet.AlarmGridRow, 2);
    EXPECT_EQ(cell(5, 2), " Not");
    EXPECT_EQ(cell(7, 2), "");
    EXPECT_FALSE(editorOpensOn(6, 2));

    viewSettings();
    struct Step {
        int col, row;
        QString before, after;
    };
    // Tested toggles between " Not" and " Yes", and flag cells between "" and "x". Limit cells,
    // the name column, header rows and PID cells are left unchanged by a click, though the current
    // cell still moves.
    const Step steps[] = {
        {5, 2, " Not", " Yes"}, {5, 2, " Yes", " Not"}, {7, 2, "", "x"},      {7, 2, "x", ""},
        {33, 65, "", "x"},      {6, 2, " 3", " 3"},     {4, 2, " ", " "},     {5, 1, "Tested", "Tested"},
        {7, 1, "A", "A"},       {32, 3, " 8189", " 8189"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.col << "," << s.row);
        grid->item(s.row, s.col)->setText(s.before);
        click(s.col, s.row);
        EXPECT_EQ(cell(s.col, s.row), s.after);
        EXPECT_EQ(rd->KXnet.AlarmGridCol, s.col);
        EXPECT_EQ(rd->KXnet.AlarmGridRow, s.row);
    }
    // Unrecognised text such as "Maybe" in the Tested column becomes " Yes".
    grid->item(2, 5)->setText("Maybe");
    click(5, 2);
    EXPECT_EQ(cell(5, 2), " Yes");

    // F2 opens an editor only on limit cells of input rows; Tested, flag and header cells stay
    // read-only.
    EXPECT_TRUE(editorOpensOn(6, 2));
    EXPECT_TRUE(editorOpensOn(32, 65));
    EXPECT_FALSE(editorOpensOn(5, 2));
    EXPECT_FALSE(editorOpensOn(7, 2));
    EXPECT_FALSE(editorOpensOn(6, 1));
}

TEST_F(AlarmPage, CellColoursFollowTestedAndFlags)
{
    viewSettings();
    // Input 1 is tested with sync loss flagged; input 2, in row 3, stays untested.
    rd->KXnet.AlarmCodes[0] = tr290::kTested | 1u << tr290::SyncLoss;
    page->AlarmCodesToGrid(grid);
    struct Expect {
        int col, row;
        uint32_t colour;
    };
    // Colours are 0xBBGGRR values, each expected to cover over half of the painted cell.
    const Expect expects[] = {
        {1, 2, 0x20E080}, {5, 2, 0x20E080}, {1, 3, 0x2070FF}, {4, 3, 0x2070FF}, {7, 2, 0x00FFFF},
        {9, 2, 0xB0B0B0}, {33, 3, 0xB0B0B0}, {14, 2, 0x00F080}, {24, 3, 0x00E0A0}, {32, 65, 0x80A0F0},
    };
    for (const Expect& e : expects)
        EXPECT_GT(shareOf(e.col, e.row, e.colour), 0.5) << e.col << "," << e.row;
    // Upper bounds show that a colour belongs to particular cells and is not spread over the row
    // or the header.
    EXPECT_LT(shareOf(6, 2, 0x00F080), 0.1);
    EXPECT_LT(shareOf(5, 1, 0x20E080), 0.1);

    // Marking input 2 as tested repaints its other cells, such as the IP column, in the tested
    // colour.
    click(5, 3);
    EXPECT_GT(shareOf(2, 3, 0x20E080), 0.5);
}

TEST_F(AlarmPage, ViewSwitchEnablesApplyAndLoadsTheCurrentFile)
{
    // The alarm code is stored as a signed decimal: -2147483639 is 0x80000009 read as a 32-bit
    // integer.
    testutil::writeFile(limitFile(), settingsFile("Alarm Code=-2147483639\r\nSync Loss=7\r\n",
                                                  "Repetition Time (sec)=25\r\nDate=2026-11-30 08:00:00\r\n"));
    // Apply is enabled only in the settings view, and the measured-view button starts checked.
    EXPECT_FALSE(page->Write290LButton->isEnabled());
    EXPECT_TRUE(page->SpeedButton4->isChecked());
    viewSettings();
    EXPECT_TRUE(page->Write290LButton->isEnabled());
    EXPECT_FALSE(page->SpeedButton4->isChecked());
    EXPECT_EQ(status(), "Limits from  " + limitFile() + "     Date of last saving: 2026-11-30  08:00:00");
    EXPECT_EQ(cell(5, 2), " Yes");
    EXPECT_EQ(cell(7, 2), "x");
    EXPECT_EQ(cell(13, 2), "x");
    EXPECT_EQ(cell(9, 2), "");
    EXPECT_EQ(cell(6, 2), " 7");
    EXPECT_EQ(page->Edit21->text(), "  25 sec");
    // The limit also lands in the `m290` data block, not only in the grid.
    EXPECT_EQ(tr290::limitOf(rd->KXnet.m290, 1, tr290::SyncLoss), 7);
    viewMeasured();
    EXPECT_FALSE(page->Write290LButton->isEnabled());
    EXPECT_FALSE(editorOpensOn(6, 2));

    // With one NUL byte the file is refused by name at start, by Restart and by the view: the defaults are used.
    testutil::writeFile(limitFile(), testutil::readFile(limitFile()) + '\0');
    const std::string refused = "No alarm settings in  " + limitFile();
    EXPECT_EQ(page->loadStartLimits(), refused);
    page->Restart290_Button->click();
    // Status and cell are joined so one failure message shows both.
    EXPECT_EQ(status() + cell(6, 2).toStdString(), refused + " 3");
    viewSettings();
    EXPECT_EQ(status() + (cell(6, 2) + cell(5, 2)).toStdString(), refused + " 3 Not");
}

TEST_F(AlarmPage, LoadingZeroesMeasuredValuesButKeepsReportStartAndRepetition)
{
    MemStream& db = rd->KXnet.m290;
    db.putU32le(tr290::measuredAt(5, tr290::CcError), 99);
    db.putU32le(tr290::kCycleNumberAt, 12);
    db.putU32le(tr290::kStartTimeAt, 0x11223344);
    db.putU32le(tr290::kStartTimeAt + 4, 0x55667788);
    db.putU32le(tr290::kRepetitionAt, 42);
    viewSettings();
    // Switching to the settings view clears the measured counters and the cycle number. The 8-byte
    // start time and the repetition value survive, and with no Limit290.ini present, CC Error gets
    // the default limit 50.
    EXPECT_EQ(db.u32le(tr290::measuredAt(5, tr290::CcError)), 0u);
    EXPECT_EQ(db.u32le(tr290::kCycleNumberAt), 0u);
    EXPECT_EQ(db.u32le(tr290::kStartTimeAt), 0x11223344u);
    EXPECT_EQ(db.u32le(tr290::kStartTimeAt + 4), 0x55667788u);
    EXPECT_EQ(db.u32le(tr290::kRepetitionAt), 42u);
    EXPECT_EQ(tr290::limitOf(db, 5, tr290::CcError), 50);
}

TEST_F(AlarmPage, StopContinueAndRestartDriveTheCycle)
{
    bool reportCleared = false;
    page->clearAlarmReport = [&] { reportCleared = true; };
    // Mode 1 stands for a cycle in progress; Stop sets `stopFlag` and clears the mode.
    rd->poll.ReadTimerMode = 1;
    page->Stop290_Button->click();
    EXPECT_EQ(page->stopFlag(), 1);
    EXPECT_EQ(rd->poll.ReadTimerMode, 0);
    EXPECT_EQ(lampColor(page->Panel69), tColor(0x00FFFF));

    page->Continue290_Button->click();
    EXPECT_EQ(page->stopFlag(), 0);
    EXPECT_TRUE(rd->poll.ReadTimer->isActive());
    EXPECT_EQ(lampColor(page->Panel69), tColor(0xA0B0B0));
    // Continue restarts the poll timer; it is stopped again so no exchange starts during the test.
    rd->poll.ReadTimer->stop();

    testutil::writeFile(limitFile(), settingsFile("CC Error=77\r\n", "Repetition Time (sec)=25\r\n"));
    page->Stop290_Button->click();
    viewSettings();
    MemStream& db = rd->KXnet.m290;
    db.putU32le(tr290::measuredAt(1, tr290::CcError), 5);
    // The word after the repetition value is filled with ones to show that Restart zeroes it.
    db.putU32le(tr290::kRepetitionAt + 4, 0xFFFFFFFF);
    // Restart reloads the file, so the typed "0 sec" gives way to the file's 25.
    page->Edit21->setText("  0 sec");
    page->Restart290_Button->click();
    rd->poll.ReadTimer->stop();
    EXPECT_EQ(page->stopFlag(), 0);
    EXPECT_TRUE(page->SpeedButton4->isChecked());
    EXPECT_FALSE(page->ViewAlarmSettingsSButton15->isChecked());
    EXPECT_FALSE(page->Write290LButton->isEnabled());
    EXPECT_EQ(lampColor(page->Panel69), tColor(0xA0B0B0));
    EXPECT_TRUE(reportCleared);
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 1000);
    EXPECT_EQ(page->Edit21->text(), "  25 sec");
    EXPECT_EQ(db.u32le(tr290::kRepetitionAt), 25u);
    EXPECT_EQ(db.u32le(tr290::kRepetitionAt + 4), 0u);
    EXPECT_EQ(db.u32le(tr290::measuredAt(1, tr290::CcError)), 0u);
    EXPECT_EQ(tr290::limitOf(db, 1, tr290::CcError), 77);
    double start = 0;
    const std::vector<uint8_t> startBytes = db.bytes(tr290::kStartTimeAt, 8);
    // The start time is held as an 8-byte double of days; `memcpy` reads it without reinterpreting
    // the byte buffer.
    std::memcpy(&start, startBytes.data(), 8);
    EXPECT_EQ(start, datePartsToDays(kNow));
    EXPECT_EQ(rd->KXnet.PcTime, datePartsToDays(kNow));
}

TEST_F(AlarmPage, ApplyAndSaveAsksThenWritesTheEditedSettings)
{
    viewSettings();
    // Answering No leaves the file unwritten, yet the platform is still stopped.
    dialogs->answers = {Dialogs::Answer::No};
    page->Write290LButton->click();
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].text, "Are you sure, would you like modify the Limits in the ...\\Limit290.ini ?");
    EXPECT_FALSE(dialogs->asked[0].withCancel);
    EXPECT_EQ(page->stopFlag(), 1);
    EXPECT_EQ(status(), "Stop");
    EXPECT_FALSE(std::filesystem::exists(limitFile()));

    // Tested to Yes plus flags in columns 7 and 13 give the saved alarm code 0x80000009.
    click(5, 2);
    click(7, 2);
    click(13, 2);
    grid->item(2, 14)->setText("9000");  // search PID of input 1
    grid->item(3, 6)->setText("none");   // sync losses of input 2
    grid->item(4, 16)->setText("-12 ms"); // packets of input 3
    // Saving replaces "0 sec" with 3 s, as Edit21 and the file's Repetition line show afterwards.
    page->Edit21->setText("  0 sec");
    std::vector<std::string> painted;
    // Records the status label's text on every paint, to show that the progress text with 21
    // markers reached the screen during the save, not only the final text.
    struct Painted : QObject {
        std::vector<std::string>& seen;
        explicit Painted(std::vector<std::string>& s) : seen(s) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                seen.push_back(static_cast<QLabel*>(o)->text().toStdString());
            return false;
        }
    } watch(painted);
    // Paint events reach the filter only once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 30000));
    rd->ComLab->installEventFilter(&watch);
    dialogs->answers = {Dialogs::Answer::Yes};
    page->Write290LButton->click();
    rd->ComLab->removeEventFilter(&watch);

    // The corrections are named: the first with its row, field and value used.
    EXPECT_EQ(status(), "Limits and Settings saved as  " + limitFile() +
                            "   Channel 1, 1.5. Search PID: \"9000\" is out of range - 8191 used   (and 1 more corrected)");
    std::string marks = "Saving Alarm Limits and Settings ...";
    for (int i = 0; i < 21; ++i)
        marks += " >>> ";
    EXPECT_NE(std::find(painted.begin(), painted.end(), marks), painted.end()) << painted.size() << (painted.empty() ? "" : painted.back());
    EXPECT_EQ(page->Edit21->text(), "  3 sec");
    const std::string bytes = testutil::readFile(limitFile());
    EXPECT_EQ(bytes.find("[Channel 1]\r\nAlarm Code=-2147483639\r\n"), 0u);
    EXPECT_NE(bytes.find("Table Error - PID=8191\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[Channel 2]\r\nAlarm Code=0\r\nSync Loss=3\r\n"), std::string::npos) << "no number: kept";
    // Channel 3's "-12 ms" is saved as 12, and its untouched fields are written with their default
    // values.
    EXPECT_NE(bytes.find("[Channel 3]\r\nAlarm Code=0\r\nSync Loss=3\r\nSync Error=8\r\nPAT Error=2\r\nCC Error=50\r\n"
                         "Table Error - PID=100\r\nPID Error - Number of packets=12\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("Repetition Time (sec)=3\r\nDate=2026-12-09 14:05:09\r\n"), std::string::npos);
    EXPECT_EQ(rd->KXnet.AlarmCodes[0], 0x80000009u);
    EXPECT_EQ(tr290::limitOf(rd->KXnet.m290, 1, tr290::SearchPid), 8191);
    EXPECT_EQ(cell(14, 2), " 8191");
    EXPECT_EQ(cell(6, 3), " 3");
}

TEST_F(AlarmPage, SaveAsWritesTheSettingsNotTheMeasuredValues)
{
    testutil::writeFile(limitFile(), settingsFile("Alarm Code=1\r\nSync Loss=7\r\n"));
    viewSettings();
    viewMeasured();
    // In the measured view, grid text is ignored by Save as: the file keeps Sync Loss=7 and Alarm
    // Code=1 from the loaded settings.
    grid->item(2, 6)->setText(" 123"); // a measured value where the limit stood
    grid->item(2, 7)->setText("");
    const std::string name = folder.file("copy.ini");
    dialogs->files = {name};
    trigger("Save Alarm Settings as ... (*.ini)");
    ASSERT_EQ(dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Save Alarm Settings as ... (*.ini)");
    EXPECT_EQ(dialogs->fileDialogs[0].filter, "Alarm Settings File (*.ini)|*.ini|All files (*.*)|*.*");
    EXPECT_EQ(dialogs->fileDialogs[0].defaultExt, "ini");
    EXPECT_EQ(dialogs->fileDialogs[0].startDir, folder.path().string() + "/TR290/");
    EXPECT_EQ(page->stopFlag(), 1);
    EXPECT_EQ(status(), "Alarm Settings saved as  " + name);
    const std::string bytes = testutil::readFile(name);
    EXPECT_EQ(bytes.find("[Channel 1]\r\nAlarm Code=1\r\nSync Loss=7\r\n"), 0u) << bytes.substr(0, 80);

    // An empty file list stands for a cancelled dialog: nothing is written and the status reads
    // "Stop".
    dialogs->files = {};
    trigger("Save Alarm Settings as ... (*.ini)");
    EXPECT_EQ(status(), "Stop");

    // A folder that does not exist makes the write fail with "Cannot write".
    const std::string unwritable = folder.file("missing/copy.ini");
    dialogs->files = {unwritable};
    trigger("Save Alarm Settings as ... (*.ini)");
    EXPECT_EQ(status(), "Cannot write  " + unwritable);
}

TEST_F(AlarmPage, LoadMenusReadTheChosenAndTheDefaultFile)
{
    const std::string name = folder.file("damaged.ini");
    // Three values are out of range: PID 9000, CC Error -1 and repetition 5000. They are clamped
    // to 8191, 0 and 3600.
    testutil::writeFile(name, settingsFile("Alarm Code=-2147483639\r\nTable Error - PID=9000\r\nCC Error=-1\r\n",
                                           "Repetition Time (sec)=5000\r\nDate=2026-12-01 09:30:00\r\n"));
    dialogs->files = {name};
    trigger("Load Alarm Settings from ... (*.ini)");
    ASSERT_EQ(dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Load Alarm Settings from ... (*.ini)");
    EXPECT_EQ(dialogs->fileDialogs[0].filter, "Alarm Settings files (*.ini)|*.ini|All files (*.*)|*.*");
    EXPECT_EQ(dialogs->fileDialogs[0].startDir, folder.path().string() + "/TR290/");
    EXPECT_EQ(page->stopFlag(), 1);
    EXPECT_EQ(status(), "Alarm Settings from  " + name + "   3 values out of range were clamped");
    EXPECT_EQ(tr290::limitOf(rd->KXnet.m290, 1, tr290::SearchPid), 8191);
    EXPECT_EQ(tr290::limitOf(rd->KXnet.m290, 1, tr290::CcError), 0);
    EXPECT_EQ(cell(14, 2), " 8191");
    EXPECT_EQ(cell(5, 2), " Yes");
    EXPECT_EQ(page->Edit21->text(), "  3600 sec");
    DateParts t;
    ASSERT_TRUE(daysToDateParts(rd->KXnet.PcTime, t));
    EXPECT_EQ(formatDate(t) + " " + formatTime(t), "2026-12-01 09:30:00");

    // A file that holds no settings, or is no file, changes nothing the page shows or the cycle uses.
    const std::string def = folder.file("TR290/DefLimit.ini"), dir = folder.path().string(), none = folder.file("none.ini");
    testutil::writeFile(def, "");
    testutil::writeFile(none, "[Channel 1]\r\nAlarm=1\r\n[Project]\r\nDate=2026-01-02 03:04:05\r\n");
    // Dialog answers are used in order, first the folder, then the file without settings; the
    // third round uses the default-file menu, which needs no dialog.
    dialogs->files = {dir, none};
    for (const std::string& refused : {"Cannot open  " + dir, "No alarm settings in  " + none, "No alarm settings in  " + def}) {
        trigger(refused.ends_with(def) ? "Load default Limits and Settings for Alarm Platform" : "Load Alarm Settings from ... (*.ini)");
        EXPECT_EQ(status(), refused);
        EXPECT_EQ(tr290::limitOf(rd->KXnet.m290, 1, tr290::SearchPid), 8191);
        // After each refusal, the limit, the grid and the repetition keep the earlier load's
        // values.
        EXPECT_EQ((cell(14, 2) + cell(5, 2) + page->Edit21->text()).toStdString(), " 8191 Yes  3600 sec");
    }

    testutil::writeFile(folder.file("TR290/DefLimit.ini"),
                        settingsFile("Sync Loss=4\r\n", "Date=2026-01-02 03:04:05\r\n"));
    trigger("Load default Limits and Settings for Alarm Platform");
    // The default file lacks Alarm Code and Repetition, so Tested reads " Not" and the repetition
    // " 10 sec"; Limit290.ini is not created by this load.
    EXPECT_EQ(status(), "Limits from  " + folder.file("TR290/DefLimit.ini") +
                            "     Date of last saving: 2026-01-02  03:04:05");
    EXPECT_EQ(cell(5, 2), " Not");
    EXPECT_EQ(cell(6, 2), " 4");
    EXPECT_EQ(page->Edit21->text(), "  10 sec");
    EXPECT_FALSE(std::filesystem::exists(limitFile()));

    // An unparsable Date gives "Cannot open" plus the clamp count, while `PcTime` keeps the date
    // loaded before.
    testutil::writeFile(name, settingsFile("PID Appear=8192\r\n", "Date=someday\r\n"));
    page->LoadAlarmLimits(name, grid, rd->KXnet.m290);
    EXPECT_EQ(status(), "Cannot open  " + name + "   1 values out of range were clamped");
    EXPECT_EQ(tr290::limitOf(rd->KXnet.m290, 1, tr290::AppearPid), 8191);
    ASSERT_TRUE(daysToDateParts(rd->KXnet.PcTime, t));
    EXPECT_EQ(formatDate(t), "2026-01-02");
}

TEST_F(AlarmPage, PollLoopStartsNoCycleWhileStoppedAndOneWhenNot)
{
    rd->KXnet.PageIndex = 10;
    page->Stop290_Button->click();
    dialogs->files = {}; // the save is cancelled: the platform stays stopped and says so
    trigger("Save Alarm Settings as ... (*.ini)");
    ASSERT_EQ(status(), "Stop");
    // While stopped, a poll tick sends no frame, stops the poll timer and leaves the mode at 0.
    const int before = device.frameCount();
    rd->poll.ReadTimer->start();
    rd->poll.ReadTimerTimer();
    EXPECT_FALSE(rd->busy());
    EXPECT_FALSE(rd->poll.ReadTimer->isActive());
    EXPECT_EQ(rd->poll.ReadTimerMode, 0);
    EXPECT_EQ(lampColor(page->Panel69), tColor(0x2060FF));
    EXPECT_EQ(device.frameCount(), before);

    page->Continue290_Button->click();
    EXPECT_EQ(status(), "Comment:") << "the cycles run again";
    rd->poll.ReadTimer->stop();
    // A repetition of 0 s is raised to 1 s when a cycle starts and is written into `m290`.
    page->Edit21->setText("  0 sec");
    rd->poll.ReadTimerTimer();
    EXPECT_EQ(rd->poll.ReadTimerMode, 1);
    EXPECT_EQ(page->Edit21->text(), "  1 sec");
    EXPECT_EQ(rd->KXnet.m290.u32le(tr290::kRepetitionAt), 1u);
    EXPECT_TRUE(testutil::waitUntil([&] { return device.frameCount() > before; }, 30000));
    const auto frames = framesFrom(device, before);
    ASSERT_FALSE(frames.empty());
    // The cycle opens with a request for page 0x00.
    EXPECT_EQ(requestedPage(frames[0]), 0x00);
}

TEST(AlarmStartup, TheCurrentSettingsFileIsLoadedAtStart)
{
    testutil::TempDir folder;
    std::filesystem::create_directory(folder.path() / "TR290");
    testutil::writeFile(folder.file("TR290/Limit290.ini"),
                        "[Channel 3]\r\nAlarm Code=-2147483647\r\nSync Loss=9\r\n[Project]\r\nRepetition Time (sec)=40\r\n");
    testutil::writeTestSettings(folder.path());
    const QString was = QDir::currentPath();
    // `FormCreate` runs with the temp folder as working directory so that folder's TR290 file is
    // the one loaded; the old directory is restored right after.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.path().string())));
    TFormR w;
    w.FormCreate();
    QDir::setCurrent(was);
    w.FormRd->poll.ReadTimer->stop();
    const TKXnet& k = w.FormRd->KXnet;
    // -2147483647 is 0x80000001 as a 32-bit integer; input 3 is index 2 in `AlarmCodes` and row 4
    // in the grid.
    EXPECT_EQ(k.AlarmCodes[2], 0x80000001u);
    EXPECT_EQ(tr290::limitOf(k.m290, 3, tr290::SyncLoss), 9);
    EXPECT_EQ(w.TabSheet15->StringGrid1->item(4, 5)->text(), " Yes");
    EXPECT_EQ(w.TabSheet15->StringGrid1->item(4, 7)->text(), "x");
    EXPECT_EQ(w.TabSheet15->Edit21->text(), "  40 sec");
}
