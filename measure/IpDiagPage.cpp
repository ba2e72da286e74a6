/*
 * Shows the counters of the device's IP diagnostics module, which arrive as two answer pages. The
 * constructor registers firstPartAnswer and secondPartAnswer as answer steps with the processor
 * under wcIpDiag1 and wcIpDiag2. The first part refills the start of KXnet.NetDiagImage and, while
 * this page is shown, moves KXnet.PageIndex to 0x104. The second part completes the image, puts
 * PageIndex back to 4 and rebuilds KXnet.ReportLines into Memo8. The buttons stop or continue the
 * real-time loop, send a counter reset frame, and save or load the report as text.
 */
#include "IpDiagPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/WaitCodes.h"
#include "measure/IpDiagReport.h"
#include "measure/RealTime.h"
#include "measure/TrafficPage.h"
#include "platform/Seams.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {
constexpr int32_t kDiagPage = 4;
// The low byte of 0x104 is still 4, so shown() keeps holding while the second part is pending.
constexpr int32_t kSecondPartRead = 0x104;
// Sets bits 2 to 5 of the mask that the reset frame carries.
constexpr uint16_t kDiagCounterMask = 0x003C;
constexpr const char* kFalseAnswer = "False answer received !";
} // namespace

IpDiagPage::IpDiagPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Label91(named(new QLabel("Real - Time Analyzer Mode Switched Off", this), "Label91")),
      Memo8(named(new QPlainTextEdit(this), "Memo8")),
      Button14(makeButton(this, "Button14", "Reset Counters of Diagnostic Module")),
      SaveIPDiagnosticsButton3(
          makeButton(this, "SaveIPDiagnosticsButton3", "Save IP Network Diagnostics as ... (*.txt)")),
      StopButton3(makeButton(this, "StopButton3", "Stop")),
      ContinueButton3(makeButton(this, "ContinueButton3", "Continue")),
      rd_(rd)
{
    setObjectName("TabSheet11");
    addBackdrop(this, "Image7");
    Memo8->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {StopButton3, ContinueButton3, Button14, SaveIPDiagnosticsButton3})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Label91);
    layout->addLayout(buttons);
    layout->addWidget(Memo8, 1);

    connect(StopButton3, &QPushButton::clicked, this, &IpDiagPage::StopButton1Click);
    connect(ContinueButton3, &QPushButton::clicked, this, &IpDiagPage::ContinueButton3Click);
    connect(Button14, &QPushButton::clicked, this, &IpDiagPage::Button14Click);
    connect(SaveIPDiagnosticsButton3, &QPushButton::clicked, this, &IpDiagPage::SaveIPDiagnosticsButton3Click);
    rd_.processor.registerStep(wcIpDiag1, [this] { firstPartAnswer(); });
    rd_.processor.registerStep(wcIpDiag2, [this] { secondPartAnswer(); });
}

void IpDiagPage::ContinueButton3Click() { continueRealTime(rd_, "Label91", kDiagPage); }

void IpDiagPage::StopButton1Click() { stopRealTime(rd_); }

// Masking the low byte makes both 4 and 0x104 count as this page.
bool IpDiagPage::shown() const { return (rd_.KXnet.PageIndex & 0xFF) == kDiagPage; }

bool IpDiagPage::takeAnswer(int part, std::span<const uint8_t>& answer)
{
    rd_.StepActivityGauge();
    const TKXnet& k = rd_.KXnet;
    // Clamping AnswerSize to 0 and the stream length keeps the span inside AnswerStream. For
    // example, a size of 5000 on a 4096-byte stream gives 4096, and a negative size gives an empty
    // span.
    const size_t size = static_cast<size_t>(std::clamp<int64_t>(k.AnswerSize, 0, k.AnswerStream.size()));
    answer = {k.AnswerStream.data(), size};
    if (ipdiag::isDiagAnswer(answer, part))
        return true;
    // An answer with the wrong code or too few bytes is reported as a link failure, and the caller
    // leaves the image as it is.
    rd_.setStatus(kFalseAnswer, TFormRd::StatusSource::LinkFailure);
    return false;
}

void IpDiagPage::showDeviceTime()
{
    TKXnet& k = rd_.KXnet;
    if (traffic_) {
        const std::string seconds = FormatThousands(traffic_->TimeLabel2Tag);
        traffic_->TimeLabel2->setText(QString::fromStdString("Time: " + seconds + " s"));
    }
    // PrevCounters[1] and the date text both come from the same position of the answer stream. The
    // lamp is green (0x60D040) when the date could be formatted and orange (0xFF8020) otherwise.
    k.PrevCounters[1] = static_cast<int64_t>(ReadCounter64BE(-1, 34, k.AnswerStream));
    std::string time;
    const bool ok = FormatCounterDateTime(-1, 34, time, k.AnswerStream);
    setLamp(rd_.Panel20, rgb(ok ? 0x60D040 : 0xFF8020), QString::fromStdString(" Device Time:  " + time));
}

void IpDiagPage::firstPartAnswer()
{
    std::span<const uint8_t> answer;
    if (!takeAnswer(1, answer))
        return;
    showDeviceTime();
    Memo8->setPlainText(" IP Network Diagnostics ... Reading Data Base");
    TKXnet& k = rd_.KXnet;
    // Part 1 zero-fills the image before copying, so nothing from the previous cycle is left in
    // it.
    ipdiag::takePart(answer, 1, k.NetDiagImage);
    // PageIndex changes only while this page is shown; if the operator has switched pages, the
    // loop is not redirected.
    if (shown())
        k.PageIndex = kSecondPartRead;
    Memo8->setPlainText(" Reading Data Base ...");
}

void IpDiagPage::secondPartAnswer()
{
    std::span<const uint8_t> answer;
    if (!takeAnswer(2, answer))
        return;
    showDeviceTime();
    TKXnet& k = rd_.KXnet;
    // PageIndex returns to 4 so that the next cycle starts again with the first part.
    if (shown())
        k.PageIndex = kDiagPage;
    ipdiag::takePart(answer, 2, k.NetDiagImage);
    const IpConnTable connections =
        ipConnTableOf({k.IPConnTable.data(), static_cast<size_t>(std::max<int64_t>(k.IPConnTable.size(), 0))});
    // IpDiagnosticsReport clears ReportLines before refilling it, so Memo8 always shows exactly
    // one report.
    IpDiagnosticsReport(k.NetDiagImage, connections, k.ReportLines);
    QStringList lines;
    for (const std::string& line : k.ReportLines)
        lines << QString::fromStdString(line);
    Memo8->setPlainText(lines.join('\n'));
}

void IpDiagPage::Button14Click()
{
    // Real-time polling stops before the reset frame is sent. The frame also asks for an answer
    // under apIpDiag2, and sendCommand waits with wcResetDiagCounters.
    StopButton1Click();
    const TKXnet& k = rd_.KXnet;
    rd_.setStatus("Stop !    Reset Counters command to " + k.IPaddress);
    FrameBuilder frame(k.FrameAddress);
    frame.counterReset(kDiagCounterMask).answerRequest(apIpDiag2);
    rd_.sendCommand(wcResetDiagCounters, 200, frame.bytes());
}

void IpDiagPage::SaveIPDiagnosticsButton3Click()
{
    rd_.setStatus("Comment:");
    const std::string file = theDialogs().saveFile("Save IP Network Diagnostic as ...",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3, kTextFileFilter,
                                                   "txt");
    // An empty name, as from a cancelled dialog, leaves everything unchanged.
    if (file.empty())
        return;
    // The shown report stays in place; only the status line tells that the write failed.
    if (!saveMemoLines(Memo8, file))
        rd_.setStatus("Cannot write   " + file);
}

void IpDiagPage::LoadIPNetworkDiagnosticsfromtxt1Click()
{
    StopButton1Click();
    rd_.setStatus("Comment:");
    const std::string file = theDialogs().openFile("Load IP Network Diagnostics file from ... (*.txt)",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).OpenDialog1, kTextFileFilter,
                                                   "txt");
    if (file.empty())
        return;
    std::string text;
    // A refused file leaves the report shown as it is.
    const ReportRead read = readTextReport(file, ipdiag::kMaxReportBytes, ipdiag::kReportTitle, text);
    if (read != ReportRead::Read) {
        rd_.setStatus(refusedReportText(read, file, "an IP Network Diagnostics report"),
                      TFormRd::StatusSource::Failure);
        return;
    }
    // A text report that was accepted replaces the memo, and the caption names the file in place
    // of the real-time text.
    Memo8->setPlainText(QString::fromStdString(text));
    rd_.setStatus("Data Source: " + file);
    Label91->setText(QString::fromStdString("Diagnostic Report from " + file));
}
