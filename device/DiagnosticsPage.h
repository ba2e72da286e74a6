#pragma once
// The device diagnostics page: the device's state report and its supply
// voltage and temperature meters.

#include <QWidget>
#include <cstdint>
#include <span>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormRd;

class DiagnosticsPage : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticsPage(TFormRd& rd, QWidget* parent = nullptr);

    // The device report and the state of its automatic refresh.
    QPlainTextEdit* Memo6;
    QLabel* Label11;
    QPushButton* DiagnosticButton;
    QPushButton* DiagStopButton;
    // Adds the word dump of each answer to the report.
    QCheckBox* CheckBox6;
    // Meters of the +1.8 V, +2.5 V and +3.3 V supplies and of the temperature.
    QLabel* Image21;
    QLabel* Image22;
    QLabel* Image23;
    QLabel* Image4;

    // "Refresh Automatically": the poll loop refreshes the report.
    void DiagnosticButtonClick();
    // "Stop": the automatic refresh ends.
    void DiagStopButtonClick();
    // The meters' picture at start, before the device has reported anything.
    void DrawStartMeters();
    // Menu "Save Device Diagnostic as ... (*.txt)": writes the report's lines to a text file.
    void SaveDeviceDiagnosticastxt1Click();

private:
    // The answer steps of one refresh: status, device times, Device Information Table.
    void statusReportAnswer();
    void deviceTimesAnswer();
    void infoTableAnswer();
    // The answer to a re-read of the record.
    void recordAnswer();

    std::span<const uint8_t> answer() const;
    void addDump(const char* head, int words);
    void showReport();
    // An answer that the report cannot take: the report so far with its exit
    // line, and the status line says so.
    void showFalseAnswer();

    TFormRd& rd_;
    // Where the operator scrolled the report to, kept while it is refreshed.
    int keptTop_ = 0;
    int keptLeft_ = 0;
    bool fillingMemo_ = false;
};
