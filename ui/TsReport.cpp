// The TS reports for the remultiplexer: the one-channel report of the chosen
// input (menu) and the multi-channel report of the inputs checked on the
// "Rep" page. Each input's PSI capture is read, built into its channel data
// base, the PID records are added by the PID page's read, and the report is
// saved. A run that fails part-way keeps what it finished: the multi-channel
// report saves the inputs done before and names the input that failed.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <vector>

#include "Base1.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/PsiDatabaseFile.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "analysis/TsReportFile.h"
#include "analysis/TsReportPage.h"
#include "device/ConfigPage.h"
#include "device/Frames.h"
#include "device/WaitCodes.h"
#include "measure/PidPage.h"
#include "platform/Seams.h"
#include "platform/Text.h"
#include "widgets/Palette.h"

namespace {

const char* const kSrpFilter = "TS Report files (*.srp)|*.srp|All files (*.*)|*.*";

// Panel96 and lamp colours, 0xBBGGRR.
constexpr uint32_t kLampReading = 0xA0B0B0;
constexpr uint32_t kLampRead = 0x20A040;
constexpr uint32_t kLampSaved = 0xF02020;
constexpr uint32_t kPanelQuery = 0xB0C0C0;
constexpr uint32_t kPanelRunning = 0x20FF60;
constexpr uint32_t kPanelSkipped = 0xB0D0D0;
constexpr uint32_t kPanelAppended = 0x10C010;
constexpr uint32_t kPanelFull = 0x2040FF;
constexpr uint32_t kPanelStop = 0x4080FF;
constexpr uint32_t kFontAnalyzed = 0x00FFFF;
constexpr uint32_t kFontNotChosen = 0x809090;

std::string channelName(int input) { return "Channel " + std::to_string(input); }

// The steps of a report run. The run's state lives here and in the tags of
// the PID page and the report page; a run clears them when it starts and when
// it ends, so nothing of an ended run steers the next read.
class TsReportRun : public QObject {
public:
    explicit TsReportRun(TFormR& w) : QObject(&w), w_(w), rd_(*w.FormRd), k_(w.FormRd->KXnet) {}

    void connectAll()
    {
        connect(w_.menuEntry("Create and save Channel TS Report as ... (*.srp)"), &QAction::triggered, this,
                [this] { CreateandSaveTSReportassrpfromPSI1Click(); });
        connect(page()->CreateTSreportButton, &QPushButton::clicked, this, [this] { CreateTSreportButtonClick(); });
        AnswerProcessor& p = rd_.processor;
        p.registerStep(wcTsReport, [this] { channelCaptureAnswer(); });
        p.registerStep(wcTsReportChannel, [this] { channelReportAnswer(); });
        p.registerStep(wcTsReportAll, [this] { nextChannelAnswer(); });
        p.registerStep(wcTsReportAll2, [this] { reportCaptureAnswer(); });
        p.registerStep(wcTsReportAll3, [this] { appendBodyAnswer(); });
        p.addNoAnswerListener([this](int waitCode) { noAnswer(waitCode); });
        w_.TabSheet6->reportReadFailed = [this](const std::string& why) {
            if (run_ != Run::None)
                fail(why, false);
        };
    }

private:
    enum class Run { None, Channel, Channels };

    TsReportPage* page() const { return w_.TabSheet16; }
    PidPage* pidPage() const { return w_.TabSheet6; }

    void colourPsiLamps(uint32_t colour)
    {
        for (QLabel* lamp : {w_.TabSheet14->Panel25, w_.TabSheet13->Panel55, w_.TabSheet12->Panel64})
            setLampColor(lamp, tColor(colour));
    }
    void showPanel(uint32_t colour, const std::string& text)
    {
        setLampColor(page()->Panel96, tColor(colour));
        page()->Panel96->setText(qs(text));
    }
    std::string projectName() const { return utf8ToLatin1(w_.TabSheet1->Edit2->text().toStdString()); }

    // A run starts with every tag of the run set afresh.
    void begin(Run run, int oneChannelTag)
    {
        run_ = run;
        pidPage()->TsReportTag = oneChannelTag;
        pidPage()->ReadTSdataButton4Tag = 1;
        page()->StopReportButtonTag = 0;
    }
    // The PID page hands each read over to the report once and then serves
    // itself again: every input's read is asked for the report anew.
    void requestPidRecords(int input, int oneChannelTag)
    {
        pidPage()->TsReportTag = oneChannelTag;
        pidPage()->ReadTSdataButton4Tag = 1;
        pidPage()->RequestPidChannel(input);
    }
    void end()
    {
        run_ = Run::None;
        pidPage()->TsReportTag = 0;
        pidPage()->ReadTSdataButton4Tag = 0;
        page()->StopReportButtonTag = 0;
    }

    // Reads the input's PSI capture; its answer step builds the channel data base.
    void readCapture(int waitCode, int input)
    {
        rd_.startExchange(waitCode, 200, [this, input] {
            return rd_.link.StartSDRAMRead(mm::psiData(input), mm::psiDataPages, k_.IPaddress);
        });
    }
    // The capture read of the run's input into k_.mFR; false when it did not arrive whole.
    bool buildChannel(int input)
    {
        if (!TakePsiCaptureRead(k_)) {
            fail("PSI capture of input " + std::to_string(input) + " not read completely !", false);
            return false;
        }
        UnpackPsiSample(k_);
        BuildChannelDatabase(k_, input, channelName(input), projectName());
        return true;
    }

    // One-channel report.
    void CreateandSaveTSReportassrpfromPSI1Click()
    {
        rd_.setStatus("");
        const std::string file = theDialogs().saveFile("Create and Save TS Report as ... (from PSI Data Base)",
                                                       w_.Folders.SaveDialog8, kSrpFilter, "srp");
        if (file.empty())
            return;
        if (run_ != Run::None) {
            rd_.setStatus(TFormRd::kBusyText);
            return;
        }
        const int input = k_.Channel;
        if (!isDeviceInput(input)) {
            rd_.setStatus(notAnInputText(input));
            return;
        }
        file_ = file;
        input_ = input;
        rd_.StepActivityGauge();
        begin(Run::Channel, 1);
        colourPsiLamps(kLampReading);
        for (MemStream* s : {&k_.PsiSample, &k_.PsiSampleInfo, &k_.PsiSampleCopy, &k_.PsiArrivalTimes})
            s->zeroFill();
        rd_.setStatus("Read PSI Data Base command to  " + k_.IPaddress);
        readCapture(wcTsReport, input);
    }

    void channelCaptureAnswer()
    {
        if (run_ != Run::Channel || !buildChannel(input_))
            return;
        colourPsiLamps(kLampRead);
        rd_.StepActivityGauge();
        // A first copy without the PID records; the complete one replaces it.
        k_.mFR.saveToFile(file_);
        rd_.setStatus("Read PID Report command to " + k_.IPaddress);
        rd_.StepActivityGauge();
        requestPidRecords(input_, 1);
    }

    void channelReportAnswer()
    {
        if (run_ != Run::Channel)
            return;
        if (k_.mFR.saveToFile(file_)) {
            rd_.setStatus(channelName(input_) + " TS Report saved as   " + file_);
            colourPsiLamps(kLampSaved);
        } else {
            rd_.setStatus("Cannot write " + file_);
        }
        rd_.StepActivityGauge();
        end();
    }

    // Multi-channel report.
    void CreateTSreportButtonClick()
    {
        for (int input = 1; input <= TsReportPage::kChannels; ++input)
            page()->setChannelFont(input, page()->channelChecked(input) ? 0 : kFontNotChosen);
        rd_.setStatus("");
        if (const std::string bad = CheckTsReportId(page()->Edit20->text().toStdString()); !bad.empty()) {
            rd_.setStatus(bad, TFormRd::StatusSource::Failure);
            return;
        }
        const std::string file = theDialogs().saveFile("Create and save TS Report as ...", w_.Folders.SaveDialog8,
                                                       kSrpFilter, "srp");
        if (file.empty())
            return;
        if (run_ != Run::None) {
            rd_.setStatus(TFormRd::kBusyText);
            return;
        }
        file_ = file;
        saved_.clear();
        begin(Run::Channels, 0);
        BuildTsReportHead(k_.mFrep, page()->Edit20->text().toStdString(),
                          utf8ToLatin1(page()->Edit19->text().toStdString()));
        showPanel(kPanelQuery, "Query Command to " + k_.IPaddress);
        k_.ReportChannel = 1;
        FrameBuilder frame(k_.FrameAddress);
        frame.answerRequest(0);
        rd_.sendCommand(wcTsReportAll, 1000, frame.bytes());
    }

    // Case 470: the next checked input, or the end of the run.
    void nextChannelAnswer()
    {
        if (run_ != Run::Channels)
            return;
        const int input = k_.ReportChannel;
        const bool stop = page()->StopReportButtonTag == 1;
        if (!isDeviceInput(input) || stop) {
            if (stop)
                showPanel(kPanelStop, "STOP !");
            saveReport();
            end();
            return;
        }
        showPanel(kPanelRunning, "");
        rd_.AnswerTimer->setInterval(800);
        if (page()->channelChecked(input)) {
            page()->setChannelFont(input, kFontAnalyzed);
            page()->Panel96->setText(qs("Analyzing " + channelName(input) + " ..."));
            readCapture(wcTsReportAll2, input);
            return;
        }
        showPanel(kPanelSkipped, channelName(input));
        continueWith(wcTsReportAll, 200);
    }

    // Case 472: the checked input's channel data base, then its PID records.
    void reportCaptureAnswer()
    {
        if (run_ != Run::Channels)
            return;
        rd_.StepActivityGauge();
        if (!buildChannel(k_.ReportChannel))
            return;
        requestPidRecords(k_.ReportChannel, 0);
    }

    // Case 474: the finished channel's body goes into the report.
    void appendBodyAnswer()
    {
        if (run_ != Run::Channels)
            return;
        rd_.StepActivityGauge();
        const bool appended = AppendTsReportBody(k_.mFrep, k_.mFR, k_.ReportPart);
        if (appended)
            saved_.push_back(k_.ReportChannel);
        setLampColor(page()->Panel96, tColor(appended ? kPanelAppended : kPanelFull));
        continueWith(wcTsReportAll, 500);
    }

    // The next input's step runs from AnswerTimer without an exchange.
    void continueWith(int waitCode, int intervalMs)
    {
        ++k_.ReportChannel;
        k_.datasize = waitCode;
        k_.WaitCode = waitCode;
        rd_.AnswerTimer->setInterval(intervalMs);
        rd_.AnswerTimer->start();
    }

    bool saveReport()
    {
        if (!k_.mFrep.saveToFile(file_)) {
            rd_.setStatus("Cannot write  " + file_);
            return false;
        }
        rd_.setStatus("TS Report saved as  " + file_);
        showPanel(kPanelRunning, file_);
        return true;
    }

    void noAnswer(int waitCode)
    {
        static constexpr int kRunCodes[] = {wcTsReport,     wcTsReportAll, wcTsReportAll2,
                                            wcPidRead1,     wcPidRead2,    wcPidReport};
        if (run_ == Run::None || std::find(std::begin(kRunCodes), std::end(kRunCodes), waitCode) == std::end(kRunCodes))
            return;
        fail("Device answer not received !", waitCode == wcTsReportAll);
    }

    // The run ends where it failed. A multi-channel report keeps the bodies
    // of the inputs finished before and is saved with them.
    void fail(const std::string& why, bool beforeAnyInput)
    {
        const Run run = run_;
        end();
        if (run == Run::Channel) {
            rd_.setStatus(channelName(input_) + " TS Report not completed: " + why);
            return;
        }
        // What was saved comes first: a long reason is cut at the line's end.
        const int input = k_.ReportChannel;
        const std::string where = beforeAnyInput ? "stopped: " : "stopped at input " + std::to_string(input) + ": ";
        if (!k_.mFrep.saveToFile(file_)) {
            rd_.setStatus("Cannot write  " + file_ + "; TS Report " + where + why);
            return;
        }
        rd_.setStatus("TS Report of " + savedInputsText() + " saved; " + where + why + "   Saved as  " + file_);
        showPanel(kPanelStop, beforeAnyInput ? "No answer to the query" : "Input " + std::to_string(input) + " failed");
    }

    // "input 1", "inputs 1, 3, 4", or "no input" for the bodies in the report.
    std::string savedInputsText() const
    {
        if (saved_.empty())
            return "no input";
        std::string text = saved_.size() == 1 ? "input " : "inputs ";
        for (size_t i = 0; i < saved_.size(); ++i)
            text += (i > 0 ? ", " : "") + std::to_string(saved_[i]);
        return text;
    }

    TFormR& w_;
    TFormRd& rd_;
    TKXnet& k_;
    Run run_ = Run::None;
    std::string file_;
    int input_ = 0; // the input of a one-channel report
    std::vector<int> saved_; // the inputs whose bodies a multi-channel report holds
};

} // namespace

void TFormR::connectTsReport() { (new TsReportRun(*this))->connectAll(); }
