#pragma once
// The TR 101 290 alarm settings page: the checks and limits of each input
// and the measured alarm counters, in one grid.

#include <QWidget>

class MemStream;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class SpeedButtonGroup;
class TFormRd;

class AlarmSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmSettingsPage(TFormRd& rd, QWidget* parent = nullptr);

    QToolButton* ViewAlarmSettingsSButton15; // "View Alarm Settings"
    QToolButton* SpeedButton4;               // "View Measured Data"
    SpeedButtonGroup* ViewButtons15;
    QTableWidget* StringGrid1;
    // The alarm cycle: its state lamp, repetition time and seconds counter
    // (hidden until the cycle is built).
    QLabel* Panel69;
    QLineEdit* Edit21;
    QLabel* Label97;

    // Column widths, header and the input columns of the grid.
    void SetupAlarmGrid(QTableWidget* grid);
    // The measured alarm counters of the alarm data base into the grid.
    void FillAlarmStatusGrid(MemStream& alarms, QTableWidget* grid);
    // The tested inputs and switched-on checks into the grid.
    void AlarmCodesToGrid(QTableWidget* grid);

private:
    TFormRd& rd_;
};
