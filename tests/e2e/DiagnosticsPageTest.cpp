// The device diagnostics page against the simulated device.

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/DiagnosticsPage.h"
#include "widgets/LevelMeter.h"

using namespace e2e;

namespace {

// End-to-end tests of the diagnostics page against the simulated device. The fixture installs
// scripted dialogs, starts the window and the device, selects the diagnostics page (poll state
// 0x50001), stops the poll timer and marks measurements running. With the timer stopped, a test
// drives each refresh itself: it presses a button, arranges faults in the device's next answers,
// calls ReadTimerTimer once and waits for the answer run. It then checks the report text, the
// status line, the meters and the poll state and interval. Other tests check that the scroll
// position survives a refresh and that Save either writes the memo or reports the failure in the
// status line.
struct DiagnosticsWithDevice : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    DiagnosticsPage* page = nullptr;
    void SetUp() override
    {
        installDialogs(dialogs);
        startBoth();
        w->selectPage(0x50001);
        rd->poll.ReadTimer->stop();
        rd->KXnet.MeasRunning = true;
        page = w->TabSheet4;
    }
};

} // namespace

TEST_F(DiagnosticsWithDevice, RefreshBuildsTheReportOfThreeAnswers)
{
    // The word-dump case expects 525 + 525 + 70 = 1120 lines of the form " W<n>\t", summed over
    // the three answers of one refresh.
    struct Case {
        const char* name;
        bool wrongHead, wordDumps;
        int frames, wordLines;
        bool running = true; // the device reported its measurements running
        int shortAt = 0;     // the answer of the refresh that comes cut short
    } cases[] = {{"measurements not running", false, false, 0, 0, false},
                 {"report", false, false, 3, 0},
                 {"status answer with a wrong head", true, false, 1, 0},
                 {"counter page cut short", false, false, 2, 0, true, 2},
                 {"information table cut short", false, false, 3, 0, true, 3},
                 {"word dumps of each answer", false, true, 3, 525 + 525 + 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->DrawStartMeters();
        page->CheckBox6->setChecked(c.wordDumps);
        rd->KXnet.MeasRunning = c.running;
        // Setting a failure status first makes the next check meaningful: the click must clear it
        // when measurements run, or replace it with the not-running text when they do not.
        rd->setStatus(AnswerProcessor::kNoAnswer, TFormRd::StatusSource::Failure);
        page->DiagnosticButton->click();
        EXPECT_TRUE(c.running ? rd->ComLab->text().isEmpty() : rd->ComLab->text().contains("measurements are not running"));
        // The click puts the poll loop on the diagnostics state with a 200 ms interval, whether or
        // not measurements run.
        EXPECT_EQ(rd->poll.state, 0x50001u);
        EXPECT_EQ(rd->poll.ReadTimer->interval(), 200);
        if (c.wrongHead)
            device.wrongHeadAnswerAt(device.answerCount() + 1);
        if (c.shortAt)
            device.shortAnswerAt(device.answerCount() + c.shortAt);
        const int before = device.frameCount();
        // One tick sends the refresh. Stopping the timer straight after it keeps a second refresh
        // from starting while this one's answers are awaited.
        rd->poll.ReadTimerTimer();
        rd->poll.ReadTimer->stop();
        ASSERT_TRUE(waitForAnswerRun(*rd));
        // The frame count shows where the refresh stopped: 0 when measurements are not running, 1
        // after a wrong head, and 2 when the second answer is cut short.
        EXPECT_EQ(device.frameCount() - before, c.frames);
        const QStringList lines = page->Memo6->toPlainText().split('\n');
        // A wrong head and a cut answer end the report the same way: one exit line and the same
        // status text.
        EXPECT_EQ(lines.count(" False Answer received !    -  Exit!"), c.wrongHead || c.shortAt ? 1 : 0);
        EXPECT_EQ(rd->ComLab->text() == "False answer received !", c.wrongHead || c.shortAt);
        const QStringList words = lines.filter(QRegularExpression("^ W\\d+\\t"));
        EXPECT_EQ(words.size(), c.wordLines);
        // Word 1 shows bytes 0F 00 read high byte first, so 0x0F00 = 3840.
        EXPECT_EQ(words.value(0), c.wordLines ? " W1\th0001\t0F 00\tdec: 3840" : ""); // the answer's bytes 22, 23
        const qsizetype timeAndBoard = lines.filter(QRegularExpression("^ (Device Time|Board) ")).size();
        // Only a cut answer makes this count matter. Cut at the third answer, the earlier answers
        // have already written one Device Time or Board line; cut at the second, none.
        EXPECT_EQ(c.shortAt ? timeAndBoard : 0, c.shortAt == 3 ? 1 : 0) << "device time, board texts";
        // Only a complete report of three answers is checked further.
        if (c.wrongHead || c.shortAt || !c.running)
            continue;
        for (const char* line : {" Serial Number \t\t1 234 567", " Measured Power Supply +2.5 V \t2 497 mV",
                                 " Board Type \tKX-6203A  ", " Board Name: \tRQ-6203 64 Input Transport Stream Analyzer      ",
                                 " Upgrade Date \t2011-03-15  10:30:00"})
            EXPECT_TRUE(lines.contains(line)) << line;
        // The device times come from the counter page the second frame asks for.
        EXPECT_EQ(requestedPage(framesFrom(device, before).at(1)), 0x10);
        // The Device Time line repeats the device time panel's text from its sixteenth character
        // on.
        EXPECT_TRUE(lines.contains(" Device Time \t" + rd->Panel20->text().mid(15))) << rd->Panel20->text().toStdString();
        // Levels: 18020 / 36 - 450, 2497 / 5 - 450, 33060 / 66 - 450; the temperature as it is.
        const QFont f = page->font();
        // Worked level: 18020 / 36 is 500 in integer division, and 500 - 450 = 50.
        EXPECT_EQ(page->Image21->pixmap().toImage(), meter::voltageMeter("+1 802 mV", 50, f));
        EXPECT_EQ(page->Image22->pixmap().toImage(), meter::voltageMeter("+2 497 mV", 49, f));
        EXPECT_EQ(page->Image23->pixmap().toImage(), meter::voltageMeter("+3 306 mV", 50, f));
        EXPECT_EQ(page->Image4->pixmap().toImage(), meter::temperatureMeter("43 C", 43, f));
    }
    // Stopping the automatic refresh sets the 0x1000000 bit on the diagnostics state and returns
    // the timer to 1000 ms.
    page->DiagStopButton->click();
    EXPECT_EQ(page->Label11->text(), "Refresh Diagnostics Automatically - Switched Off");
    EXPECT_EQ(rd->poll.state, 0x1050001u);
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 1000);
}

TEST_F(DiagnosticsWithDevice, RefreshKeepsThePlaceTheOperatorReads)
{
    // The first click starts the automatic refresh; the loop below then runs one refresh per pass.
    page->DiagnosticButton->click();
    QScrollBar* bar = page->Memo6->verticalScrollBar();
    for (int line : {-1, 20, 0}) { // -1: the first report, read before any scrolling
        SCOPED_TRACE(line);
        if (line >= 0)
            bar->setValue(line);
        rd->poll.ReadTimerTimer();
        rd->poll.ReadTimer->stop();
        ASSERT_TRUE(waitForAnswerRun(*rd));
        // The first report, never scrolled, stays at the top (value 0). The later passes keep
        // whatever value was set before the refresh, here 20 and then 0.
        EXPECT_EQ(bar->value(), std::max(line, 0));
    }
}

TEST_F(DiagnosticsWithDevice, SaveWritesTheReportOrSaysWhyNot)
{
    testutil::TempDir dir;
    struct Case {
        const char* name;
        std::string file, status;
    } cases[] = {{"saved", dir.file("diag.txt"), "Comment:"},
                 {"folder missing", dir.file("none/diag.txt"), "Cannot write   " + dir.file("none/diag.txt")}};
    page->Memo6->setPlainText(" Device Diagnostic Report\n Name \t\tRQ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted save dialog returns this path.
        dialogs->files = {c.file};
        w->menuEntry("Save Device Diagnostic as ... (*.txt)")->trigger();
        EXPECT_EQ(dialogs->fileDialogs.back().title, "Save Device Diagnostic as ...");
        EXPECT_EQ(rd->ComLab->text().toStdString(), c.status);
    }
    // Only the first case writes the file; the save adds a final newline after the memo text.
    EXPECT_EQ(testutil::readFile(dir.file("diag.txt")), " Device Diagnostic Report\n Name \t\tRQ\n");
}
