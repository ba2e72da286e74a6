#pragma once
// The transport stream PID analyzer page: the PID data base of the chosen
// input, read twice from the device, reported per PID, saved and loaded.

#include <QWidget>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;
class TFormRd;

class PidPage : public QWidget {
    Q_OBJECT
public:
    explicit PidPage(TFormRd& rd, QWidget* parent = nullptr);

    QPushButton* ReadTSdataButton4;
    QPushButton* EraseTSdataButton4;
    QPushButton* SaveToFileButton5;
    QPlainTextEdit* Memo5;

    // 1: the next PID read builds the PID records of a TS report into the
    // channel data base instead of the report; 0: the page's report.
    int ReadTSdataButton4Tag = 0;
    // 1: the TS report being built is a single input's (hand-over to 460), 0 the multi-input report's (474).
    int TsReportTag = 0;
    // Told, with the status text, when a PID read for a TS report ends
    // without adding the input's PID records, so that the report can end.
    std::function<void(const std::string& why)> reportReadFailed;

    // The buttons name the input they act on.
    void showChannel(int channel);
    // Reads the input's PID memory (256 pages) from the device; false, with
    // nothing started and the reason in the status line, for an input outside
    // 1..64 or while the link is busy.
    bool StartPidRead(int channel, int answerIntervalMs = kAnswerDelayMs);
    bool RequestPidChannel(int channel) { return StartPidRead(channel, kRequestDelayMs); }

    void ReadTSdataButton4Click();
    void EraseTSdataButton4Click();
    void SaveToFileButton5Click();
    void LoadPIDAnalyzerReportfromtxt1Click();

    static constexpr int kWaitPidData = 300;
    static constexpr int kAnswerDelayMs = 950;
    static constexpr int kRequestDelayMs = 850;
    static constexpr int kPagesPerInput = 256;

private:
    void firstReadAnswer();
    void secondReadAnswer();
    void counterAnswer();
    void eraseFirstAnswer();
    void eraseSecondAnswer();
    // Splits the block reader's image into one read's images; false (and
    // the status line says so) when the read did not deliver every page.
    bool takeRead(bool first);
    void sendErase(int half, int waitCode);
    void handOverToReport();
    // The PID read of a TS report failed: the status line says why.
    void failReportRead();
    void addMemoLines(const std::string& text);

    TFormRd& rd_;
    int eraseChannel_ = 0; // the input an erase started with
    int pagesRead_ = 0;    // pages both reads delivered
};
