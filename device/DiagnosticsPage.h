#pragma once
// The device diagnostics page: the device's state report and its supply
// voltage and temperature meters.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class TFormRd;

class DiagnosticsPage : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticsPage(TFormRd& rd, QWidget* parent = nullptr);

    // The device report and the state of its automatic refresh (hidden until the report is built).
    QPlainTextEdit* Memo6;
    QLabel* Label11;

    // "Refresh Automatically": the poll loop refreshes the report.
    void DiagnosticButtonClick();
    // "Stop": the automatic refresh ends.
    void DiagStopButtonClick();
    // The meters' picture at start, before the device has reported anything.
    void DrawStartMeters();

private:
    TFormRd& rd_;
};
