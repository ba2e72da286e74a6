/*
 * Drives one alarm cycle as a chain of wait codes. Each code's step handles the device answer held
 * in KXnet, then either sends the next request or re-enters the next step directly when no device
 * exchange is needed. send records each outgoing frame in pending_ so the single-shot watchdog can
 * resend it. answered closes that record; a false answer leaves it open, so the watchdog repeats
 * the request. The order is: start, an optional erase and counter reset, three counter pages, four
 * input passes, then the cycle end.
 */
#include "AlarmCycleSteps.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "device/FormRd.h"
#include "device/WaitCodes.h"
#include "measure/AlarmCycle.h"
#include "measure/AlarmReportPage.h"
#include "measure/AlarmSettingsPage.h"
#include "platform/DateTime.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

namespace {

constexpr uint32_t kCycleRunning = 0x108020; // 0xBBGGRR
constexpr int kEraseWaitMs = 300;
constexpr int kPageWaitMs = 100;

// A pass over the inputs: the step that picks the next input, the step of
// its page answer and the pass that follows.
struct PassSteps {
    int passCode;
    int pageCode;
    int nextCode;
    tr290::Pass pass;
};
// Ordered as the passes run: nextCode chains each pass to the one after, and the last one hands
// over to wcAlarmCycleDone.
constexpr PassSteps kPasses[] = {
    {wcAlarmSearchPidPass, wcAlarmSearchPidPage, wcAlarmCrcPass, tr290::Pass::SearchPid},
    {wcAlarmCrcPass, wcAlarmCrcPage, wcAlarmWatchedPidPass, tr290::Pass::Crc},
    {wcAlarmWatchedPidPass, wcAlarmWatchedPidPage, wcAlarmAppearPidPass, tr290::Pass::WatchedPid},
    {wcAlarmAppearPidPass, wcAlarmAppearPidPage, wcAlarmCycleDone, tr290::Pass::AppearPid},
};

// Matches either a pass code or a page code, so pass and passPage share one table; an unmatched
// code yields the SearchPid entry.
const PassSteps& passOf(int code)
{
    for (const PassSteps& p : kPasses)
        if (p.passCode == code || p.pageCode == code)
            return p;
    return kPasses[0];
}

tr290::Answer answerOf(const TKXnet& k)
{
    // Clamping keeps the view inside AnswerStream even when the reported size is negative or too
    // large; with a 1024-byte stream, a reported 2000 gives 1024 and -1 gives 0.
    const auto size = std::clamp<int64_t>(k.AnswerSize.load(), 0, k.AnswerStream.size());
    return {k.AnswerStream.data(), static_cast<size_t>(size)};
}

} // namespace

AlarmCycleSteps::AlarmCycleSteps(TFormRd& rd, AlarmSettingsPage& settings, AlarmReportPage& report, QObject* parent)
    : QObject(parent), WatchdogTimer(new QTimer(this)), rd_(rd), settings_(settings), report_(report)
{
    WatchdogTimer->setObjectName("AlarmWatchdogTimer");
    WatchdogTimer->setSingleShot(true);
    connect(WatchdogTimer, &QTimer::timeout, this, &AlarmCycleSteps::WatchdogTimerTimer);
    connect(rd_.poll.ReadTimer, &QTimer::timeout, this, &AlarmCycleSteps::watchPollStart);
    const int codes[] = {wcAlarmCycle,          wcAlarmErased,        wcAlarmCountersReset,  wcAlarmCounters1,
                         wcAlarmCounters2,      wcAlarmInputCounters, wcAlarmSearchPidPass,  wcAlarmSearchPidPage,
                         wcAlarmCrcPass,        wcAlarmCrcPage,       wcAlarmWatchedPidPass, wcAlarmWatchedPidPage,
                         wcAlarmAppearPidPass,  wcAlarmAppearPidPage, wcAlarmCycleDone};
    // Every code runs through runSteps, which dispatches on KXnet.WaitCode rather than on the code
    // it was registered under.
    for (int code : codes)
        rd_.processor.registerStep(code, [this] { runSteps(); });
}

void AlarmCycleSteps::runSteps()
{
    // Steps that need no device answer re-enter here instead of nesting a call per input.
    do {
        // Cleared before each step, so the loop ends as soon as a step sends a request or returns
        // without calling reenter.
        reenter_ = false;
        step(rd_.KXnet.WaitCode);
    } while (reenter_);
}

void AlarmCycleSteps::step(int code)
{
    switch (code) {
    case wcAlarmCycle:
        cycleStart();
        break;
    case wcAlarmErased:
        erased();
        break;
    case wcAlarmCountersReset:
        countersReset();
        break;
    case wcAlarmCounters1:
    case wcAlarmCounters2:
    case wcAlarmInputCounters:
        counterPage(code);
        break;
    case wcAlarmSearchPidPass:
    case wcAlarmCrcPass:
    case wcAlarmWatchedPidPass:
    case wcAlarmAppearPidPass:
        pass(code);
        break;
    case wcAlarmSearchPidPage:
    case wcAlarmCrcPage:
    case wcAlarmWatchedPidPage:
    case wcAlarmAppearPidPage:
        passPage(code);
        break;
    case wcAlarmCycleDone:
        cycleDone();
        break;
    default:
        break;
    }
}

void AlarmCycleSteps::reenter(int code)
{
    // The next runSteps iteration dispatches on this code; no exchange is sent, so the watchdog is
    // not armed.
    rd_.KXnet.WaitCode = code;
    rd_.KXnet.datasize = 1024;
    reenter_ = true;
}

void AlarmCycleSteps::send(int code, int answerIntervalMs, const Bytes& frame)
{
    TKXnet& k = rd_.KXnet;
    // Kept whole so WatchdogTimerTimer can resend the same frame under the same code and interval.
    pending_ = {true, code, answerIntervalMs, frame};
    WatchdogTimer->start(rd_.link.answerWaitMs + kWatchdogMarginMs);
    k.Cmd = frame;
    const std::string ip = k.IPaddress;
    rd_.startExchange(code, answerIntervalMs, [&] { return rd_.link.StartSendTo(ip); }, false);
}

void AlarmCycleSteps::requestPage(int code, uint8_t page)
{
    send(code, kPageWaitMs, FrameBuilder(rd_.KXnet.FrameAddress).answerRequest(page).bytes());
}

void AlarmCycleSteps::answered()
{
    // Resetting repeats_ gives each exchange its own kMaxRepeats; stopping the timer keeps an
    // answered exchange from being resent.
    pending_.open = false;
    repeats_ = 0;
    WatchdogTimer->stop();
}

// pending_ stays open and the watchdog keeps running, so the same request goes out again when the
// watchdog fires.
void AlarmCycleSteps::falseAnswer() { rd_.setStatus(kFalseAnswerText, TFormRd::StatusSource::LinkFailure); }

void AlarmCycleSteps::showPcTime() { rd_.poll.showPcTime(); }

void AlarmCycleSteps::BuildAlarmReadCommand(int channel, int address, Bytes& cmd)
{
    // passPage hands SdramCount to storePass as the PID of the answered page.
    rd_.KXnet.SdramCount = address;
    cmd = FrameBuilder(rd_.KXnet.FrameAddress).memoryRead(tr290::pidPageOf(channel, address)).bytes();
}

void AlarmCycleSteps::cycleStart()
{
    TKXnet& k = rd_.KXnet;
    // Closes the start request that watchPollStart may have adopted from the poll loop.
    answered();
    setLampColor(settings_.Panel69, tColor(kCycleRunning));
    rd_.setStatus("Comment:", TFormRd::StatusSource::Poll);
    tr290::noteCycleStart(k.m290, datePartsToDays(theClock().now()));
    // A nonzero cycle number goes straight to the counter pages; zero leads through wcAlarmErased
    // and wcAlarmCountersReset first.
    if (k.m290.u32le(tr290::kCycleNumberAt) != 0) {
        requestPage(wcAlarmCounters1, apAlarmCounters1);
        return;
    }
    // The first cycle after a restart starts from erased data and reset counters.
    send(wcAlarmErased, kEraseWaitMs, FrameBuilder(k.FrameAddress).sdramErase().answerRequest(apStatus).bytes());
}

void AlarmCycleSteps::erased()
{
    answered();
    send(wcAlarmCountersReset, rd_.AnswerTimer->interval(),
         FrameBuilder(rd_.KXnet.FrameAddress).counterReset(0x00FF).answerRequest(apStatus).bytes());
}

void AlarmCycleSteps::countersReset()
{
    answered();
    requestPage(wcAlarmCounters1, apAlarmCounters1);
}

void AlarmCycleSteps::counterPage(int code)
{
    TKXnet& k = rd_.KXnet;
    // A rejected page returns through falseAnswer before answered runs, so the watchdog repeats
    // that same page request.
    const tr290::Answer answer = answerOf(k);
    switch (code) {
    case wcAlarmCounters1:
        if (!tr290::ComputeCounterDeltas(answer, k.m290, k.CounterResets))
            return falseAnswer();
        answered();
        requestPage(wcAlarmCounters2, apAlarmCounters2);
        return;
    case wcAlarmCounters2:
        if (!tr290::ComputeCounterDeltas2(answer, k.m290))
            return falseAnswer();
        answered();
        rd_.StepActivityGauge();
        requestPage(wcAlarmInputCounters, apCounters);
        return;
    default:
        if (!tr290::ComputeInputRates(answer, k.m290))
            return falseAnswer();
        answered();
        rd_.StepActivityGauge();
        showPcTime();
        // Inputs count from 1; the first pass starts without a device exchange, and its step picks
        // the first input itself.
        k.SdramIndex = 1;
        reenter(wcAlarmSearchPidPass);
        return;
    }
}

void AlarmCycleSteps::pass(int code)
{
    TKXnet& k = rd_.KXnet;
    const PassSteps& p = passOf(code);
    // nextInputOf yields the next input from SdramIndex on that this pass covers, or 0 when none
    // is left; that input's PID page answer is handled at the pass's page code.
    const int c = tr290::nextInputOf(k.AlarmCodes, p.pass, k.SdramIndex);
    if (c != 0) {
        k.SdramIndex = c;
        Bytes cmd;
        BuildAlarmReadCommand(c, tr290::pidOfPass(k.m290, c, p.pass), cmd);
        send(p.pageCode, rd_.AnswerTimer->interval(), cmd);
        return;
    }
    if (p.pass == tr290::Pass::SearchPid || p.pass == tr290::Pass::Crc)
        showPcTime();
    if (p.pass == tr290::Pass::SearchPid)
        rd_.StepActivityGauge();
    k.SdramIndex = 1;
    reenter(p.nextCode);
}

void AlarmCycleSteps::passPage(int code)
{
    TKXnet& k = rd_.KXnet;
    const PassSteps& p = passOf(code);
    const int c = k.SdramIndex;
    if (!tr290::storePass(p.pass, answerOf(k), c, k.SdramCount, k.m290))
        return falseAnswer();
    answered();
    // Below the last input, the pass code searches again from the next input: after input 5 the
    // index becomes 6. After input 64 the index returns to 1 and the next pass begins.
    if (c < tr290::kInputs) {
        k.SdramIndex = c + 1;
        reenter(p.passCode);
        return;
    }
    k.SdramIndex = 1;
    if (p.pass == tr290::Pass::SearchPid)
        rd_.StepActivityGauge();
    reenter(p.nextCode);
}

void AlarmCycleSteps::cycleDone()
{
    TKXnet& k = rd_.KXnet;
    answered();
    rd_.StepActivityGauge();
    showPcTime();
    if (!settings_.viewingSettings()) {
        settings_.AlarmCodesToGrid(settings_.StringGrid1);
        settings_.FillAlarmStatusGrid(k.m290, settings_.StringGrid1);
    }
    report_.ErrorReport(k.m290, report_.Memo11);
    // Mode 0 ends the cycle for the poll loop; watchPollStart adopts requests only in mode 1.
    rd_.poll.ReadTimerMode = 0;
}

void AlarmCycleSteps::WatchdogTimerTimer()
{
    if (!pending_.open)
        return;
    TKXnet& k = rd_.KXnet;
    if (k.WaitCode != pending_.waitCode) {
        // Another exchange took the link: the cycle is lost, the poll loop starts a fresh one when due.
        answered();
        rd_.poll.ReadTimerMode = 0;
        return;
    }
    // While the link is busy, the exchange gets another full wait without counting a repeat.
    if (rd_.busy()) {
        WatchdogTimer->start(rd_.link.answerWaitMs + kWatchdogMarginMs);
        return;
    }
    // repeats_ counts resends: with kMaxRepeats 3 the request goes out up to four times, and a
    // fourth firing without an answer abandons the cycle.
    if (repeats_ >= kMaxRepeats) {
        answered();
        rd_.poll.ReadTimerMode = 0;
        rd_.setStatus(kAbandonedText, TFormRd::StatusSource::Failure);
        return;
    }
    ++repeats_;
    // Copied first because send overwrites pending_ while reading the frame passed to it.
    const Pending again = pending_;
    send(again.waitCode, again.intervalMs, again.frame);
}

void AlarmCycleSteps::watchPollStart()
{
    const TKXnet& k = rd_.KXnet;
    // Only a cycle in mode 1 that still waits on its start code, with an idle link and nothing
    // guarded, is adopted; the frame kept is whatever is in KXnet.Cmd.
    if (rd_.poll.ReadTimerMode != 1 || pending_.open || rd_.busy() || k.WaitCode != wcAlarmCycle)
        return;
    // The poll loop's status request went unanswered: repeated like any exchange of the cycle.
    pending_ = {true, wcAlarmCycle, kPageWaitMs, k.Cmd};
    WatchdogTimer->start(rd_.link.answerWaitMs + kWatchdogMarginMs);
}
