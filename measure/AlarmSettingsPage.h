#pragma once
// The TR 101 290 alarm settings page: the checks and limits of each input
// and the measured alarm counters, in one grid, with the buttons that stop,
// continue and restart the alarm cycle.

#include <QWidget>
#include <functional>
#include <string>

class IniFile;
class MemStream;
class QLabel;
class QLineEdit;
class QPushButton;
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
    QPushButton* Write290LButton;    // "Apply and Save Alarm Settings"
    QPushButton* Restart290_Button;  // "Restart"
    QPushButton* Stop290_Button;     // "Stop"; its stop flag: 1 = the alarm cycle is stopped
    QPushButton* Continue290_Button; // "Continue"
    QLabel* Panel69;                 // the cycle state lamp
    QLineEdit* Edit21;               // the repetition time, "  N sec"
    QLabel* Label97;                 // seconds of the running cycle

    // 1 while the alarm cycle is stopped (the poll loop starts none).
    int stopFlag() const;
    // "View Alarm Settings" is down: the grid is the settings editor.
    bool viewingSettings() const;

    // Column widths, header and the input columns of the grid.
    void SetupAlarmGrid(QTableWidget* grid);
    // The measured values of the alarm data base into the grid.
    void FillAlarmStatusGrid(MemStream& alarms, QTableWidget* grid);
    // The tested inputs and switched-on checks into the grid.
    void AlarmCodesToGrid(QTableWidget* grid);
    // The "Tested" column and the flag columns of the grid into the alarm codes.
    void GridToAlarmCodes(QTableWidget* grid);

    // An alarm settings file into the alarm codes, the limits of the alarm
    // data base (zeroed first), the grid and the repetition time; false (and
    // "Cannot open" in the status line) when the file could not be read whole.
    bool LoadAlarmLimits(const std::string& fileName, QTableWidget* grid, MemStream& alarms);
    // The program folder's alarm settings "TR290/Limit290.ini" into the
    // model and the grid, as at start and by "View Alarm Settings"; the status
    // text of a file that could not be read or was refused, else empty.
    std::string loadStartLimits();
    // The grid and the alarm codes into an alarm settings file; false when it could not be written.
    bool SaveAlarmLimits(const std::string& fileName, QTableWidget* grid);

    // The operator picks a cell (column, row) and clicks it.
    void StringGrid1SelectCell(int col, int row);
    void StringGrid1Click();
    void ViewAlarmSettingsSButton15Click();
    void Write290LButtonClick();
    void Restart290_ButtonClick();
    void Stop290_ButtonClick();
    void Continue290_ButtonClick();
    void LoaddefaultlimitsandsettingsforAlarmPlatform1Click();
    void SaveAlarmSettingsasini1Click();
    void LoadAlarmSettingsfromini1Click();

    // Set by the alarm report page: clears its report (Restart does).
    std::function<void()> clearAlarmReport;

private:
    // While "View Alarm Settings" is down: the tested column, the flags and
    // the limits of the grid into the alarm codes and the alarm data base;
    // a limit cell that is no number keeps its limit.
    void takeGridIntoModel(QTableWidget* grid);
    void showRepetition(int seconds);
    bool LoadAlarmLimits(const IniFile& ini, QTableWidget* grid, MemStream& alarms);
    // "TR290/Limit290.ini" into the model and the grid's limit cells, checked
    // as a file chosen from a menu is: a refused one gives every default and
    // is named in the status line. The text of a failure, else empty.
    std::string loadCurrentLimits();
    // A settings file into the model and the grid; false when it could not be read.
    bool loadIntoGrid(const IniFile& ini);
    // A file loaded from a menu: one that is refused (not a regular file, too
    // long, or holding no key of the settings) changes nothing; the status
    // line says why. False unless read whole.
    bool loadChosenFile(const std::string& fileName);
    // File work stops the alarm cycle first.
    void stopForFileWork();
    std::string limitFile(const char* name) const;

    TFormRd& rd_;
    int stopFlag_ = 0;
    int lastClamped_ = 0; // values the last load clamped
    // What the last take of the grid corrected, for the status line; empty when nothing.
    std::string corrections_;
};
