#pragma once
// The alarm report page: the error report of the TR 101 290 alarm cycles,
// with the cycle's Restart, Stop and Continue buttons of the settings page.

#include <QWidget>

class AlarmCycleSteps;
class AlarmSettingsPage;
class MemStream;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormRd;

class AlarmReportPage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmReportPage(TFormRd& rd, QWidget* parent = nullptr);

    QPlainTextEdit* Memo11;
    QLabel* Label96;        // "Cycle Number: " + n
    QCheckBox* CheckBox30;  // "Separated Cycle"
    QCheckBox* CheckBox95;  // "Beep"
    QPushButton* ClearAlarmReportButton;
    QPushButton* Button21;  // "Restart"
    QPushButton* Button20;  // "Stop"
    QPushButton* Button22;  // "Continue"

    // The settings page that holds the grid, the cycle lamp and the cycle's
    // buttons; registers the cycle's answer steps.
    void attach(AlarmSettingsPage* settings);
    // The cycle's steps, once attached.
    AlarmCycleSteps* cycle() const { return cycle_; }

    // Counts the cycle and appends the violations of the tested inputs to the report.
    void ErrorReport(MemStream& alarms, QPlainTextEdit* memo);
    void ClearAlarmReportButtonClick();

private:
    TFormRd& rd_;
    AlarmCycleSteps* cycle_ = nullptr;
};
