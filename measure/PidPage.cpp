/*
 * Reads one input's PID memory from the device twice in a row and ends either with the PID
 * analyzer report in the memo or with PID records added to the channel data base for a TS report.
 * StartPidRead clears the four read images kept in TKXnet and starts the first block read. Each
 * answer step registered in the constructor takes its read and starts the next exchange, and the
 * counter page answer ends the run. ReadTSdataButton4Tag, set from outside, chooses how the run
 * ends, and TsReportTag chooses which TS report step takes over. Erasing the input's data base
 * runs the same way in two halves, and reports are saved and loaded as text.
 */
#include "PidPage.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/WaitCodes.h"
#include "measure/PidAnalysis.h"
#include "platform/Seams.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "widgets/DialogFolders.h"
#include "widgets/Widgets.h"

namespace {


// A view of a stream's bytes; a negative size gives an empty span rather than a huge one after the
// cast.
std::span<const uint8_t> spanOf(const MemStream& s)
{
    return {s.data(), static_cast<size_t>(std::max<int64_t>(s.size(), 0))};
}

} // namespace

PidPage::PidPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), ReadTSdataButton4(makeButton(this, "ReadTSdataButton4", "")),
      EraseTSdataButton4(makeButton(this, "EraseTSdataButton4", "")),
      SaveToFileButton5(makeButton(this, "SaveToFileButton5", "Save Report as ...")),
      Memo5(named(new QPlainTextEdit(this), "Memo5")), rd_(rd)
{
    setObjectName("TabSheet6");
    showChannel(1);
    Memo5->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(ReadTSdataButton4, &QPushButton::clicked, this, &PidPage::ReadTSdataButton4Click);
    connect(EraseTSdataButton4, &QPushButton::clicked, this, &PidPage::EraseTSdataButton4Click);
    connect(SaveToFileButton5, &QPushButton::clicked, this, &PidPage::SaveToFileButton5Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ReadTSdataButton4);
    buttons->addWidget(EraseTSdataButton4);
    buttons->addWidget(SaveToFileButton5);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(Memo5, 1);

    // Each wait code's answer calls back into this page. firstReadAnswer starts the wcPidRead2
    // read and secondReadAnswer sends the wcPidReport request, so the read steps follow one
    // another; the two erase steps chain the same way.
    AnswerProcessor& p = rd_.processor;
    p.registerStep(wcPidRead1, [this] { firstReadAnswer(); });
    p.registerStep(wcPidRead2, [this] { secondReadAnswer(); });
    p.registerStep(wcPidReport, [this] { counterAnswer(); });
    p.registerStep(wcErasePidData, [this] { eraseFirstAnswer(); });
    p.registerStep(wcErasePidData2, [this] { eraseSecondAnswer(); });
}

void PidPage::showChannel(int channel)
{
    ReadTSdataButton4->setText(QString("Refresh Channel %1 Data Base").arg(channel));
    EraseTSdataButton4->setText(QString("Erase Channel %1 Data Base").arg(channel));
}

bool PidPage::StartPidRead(int channel, int answerIntervalMs)
{
    if (!isDeviceInput(channel)) {
        rd_.setStatus(notAnInputText(channel));
        return false;
    }
    rd_.StepActivityGauge();
    // Each input owns 256 consecutive pages: input 3 starts at page 512.
    const auto firstPage = static_cast<uint32_t>((channel - 1) * kPagesPerInput);
    // The read may wait for an exchange in flight: it keeps the input of the click.
    return rd_.startExchange(kWaitPidData, answerIntervalMs, [this, channel, firstPage] {
        // The lambda runs only once the link is free, so the images are cleared when this read
        // really starts and not while another is still filling them.
        TKXnet& kx = rd_.KXnet;
        // Nothing of an earlier read may pass for this one's.
        for (MemStream* image : {&kx.PidHeadsPrev, &kx.PidEntriesPrev, &kx.PidHeadsLast, &kx.PidEntriesLast})
            image->zeroFill();
        pagesRead_ = 0;
        // PidChannel marks the run in progress, and every answer step checks it first; a failed
        // start clears it so that no late answer is taken for this input.
        kx.PidChannel = channel;
        const bool started = rd_.link.StartSDRAMTRead(firstPage, kPagesPerInput, kx.IPaddress);
        if (!started)
            kx.PidChannel = 0;
        return started;
    });
}

bool PidPage::takeRead(bool first)
{
    TKXnet& k = rd_.KXnet;
    const int index = k.SdramIndex;
    // An index outside 0..256 counts as nothing delivered, so splitBlocks copies no block and the
    // shortfall is reported below.
    const int delivered = index >= 0 && index <= kPagesPerInput ? index : 0;
    MemStream& heads = first ? k.PidHeadsPrev : k.PidHeadsLast;
    MemStream& entries = first ? k.PidEntriesPrev : k.PidEntriesLast;
    const int pages = pidmem::splitBlocks(k.SdramImage, delivered, heads, entries);
    // The second read can only lower the count: 256 pages in the first read and 200 in the second
    // leave 200.
    pagesRead_ = first ? pages : std::min(pagesRead_, pages);
    if (pages == kPagesPerInput)
        return true;
    rd_.setStatus("PID data of input " + std::to_string(k.PidChannel) + " not completely received !   " +
                      std::to_string(pages) + " of 256 pages read.",
                  TFormRd::StatusSource::Failure);
    // Clearing the input makes the remaining steps of this run return at their isDeviceInput
    // check.
    k.PidChannel = 0;
    failReportRead();
    return false;
}

void PidPage::firstReadAnswer()
{
    rd_.StepActivityGauge();
    TKXnet& k = rd_.KXnet;
    if (!isDeviceInput(k.PidChannel) || !takeRead(true))
        return;
    // The second read repeats the first one's pages with a 100 ms answer interval, so the rates
    // come from the difference between the two reads.
    const auto firstPage = static_cast<uint32_t>((k.PidChannel - 1) * kPagesPerInput);
    rd_.startExchange(wcPidRead2, 100,
                      [this, firstPage] { return rd_.link.StartSDRAMTRead(firstPage, kPagesPerInput, rd_.KXnet.IPaddress); });
}

void PidPage::secondReadAnswer()
{
    TKXnet& k = rd_.KXnet;
    if (!isDeviceInput(k.PidChannel) || !takeRead(false))
        return;
    // Both reads are in, so the counter page is requested next for the device time and the start
    // and stop times that the report needs.
    FrameBuilder frame(k.FrameAddress);
    frame.answerRequest(apCounters);
    rd_.sendCommand(wcPidReport, 100, frame.bytes());
}

void PidPage::counterAnswer()
{
    rd_.StepActivityGauge();
    TKXnet& k = rd_.KXnet;
    if (!isDeviceInput(k.PidChannel))
        return;
    pidmem::Reads reads{spanOf(k.PidHeadsPrev), spanOf(k.PidEntriesPrev), spanOf(k.PidHeadsLast),
                        spanOf(k.PidEntriesLast), pagesRead_};
    pidmem::InputSource in;
    in.channel = k.PidChannel;
    // The input's 16-byte entry of the IP connection list: input 2 reads bytes 16..31.
    const std::vector<uint8_t> conn = k.IPConnTable.bytes(16 * (in.channel - 1), 16);
    std::copy(conn.begin(), conn.end(), in.conn.begin());
    if (ReadTSdataButton4Tag == 0) {
        // Pixel widths in the window's font let the report pad its numbers with blanks so that
        // they line up.
        const QFontMetrics metrics(window() ? window()->font() : font());
        const pidmem::TextWidth width = [&metrics](const std::string& text) {
            return metrics.horizontalAdvance(QString::fromStdString(text));
        };
        // AnswerSize is clamped to 0..the stream's size, so the report never reads past the
        // received bytes.
        const size_t size = static_cast<size_t>(std::clamp<int64_t>(k.AnswerSize, 0, k.AnswerStream.size()));
        k.ReportLines = pidmem::PidAnalyzerReport(reads, in, {k.AnswerStream.data(), size}, width);
        std::string text;
        for (size_t i = 0; i < k.ReportLines.size(); ++i)
            text += (i > 0 ? "\n" : "") + k.ReportLines[i];
        SetMemoLines(Memo5, text, k.MemoScratch);
        rd_.StepActivityGauge();
        return;
    }
    // The records go into k.mFR, which serves as the channel data base here.
    const pidmem::InsertResult added = pidmem::BuildPidDatabase(reads, in, k.mFR);
    rd_.StepActivityGauge();
    // The run ends here whether or not the insertion succeeds, so later answers are not taken for
    // this input.
    k.PidChannel = 0;
    if (!added.ok) {
        // The report cannot take the PID records: the run ends here.
        rd_.setStatus("PID records not added to the TS report:   " + added.error);
        failReportRead();
        return;
    }
    handOverToReport();
}

// The PID records are in the channel data base: the TS report goes on at
// once, and the PID reads after it serve the page's report again.
void PidPage::handOverToReport()
{
    TKXnet& k = rd_.KXnet;
    const int next = TsReportTag == 1 ? wcTsReportChannel : wcTsReportAll3;
    TsReportTag = 0;
    ReadTSdataButton4Tag = 0;
    // The wait code is set directly and the timer handler is called at once instead of waiting for
    // a tick, so the TS report continues without a new command; later answers use a 300 ms
    // interval.
    rd_.AnswerTimer->setInterval(300);
    k.datasize = next;
    k.WaitCode = next;
    rd_.AnswerTimerTimer();
}

void PidPage::failReportRead()
{
    // The tag is read before it is cleared. Only a PID read made for a TS report calls
    // reportReadFailed, and it passes the status line's current text.
    const bool forReport = ReadTSdataButton4Tag == 1;
    ReadTSdataButton4Tag = 0;
    TsReportTag = 0;
    if (forReport && reportReadFailed)
        reportReadFailed(rd_.ComLab ? rd_.ComLab->text().toStdString() : std::string());
}

void PidPage::ReadTSdataButton4Click()
{
    TKXnet& k = rd_.KXnet;
    // A click always produces the page's own report, even when a TS report had set the tag.
    ReadTSdataButton4Tag = 0;
    addMemoLines(" Refresh Data Base of Channel " + std::to_string(k.Channel) + " ... ");
    RequestPidChannel(k.Channel);
}

void PidPage::addMemoLines(const std::string& text)
{
    Memo5->appendPlainText(" ");
    Memo5->appendPlainText(QString::fromStdString(text));
}

void PidPage::sendErase(int half, int waitCode)
{
    TKXnet& k = rd_.KXnet;
    FrameBuilder frame(k.FrameAddress);
    // Half 0 erases 128 from the input's TS data address and half 1 the 128 after those. Each half
    // asks for a status answer, and that answer starts the next step.
    const uint32_t first = mm::tsData(eraseChannel_) + static_cast<uint32_t>(128 * half);
    frame.memoryErase(first, 128).answerRequest(apStatus);
    rd_.sendCommand(waitCode, 100, frame.bytes());
}

void PidPage::EraseTSdataButton4Click()
{
    TKXnet& k = rd_.KXnet;
    const int ch = k.Channel;
    if (!rd_.confirmInputErase("Are you sure, would you like to erase the Channel " + std::to_string(ch) + " Data Base ?",
                               ch))
        return;
    rd_.StepActivityGauge();
    rd_.setStatus("Erase TS " + std::to_string(ch) + " Data Base command to " + k.IPaddress);
    // An erase in flight keeps its input until its second half: this one takes the link after it.
    rd_.runCommand([this, ch] {
        eraseChannel_ = ch;
        sendErase(0, wcErasePidData);
    });
}

void PidPage::eraseFirstAnswer()
{
    // The second half goes out only while eraseChannel_ names an input; it has its own wait code,
    // so its answer ends the erase.
    if (isDeviceInput(eraseChannel_))
        sendErase(1, wcErasePidData2);
}

void PidPage::eraseSecondAnswer()
{
    if (!isDeviceInput(eraseChannel_))
        return;
    const std::string text = "PID Analyzer Data Base of Channel " + std::to_string(eraseChannel_) + "  erased.";
    rd_.setStatus(text);
    addMemoLines(text);
}

void PidPage::SaveToFileButton5Click()
{
    rd_.setStatus("Comment:");
    // saveMemoAsText returns the name of a file it could not write, or empty when the save
    // succeeded.
    const std::string failed =
        saveMemoAsText(Memo5, "Save Transport Stream PID Report as ...", makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3);
    if (!failed.empty())
        rd_.setStatus("Cannot write   " + failed);
}

void PidPage::LoadPIDAnalyzerReportfromtxt1Click()
{
    rd_.setStatus("Comment:");
    const std::string file = theDialogs().openFile("Load PID Analyzer Report file from ... (*.txt)",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).OpenDialog1, kTextFileFilter, "txt");
    // An empty name means the dialog was cancelled, and nothing changes.
    if (file.empty())
        return;
    std::string text;
    // A refused file leaves the report shown as it is.
    const ReportRead read = readTextReport(file, pidmem::kMaxReportBytes, pidmem::kReportTitle, text);
    if (read != ReportRead::Read) {
        rd_.setStatus(refusedReportText(read, file, "a PID Analyzer Report"), TFormRd::StatusSource::Failure);
        return;
    }
    // Only a file that was read in full replaces the memo, and the status line then names it as
    // the source.
    Memo5->setPlainText(QString::fromStdString(text));
    rd_.setStatus("Data Source: " + file);
}
