/*
 * Drives the poll loop's timer tick by hand against the simulated device. For each page index and
 * state word it checks which frames go out, which wait code is set and which timer interval
 * follows. The fixture's tick writes the page index and state, then calls ReadTimerTimer once.
 * framesOfTick waits for that exchange to end and stops the timer, so no further tick adds frames.
 * A fixed clock makes the shown PC time predictable. The other tests cover input range checks, who
 * may replace the status text, silence during open exchanges, link failures and recovery, the
 * automatic counter reset, one-touch steps and the alarm cycle.
 */
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUdpSocket>
#include <functional>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "analysis/PsiConfigPage.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "device/ConfigPage.h"
#include "measure/AlarmSettingsPage.h"
#include "ui/Base1.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

struct PollWithDevice : WindowAndDevice {
    PollLoop* poll = nullptr;
    // A fixed clock, so the PC time text and PcTime are known in advance.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(DateParts{2026, 12, 9, 10, 30, 0, 0});

    void SetUp() override
    {
        installClock(clock);
        startBoth();
        poll = &rd->poll;
        rd->KXnet.Channel = 3;
        // With measurements running, pages that poll do send; several cases turn this off to show
        // that they then send nothing.
        rd->KXnet.MeasRunning = true;
    }
    // Restores the system clock so the fixed time does not carry over into later tests.
    void TearDown() override { installClock(std::make_shared<SystemClock>()); }

    // One tick as the timer would run it, with the page code and state word the page switch left.
    void tick(int pageIndex, uint32_t state)
    {
        rd->KXnet.PageIndex = pageIndex;
        poll->state = state;
        // Calls the slot directly, so the test decides when each tick happens.
        poll->ReadTimerTimer();
    }
    // Frames the tick made the device see, once its exchange has ended.
    std::vector<sim::Bytes> framesOfTick(int before)
    {
        EXPECT_TRUE(waitForAnswerRun(*rd));
        // The tick may restart the timer. Stopping it keeps a later real tick from adding frames
        // to the ones counted.
        poll->ReadTimer->stop();
        return framesFrom(device, before);
    }
};

} // namespace

TEST_F(PollWithDevice, EachPageSendsItsRequest)
{
    struct Case {
        const char* name;
        int pageIndex;
        uint32_t state;
        int answerPage;     // status request page, or -1 for a ring read
        uint32_t ringStart; // first memory page of a ring read
        int waitCode;
        int interval;
    } cases[] = {
        {"diagnostics", 0x50001, 0x50001, 0x00, 0, wcDiagReport, 2000},
        {"traffic", 2, 2, 0x10, 0, wcTraffic, 1000},
        {"input data rate", 3, 3, 0x10, 0, wcInputDataRate, 1000},
        {"IP diagnostics part 1", 4, 4, 0x11, 0, wcIpDiag1, 1000},
        {"IP diagnostics part 2", 0x104, 4, 0x12, 0, wcIpDiag2, 3000},
        {"arrival time", 7, 7, -1, 0x16000 + 2 * 128, wcArrivalTime, -1},
        {"PCR", 8, 8, -1, 0x14000 + 2 * 128, wcPcrData, 1800},
    };
    for (const auto& c : cases) {
        // A marker interval, so a case with interval -1 can show the tick left it untouched.
        poll->ReadTimer->setInterval(777);
        const int before = device.frameCount();
        tick(c.pageIndex, c.state);
        EXPECT_EQ(rd->KXnet.WaitCode, c.waitCode) << c.name;
        EXPECT_EQ(poll->ReadTimer->interval(), c.interval < 0 ? 777 : c.interval) << c.name;
        auto frames = framesOfTick(before);
        ASSERT_FALSE(frames.empty()) << c.name;
        if (c.answerPage >= 0) {
            // The diagnostics report goes on with the counter page and the information table.
            const bool report = c.waitCode == wcDiagReport;
            ASSERT_EQ(frames.size(), report ? 3u : 1u) << c.name;
            EXPECT_EQ(frames[0], buildStatusRequest(kFrameAddress, static_cast<uint8_t>(c.answerPage))) << c.name;
            if (report) {
                EXPECT_EQ(requestedPage(frames[1]), 0x10) << c.name;
                EXPECT_EQ(frames[2], buildDitRequest(kFrameAddress)) << c.name;
            }
        } else {
            // A whole PCR read is followed by the request of the device time.
            const bool pcr = c.waitCode == wcPcrData;
            // A ring read has 130 frames: a status request for page 4, 128 memory pages, then page
            // 4 again. The PCR read adds the device time request as frame 131.
            ASSERT_EQ(frames.size(), pcr ? 131u : 130u) << c.name;
            EXPECT_EQ(requestedPage(frames[0]), 4) << c.name;
            EXPECT_EQ(requestedPage(frames[129]), 4) << c.name;
            if (pcr) {
                EXPECT_EQ(requestedPage(frames[130]), 0x10) << c.name;
            }
            // Each input has 128 pages in the ring, so for input 3 the PCR read starts at 0x14000
            // + 256 = 0x14100 and ends at 0x1417F.
            EXPECT_EQ(memoryReadPage(frames[1]), c.ringStart) << c.name;
            EXPECT_EQ(memoryReadPage(frames[128]), c.ringStart + 127) << c.name;
        }
    }
}

// Each case must leave no exchange open and the frame count unchanged. The timer is stopped after
// each tick so it cannot fire between cases.
TEST_F(PollWithDevice, PagesThatSendNothing)
{
    struct Case {
        const char* name;
        int pageIndex;
        uint32_t state;
        bool running;
    } cases[] = {
        {"measuring platform", 0, 0, true},
        {"configuration", 1, 1, true},
        {"diagnostics, measurements stopped", 0x50001, 0x50001, false},
        {"diagnostics stopped", 0x50001, 0x1050001, true},
        {"traffic stopped", 2, 2 | PollLoop::kStopRequested, true},
        {"traffic, measurements stopped", 2, 2, false},
        {"input data rate stopped", 3, 3 | PollLoop::kStopRequested, true},
        {"input data rate, other sub-state", 3, 0x30003, true},
        {"IP diagnostics, measurements stopped", 4, 4, false},
        {"IP diagnostics, other part", 0x204, 4, true},
        {"PID analyzer", 5, 5, true},
        {"PSI analyzer", 6, 6, true},
        {"arrival time stopped", 7, 0x1000007, true},
        {"PCR stopped", 8, 0x1000008, true},
        {"elementary stream", 9, 0, true},
        {"TS report", 12, 0, true},
        {"reserved", 13, 0, true},
        {"help", 14, 0, true},
        {"one touch idle", 15, 0x0F, true},
        {"no page", 16, 0, true},
    };
    for (const auto& c : cases) {
        rd->KXnet.MeasRunning = c.running;
        const int before = device.frameCount();
        tick(c.pageIndex, c.state);
        EXPECT_FALSE(rd->busy()) << c.name;
        EXPECT_EQ(device.frameCount(), before) << c.name;
        poll->ReadTimer->stop();
    }
}

TEST_F(PollWithDevice, InputsOutsideTheDeviceAreRefused)
{
    // The memory pages of an input follow from its number: a number outside
    // 1..64 would read another input's pages or the areas before them.
    struct Case {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"arrival time tick", [&] { tick(7, 7); }},
        {"PCR tick", [&] { tick(8, 8); }},
        {"PID analyzer page switch",
         [&] {
             w->TabSheet1->CheckBox96->setChecked(true);
             w->selectPage(0);
             w->selectPage(5);
         }},
        {"PSI capture refresh", [&] { w->TabSheet12->RefreshPSIButton6->click(); }},
    };
    for (const auto& c : cases) {
        // 0 and 65 lie just outside 1..64, and -1 checks a negative number.
        for (int input : {0, 65, -1}) {
            rd->KXnet.Channel = input;
            // The wait code is cleared first, so any wait code set by a start would show.
            rd->KXnet.WaitCode = 0;
            const int before = device.frameCount();
            c.start();
            EXPECT_FALSE(rd->busy()) << c.name << " " << input;
            EXPECT_EQ(rd->KXnet.WaitCode, 0) << c.name << " " << input;
            EXPECT_EQ(rd->ComLab->text().toStdString(),
                      "Input " + std::to_string(input) + " is not an input of the device (1..64)")
                << c.name;
            EXPECT_EQ(device.frameCount(), before) << c.name << " " << input;
            poll->ReadTimer->stop();
        }
    }
    // Inputs 1 and 64 are read. The device may take long for the first read
    // of an input's stream on a busy machine; no answer is lost here.
    rd->link.answerWaitMs = 10000;
    // Both ends of the range pass: each gives the full 131-frame PCR read starting at that input's
    // own PCR area.
    for (int input : {1, 64}) {
        rd->KXnet.Channel = input;
        const int before = device.frameCount();
        tick(8, 8);
        auto frames = framesOfTick(before);
        ASSERT_EQ(frames.size(), 131u) << input;
        EXPECT_EQ(memoryReadPage(frames[1]), mm::pcrData(input)) << input;
    }
}

TEST_F(PollWithDevice, ShowsThePcTime)
{
    // Page 0 with state 0 sends nothing, but it still shows the PC time, stores it as days in
    // PcTime and keeps the timer running at 1000 ms.
    tick(0, 0);
    EXPECT_EQ(rd->Panel20->text(), "  PC Time: 2026-12-09  10:30:00");
    EXPECT_DOUBLE_EQ(rd->KXnet.PcTime, datePartsToDays(clock->now()));
    EXPECT_TRUE(poll->ReadTimer->isActive());
    EXPECT_EQ(poll->ReadTimer->interval(), 1000);

    rd->Panel20->setText("untouched");
    poll->ReadTimer->setInterval(555);
    tick(6, 6); // the PSI analyzer page and pages above 15 leave everything as it is
    tick(17, 0);
    EXPECT_EQ(rd->Panel20->text(), "untouched");
    EXPECT_EQ(poll->ReadTimer->interval(), 555);

    // The comment line is blanked first, so its change to "Comment:" shows that the stopped page
    // cleared it.
    rd->setStatus(" ");
    tick(8, 0x1000008); // a stopped real-time page shows the time and clears the comment
    EXPECT_EQ(rd->Panel20->text(), "  PC Time: 2026-12-09  10:30:00");
    EXPECT_EQ(rd->ComLab->text(), "Comment:");
    EXPECT_EQ(poll->ReadTimer->interval(), 1000);
}

TEST_F(PollWithDevice, TickReplacesOnlyATextOfThePoll)
{
    // The alarm cycle does not count as stopped, so page 10 starts a cycle and that cycle writes
    // the status.
    poll->hooks.alarmCycleStopped = [] { return false; };
    using S = TFormRd::StatusSource;
    struct Case {
        const char* name;
        TFormRd::StatusSource source;
        int page; // 9: the tick writes "Comment:"; 10: the alarm cycle that the tick starts does
        bool replaced;
    } cases[] = {{"operator's text", TFormRd::StatusSource::Action, 9, false},
                 {"poll's text", TFormRd::StatusSource::Poll, 9, true},
                 {"input data rate", S::Action, 3, false}, {"poll's text, input data rate", S::Poll, 3, true},
                 {"a failure", S::Failure, 3, false}, {"a failure of the link", S::LinkFailure, 3, true},
                 {"arrival time", S::Action, 7, false},
                 {"real time started, arrival time", S::Start, 7, true},
                 {"operator's text, alarm cycle", TFormRd::StatusSource::Action, 10, false}};
    for (const Case& c : cases) {
        rd->setStatus(" ");
        // Only texts set as Poll, LinkFailure or Start may be replaced; Action and Failure texts
        // stay through the ticks.
        rd->setStatus("Cannot write   /tmp/r.txt", c.source);
        // Each reading is a tick followed by a wait for its exchange, joined by the comma operator
        // into one loop statement. The status is checked after the second reading.
        for (int reading = 0; reading < 2; ++reading) // the first data rate reading is only a base
            tick(c.page, c.page), framesOfTick(0);
        EXPECT_EQ(rd->ComLab->text() != "Cannot write   /tmp/r.txt", c.replaced) << c.name;
    }
}

TEST_F(PollWithDevice, NothingGoesOutWhileAnExchangeIsOpen)
{
    const int before = device.frameCount();
    // An open query exchange: ticks during it must neither send nor change its wait code.
    ASSERT_TRUE(rd->startExchange(wcQuery, 500, [&] { return rd->link.StartQuery("127.0.0.2"); }));
    tick(2, 2);
    tick(8, 8);
    EXPECT_EQ(rd->KXnet.WaitCode, wcQuery); // the open exchange keeps its wait code
    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(device.frameCount(), before + 1); // the query only
    EXPECT_EQ(rd->Panel71->text(), "Communication: OK");
    // Nor while an operator's command waits, even where an answer step lets the poll tick.
    rd->processor.registerStep(wcQuery, [&] { tick(2, 2); });
    ASSERT_TRUE(rd->startExchange(wcQuery, 500, [&] { return rd->link.StartQuery("127.0.0.2"); }));
    // The expected total of 3 frames shows that the tick inside the step sent nothing.
    rd->sendCommand(wcResetCounters, 100, FrameBuilder(kFrameAddress).counterReset(3).answerRequest(0).bytes());
    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(device.frameCount(), before + 3); // the queries and the command
}

TEST_F(PollWithDevice, AFailureOfTheLinkIsReportedAndGoesWithTheNextWholeAnswer)
{
    using Fault = void (sim::Simulator::*)(int); // nullptr: another program holds the port
    const std::string noAnswer = AnswerProcessor::kNoAnswer, falseAnswer = "False answer received !";
    // inARow defaults to 1; the case with two lost answers checks that the text after a second
    // failure is the same.
    struct Case { const char* name; Fault fault; int page; uint32_t state; std::string status; int inARow = 1; } cases[] = {
        {"lost answer", &sim::Simulator::dropAnswerAt, 2, 2, noAnswer},
        {"two answers lost in a row", &sim::Simulator::dropAnswerAt, 2, 2, noAnswer, 2},
        {"short answer", &sim::Simulator::shortAnswerAt, 1, 0x50001, falseAnswer},
        {"wrong head", &sim::Simulator::wrongHeadAnswerAt, 1, 0x50001, falseAnswer},
        {"port held", nullptr, 2, 2, "UDP port " + std::to_string(device.port()) + " is in use by another program"}};
    // In the "port held" case this socket binds the device's port on localhost. It is closed again
    // before the recovery tick.
    QUdpSocket otherProgram;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a good status answer, so the lamps and panels begin in the running
        // state.
        tick(1, 0x50001), framesOfTick(0); // a status answer: the lamps show the running device
        ASSERT_TRUE(c.fault || otherProgram.bind(QHostAddress::LocalHost, device.port()));
        for (int failure = 0; failure < c.inARow; ++failure) {
            if (c.fault)
                (device.*c.fault)(device.answerCount() + 1);
            tick(c.page, c.state), framesOfTick(0);
        }
        EXPECT_EQ(rd->ComLab->text().toStdString(), c.status);
        // Only a lost answer sets the panel to "Device Answer not received !"; false answers and
        // the held port leave it as it was.
        EXPECT_EQ(rd->Panel71->text() == "Device Answer not received !", c.status == noAnswer);
        otherProgram.close();
        const int before = device.frameCount();
        tick(c.page, c.state); // the device answers again, to the same request
        const auto frames = framesOfTick(before);
        if (c.page == 2) { // the poll asks again for what was lost
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(requestedPage(frames[0]), 0x10);
        }
        // The next whole answer must take the failure text away and restore the panels, the green
        // query lamp and the answer label.
        EXPECT_NE(rd->ComLab->text().toStdString(), c.status);
        EXPECT_EQ(rd->Panel71->text(), "Communication: OK");
        EXPECT_EQ(rd->Panel77->text(), "Measurements: Running");
        EXPECT_EQ(lampColor(w->findChild<QLabel*>("QueryLED")), rgb(lamp::Green));
        EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "Device Answer received");
    }
}

// With the hook on, the single IP diagnostics part 2 frame carries counterReset(0x000C) after its
// answer request; with it off, the frame has the answer request only.
TEST_F(PollWithDevice, AutoCounterResetRidesOnTheSecondDiagnosticsRequest)
{
    for (bool reset : {false, true}) {
        poll->hooks.autoCounterReset = [reset] { return reset; };
        const int before = device.frameCount();
        tick(0x104, 4);
        auto frames = framesOfTick(before);
        ASSERT_EQ(frames.size(), 1u);
        Bytes want = FrameBuilder(kFrameAddress).answerRequest(apIpDiag2).bytes();
        if (reset)
            want = FrameBuilder(kFrameAddress).answerRequest(apIpDiag2).counterReset(0x000C).bytes();
        EXPECT_EQ(frames[0], want) << reset;
    }
}

TEST_F(PollWithDevice, OneTouchSteps)
{
    std::vector<int> steps;
    poll->hooks.oneTouchStep = [&](int step) { steps.push_back(step); };
    // The step number matches the upper 16 bits of the state word: 0x1000F gives 1 and 0xE000F
    // gives 14.
    tick(15, 0x1000F);
    tick(15, 0xE000F);
    EXPECT_EQ(steps, (std::vector<int>{1, 14}));
    struct Case {
        uint32_t state;
    } ends[] = {{0x100000F}, {0x103000F}, {0xF000F}, {0x0F}, {0x10010}};
    for (const auto& c : ends) {
        tick(15, c.state);
        EXPECT_EQ(poll->state, 0x0Fu) << std::hex << c.state;
    }
    EXPECT_EQ(steps.size(), 2u);
    tick(3, 0x1000F); // the step runs only on its own page
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(PollWithDevice, AlarmCycleStartAndSecondsCount)
{
    QLineEdit* period = w->TabSheet15->Edit21;
    QLabel* seconds = w->TabSheet15->Label97;
    bool stopped = false;
    poll->hooks.alarmCycleStopped = [&] { return stopped; };
    struct Case {
        const char* text;
        int period;
        const char* shown;
    } cases[] = {{"", 1, "  1 sec"},
                 {"0", 1, "  1 sec"},
                 {"sec", 1, "  1 sec"},
                 {"5000", 3600, "  3600 sec"},
                 {"  233 sec", 233, "  233 sec"}};
    // An empty, zero or non-numeric text gives 1 second, 5000 is limited to 3600, and "  233 sec"
    // reads as 233. The field is then rewritten as "  N sec".
    for (const auto& c : cases) {
        // Mode 0 means no cycle runs, so the tick starts one and sets the mode to 1.
        poll->ReadTimerMode = 0;
        period->setText(c.text);
        const int before = device.frameCount();
        tick(10, 0);
        EXPECT_EQ(period->text(), c.shown) << c.text;
        EXPECT_EQ(poll->ReadTimer->interval(), c.period * 1000) << c.text;
        // The period is also stored in m290 at 0x10108, and the timer runs at period × 1000 ms,
        // for example 233000 ms.
        EXPECT_EQ(rd->KXnet.m290.u32le(0x10108), static_cast<uint32_t>(c.period)) << c.text;
        EXPECT_EQ(rd->KXnet.WaitCode, wcAlarmCycle) << c.text;
        EXPECT_EQ(poll->ReadTimerMode, 1) << c.text;
        // The cycle's own exchanges follow its start request.
        auto frames = framesOfTick(before);
        ASSERT_FALSE(frames.empty()) << c.text;
        EXPECT_EQ(frames[0], buildStatusRequest(kFrameAddress)) << c.text;
    }
    // While a cycle runs every tick only counts seconds, whatever page is shown.
    poll->ReadTimerMode = 1;
    const int before = device.frameCount();
    // Two ticks give "+ 2 sec" and send no frames, even on pages that otherwise poll.
    tick(2, 2);
    tick(8, 8);
    EXPECT_EQ(seconds->text(), "+ 2 sec");
    EXPECT_EQ(poll->ReadTimer->interval(), 1000);
    EXPECT_EQ(device.frameCount(), before);
    // The cycle's end lets the next tick work again; a stopped alarm platform stops the timer.
    poll->ReadTimerMode = 0;
    // With the alarm platform stopped, the next tick clears the seconds text and stops the timer
    // instead of starting a cycle.
    stopped = true;
    poll->ReadTimer->start();
    tick(11, 0);
    EXPECT_TRUE(seconds->text().isEmpty());
    EXPECT_FALSE(poll->ReadTimer->isActive());
    EXPECT_EQ(device.frameCount(), before);
}
