#pragma once
// The IP network diagnostics page: the counters of the device's IP
// diagnostics module, read by the poll loop in two answer pages and shown as
// a report of all 64 inputs.

#include <QWidget>
#include <span>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormRd;
class TrafficPage;

class IpDiagPage : public QWidget {
    Q_OBJECT
public:
    explicit IpDiagPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Label91; // real-time mode caption
    QPlainTextEdit* Memo8;
    QPushButton* Button14;
    QPushButton* SaveIPDiagnosticsButton3;
    QPushButton* StopButton3;
    QPushButton* ContinueButton3;

    // The traffic page keeps the time label that the answers write.
    void attach(TrafficPage* traffic) { traffic_ = traffic; }

    // "Continue": the poll loop refreshes the diagnostics again.
    void ContinueButton3Click();
    void StopButton1Click();
    // "Reset Counters of Diagnostic Module".
    void Button14Click();
    void SaveIPDiagnosticsButton3Click();
    void LoadIPNetworkDiagnosticsfromtxt1Click();

    // Answer steps of the two diagnostics pages read by the poll loop.
    void firstPartAnswer();
    void secondPartAnswer();

private:
    // The answer of the first (1) or second (2) page when it is one; otherwise the status line says so.
    bool takeAnswer(int part, std::span<const uint8_t>& answer);
    void showDeviceTime();
    // The poll loop moves on only while the operator still looks at this page.
    bool shown() const;

    TFormRd& rd_;
    TrafficPage* traffic_ = nullptr;
};
