// The TR 101 290 alarm cycle against the simulated device: the exchanges of
// a cycle in order, the alarm report of continuity errors, and lost or false
// answers in the middle of a cycle survived through the watchdog.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/Frames.h"
#include "device/MeasurementCommands.h"
#include "device/WaitCodes.h"
#include "measure/AlarmCycle.h"
#include "measure/AlarmCycleSteps.h"
#include "measure/AlarmReportPage.h"
#include "measure/AlarmSettingsPage.h"
#include "platform/MemStream.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

struct AlarmCycleWithDevice : ::testing::Test {
    std::unique_ptr<sim::Simulator> device;
    std::unique_ptr<TFormR> w;
    TFormRd* rd = nullptr;
    AlarmCycleSteps* steps = nullptr;

    void start(std::vector<int> ccDamage = {})
    {
        sim::Options o = simOptions();
        o.ccDamageInputs = std::move(ccDamage);
        device = std::make_unique<sim::Simulator>(o);
        ASSERT_TRUE(device->start());
        w = std::make_unique<TFormR>();
        w->FormCreate();
        rd = w->FormRd;
        rd->poll.ReadTimer->stop();
        connectTo(*rd, *device);
        rd->poll.hooks.alarmCycleStopped = [] { return false; };
        rd->KXnet.PageIndex = 11;
        w->TabSheet15->Edit21->setText("  10 sec");
        steps = w->TabSheet17->cycle();
        ASSERT_NE(steps, nullptr);
    }
    void TearDown() override
    {
        if (rd)
            steps->WatchdogTimer->stop();
    }

    TKXnet& k() { return rd->KXnet; }
    std::string status() const { return rd->ComLab->text().toStdString(); }
    // The device's last exchange has ended and its answer was processed.
    void waitForExchange() { ASSERT_TRUE(waitForAnswerRun(*rd, 30000)); }
    // One poll tick that starts a cycle, run to its end; the frames the device saw.
    std::vector<sim::Bytes> runCycle()
    {
        const int first = device->frameCount();
        rd->poll.ReadTimerTimer();
        EXPECT_EQ(rd->poll.ReadTimerMode, 1);
        EXPECT_TRUE(testutil::waitUntil([&] { return rd->poll.ReadTimerMode == 0 && !rd->busy(); }, 60000));
        rd->poll.ReadTimer->stop();
        return framesFrom(*device, first);
    }
    sim::Bytes page(uint8_t p) const { return FrameBuilder(kFrameAddress).answerRequest(p).bytes(); }
    sim::Bytes memory(uint32_t p) const { return FrameBuilder(kFrameAddress).memoryRead(p).bytes(); }
    QString cell(int input, int column) const
    {
        const QTableWidgetItem* item = w->TabSheet15->StringGrid1->item(tr290::rowOf(input), column);
        return item ? item->text() : QString("<none>");
    }
};

} // namespace

TEST_F(AlarmCycleWithDevice, CycleExchangesInOrderOnTheFirstAndSecondCycle)
{
    start();
    using namespace tr290;
    auto& codes = k().AlarmCodes;
    codes[1] = kTested | 1u << SearchPid;                            // input 2
    codes[2] = 1u << PidPackets | 1u << WatchedPid | 1u << AppearPid; // input 3
    codes[4] = 1u << CrcError;                                       // input 5
    codes[8] = 1u << PidCcError;                                     // input 9
    codes[63] = 1u << AppearPid;                                     // input 64
    for (int c = 1; c <= 64; ++c) {
        setLimit(k().m290, c, SearchPid, 100);
        setLimit(k().m290, c, WatchedPid, 101);
        setLimit(k().m290, c, AppearPid, 8189);
    }
    const std::vector<sim::Bytes> reads = {
        memory(256 + 3),  memory(512 + 3),  // search PID 100 of inputs 2 and 3
        memory(4 * 256),                    // PIDs 0..31 of input 5
        memory(512 + 3),  memory(2048 + 3), // watched PID 101 of inputs 3 and 9
        memory(512 + 255), memory(63 * 256 + 255), // appear PID 8189 of inputs 3 and 64
    };

    std::vector<sim::Bytes> first = {buildStatusRequest(kFrameAddress),
                                     FrameBuilder(kFrameAddress).sdramErase().answerRequest(0).bytes(),
                                     FrameBuilder(kFrameAddress).counterReset(0x00FF).answerRequest(0).bytes(),
                                     page(0x13), page(0x14), page(0x10)};
    first.insert(first.end(), reads.begin(), reads.end());
    EXPECT_EQ(runCycle(), first);
    EXPECT_EQ(k().WaitCode, wcAlarmCycleDone);
    EXPECT_EQ(w->TabSheet17->Label96->text(), "Cycle Number: 0");
    EXPECT_EQ(lampColor(w->TabSheet15->Panel69), tColor(0x108020));
    EXPECT_TRUE(rd->Panel20->text().startsWith("  PC Time: "));
    EXPECT_EQ(w->TabSheet17->Memo11->blockCount(), 8);
    EXPECT_EQ(k().m290.u32le(kCycleNumberAt), 1u);
    EXPECT_EQ(k().SdramIndex, 1);

    std::vector<sim::Bytes> second = {buildStatusRequest(kFrameAddress), page(0x13), page(0x14), page(0x10)};
    second.insert(second.end(), reads.begin(), reads.end());
    EXPECT_EQ(runCycle(), second);
    EXPECT_EQ(w->TabSheet17->Label96->text(), "Cycle Number: 1");
    EXPECT_EQ(w->TabSheet17->Memo11->blockCount(), 8);
    // The measured data are shown in the grid.
    EXPECT_EQ(cell(2, 14), " PID: 100");
    EXPECT_EQ(cell(3, 24).left(5), " 101 ");
    EXPECT_EQ(cell(1, 14), "");
    EXPECT_TRUE(cell(1, 22).endsWith(" kbps"));
    EXPECT_EQ(cell(1, 32), " ");

    // The end of a cycle leaves the limits the operator is editing alone.
    w->TabSheet15->ViewAlarmSettingsSButton15->click();
    w->TabSheet15->StringGrid1->item(rowOf(2), limitColumn(CcError))->setText(" 77 typed");
    runCycle();
    EXPECT_EQ(cell(2, limitColumn(CcError)), " 77 typed");
}

TEST_F(AlarmCycleWithDevice, PidChangedBetweenCyclesIsAskedAndShownAtItsNewPid)
{
    using namespace tr290;
    start();
    auto dialogs = std::make_shared<ScriptedDialogs>();
    installDialogs(dialogs);
    testutil::TempDir folder;
    std::filesystem::create_directory(folder.path() / "TR290");
    k().ProgramDir = folder.path().string();
    // Input 3 searches and watches PID 1024, which its stream does not carry, and counts CRC errors:
    // code 0x80000290 (tested, bits 4, 7 and 9).
    testutil::writeFile(folder.file("TR290/Limit290.ini"), "[Channel 3]\r\nAlarm Code=-2147482992\r\n"
                                                          "Table Error - PID=1024\r\nPID Scrambled=1024\r\n");
    AlarmSettingsPage* page = w->TabSheet15;
    rd->poll.hooks.alarmCycleStopped = [page] { return page->stopFlag() == 1; };
    page->ViewAlarmSettingsSButton15->click();
    page->SpeedButton4->click();
    runCycle();
    runCycle();
    // Each row: Stop, a new PID typed in the settings, Apply, Continue. The stream of input 3
    // carries PID 512 (0x200) at 1180 packets a second.
    struct Case {
        const char* name;
        int check;
        uint32_t searchPage, watchedPage; // the pages of PIDs 0..31 (the CRC pass) come between them
        int shownColumn;
        const char* shownPid;
        int measuredColumn;
        const char* measuredBefore; // what the column shows for the PID it no longer reads
    } cases[] = {
        {"watched PID 1024 to 512", WatchedPid, 2 * 256 + 32, 2 * 256 + 16, 24, " 512 Free", 28, " 0 kbps"},
        {"search PID 1024 to 512", SearchPid, 2 * 256 + 16, 2 * 256 + 16, 14, " PID: 512", 16, " Not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->Stop290_Button->click();
        page->ViewAlarmSettingsSButton15->click();
        w->TabSheet15->StringGrid1->item(rowOf(3), limitColumn(c.check))->setText("512");
        dialogs->answers = {Dialogs::Answer::Yes};
        page->Write290LButton->click();
        page->SpeedButton4->click();
        page->Continue290_Button->click();
        rd->poll.ReadTimer->stop();
        for (int cycle = 0; cycle < 2; ++cycle) {
            const uint64_t since = device->deviceClock();
            ASSERT_TRUE(testutil::waitUntil([&] { return device->deviceClock() > since + 200 * TicksPerMs; }, 20000));
            std::vector<uint32_t> pages;
            for (const sim::Bytes& f : runCycle())
                if (memoryReadPage(f) != 0xFFFFFFFF)
                    pages.push_back(memoryReadPage(f));
            EXPECT_EQ(pages, (std::vector<uint32_t>{c.searchPage, 2 * 256, c.watchedPage})) << "cycle " << cycle;
        }
        EXPECT_EQ(cell(3, c.shownColumn).toStdString(), c.shownPid);
        EXPECT_NE(cell(3, c.measuredColumn).toStdString(), c.measuredBefore) << "the new PID's packets are counted";
    }
}

TEST_F(AlarmCycleWithDevice, ContinuityErrorsOfOneInputAreReported)
{
    installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 9, 10, 30, 15, 0}));
    start({3});
    for (int c = 1; c <= 8; ++c) {
        k().AlarmCodes[static_cast<size_t>(c - 1)] = tr290::kTested | 1u << tr290::CcError;
        tr290::setLimit(k().m290, c, tr290::CcError, 0);
    }
    runCycle();
    runCycle();
    // The damaged input loses continuity twice a second of device time.
    const uint64_t since = device->deviceClock();
    ASSERT_TRUE(testutil::waitUntil([&] { return device->deviceClock() > since + 1200 * TicksPerMs; }, 20000));
    runCycle();
    EXPECT_EQ(w->TabSheet17->Label96->text(), "Cycle Number: 2");

    const QStringList lines = w->TabSheet17->Memo11->toPlainText().split('\n');
    int reported = 0;
    for (const QString& line : lines) {
        if (!line.startsWith(" Ch "))
            continue;
        ASSERT_TRUE(line.startsWith(" Ch 3\t")) << line.toStdString();
        const qsizetype at = line.indexOf("CC Error: ");
        ASSERT_GE(at, 0) << line.toStdString();
        EXPECT_GT(line.mid(at + 10).section('\t', 0, 0).toInt(), 0) << line.toStdString();
        ++reported;
    }
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(lines.last(), "---------------------------------------------------");
    EXPECT_GT(tr290::low31(k().m290.u32le(tr290::measuredAt(3, tr290::CcError))), 0);
    EXPECT_EQ(k().m290.u32le(tr290::measuredAt(4, tr290::CcError)), 0u);
    // The report starts when the first cycle started.
    EXPECT_TRUE(lines[3].startsWith(" Start Time: \t\t2026-12-09  10:30:15\t")) << lines[3].toStdString();
    installClock(std::make_shared<SystemClock>());

    // After an erase the next cycle measures and reports nothing: its counters only start again.
    const uint32_t measured = k().m290.u32le(tr290::measuredAt(3, tr290::CcError));
    ASSERT_TRUE(rd->sendCommand(wcEraseCounters, 100, buildEraseCountersFrame(kFrameAddress)));
    waitForExchange();
    runCycle();
    EXPECT_EQ(w->TabSheet17->Memo11->toPlainText().split('\n'), lines);
    EXPECT_EQ(k().m290.u32le(tr290::measuredAt(3, tr290::CcError)), measured);
}

TEST_F(AlarmCycleWithDevice, LostAndFalseAnswersAreRepeatedByTheWatchdog)
{
    start();
    k().AlarmCodes[1] = tr290::kTested | 1u << tr290::SearchPid;
    tr290::setLimit(k().m290, 2, tr290::SearchPid, 0);
    // Cycle 0: status, erase, reset, 0x13, 0x14 - whose answer is lost.
    device->dropAnswerAt(device->answerCount() + 5);
    const int first = device->frameCount();
    rd->poll.ReadTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return k().WaitCode == wcAlarmCounters2 && !rd->busy(); }, 30000));
    EXPECT_EQ(rd->poll.ReadTimerMode, 1);
    EXPECT_TRUE(steps->WatchdogTimer->isActive());
    EXPECT_GT(steps->WatchdogTimer->interval(), rd->link.answerWaitMs);
    steps->WatchdogTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return rd->poll.ReadTimerMode == 0 && !rd->busy(); }, 30000));
    EXPECT_EQ(k().WaitCode, wcAlarmCycleDone);
    const auto frames = framesFrom(*device, first);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[4], page(0x14));
    EXPECT_EQ(frames[5], page(0x14));
    EXPECT_EQ(frames[7], memory(256));
    EXPECT_FALSE(steps->WatchdogTimer->isActive());

    // A short answer to page 0x13 is not read; the request is repeated and the cycle ends.
    device->shortAnswerAt(device->answerCount() + 2);
    const std::vector<uint8_t> before = k().m290.bytes(0, tr290::kDataBaseSize);
    rd->poll.ReadTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return k().WaitCode == wcAlarmCounters1 && !rd->busy(); }, 30000));
    EXPECT_EQ(status(), AlarmCycleSteps::kFalseAnswerText);
    EXPECT_EQ(k().m290.bytes(0, tr290::kDataBaseSize), before);
    steps->WatchdogTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return rd->poll.ReadTimerMode == 0 && !rd->busy(); }, 30000));
    EXPECT_EQ(w->TabSheet17->Label96->text(), "Cycle Number: 1");

    // A PID page of the wrong size is not read either.
    device->shortAnswerAt(device->answerCount() + 5);
    rd->poll.ReadTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return k().WaitCode == wcAlarmSearchPidPage && !rd->busy(); }, 30000));
    EXPECT_EQ(status(), AlarmCycleSteps::kFalseAnswerText);
    EXPECT_EQ(rd->poll.ReadTimerMode, 1);
    steps->WatchdogTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return rd->poll.ReadTimerMode == 0 && !rd->busy(); }, 30000));
    EXPECT_EQ(w->TabSheet17->Label96->text(), "Cycle Number: 2");
}

TEST_F(AlarmCycleWithDevice, CycleIsAbandonedAfterThreeFailedRepeats)
{
    start();
    k().m290.putU32le(tr290::kCycleNumberAt, 5);
    // Status, then page 0x13 and its three repeats are lost.
    for (int n = 2; n <= 5; ++n)
        device->dropAnswerAt(device->answerCount() + n);
    const int first = device->frameCount();
    rd->poll.ReadTimerTimer();
    for (int repeat = 0; repeat <= AlarmCycleSteps::kMaxRepeats; ++repeat) {
        ASSERT_TRUE(testutil::waitUntil([&] { return k().WaitCode == wcAlarmCounters1 && !rd->busy(); }, 30000));
        EXPECT_EQ(rd->poll.ReadTimerMode, 1) << repeat;
        steps->WatchdogTimerTimer();
    }
    EXPECT_EQ(rd->poll.ReadTimerMode, 0);
    EXPECT_FALSE(rd->busy());
    EXPECT_EQ(status(), AlarmCycleSteps::kAbandonedText);
    EXPECT_EQ(framesFrom(*device, first).size(), 5u);
    EXPECT_EQ(k().m290.u32le(tr290::kCycleNumberAt), 5u);
    // The next tick starts a fresh cycle, which runs to its end.
    runCycle();
    EXPECT_EQ(k().WaitCode, wcAlarmCycleDone);
    EXPECT_EQ(k().m290.u32le(tr290::kCycleNumberAt), 6u);
}

TEST_F(AlarmCycleWithDevice, WatchdogLeavesOtherExchangesAloneAndTakesALostStart)
{
    start();
    k().m290.putU32le(tr290::kCycleNumberAt, 3);
    // The poll loop's start request is lost: the next tick hands it to the watchdog.
    device->dropAnswerAt(device->answerCount() + 1);
    rd->poll.ReadTimerTimer();
    waitForExchange();
    EXPECT_EQ(k().WaitCode, wcAlarmCycle);
    EXPECT_FALSE(steps->WatchdogTimer->isActive());
    rd->poll.ReadTimerTimer();
    steps->watchPollStart();
    EXPECT_TRUE(steps->WatchdogTimer->isActive());
    steps->WatchdogTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return rd->poll.ReadTimerMode == 0 && !rd->busy(); }, 30000));
    EXPECT_EQ(k().m290.u32le(tr290::kCycleNumberAt), 4u);

    // A lost answer, then another page's exchange: the watchdog sends nothing and gives the cycle up.
    device->dropAnswerAt(device->answerCount() + 2);
    rd->poll.ReadTimerTimer();
    ASSERT_TRUE(testutil::waitUntil([&] { return k().WaitCode == wcAlarmCounters1 && !rd->busy(); }, 30000));
    k().WaitCode = wcTraffic;
    const int frames = device->frameCount();
    steps->WatchdogTimerTimer();
    EXPECT_EQ(device->frameCount(), frames);
    EXPECT_EQ(k().WaitCode, wcTraffic);
    EXPECT_EQ(rd->poll.ReadTimerMode, 0);
}

TEST_F(AlarmCycleWithDevice, ReportPageComponentsAndClearing)
{
    start();
    QWidget* page = w->TabSheet17;
    struct Box {
        const char* name;
        const char* caption;
    } boxes[] = {{"CheckBox30", "Separated Cycle"}, {"CheckBox95", "Beep"}};
    for (const Box& b : boxes) {
        auto* box = page->findChild<QCheckBox*>(b.name);
        ASSERT_NE(box, nullptr) << b.name;
        EXPECT_EQ(box->text(), b.caption);
        EXPECT_TRUE(box->isChecked()) << b.name;
    }
    const Box buttons[] = {{"ClearAlarmReportButton", "Clear Alarm Report"},
                           {"Button21", "Restart"},
                           {"Button20", "Stop"},
                           {"Button22", "Continue"}};
    for (const Box& b : buttons) {
        auto* button = page->findChild<QPushButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.caption);
    }
    ASSERT_NE(page->findChild<QLabel*>("Label96"), nullptr);
    auto* memo = page->findChild<QPlainTextEdit*>("Memo11");
    ASSERT_NE(memo, nullptr);

    // A cleared report writes its header again at the next cycle; the settings page's Restart clears it too.
    runCycle();
    EXPECT_EQ(memo->blockCount(), 8);
    page->findChild<QPushButton*>("ClearAlarmReportButton")->click();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    runCycle();
    EXPECT_TRUE(memo->toPlainText().startsWith("\t\t\tTransport Stream Error Report\n"));
    ASSERT_TRUE(w->TabSheet15->clearAlarmReport);
    w->TabSheet15->clearAlarmReport();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
}
