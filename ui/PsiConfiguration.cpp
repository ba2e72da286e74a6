// The PSI analyzer configuration of the device's inputs: the capture words of
// one input or of all 64 from their captured PATs, their read-back and
// report, the ini files of one input's words, "PSIconf.dat" at start, and
// the erase of an input's captured packets in eight rounds.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "Base1.h"
#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigFile.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "device/Frames.h"
#include "device/IpConnectionList.h"
#include "device/WaitCodes.h"
#include "platform/FileBytes.h"
#include "platform/Seams.h"
#include "ui/InputStrip.h"
#include "widgets/Palette.h"

namespace {

// Lamp colour of Panel25 while an erase is asked for and running; kLampErased marks a finished
// erase.
constexpr uint32_t kLampErasing = 0xC0D0D0;
constexpr uint32_t kLampErased = 0x20A040;
constexpr int kQuestionX = 370;
constexpr int kQuestionY = 160;
// The answer processor's marker of a step run with no device answer.
constexpr int32_t kStepNowSize = 25;

const char* const kIniFilter = "PSI Configuration files (*.ini)|*.ini|All files (*.*)|*.*";
const char* const kNoPatText = "Not found PAT packets !   PAT, CAT, SDT, NIT, ...  "
                               "Analyzers switched on,  PMT Analyzers switched off!";
const char* const kFalseAnswer = "False answer received !   ";

// True only for a Yes answer to the question shown at kQuestionX, kQuestionY.
bool confirmed(const std::string& question)
{
    return theDialogs().ask(question, false, kQuestionX, kQuestionY) == Dialogs::Answer::Yes;
}

// Every upload and erase round asks for the status page: only a whole one acknowledges it.
bool acknowledged(const TKXnet& k)
{
    return isFullStatusAnswer(k.AnswerStream.data(), static_cast<size_t>(k.AnswerSize.load()));
}

// Stream type of input n in the IP connection list: byte 7 of its 16-byte entry.
int streamTypeOf(const TKXnet& k, int input)
{
    // The offset is (input − 1) × kEntrySize + 7; input 3 reads byte 2 × kEntrySize + 7.
    return k.IPConnTable.byteAt(static_cast<int64_t>(input - 1) * static_cast<int64_t>(ipconn::kEntrySize) + 7);
}

// Reads kPatSlotPages pages of the input's PSI data area with a 100 ms answer interval; the step
// registered for waitCode then works on them.
bool startPatSlotRead(TFormRd& rd, int waitCode, int input)
{
    return rd.startExchange(waitCode, 100, [&rd, input] {
        return rd.link.StartSDRAMRead(mm::psiData(input), psiconf::kPatSlotPages, rd.KXnet.IPaddress);
    });
}

} // namespace

void TFormR::connectPsiConfiguration()
{
    PsiConfigPage* p = TabSheet12;
    connect(p->ConfigChButton6, &QPushButton::clicked, this, &TFormR::ConfigChButton6Click);
    connect(p->PSIAnal1_64ConfigButton6, &QPushButton::clicked, this, &TFormR::PSIAnal1_64ConfigButton6Click);
    connect(p->ViewPSIconfigButton6, &QPushButton::clicked, this, &TFormR::ViewPSIconfigButton6Click);
    // The packet and section pages erase the same capture.
    for (QPushButton* erase : {p->ErasePSIdataButton7, TabSheet13->Button9, TabSheet14->Button10})
        connect(erase, &QPushButton::clicked, this, &TFormR::ErasePSIdataButton7Click);
    connect(menuEntry("PSI Analyzer Program from Selected Channel"), &QAction::triggered, this,
            &TFormR::PSIAnalyzerProgramfromSelectedChannel1Click);
    connect(menuEntry("Save PSI Channel Configuration as ... (*.ini)"), &QAction::triggered, this,
            &TFormR::SavePSIConfigurationasini1Click);
    connect(menuEntry("Load PSI Channel Configuration from ... (*.ini)"), &QAction::triggered, this,
            &TFormR::LoadPSIConfigurationfromini1Click);

    // Each wait code names the step run for it; the run over all inputs goes wcPsiConfigAll, then
    // wcPsiConfigAll2 for inputs whose stream type has a low bit set, then wcPsiConfigAll3, then
    // back to wcPsiConfigAll for the next input.
    AnswerProcessor& a = FormRd->processor;
    a.registerStep(wcPsiConfigChannel, [this] { psiConfigChannelAnswer(); });
    a.registerStep(wcPsiConfigChannelDone, [this] { psiConfigChannelDoneAnswer(); });
    a.registerStep(wcPsiConfigAll, [this] { psiConfigAllAnswer(); });
    a.registerStep(wcPsiConfigAll2, [this] { psiConfigAllPatAnswer(); });
    a.registerStep(wcPsiConfigAll3, [this] { psiConfigAllUploadStep(); });
    a.registerStep(wcPsiConfigReadBack, [this] { psiConfigReadBackAnswer(); });
    a.registerStep(wcErasePsiData, [this] { psiEraseAnswer(); });
}

// Runs a step at once with no device exchange: the wait code and answer interval are set, datasize
// gets the kStepNowSize marker, and AnswerTimerTimer is called directly.
void TFormR::runPsiStepNow(int waitCode, int answerIntervalMs)
{
    TFormRd& rd = *FormRd;
    rd.KXnet.WaitCode = waitCode;
    rd.AnswerTimer->setInterval(answerIntervalMs);
    rd.KXnet.datasize = kStepNowSize;
    // psiStepNow_ is saved and restored rather than cleared, so a step run from inside another
    // step leaves the outer step's flag as it was.
    const bool outer = psiStepNow_;
    psiStepNow_ = true;
    rd.AnswerTimerTimer();
    psiStepNow_ = outer;
}

void TFormR::ConfigChButton6Click()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    rd.setStatus("");
    const int input = kx.Channel;
    // Without a running measurement nothing is read; a Yes answer only moves to page 1.
    if (!kx.MeasRunning) {
        if (theDialogs().ask("Measuring process is Switched Off !\nClick Query Button or Start Button to Switch On "
                             "the Measuring process.",
                             true, kQuestionX, kQuestionY) == Dialogs::Answer::Yes)
            selectPage(page::code(1));
        return;
    }
    if (!confirmed("Are you sure you would like to configure the PSI Analyzer of Channel " + std::to_string(input) +
                   " ?"))
        return;
    if (!isDeviceInput(input)) {
        rd.setStatus(notAnInputText(input));
        return;
    }
    // The answer belongs to the input of the click, whatever is chosen meanwhile.
    psiConfigInput_ = input;
    startPatSlotRead(rd, wcPsiConfigChannel, input);
}

void TFormR::psiConfigChannelAnswer()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    const int input = psiConfigInput_;
    // kPatDamaged is checked before the sign, so any other negative count means no PAT was found;
    // in that case the command is still sent.
    const int count = BuildPmtPidList(kx, input);
    if (count == psiconf::kPatDamaged) {
        // A list from a damaged PAT would point the device at wrong PIDs: nothing is programmed.
        rd.setStatus(PatDamagedText(input));
        return;
    }
    rd.setStatus(count < 0 ? std::string(kNoPatText) : "Number of services " + std::to_string(count));
    // The device's answer to this command goes to psiConfigChannelDoneAnswer, which checks it for
    // a full status page.
    rd.sendCommand(wcPsiConfigChannelDone, 100,
                   BuildPsiConfigCommand(kx.FrameAddress, input, PsiConfRowOf(kx, input)));
}

void TFormR::psiConfigChannelDoneAnswer()
{
    TFormRd& rd = *FormRd;
    const std::string done = "PSI Analyzer of Channel " + std::to_string(psiConfigInput_);
    if (!acknowledged(rd.KXnet)) {
        rd.setStatus(kFalseAnswer + done + " not programmed.");
        return;
    }
    rd.setStatus((rd.ComLab ? rd.ComLab->text().toStdString() : std::string()) + "   " + done + " programmed.");
}

void TFormR::PSIAnal1_64ConfigButton6Click()
{
    TFormRd& rd = *FormRd;
    rd.setStatus("");
    if (!confirmed("Are you sure you would like to configure the PSI Analyzers from Channel 1 to Channel 64 ?"))
        return;
    // The run starts at input 1 with no damaged inputs recorded, and its first step runs with no
    // device answer.
    rd.runCommand([this] {
        FormRd->KXnet.ConfigChannel = 1;
        patDamagedInputs_ = 0;
        runPsiStepNow(wcPsiConfigAll, 50);
    });
}

void TFormR::psiConfigAllAnswer()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    const int input = kx.ConfigChannel;
    // From the second input on this step takes the device's answer to the upload before.
    if (!psiStepNow_ && !acknowledged(kx)) {
        rd.setStatus(kFalseAnswer + std::string("PSI Analyzer of Channel ") + std::to_string(input - 1) +
                     " not programmed.   Configuration of Channel 1 ... 64 stopped.");
        redrawInputStrip();
        return;
    }
    // ConfigChannel reaches 65 once input 64's upload is acknowledged; the final text adds each
    // input skipped for a damaged PAT.
    if (input > 64) {
        rd.setStatus("PSI Analyzer of Channel 1 ... 64 programmed" + patDamagedTexts());
        redrawInputStrip();
        return;
    }
    DrawInputBar(Image10, input, 0, inputBit(input), 0);
    // Either of the two low bits of the stream type sends the input through a PAT read first; with
    // both clear it goes straight to the upload.
    if (streamTypeOf(kx, input) & 0x03) {
        startPatSlotRead(rd, wcPsiConfigAll2, input);
        return;
    }
    // A disabled input keeps its words: they go to the device unchanged.
    rd.setStatus("Status of Channel " + std::to_string(input) + ": Disabled    Please wait !");
    // These 50 ms become the upload's answer interval, since psiConfigAllUploadStep reuses
    // AnswerTimer->interval().
    runPsiStepNow(wcPsiConfigAll3, 50);
}

void TFormR::psiConfigAllPatAnswer()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    const int input = kx.ConfigChannel;
    const int count = BuildPmtPidList(kx, input);
    if (count == psiconf::kPatDamaged) {
        // Nothing is programmed for this input: on with the next one.
        patDamagedInputs_ |= inputBit(input);
        rd.setStatus(PatDamagedText(input) + "    Please wait !");
        kx.ConfigChannel = input + 1;
        runPsiStepNow(wcPsiConfigAll, 200);
        return;
    }
    const std::string head = "PSI Analyzer of Channel " + std::to_string(input);
    rd.setStatus(count < 0 ? head + "     " + kNoPatText + "    Please wait !"
                           : head + "      Number of services  " + std::to_string(count) + "    Please wait !");
    // An input with a PAT is uploaded with a 200 ms answer interval.
    runPsiStepNow(wcPsiConfigAll3, 200);
}

void TFormR::psiConfigAllUploadStep()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    const int input = kx.ConfigChannel;
    // The frame is built before ConfigChannel moves on, so it holds this input's row; the device's
    // answer then reaches psiConfigAllAnswer for the next input.
    const Bytes frame = BuildPsiConfigCommand(kx.FrameAddress, input, PsiConfRowOf(kx, input));
    kx.ConfigChannel = input + 1;
    rd.sendCommand(wcPsiConfigAll, rd.AnswerTimer->interval(), frame);
}

std::string TFormR::patDamagedTexts() const
{
    std::string text;
    // Inputs are listed in ascending order, each message led by three spaces; with no damaged
    // input nothing is added.
    for (int n = 1; n <= 64; ++n)
        if (patDamagedInputs_ & inputBit(n))
            text += "   " + PatDamagedText(n);
    return text;
}

void TFormR::ViewPSIconfigButton6Click()
{
    TKXnet& kx = FormRd->KXnet;
    // Shows the current channel's stored words, not a read-back, in that channel's colour.
    TabSheet12->showReport(PsiConfigReport(PsiConfRowOf(kx, kx.Channel), kx.Channel, false),
                           PsiConfigMemoColour(kx.Channel));
}

void TFormR::PSIAnalyzerProgramfromSelectedChannel1Click()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    // Moves to page code 6 unless TabSheet12 is already current, then asks the device for the
    // channel's words.
    if (PageControl1->currentWidget() != TabSheet12)
        selectPage(page::code(6));
    rd.sendCommand(wcPsiConfigReadBack, 200, BuildPsiConfigReadFrame(kx.FrameAddress, kx.Channel));
}

void TFormR::psiConfigReadBackAnswer()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    // The answer is taken into the separate read-back row, so the channel's own stored words stay
    // untouched; a rejected answer leaves the shown report as it was.
    PsiConfRow& row = PsiConfRowOf(kx, psiconf::kReadBackRow);
    if (!TakePsiConfigReadBack(kx.AnswerStream.data(), static_cast<size_t>(kx.AnswerSize.load()), row)) {
        rd.setStatus(kFalseAnswer + std::string("PSI Analyzer Configuration not read back."));
        return;
    }
    TabSheet12->showReport(PsiConfigReport(row, kx.Channel, true), PsiConfigMemoColour(psiconf::kReadBackRow));
    rd.setStatus("Comment:");
}

void TFormR::ErasePSIdataButton7Click()
{
    TFormRd& rd = *FormRd;
    const int input = rd.KXnet.Channel;
    rd.setStatus(" ");
    setLampColor(TabSheet14->Panel25, tColor(kLampErasing));
    if (!confirmed("Are you sure, would you like to erase the TS Packets of PSI Analyzer " + std::to_string(input) +
                   " ?"))
        return;
    if (!isDeviceInput(input)) {
        rd.setStatus(notAnInputText(input));
        return;
    }
    // The input and round counter are set inside the command, so the erase keeps the input of the
    // click.
    rd.runCommand([this, input] {
        psiEraseInput_ = input;
        psiEraseRound_ = 0;
        runPsiStepNow(wcErasePsiData, 100);
    });
}

void TFormR::psiEraseAnswer()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    const std::string input = std::to_string(psiEraseInput_);
    // Each round after the first follows the device's answer to the round before.
    if (psiEraseRound_ > 0 && !acknowledged(kx)) {
        rd.setStatus(kFalseAnswer + std::string("PSI Analyzer ") + input + " packets not erased.");
        return;
    }
    // Once the frames for rounds 0 to kEraseRounds − 1 have each been acknowledged, the next call
    // colours the lamp kLampErased and sends nothing.
    if (psiEraseRound_ >= psiconf::kEraseRounds) {
        setLampColor(TabSheet14->Panel25, tColor(kLampErased));
        rd.setStatus("PSI Analyzer " + input + " Data Base erased");
        return;
    }
    rd.setStatus("Erase PSI Analyzer " + input + " packets command to " + kx.IPaddress);
    const Bytes frame = BuildPsiEraseFrame(kx.FrameAddress, psiEraseInput_, psiEraseRound_);
    // The round goes into the frame before it is counted up, so the first frame carries round 0.
    ++psiEraseRound_;
    rd.sendCommand(wcErasePsiData, 100, frame);
}

void TFormR::SavePSIConfigurationasini1Click()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    rd.setStatus("");
    const std::string file =
        theDialogs().saveFile("Save PSI Analyzer Channel Configuration as ...", Folders.SaveDialog7, kIniFilter, "ini");
    if (file.empty())
        return;
    rd.setStatus("Writing " + file + " ...     Please wait !");
    // ComLab is repainted at once so the wait text shows before the write blocks.
    if (rd.ComLab)
        rd.ComLab->repaint();
    // Saves the current channel's stored row; a failed write is shown with the failure status
    // source.
    if (!SavePsiConfigIni(file, PsiConfRowOf(kx, kx.Channel))) {
        rd.setStatus(cannotWriteText(file), TFormRd::StatusSource::Failure);
        return;
    }
    rd.setStatus("PSI Analyzer Channel Configuration saved as   " + file);
}

void TFormR::LoadPSIConfigurationfromini1Click()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    rd.setStatus("");
    const std::string file = theDialogs().openFile("Load PSI Analyzer Channel Configuration from ...",
                                                   kx.ProgramDir + "/Settings/PSIanal/", kIniFilter, "ini");
    if (file.empty())
        return;
    rd.setStatus("Loading  " + file + " ...     Please wait !");
    // A non-empty text from LoadPsiConfigIni is shown as a failure, and the report is not redrawn.
    if (const std::string refused = LoadPsiConfigIni(file, PsiConfRowOf(kx, kx.Channel)); !refused.empty()) {
        rd.setStatus(refused, TFormRd::StatusSource::Failure);
        return;
    }
    rd.setStatus(" ");
    // After a load the words are shown at once through the same report as the view button.
    ViewPSIconfigButton6Click();
}
