// Measurement control of the whole device: set its timer from the PC clock,
// start and stop the measurements, erase its counters and its measurement
// memory, and the acknowledgements of these commands and of the counter
// resets that the traffic and diagnostics pages send.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Acknowledge.h"
#include "Base1.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/Frames.h"
#include "device/MeasurementCommands.h"
#include "device/Routines.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

namespace {

constexpr uint32_t kLampAsked = 0xA0B0B0;   // the timer command is being asked for
constexpr uint32_t kLampSending = 0xC0D0D0; // a command runs
constexpr uint32_t kLampDone = 0x108020;    // the device acknowledged the command
constexpr uint32_t kLampAnswer = 0x20B040;  // device communication lamp on an answer

// Where the questions of these commands appear over the main window.
constexpr int kQuestionX = 370;
constexpr int kQuestionY = 160;

bool confirmed(const std::string& question)
{
    return theDialogs().ask(question, false, kQuestionX, kQuestionY) == Dialogs::Answer::Yes;
}

std::string pcTimeText(const DateParts& t) { return formatDate(t) + "   " + formatTime(t); }

} // namespace

void TFormR::connectMeasurementControl()
{
    ConfigPage* c = TabSheet1;
    DeviceSettingsPage* s = TabSheet8;
    for (QPushButton* b : {c->SetTimerButton, s->Button6})
        connect(b, &QPushButton::clicked, this, &TFormR::SetTimerButtonClick);
    for (QPushButton* b : {c->EraseCountersButton1, s->Button12})
        connect(b, &QPushButton::clicked, this, &TFormR::EraseCountersButton1Click);
    for (QPushButton* b : {c->EraseSDRAMButton1, s->Button11})
        connect(b, &QPushButton::clicked, this, &TFormR::EraseSDRAMButton1Click);
    for (QToolButton* b : {c->StartSpeedButton, c->StopSpeedButton})
        connect(b, &QToolButton::clicked, this, &TFormR::StartStopSpeedButtonClick);

    AnswerProcessor& p = FormRd->processor;
    p.registerStep(wcSetDeviceTime, [this] { setDeviceTimeAnswer(); });
    p.registerStep(wcStartStop, [this] { startStopAnswer(); });
    p.registerStep(wcEraseSdram, [this] { eraseAnswer("      Device SDRAM erased."); });
    p.registerStep(wcEraseCounters, [this] { eraseAnswer("      Device Counters erased."); });
    p.registerStep(wcResetCounters,
                   [this] { resetCountersAnswer("      Device received the Reset Counters command."); });
    p.registerStep(wcResetDiagCounters, [this] {
        resetCountersAnswer("      Device received the Reset Counters of Diagnostic Module command.");
    });
}

void TFormR::SetTimerButtonClick()
{
    TFormRd& rd = *FormRd;
    setLampColor(TabSheet8->Panel22, tColor(kLampAsked));
    rd.setStatus("");
    if (!confirmed("Are you sure you would like to modify the Device Timer?\nCurrent Time: " +
                   pcTimeText(theClock().now())))
        return;
    rd.setStatus("Set Device Timer Command to " + rd.KXnet.IPaddress);
    // The time of the moment the command goes out, not the time the question
    // was asked or the time it waited for an exchange in flight.
    rd.runCommand([this] {
        TFormRd& rd = *FormRd;
        const DateParts now = theClock().now();
        const auto ticks = static_cast<uint64_t>(DeviceTicksFromDate(now));
        rd.setStatus("Set Device Timer Command to " + rd.KXnet.IPaddress + "       Time Counter: " +
                     HexDigits(ticks, 16) + "       Current Time: " + pcTimeText(now));
        rd.sendCommand(wcSetDeviceTime, 500, buildSetTimerFrame(rd.KXnet.FrameAddress, ticks));
    });
}

void TFormR::StartStopSpeedButtonClick()
{
    TFormRd& rd = *FormRd;
    ConfigPage* c = TabSheet1;
    c->StartSpeedButton->setEnabled(true);
    c->StopSpeedButton->setEnabled(true);
    const bool start = c->StartSpeedButton->isChecked();
    if (!start && !c->StopSpeedButton->isChecked())
        return;
    setLampColor(c->QueryLED, tColor(kLampSending));
    c->Label1->setText("Comment");
    if (start) {
        // The start sets the device timer too: with the time it goes out at.
        rd.setStatus("Set Device Timer, Reset Counters and Start Measurements Command to " + rd.KXnet.IPaddress);
        rd.runCommand([this] {
            TFormRd& rd = *FormRd;
            const DateParts now = theClock().now();
            rd.setStatus("Set Device Timer, Reset Counters and Start Measurements Command to " + rd.KXnet.IPaddress +
                         "      Current Time: " + pcTimeText(now));
            rd.sendCommand(wcStartStop, 200,
                           buildStartFrame(rd.KXnet.FrameAddress, static_cast<uint64_t>(DeviceTicksFromDate(now))));
        });
    } else {
        rd.sendCommand(wcStartStop, 500, buildStopFrame(rd.KXnet.FrameAddress));
    }
}

void TFormR::EraseCountersButton1Click()
{
    eraseCommand("Are you sure, would you like to erase all of Counters\n(Packet Counters, Error Counters, ...) in "
                 "the Device ?",
                 "Erase Device Counters command to ", wcEraseCounters, buildEraseCountersFrame);
}

void TFormR::EraseSDRAMButton1Click()
{
    eraseCommand("Are you sure, would you like to erase all of Data \nand TS Packets in the Device SDRAM ?",
                 "Erase Device SDRAM command to ", wcEraseSdram, buildEraseSdramFrame);
}

void TFormR::eraseCommand(const char* question, const char* command, int waitCode,
                          Bytes (*frame)(const std::string& frameAddress))
{
    TFormRd& rd = *FormRd;
    rd.setStatus(" ");
    setLampColor(TabSheet1->QueryLED, tColor(kLampSending));
    setLampColor(TabSheet8->Panel47, tColor(kLampSending));
    if (!confirmed(question))
        return;
    rd.setStatus(command + rd.KXnet.IPaddress);
    rd.sendCommand(waitCode, 100, frame(rd.KXnet.FrameAddress));
}

void TFormR::setDeviceTimeAnswer()
{
    if (!acknowledged(*FormRd, nullptr))
        return;
    setLampColor(TabSheet8->Panel22, tColor(kLampDone));
    appendStatus(*FormRd, "   ...");
}

void TFormR::startStopAnswer()
{
    TFormRd& rd = *FormRd;
    ConfigPage* c = TabSheet1;
    if (!acknowledged(rd, c->Label1)) {
        if (rd.poll.state == 0x1000F)
            oneTouchFalseAnswer(wcStartStop);
        return;
    }
    setLampColor(c->QueryLED, tColor(kLampAnswer));
    c->Label1->setText("Device Answer received");
    const bool running = measurementsRunning(rd.KXnet.AnswerStream.byteAt(283));
    c->showMeasurementState(running);
    // The one-touch configuration waits for this stop before its next step;
    // a device still running is stopped again at the next tick.
    if (rd.poll.state == 0x1000F) {
        if (!running)
            rd.poll.state = 0x2000F;
        rd.poll.restart(1000);
    }
}

void TFormR::eraseAnswer(const char* done)
{
    if (!acknowledged(*FormRd, nullptr))
        return;
    setLampColor(TabSheet1->QueryLED, tColor(kLampAnswer));
    setLampColor(TabSheet8->Panel47, tColor(kLampDone));
    appendStatus(*FormRd, done);
}

void TFormR::resetCountersAnswer(const char* done)
{
    const TKXnet& k = FormRd->KXnet;
    if (!answerTypeOk(k.AnswerStream.data(), static_cast<size_t>(k.AnswerSize.load())))
        return;
    appendStatus(*FormRd, done);
}
