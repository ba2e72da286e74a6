// The IP network diagnostics page against the simulated device.
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/Frames.h"
#include "measure/IpDiagPage.h"
#include "measure/IpDiagReport.h"
#include "widgets/Palette.h"

using namespace e2e;

// Scripted dialogs answer each file dialog in turn from `files` and record each dialog's title in
// `fileDialogs`, so saving and loading run without an operator.
TEST_F(WindowAndDevice, IpDiagnosticsPartsBecomeTheReportResetAndReportFile)
{
    auto dialogs = std::make_shared<ScriptedDialogs>();
    installDialogs(dialogs);
    startBoth();
    TKXnet& k = rd->KXnet;
    k.MeasRunning = true;
    w->selectPage(4);
    IpDiagPage* page = w->TabSheet11;
    const auto memo = [page] { return page->Memo8->toPlainText(); };
    // One poll tick and its answer, with what the operator does meanwhile.
    const auto tick = [&](const std::function<void()>& meanwhile) {
        // Continue asks for the next part, and one timer tick is run by hand; the timer is then
        // stopped so that no further poll adds frames or changes PageIndex while the answer is
        // checked.
        page->ContinueButton3->click();
        rd->poll.ReadTimerTimer();
        meanwhile();
        EXPECT_TRUE(waitForAnswerRun(*rd));
        rd->poll.ReadTimer->stop();
        // The answer is copied out of AnswerStream, AnswerSize bytes long, because the next tick
        // overwrites it.
        return std::vector<uint8_t>(k.AnswerStream.data(), k.AnswerStream.data() + k.AnswerSize);
    };
    // Only the next answer is cut short, so the first tick reports a false answer and asks for
    // page 4 again.
    device.shortAnswerAt(device.answerCount() + 1);
    tick([] {});
    EXPECT_EQ(rd->ComLab->text() + memo(), "False answer received !");
    EXPECT_EQ(k.PageIndex, 4) << "the same part is asked for again";
    const std::vector<uint8_t> first = tick([] {});
    // A good first part moves PageIndex to 0x104, which is page 4 with 0x100 added, and the second
    // part is asked for next.
    EXPECT_EQ(k.PageIndex, 0x104);
    rd->setStatus("");
    // The first part's answer is still in AnswerStream when this is called, so the page only notes
    // "Reading Data Base ..." and PageIndex stays 0x104.
    page->secondPartAnswer(); // the first part's answer is no second part
    EXPECT_EQ(rd->ComLab->text() + memo(), "False answer received ! Reading Data Base ...");
    EXPECT_EQ(k.PageIndex, 0x104);
    EXPECT_EQ(tick([] {})[23], 0x12);
    EXPECT_EQ(lampColor(rd->Panel20), rgb(0x60D040)) << "a device time that is a date";
    EXPECT_EQ(k.PageIndex, 4);
    const QStringList report = memo().split('\n');
    // There are 3 header lines, 60 channels of 13 lines each, 4 channels of 7 lines each and 3
    // closing lines; so report[783] = 3 + 60 × 13 is where channel 61 begins, and report[787] is 4
    // lines into it.
    ASSERT_EQ(report.size(), 3 + 60 * 13 + 4 * 7 + 3);
    ASSERT_EQ(first[26 + 8 + 3], 64) << "input 1: seven 188-byte packets a datagram";
    // Input 1's time to live: maximum in byte 34, minimum in byte 35.
    const auto ttl = [](int v) { return QString("  \t\t\th%1   %2").arg(QString::number(v, 16).toUpper()).arg(v); };
    EXPECT_EQ(report[5] + report[6], " Time to Live min" + ttl(first[35]) + " Time to Live max" + ttl(first[34]));
    EXPECT_EQ(report[9], " UDP Packet Format \t\t7 × 188 Byte/Packet");
    EXPECT_TRUE(report[783].startsWith(" Channel 61\t\t\tASI 1\t\t\t\tUser Name: "));
    EXPECT_EQ(report[787], " ASI Packet Format \t\t1 × 188 Byte/Packet");
    testutil::TempDir folder;
    const std::string file = folder.file("diag.txt");
    const std::string other = folder.file("other.txt"), longer = folder.file("long.txt");
    testutil::writeFile(other, " PID Analyzer Report\n");
    // This file has the right heading, but the padding makes it longer than
    // ipdiag::kMaxReportBytes.
    testutil::writeFile(longer, " IP Network Diagnostics" + std::string(ipdiag::kMaxReportBytes, ' '));
    // Files are handed out in order: the save, a good load, a load with the wrong heading, a load
    // that is too long, and a load of a file that does not exist.
    dialogs->files = {file, file, other, longer, folder.file("none.txt")};
    w->menuEntry("Save IP Network Diagnostics as ...")->trigger();
    EXPECT_NE(testutil::readFile(file).find("7 \xC3\x97 188"), std::string::npos) << "a text report for people";
    page->Memo8->clear();
    w->menuEntry("Load IP Network Diagnostics from ... (*.txt)")->trigger();
    EXPECT_TRUE(memo().split('\n') == report);
    EXPECT_EQ(page->Label91->text().toStdString(), "Diagnostic Report from " + file);
    // A refused load names its reason in the status and leaves the loaded report in the memo as it
    // was.
    for (const std::string& refused : {"Not an IP Network Diagnostics report:  " + other,
                                       longer + " is too large for an IP Network Diagnostics report"}) {
        w->menuEntry("Load IP Network Diagnostics from ... (*.txt)")->trigger();
        EXPECT_TRUE(rd->ComLab->text().toStdString() == refused && memo().split('\n') == report) << refused;
    }
    w->menuEntry("Load IP Network Diagnostics from ... (*.txt)")->trigger();
    EXPECT_EQ(rd->ComLab->text().toStdString(), "Cannot open  " + folder.file("none.txt"));
    EXPECT_EQ(dialogs->fileDialogs[0].title + dialogs->fileDialogs[1].title,
              "Save IP Network Diagnostic as ...Load IP Network Diagnostics file from ... (*.txt)");
    // The page is switched while the answer is awaited, and the answer must not switch it back.
    tick([&k] { k.PageIndex = 2; });
    EXPECT_EQ(k.PageIndex, 2) << "the operator left the page before the answer";
    const int sent = device.frameCount();
    page->Button14->click();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    // Button14 sends exactly one frame, which resets the counters under mask 0x003C and asks for
    // answer 0x12.
    const Bytes reset = FrameBuilder(k.FrameAddress).counterReset(0x003C).answerRequest(0x12).bytes();
    EXPECT_EQ(framesFrom(device, sent), std::vector<sim::Bytes>{reset});
}
