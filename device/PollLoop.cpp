#include "PollLoop.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

PollLoop::PollLoop(TFormRd& rd, QObject* parent) : QObject(parent), ReadTimer(new QTimer(this)), rd_(rd)
{
    ReadTimer->setObjectName("ReadTimer");
    ReadTimer->setInterval(1000);
    connect(ReadTimer, &QTimer::timeout, this, &PollLoop::ReadTimerTimer);
}

void PollLoop::restart(int ms)
{
    ReadTimer->setInterval(ms);
    ReadTimer->start();
}

void PollLoop::showPcTime()
{
    const DateParts now = theClock().now();
    rd_.KXnet.PcTime = datePartsToDays(now);
    setLamp(rd_.Panel20, tColor(0x84F0FF), qs("  PC Time: " + formatDate(now) + "  " + formatTime(now)));
}

void PollLoop::setComment()
{
    setLampColor(rd_.findWidget<QLabel>("Panel2"), tColor(cl::Yellow));
    rd_.setStatus("Comment:", TFormRd::StatusSource::Poll);
}

bool PollLoop::linkFree() const { return !rd_.busy() && !rd_.commandWaiting(); }

bool PollLoop::sendStatusRequest(uint8_t page, int waitCode, int answerIntervalMs, bool withCounterReset)
{
    // A tick while an exchange is open, or an operator's command waits for
    // the link, skips its refresh: the open exchange keeps its wait code.
    if (!linkFree())
        return false;
    FrameBuilder frame(rd_.KXnet.FrameAddress);
    frame.answerRequest(page);
    if (withCounterReset)
        frame.counterReset(0x000C);
    rd_.KXnet.Cmd = frame.bytes();
    return rd_.startExchange(waitCode, answerIntervalMs, [this] { return rd_.link.StartSendTo(rd_.KXnet.IPaddress); },
                             false);
}

bool PollLoop::acceptsInput(int input)
{
    if (isDeviceInput(input))
        return true;
    rd_.setStatus(notAnInputText(input), TFormRd::StatusSource::Failure);
    return false;
}

void PollLoop::ReadTimerTimer()
{
    QLabel* seconds = rd_.findWidget<QLabel>("Label97");
    if (ReadTimerMode == 1) {
        ReadTimer->setInterval(1000);
        ++alarmSeconds;
        if (seconds)
            seconds->setText(QString("+ %1 sec").arg(alarmSeconds));
        return;
    }
    alarmSeconds = 0;
    if (seconds)
        seconds->clear();

    const int page = rd_.KXnet.PageIndex & 0xFF;
    switch (page) {
    case 0:
        measuringPlatform();
        break;
    case 1:
        configuration();
        break;
    case 2:
        traffic();
        break;
    case 3:
        inputDataRate();
        break;
    case 4:
        ipDiagnostics();
        break;
    case 5:
        restart(1000);
        showPcTime();
        break;
    case 6:
        break;
    case 7:
        arrivalTime();
        break;
    case 8:
        pcr();
        break;
    case 9:
        elementaryStream();
        break;
    case 10:
    case 11:
        alarmPages();
        break;
    case 12:
    case 13:
    case 14:
        ReadTimer->setInterval(1000);
        showPcTime();
        ReadTimer->start();
        break;
    case 15:
        oneTouch();
        break;
    default:
        break; // no page: the tick ends
    }
}

void PollLoop::measuringPlatform()
{
    showPcTime();
    restart(1000);
}

void PollLoop::configuration()
{
    QLabel* refresh = rd_.findWidget<QLabel>("Label11");
    if (state == 0x50001 && rd_.KXnet.MeasRunning && linkFree()) {
        rd_.StepActivityGauge();
        if (auto* memo = rd_.findWidget<QPlainTextEdit>("Memo6"))
            memo->clear();
        if (refresh)
            refresh->setText("Refresh Diagnostics Automatically - Switched On");
        ReadTimer->stop();
        restart(2000);
        sendStatusRequest(apStatus, wcDiagReport, 200);
        return;
    }
    if (state == 0x50001 && rd_.KXnet.MeasRunning)
        return; // busy: the refresh waits for the next tick
    if (refresh)
        refresh->setText("Refresh Diagnostics Automatically - Switched Off");
    showPcTime();
    restart(1000);
}

void PollLoop::traffic()
{
    if (auto* chart = rd_.findWidget<QChartView>("Chart2"))
        chart->chart()->setBackgroundBrush(tColor(0xD6E8E8));
    if (state == 2 && rd_.KXnet.MeasRunning) {
        ReadTimer->setInterval(1000);
        sendStatusRequest(apCounters, wcTraffic, 100);
        return;
    }
    restart(1000);
    showPcTime();
}

void PollLoop::inputDataRate()
{
    const uint32_t armed = state & 0x000F00FF;
    if (armed == 3) {
        if (!(state & kStopRequested) && rd_.KXnet.MeasRunning) {
            ReadTimer->setInterval(1000);
            sendStatusRequest(apCounters, wcInputDataRate, 100);
        } else {
            restart(1000);
            showPcTime();
        }
    } else if (armed == 0x20003) {
        if (hooks.ShowInputDataRate)
            hooks.ShowInputDataRate(hooks.replayMode ? hooks.replayMode() : 0);
    }
}

void PollLoop::ipDiagnostics()
{
    if (state == 4 && rd_.KXnet.MeasRunning) {
        const int part = rd_.KXnet.PageIndex & 0xFF00;
        if (part == 0) {
            if (sendStatusRequest(apIpDiag1, wcIpDiag1, 100))
                ReadTimer->setInterval(1000);
        } else if (part == 0x100) {
            const bool reset = hooks.autoCounterReset && hooks.autoCounterReset();
            if (sendStatusRequest(apIpDiag2, wcIpDiag2, 100, reset))
                ReadTimer->setInterval(3000);
        }
        return;
    }
    restart(1000);
    showPcTime();
}

void PollLoop::stoppedRealTime()
{
    ReadTimer->setInterval(1000);
    showPcTime();
    setComment();
}

void PollLoop::arrivalTime()
{
    if (state & kStopRequested) {
        stoppedRealTime();
        return;
    }
    TKXnet& k = rd_.KXnet;
    if (k.ArrivalBusy || !acceptsInput(k.Channel) || !linkFree())
        return;
    const std::string ip = k.IPaddress;
    const uint32_t start = mm::arrivalData(k.Channel);
    // The answer timer keeps the interval of the page's own answer steps.
    rd_.startExchange(wcArrivalTime, rd_.AnswerTimer->interval(),
                      [&] { return rd_.link.StartSDRAMRead2(start, mm::arrivalDataPages, ip); }, false);
}

void PollLoop::pcr()
{
    if (state & kStopRequested) {
        stoppedRealTime();
        return;
    }
    ReadTimer->setInterval(1800);
    TKXnet& k = rd_.KXnet;
    if (!acceptsInput(k.Channel) || !linkFree())
        return;
    const std::string ip = k.IPaddress;
    const uint32_t start = mm::pcrData(k.Channel);
    rd_.startExchange(wcPcrData, 200, [&] { return rd_.link.StartSDRAMRead2(start, mm::pcrDataPages, ip); }, false);
}

void PollLoop::elementaryStream()
{
    showPcTime();
    setComment();
}

void PollLoop::alarmPages()
{
    showPcTime();
    if (hooks.alarmCycleStopped && hooks.alarmCycleStopped()) {
        ReadTimer->stop();
        setLampColor(rd_.findWidget<QLabel>("Panel69"), tColor(0x2060FF));
        return;
    }
    if (!hooks.alarmCycleStopped)
        return; // the alarm platform is not there to run a cycle
    startAlarmCycle();
}

void PollLoop::startAlarmCycle()
{
    if (!linkFree())
        return;
    rd_.StepActivityGauge();
    auto* period = rd_.findWidget<QLineEdit>("Edit21");
    int32_t n = ExtractNumber(period ? period->text().toStdString() : std::string());
    n = n < 1 ? 1 : (n > 3600 ? 3600 : n);
    if (period)
        period->setText(QString("  %1 sec").arg(n));
    ReadTimer->setInterval(n * 1000);
    StreamWriteInt(0x10108, n, rd_.KXnet.m290);
    if (sendStatusRequest(apStatus, wcAlarmCycle, 100))
        ReadTimerMode = 1;
}

void PollLoop::oneTouch()
{
    const uint32_t step = (state >> 16) & 0xFF;
    // A stop request or any other value ends the sequence.
    if ((state & 0xFF00FFFF) == 0x0F && step >= 1 && step <= 14) {
        if (hooks.oneTouchStep)
            hooks.oneTouchStep(static_cast<int>(step));
        return;
    }
    state = 0x0F;
    restart(1000);
    showPcTime();
    if (hooks.oneTouchEnded)
        hooks.oneTouchEnded();
}
