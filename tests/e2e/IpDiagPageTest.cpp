// The IP network diagnostics page against the simulated device: the poll
// loop's two part reads become the report, the counter reset and the report file.

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/Frames.h"
#include "measure/IpDiagPage.h"

using namespace e2e;

namespace {

struct IpDiagWithDevice : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutil::TempDir folder;
    IpDiagPage* page = nullptr;

    void SetUp() override
    {
        installDialogs(dialogs);
        startBoth();
        rd->KXnet.MeasRunning = true;
        w->selectPage(4);
        page = w->TabSheet11;
        page->ContinueButton3->click();
        rd->poll.ReadTimer->stop();
    }
    // One poll tick and its answer, with what the operator does meanwhile; the answer as the program took it.
    std::vector<uint8_t> tick(int answerPage, const std::function<void()>& meanwhile = [] {})
    {
        const int before = device.frameCount();
        rd->poll.ReadTimerTimer();
        meanwhile();
        EXPECT_TRUE(waitForAnswerRun(*rd));
        rd->poll.ReadTimer->stop();
        const auto frames = framesFrom(device, before);
        EXPECT_TRUE(!frames.empty() && requestedPage(frames[0]) == answerPage);
        return {rd->KXnet.AnswerStream.data(), rd->KXnet.AnswerStream.data() + rd->KXnet.AnswerSize};
    }
    QStringList memo() const { return page->Memo8->toPlainText().split('\n'); }
};

} // namespace

TEST_F(IpDiagWithDevice, PartsBecomeTheReportResetAndReportFile)
{
    TKXnet& k = rd->KXnet;
    device.shortAnswerAt(device.answerCount() + 1);
    tick(0x11);
    EXPECT_EQ(rd->ComLab->text(), "False answer received !");
    EXPECT_EQ(page->Memo8->toPlainText(), "");
    EXPECT_EQ(k.PageIndex, 4) << "the same part is asked for again";

    const std::vector<uint8_t> first = tick(0x11);
    EXPECT_EQ(k.PageIndex, 0x104);
    EXPECT_EQ(page->Memo8->toPlainText(), " Reading Data Base ...");
    rd->setStatus("");
    page->secondPartAnswer(); // the first part's answer once more is no second part
    EXPECT_EQ(rd->ComLab->text(), "False answer received !");
    EXPECT_EQ(k.PageIndex, 0x104);
    EXPECT_EQ(page->Memo8->toPlainText(), " Reading Data Base ...");

    tick(0x12);
    EXPECT_EQ(k.PageIndex, 4);
    const QStringList report = memo();
    ASSERT_EQ(report.size(), 3 + 60 * 13 + 4 * 7 + 3);
    ASSERT_EQ(first[26 + 8 + 2] & 0x3F, 0) << "input 1's format code 64 in bits 32..45";
    ASSERT_EQ(first[26 + 8 + 3], 64);
    // Input 1's time to live: maximum in byte 34, minimum in byte 35.
    const auto ttl = [](const char* which, int v) {
        const QString hex = QString::number(v, 16).toUpper().rightJustified(2, '0');
        return QString(" Time to Live %1  \t\t\th%2   %3").arg(which, hex).arg(v);
    };
    EXPECT_EQ(report[5], ttl("min", first[35]));
    EXPECT_EQ(report[6], ttl("max", first[34]));
    EXPECT_EQ(report[9], " UDP Packet Format \t\t7 × 188 Byte/Packet");
    const qsizetype asi = 3 + 60 * 13;
    EXPECT_TRUE(report[asi].startsWith(" Channel 61\t\t\tASI 1\t\t\t\tUser Name: "));
    EXPECT_EQ(report[asi + 4], " ASI Packet Format \t\t1 × 188 Byte/Packet");
    EXPECT_TRUE(report[asi + 5].startsWith(" Last Error Time Stamp"));

    const std::string file = folder.file("diag.txt");
    dialogs->files = {file, file, folder.file("none.txt")};
    w->menuEntry("Save IP Network Diagnostics as ...")->trigger();
    const std::string saved = testutil::readFile(file);
    EXPECT_NE(saved.find("7 \xD7 188"), std::string::npos) << "the multiplication sign is one byte";
    page->Memo8->clear();
    w->menuEntry("Load IP Network Diagnostics from ... (*.txt)")->trigger();
    EXPECT_TRUE(memo() == report) << "the report comes back as saved";
    EXPECT_EQ(rd->ComLab->text().toStdString(), "Data Source: " + file);
    EXPECT_EQ(page->Label91->text().toStdString(), "Diagnostic Report from " + file);
    w->menuEntry("Load IP Network Diagnostics from ... (*.txt)")->trigger();
    EXPECT_EQ(rd->ComLab->text().toStdString(), "Cannot open  " + folder.file("none.txt"));
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Save IP Network Diagnostic as ...");
    EXPECT_EQ(dialogs->fileDialogs[1].title, "Load IP Network Diagnostics file from ... (*.txt)");
    EXPECT_EQ(rd->poll.state & PollLoop::kStopRequested, PollLoop::kStopRequested) << "a load stops the refresh";
    page->ContinueButton3->click();
    tick(0x11, [&k] { k.PageIndex = 2; });
    EXPECT_EQ(k.PageIndex, 2) << "the operator left the page before the answer";

    const int sent = device.frameCount();
    page->Button14->click();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    const Bytes reset = FrameBuilder(k.FrameAddress).counterReset(0x003C).answerRequest(0x12).bytes();
    EXPECT_EQ(framesFrom(device, sent), std::vector<sim::Bytes>{reset});
    EXPECT_EQ(rd->poll.state & PollLoop::kStopRequested, PollLoop::kStopRequested);
}
