// The one-touch configuration: the start button asks and checks the device,
// the poll loop performs one step per tick on the one-touch page, and the
// answer steps move the state word on once the device has confirmed a step.
// Every way a run ends (done, a false or a missing answer, a page switch)
// goes through one place that gives the start button back. A step that
// leaves the poll running is sent again at the next tick while the device
// does not answer it, a few times, before the run ends.
#include <QCheckBox>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "Base1.h"
#include "analysis/PsiConfig.h"
#include "device/ConfigPage.h"
#include "device/Frames.h"
#include "device/OneTouchPage.h"
#include "device/Routines.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "ui/InputStrip.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

constexpr uint32_t kIdle = 0x0F;
constexpr uint32_t kLampReset = 0xB0C0C0;
constexpr uint32_t kLampBusy = 0x00FFFF; // yellow: performed, not yet confirmed
constexpr uint32_t kLampDone = 0x108020;
constexpr uint32_t kLampSkipped = 0x708080;
constexpr uint32_t kRunPanel = 0xF0A0F0;
constexpr uint32_t kStoppedPanel = 0x0000FF;
constexpr uint32_t kTimePanel = 0x84F0FF;
constexpr int kInputs = 64;
constexpr int kCollectRounds = 5;
constexpr const char* kStopped = "  Device Configuration Stopped";
// Times a step that leaves the poll running is sent again before a silent device ends the run.
constexpr int kRepeats = 3;

constexpr uint32_t stateOf(int step) { return static_cast<uint32_t>(step) << 16 | kIdle; }

// The row whose check box selects a step: row 1 covers the stop and the list (steps 1 and 2).
int rowOf(int step) { return step <= 2 ? 1 : step - 1; }

// Where a run waiting for this code stands, in the operator's words.
const char* stepOfWaitCode(int code)
{
    switch (code) {
    case wcAutoConfigCheck:
        return "the device check";
    case wcStartStop:
        return "step 1 (stop the measurements)";
    case wcIpConnListLoaded:
        return "step 2 (load the IP Connection List)";
    case wcAutoConfigReportTimes:
        return "step 3 (ARP and IGMP report times)";
    case wcAutoConfigAnalyzerLock:
        return "step 4 (analyzer input configuration)";
    case wcAutoConfigDeviceTime:
        return "step 6 (device timer)";
    case wcAutoConfigPatLoad:
    case wcAutoConfigPatCollect:
    case wcAutoConfigPatAnalyze:
    case wcAutoConfigPmtLoad:
    case wcAutoConfigPsiDone:
        return "step 9 (PSI analyzer configuration)";
    case wcAutoConfigEraseCounters:
        return "step 11 (reset device counters)";
    case wcAutoConfigEraseSdram:
        return "step 12 (erase SDRAM)";
    case wcAutoConfigStart:
        return "step 13 (restart the measurements)";
    default:
        return nullptr;
    }
}

// Steps that leave the poll running: without an acknowledgement the next tick sends them again.
bool repeatedAtNextTick(int code)
{
    return code == wcAutoConfigAnalyzerLock || code == wcAutoConfigDeviceTime || code == wcAutoConfigEraseCounters ||
           code == wcAutoConfigEraseSdram || code == wcAutoConfigStart;
}

uint64_t firstInputs(int n) { return n >= kInputs ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

} // namespace

void TFormR::connectOneTouch()
{
    // The automatic query at start sits with the query it runs.
    CheckBox9 = named(new QCheckBox("Send Query automatically at Start", TabSheet1->Panel1), "CheckBox9");
    CheckBox9->setChecked(true);
    if (auto* box = qobject_cast<QBoxLayout*>(TabSheet1->Panel1->layout()))
        box->addWidget(CheckBox9);

    connect(TabSheet20->AutoConfigButton20, &QPushButton::clicked, this, &TFormR::AutoConfigButton20Click);
    TFormRd& rd = *FormRd;
    rd.poll.hooks.oneTouchStep = [this](int step) { oneTouchStep(step); };
    rd.poll.hooks.oneTouchEnded = [this] {
        if (oneTouchRunning_)
            endOneTouch();
    };
    AnswerProcessor& p = rd.processor;
    p.registerStep(wcAutoConfigCheck, [this] { oneTouchCheckAnswer(); });
    p.registerStep(wcAutoConfigReportTimes, [this] { oneTouchConfirmed(3, "  ...  programmed."); });
    p.registerStep(wcAutoConfigAnalyzerLock, [this] { oneTouchConfirmed(4, "  ...  programmed."); });
    p.registerStep(wcAutoConfigDeviceTime, [this] { oneTouchConfirmed(6, "  ...  programmed."); });
    p.registerStep(wcAutoConfigPatLoad, [this] { patLoadAnswer(); });
    p.registerStep(wcAutoConfigPatCollect, [this] { patCollectAnswer(); });
    p.registerStep(wcAutoConfigPatAnalyze, [this] { patAnalyzeAnswer(); });
    p.registerStep(wcAutoConfigPmtLoad, [this] { pmtLoadAnswer(); });
    p.registerStep(wcAutoConfigPsiDone, [this] { psiDoneAnswer(); });
    p.registerStep(wcAutoConfigEraseCounters, [this] { oneTouchConfirmed(11, "  ...  erased."); });
    p.registerStep(wcAutoConfigEraseSdram, [this] { oneTouchConfirmed(12, "  ...  erased."); });
    p.registerStep(wcAutoConfigStart, [this] { restartAnswer(); });
    p.addNoAnswerListener([this](int code) {
        if (!oneTouchRunning_ || !stepOfWaitCode(code) || repeatOneTouchStep(code))
            return;
        stopOneTouch(std::string("One Touch Device Configuration stopped at ") + stepOfWaitCode(code) +
                     ": Device answer not received from " + FormRd->KXnet.IPaddress + " !");
    });
}

void TFormR::AutoConfigButton20Click()
{
    TFormRd& rd = *FormRd;
    OneTouchPage* p = TabSheet20;
    rd.poll.state = kIdle;
    rd.setStatus("One Touch Device Configuration");
    for (int row = 1; row <= OneTouchPage::kRows; ++row)
        setLampColor(p->rowLamp(row), tColor(kLampReset));
    if (theDialogs().ask("Are you sure, would you like to modify the Device Configuration ?\n"
                         "Configuration Time: 10 ... 60 sec",
                         false, 370, 160) != Dialogs::Answer::Yes)
        return;
    oneTouchRunning_ = true;
    patDamagedInputs_ = 0;
    silentState_ = 0;
    silentSends_ = 0;
    p->AutoConfigButton20->setEnabled(false);
    rd.poll.ReadTimer->stop();
    setLamp(rd.Panel20, tColor(kRunPanel), "  Device Configuration");
    rd.sendCommand(wcAutoConfigCheck, 500, buildStatusRequest(rd.KXnet.FrameAddress));
}

bool TFormR::oneTouchAnswerOk()
{
    const TKXnet& k = FormRd->KXnet;
    if (isFullStatusAnswer(k.AnswerStream.data(), static_cast<size_t>(k.AnswerSize.load())))
        return true;
    oneTouchFalseAnswer(k.WaitCode);
    return false;
}

void TFormR::oneTouchFalseAnswer(int waitCode)
{
    if (!oneTouchRunning_ || !stepOfWaitCode(waitCode))
        return;
    stopOneTouch(std::string("One Touch Device Configuration stopped at ") + stepOfWaitCode(waitCode) +
                 ": False Answer received from " + FormRd->KXnet.IPaddress + " !");
}

void TFormR::oneTouchCheckAnswer()
{
    TFormRd& rd = *FormRd;
    const TKXnet& k = rd.KXnet;
    if (!oneTouchRunning_)
        return;
    if (isFullStatusAnswer(k.AnswerStream.data(), static_cast<size_t>(k.AnswerSize.load()))) {
        rd.poll.state = stateOf(1);
        rd.poll.restart(1000);
        return;
    }
    // No device of ours at the address: the run ends before any step, the poll stays off.
    setLamp(rd.Panel20, tColor(kStoppedPanel), kStopped);
    rd.poll.state = kIdle;
    rd.setStatus("Device not found on  " + k.IPaddress);
    setLamp(rd.Panel71, tColor(0x1040FF), "False Answer received !");
    setLamp(rd.Panel77, tColor(0x1276FF), "Measurements: ");
    endOneTouch();
}

void TFormR::stopOneTouch(const std::string& why)
{
    TFormRd& rd = *FormRd;
    rd.poll.state = kIdle;
    setLamp(rd.Panel20, tColor(kStoppedPanel), kStopped);
    rd.setStatus(why);
    Panel60->hide();
    rd.poll.restart(1000);
    endOneTouch();
}

bool TFormR::repeatOneTouchStep(int waitCode)
{
    if (!repeatedAtNextTick(waitCode))
        return false;
    PollLoop& poll = FormRd->poll;
    // No acknowledgement moved the state word: the step is still the one to perform.
    silentSends_ = poll.state == silentState_ ? silentSends_ + 1 : 1;
    silentState_ = poll.state;
    if (silentSends_ > kRepeats)
        return false;
    if (!poll.ReadTimer->isActive())
        poll.restart(1000);
    return true;
}

void TFormR::endOneTouch()
{
    oneTouchRunning_ = false;
    FormRd->KXnet.ConfigChannel = 0;
    TabSheet20->AutoConfigButton20->setEnabled(true);
}

void TFormR::putStopDown()
{
    ConfigPage* c = TabSheet1;
    QSignalBlocker a(c->StartSpeedButton), b(c->StopSpeedButton);
    c->StartSpeedButton->setChecked(false);
    c->StopSpeedButton->setChecked(true);
}

void TFormR::oneTouchStep(int step)
{
    TFormRd& rd = *FormRd;
    // The answer of the open exchange moves the run on; a tick meanwhile sends nothing.
    if (rd.busy() || rd.commandWaiting())
        return;
    if (step != 1)
        rd.StepActivityGauge();
    if (step == 1 || step == 10)
        Panel60->hide();
    if (step == 14) {
        rd.poll.state = kIdle;
        setLamp(rd.Panel20, tColor(kTimePanel), "");
        rd.setStatus("Device successfully programmed." + patDamagedTexts());
        endOneTouch();
        return;
    }
    QLabel* lamp = TabSheet20->rowLamp(rowOf(step));
    if (step != 2 && !TabSheet20->rowBox(rowOf(step))->isChecked()) {
        setLampColor(lamp, tColor(kLampSkipped));
        rd.poll.state = stateOf(step == 1 ? 3 : step + 1);
        return;
    }
    if (step != 2 && step != 5)
        setLampColor(lamp, tColor(kLampBusy));
    sendOneTouchStep(step);
}

void TFormR::sendOneTouchStep(int step)
{
    TFormRd& rd = *FormRd;
    TKXnet& k = rd.KXnet;
    const std::string& ip = k.IPaddress;
    FrameBuilder frame(k.FrameAddress);
    switch (step) {
    case 1:
        rd.poll.ReadTimer->stop();
        putStopDown();
        StartStopSpeedButtonClick();
        return;
    case 2:
        rd.poll.ReadTimer->stop();
        LoadIPConnectionListButtonClick();
        return;
    case 3:
        rd.poll.ReadTimer->stop();
        putStopDown();
        rd.setStatus("Set ARP Repetition Time = 160 (C=128) sec and IGMP Report Time = 176 sec Command to " + ip);
        frame.arpReportTime(0, 0x80).arpReportTime(1, 0xA0).igmpReportTime(0xB0).answerRequest(apStatus);
        rd.sendCommand(wcAutoConfigReportTimes, 200, frame.bytes());
        return;
    case 4:
        rd.setStatus("Set Analyzer Lock command to " + ip);
        frame.analyzerInputConfig(0x07).answerRequest(apStatus);
        rd.sendCommand(wcAutoConfigAnalyzerLock, 200, frame.bytes());
        return;
    case 5: {
        setLampColor(TabSheet20->rowLamp(4), tColor(kLampDone));
        QSignalBlocker block(CheckBox9);
        CheckBox9->setChecked(true);
        rd.poll.state = stateOf(6);
        return;
    }
    case 6: {
        const DateParts now = theClock().now();
        rd.setStatus("Set Device Timer Command to " + ip + "       Current Time: " + formatDate(now) + "   " +
                     formatTime(now));
        frame.deviceTime(static_cast<uint64_t>(DeviceTicksFromDate(now))).answerRequest(apStatus);
        rd.sendCommand(wcAutoConfigDeviceTime, 500, frame.bytes());
        return;
    }
    case 9:
        DefaultPsiConfig(k, 1, kInputs);
        DrawInputBar(Image10, 1, 0, 0, 0);
        Panel60->show();
        rd.poll.ReadTimer->stop();
        k.ConfigChannel = 0;
        rd.setStatus("Query command to " + ip);
        rd.sendCommand(wcAutoConfigPatLoad, 1000, buildStatusRequest(k.FrameAddress));
        return;
    case 11:
        frame.counterReset(0xFFFF).answerRequest(apStatus);
        rd.setStatus("Erase Device Counters command to " + ip);
        rd.sendCommand(wcAutoConfigEraseCounters, 500, frame.bytes());
        return;
    case 12:
        frame.sdramPrepare().sdramErase().answerRequest(apStatus);
        rd.setStatus("Erase Device SDRAM command to " + ip);
        rd.sendCommand(wcAutoConfigEraseSdram, 500, frame.bytes());
        return;
    case 13:
        rd.setStatus("Start Command to " + ip);
        frame.measStart(0x0001).answerRequest(apStatus);
        rd.sendCommand(wcAutoConfigStart, 500, frame.bytes());
        return;
    default: // 7, 8, 10: nothing to send
        rd.poll.state = stateOf(step + 1);
        return;
    }
}

void TFormR::appendOneTouchStatus(const char* text)
{
    TFormRd& rd = *FormRd;
    if (rd.ComLab)
        rd.setStatus(rd.ComLab->text().toStdString() + text);
}

void TFormR::oneTouchConfirmed(int step, const char* done)
{
    if (!oneTouchRunning_ || !oneTouchAnswerOk())
        return;
    TFormRd& rd = *FormRd;
    setLampColor(TabSheet20->rowLamp(rowOf(step)), tColor(kLampDone));
    rd.poll.state = stateOf(step + 1);
    appendOneTouchStatus(done);
    rd.poll.restart(1000);
}

void TFormR::patLoadAnswer()
{
    if (!oneTouchRunning_ || !oneTouchAnswerOk())
        return;
    TFormRd& rd = *FormRd;
    TKXnet& k = rd.KXnet;
    if (k.ConfigChannel == 0)
        rd.setStatus("Loading PAT Configuration ...");
    const int n = ++k.ConfigChannel;
    if (n <= kInputs) {
        DrawInputBar(Image10, n, 0, 0, 0);
        rd.sendCommand(wcAutoConfigPatLoad, 100,
                       BuildPsiConfigCommand2(k.FrameAddress, n, PsiConfRowOf(k, n)));
        return;
    }
    k.ConfigChannel = 0;
    Panel60->hide();
    rd.setStatus("Collecting PAT packets ...    ");
    FrameBuilder frame(k.FrameAddress);
    frame.measStart(0x0000).answerRequest(apStatus);
    rd.sendCommand(wcAutoConfigPatCollect, 1000, frame.bytes());
}

void TFormR::patCollectAnswer()
{
    if (!oneTouchRunning_ || !oneTouchAnswerOk())
        return;
    TFormRd& rd = *FormRd;
    TKXnet& k = rd.KXnet;
    const int round = ++k.ConfigChannel;
    rd.setStatus("Collecting PAT packets ...    " + std::to_string(round));
    if (round < kCollectRounds) {
        rd.sendCommand(wcAutoConfigPatCollect, 1000, buildStatusRequest(k.FrameAddress));
        return;
    }
    k.ConfigChannel = 0;
    DrawInputBarOrange(Image10, 0, 0, 0, 0);
    Panel60->show();
    rd.setStatus("Analyzing PAT packets ...    ");
    readPatSlot(1);
}

void TFormR::readPatSlot(int input)
{
    TFormRd& rd = *FormRd;
    rd.startExchange(wcAutoConfigPatAnalyze, 200, [&rd, input] {
        return rd.link.StartSDRAMRead(mm::psiData(input), psiconf::kPatSlotPages, rd.KXnet.IPaddress);
    });
}

void TFormR::patAnalyzeAnswer()
{
    if (!oneTouchRunning_)
        return;
    TFormRd& rd = *FormRd;
    TKXnet& k = rd.KXnet;
    // The link hands over only a whole read of the slot; the slot is the input's own.
    const int n = ++k.ConfigChannel;
    const int count = BuildPmtPidList(k, n);
    if (count == psiconf::kPatDamaged)
        patDamagedInputs_ |= inputBit(n);
    rd.setStatus("Analyzing PAT packets ...    " +
                 (count == psiconf::kPatDamaged
                      ? PatDamagedText(n)
                      : "Number of Services: " + (count > 0 ? std::to_string(count) : std::string("not found"))));
    DrawInputBarOrange(Image10, 0, 0, firstInputs(n), 0);
    if (n < kInputs) {
        readPatSlot(n + 1);
        return;
    }
    k.ConfigChannel = 0;
    rd.setStatus("Loading PMT Analyzer Program ...");
    DrawInputBar(Image10, 0, 0, 0, 0);
    rd.sendCommand(wcAutoConfigPmtLoad, 200, buildStatusRequest(k.FrameAddress));
}

void TFormR::pmtLoadAnswer()
{
    if (!oneTouchRunning_ || !oneTouchAnswerOk())
        return;
    TFormRd& rd = *FormRd;
    TKXnet& k = rd.KXnet;
    // An input whose PAT was damaged keeps the words it was loaded with before.
    int n = ++k.ConfigChannel;
    while (n <= kInputs && (patDamagedInputs_ & inputBit(n)))
        n = ++k.ConfigChannel;
    if (n <= kInputs) {
        DrawInputBar(Image10, 0, 0, firstInputs(n), 0);
        rd.sendCommand(wcAutoConfigPmtLoad, 200, BuildPsiConfigCommand2(k.FrameAddress, n, PsiConfRowOf(k, n)));
        return;
    }
    rd.sendCommand(wcAutoConfigPsiDone, 200, buildStatusRequest(k.FrameAddress));
}

void TFormR::psiDoneAnswer()
{
    if (!oneTouchRunning_ || !oneTouchAnswerOk())
        return;
    TFormRd& rd = *FormRd;
    rd.KXnet.ConfigChannel = 0;
    rd.setStatus("PSI Analyzer successfully configured." + patDamagedTexts());
    Panel60->hide();
    setLampColor(TabSheet20->rowLamp(rowOf(9)), tColor(kLampDone));
    rd.poll.state = stateOf(10);
    rd.poll.restart(1000);
}

void TFormR::restartAnswer()
{
    if (!oneTouchRunning_ || !oneTouchAnswerOk())
        return;
    TFormRd& rd = *FormRd;
    const bool running = measurementsRunning(rd.KXnet.AnswerStream.byteAt(283));
    TabSheet1->showMeasurementState(running);
    // A device that did not start leaves the restart lamp yellow and the status line as it is.
    if (running) {
        setLampColor(TabSheet20->rowLamp(rowOf(13)), tColor(kLampDone));
        appendOneTouchStatus("  ...  programmed.");
    }
    rd.poll.state = stateOf(14);
    rd.poll.restart(1000);
}
