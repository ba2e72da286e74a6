/*
 * Runs one diagnostics refresh as a chain of three answer steps that share rd_.KXnet.ReportLines.
 * The status answer clears the lines, adds the head and status lines and draws the meters, then
 * requests the counter page. Its answer adds the time lines and the device-time lamp, then
 * requests the Device Information Table, whose answer adds the last lines and puts the report on
 * screen. Any step whose answer is too short ends the chain: the lines so far, with the exit line,
 * are shown and the status line reports a link failure.
 */
#include "DiagnosticsPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "device/DiagnosticReport.h"
#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "widgets/DialogFolders.h"
#include "widgets/LevelMeter.h"
#include "widgets/Widgets.h"

namespace {

// The stop click ORs PollLoop::kStopRequested into this same value, so the poll loop sees both
// which work it runs and that the work is to end.
constexpr uint32_t kDiagnosticsRefresh = 0x50001; // page 1, sub-page 5
constexpr const char* kFalseAnswerText = "False answer received !";
constexpr const char* kNotRunningText = "Refresh Diagnostics: no reading while the measurements are not running  -  "
                                        "Query the device, or start the measurements.";

// The label's size is fixed at the meter picture's size, so the meter column keeps its width
// whatever is drawn into it.
QLabel* makeMeter(QWidget* parent, const char* name)
{
    auto* image = named(new QLabel(parent), name);
    image->setFixedSize(meter::kWidth, meter::kHeight);
    return image;
}

} // namespace

DiagnosticsPage::DiagnosticsPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Memo6(named(new QPlainTextEdit(this), "Memo6")), Label11(named(new QLabel(this), "Label11")),
      DiagnosticButton(makeButton(this, "DiagnosticButton", "Refresh Automatically")),
      DiagStopButton(makeButton(this, "DiagStopButton", "Stop")),
      CheckBox6(named(new QCheckBox("View ACK in Diagnostic Memo", this), "CheckBox6")),
      Image21(makeMeter(this, "Image21")), Image22(makeMeter(this, "Image22")), Image23(makeMeter(this, "Image23")),
      Image4(makeMeter(this, "Image4")), rd_(rd)
{
    setObjectName("TabSheet4");
    addBackdrop(this, "Image3");
    Memo6->setReadOnly(true);
    Memo6->setLineWrapMode(QPlainTextEdit::NoWrap);
    Label11->setText("Refresh Diagnostics Automatically - Switched Off");

    auto* controls = new QHBoxLayout;
    controls->addWidget(DiagnosticButton);
    controls->addWidget(DiagStopButton);
    controls->addWidget(CheckBox6);
    controls->addStretch(1);
    auto* meters = new QVBoxLayout;
    for (QLabel* image : {Image21, Image22, Image23, Image4})
        meters->addWidget(image);
    meters->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(Memo6, 1);
    body->addLayout(meters);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls);
    layout->addWidget(Label11);
    layout->addLayout(body, 1);

    // The operator's place in the report, which each refresh empties and fills again.
    for (QScrollBar* bar : {Memo6->verticalScrollBar(), Memo6->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            // setPlainText in showReport moves the bars and emits valueChanged; fillingMemo_ and
            // the empty-document check keep those moves from overwriting the kept position.
            if (!fillingMemo_ && !Memo6->document()->isEmpty())
                (bar->orientation() == Qt::Vertical ? keptTop_ : keptLeft_) = value;
        });
    connect(DiagnosticButton, &QPushButton::clicked, this, &DiagnosticsPage::DiagnosticButtonClick);
    connect(DiagStopButton, &QPushButton::clicked, this, &DiagnosticsPage::DiagStopButtonClick);

    // Each step runs for the answer of the exchange whose wait code sendCommand put in
    // KXnet.WaitCode, so the three refresh steps follow one another through the codes they send.
    AnswerProcessor& p = rd_.processor;
    p.registerStep(wcDiagReport, [this] { statusReportAnswer(); });
    p.registerStep(wcDiagTimes, [this] { deviceTimesAnswer(); });
    p.registerStep(wcDeviceInfoTable, [this] { infoTableAnswer(); });
    p.registerStep(wcKXnetAnswer, [this] { recordAnswer(); });
}

void DiagnosticsPage::DiagnosticButtonClick()
{
    Label11->setText("Refresh Diagnostics Automatically - Switched On");
    rd_.poll.state = kDiagnosticsRefresh;
    rd_.poll.restart(200);
    // The poll loop reads the report only while the device is known to measure.
    rd_.setStatus(rd_.KXnet.MeasRunning ? "" : kNotRunningText);
}

void DiagnosticsPage::DiagStopButtonClick()
{
    Label11->setText("Refresh Diagnostics Automatically - Switched Off");
    rd_.poll.state = kDiagnosticsRefresh | PollLoop::kStopRequested;
    rd_.poll.restart(1000);
}

void DiagnosticsPage::DrawStartMeters()
{
    for (QLabel* image : {Image21, Image22, Image23})
        DrawVoltageMeter(image, "+0 000 mV", 50);
    DrawTemperatureMeter(Image4, " 0 C", 0);
}

void DiagnosticsPage::SaveDeviceDiagnosticastxt1Click()
{
    rd_.setStatus("Comment:");
    const std::string failed =
        saveMemoAsText(Memo6, "Save Device Diagnostic as ...", makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3);
    if (!failed.empty())
        rd_.setStatus("Cannot write   " + failed);
}

std::span<const uint8_t> DiagnosticsPage::answer() const
{
    const TKXnet& k = rd_.KXnet;
    // A negative or oversized AnswerSize is clamped to the buffer: with a stream of 512 bytes, a
    // size of 600 gives a span of 512 bytes and a size of -1 gives an empty span.
    const int64_t size = std::clamp<int64_t>(k.AnswerSize.load(), 0, k.AnswerStream.size());
    return {k.AnswerStream.data(), static_cast<size_t>(size)};
}

void DiagnosticsPage::addDump(const char* head, int words)
{
    // With the box unchecked no dump is added; when checked, the head line is followed by one line
    // per word.
    if (!CheckBox6->isChecked())
        return;
    rd_.KXnet.ReportLines.push_back(head);
    diag::addWordDump(answer(), words, rd_.KXnet.ReportLines);
}

void DiagnosticsPage::showReport()
{
    QStringList lines;
    for (const std::string& line : rd_.KXnet.ReportLines)
        lines << qs(line);
    // Each refresh replaces the whole report: the operator stays where he was reading.
    fillingMemo_ = true;
    Memo6->setPlainText(lines.join('\n'));
    // The scroll values are set again after the text is replaced, so the operator stays at the
    // same line and column across refreshes.
    Memo6->verticalScrollBar()->setValue(keptTop_);
    Memo6->horizontalScrollBar()->setValue(keptLeft_);
    fillingMemo_ = false;
}

void DiagnosticsPage::showFalseAnswer()
{
    showReport();
    rd_.setStatus(kFalseAnswerText, TFormRd::StatusSource::LinkFailure);
}

void DiagnosticsPage::statusReportAnswer()
{
    TKXnet& k = rd_.KXnet;
    const DateParts now = theClock().now();
    k.PcTime = datePartsToDays(now);
    k.ReportLines.clear();
    diag::Meters meters;
    // On failure addStatusLines has already added the exit line after the head; returning here
    // sends no counter-page request, so the refresh chain stops.
    if (!diag::addStatusLines(answer(), rd_.deviceNames, now, k.ReportLines, meters)) {
        showFalseAnswer();
        return;
    }
    rd_.processor.showStatusLamps(measurementsRunning(answer()[283]));
    QLabel* const images[] = {Image21, Image22, Image23};
    for (size_t i = 0; i < 3; ++i)
        DrawVoltageMeter(images[i], qs(meters[i].caption), meters[i].level);
    DrawTemperatureMeter(Image4, qs(meters[3].caption), meters[3].level);
    addDump(" General ACK From position 22:", diag::kAnswerWords);
    rd_.StepActivityGauge();
    // The request goes to the device's frame address, and its answer comes back under wcDiagTimes,
    // which runs deviceTimesAnswer.
    FrameBuilder frame(k.FrameAddress);
    frame.answerRequest(apCounters);
    rd_.sendCommand(wcDiagTimes, 200, frame.bytes());
}

void DiagnosticsPage::deviceTimesAnswer()
{
    TKXnet& k = rd_.KXnet;
    if (!diag::addTimeLines(answer(), k.ReportLines)) {
        showFalseAnswer();
        return;
    }
    std::string time;
    const bool ok = diag::deviceTimeText(answer(), time);
    // The lamp is green when the device time is a date and orange otherwise; in that case the text
    // holds the raw millisecond count.
    setLamp(rd_.Panel20, rgb(ok ? 0x60D040 : 0xFF8020), qs(" Device Time:  " + time));
    addDump(" ACK - h10 From position 22:", diag::kAnswerWords);
    rd_.StepActivityGauge();
    FrameBuilder frame(k.FrameAddress);
    frame.ditRequest();
    rd_.sendCommand(wcDeviceInfoTable, 200, frame.bytes());
}

void DiagnosticsPage::infoTableAnswer()
{
    // The table is only checked after the status and time lines are in place, so a short table
    // answer still shows them ahead of the exit line.
    if (!diag::addInfoTableLines(answer(), rd_.KXnet.ReportLines)) {
        showFalseAnswer();
        return;
    }
    addDump(" DIT - From position 22:", diag::kInfoTableWords);
    rd_.StepActivityGauge();
    // The memo is written only here, at the end of a whole chain, so the earlier steps only
    // collect lines and the operator never sees a half-built report.
    showReport();
}

void DiagnosticsPage::recordAnswer()
{
    setLampColor(rd_.findWidget<QLabel>("QueryLED"), rgb(lamp::Green));
    rd_.setStatus("RE-Rez Answer received");
}
