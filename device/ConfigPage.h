#pragma once
// The configuration page: the device controller and analyzer input groups,
// the device timer, the measurement start and stop, and the IP connection
// list editor. Its sub-pages show parts of it.

#include <QWidget>
#include <cstdint>
#include <string>

struct StatusAnswer;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class QTimer;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SpeedButtonGroup;
class TFormRd;

class ConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigPage(TFormRd& rd, QWidget* parent = nullptr);

    QGroupBox* Panel1;  // "Device Controller"
    QGroupBox* Panel8;  // "Transport Stream Analyzer Input"
    QGroupBox* Panel62; // device timer
    QLabel* Image9;     // measurement state picture
    QToolButton* StartSpeedButton;
    QToolButton* StopSpeedButton;
    SpeedButtonGroup* MeasButtons;
    QCheckBox* CheckBox96; // "Forced Measurements"
    QPlainTextEdit* Memo1; // IP connection list editor
    QLineEdit* Edit2;      // project name
    QCheckBox* IPconReadOnlyCheckBox2;
    QPushButton* CompileIPconnectionListButton;
    QPushButton* LoadIPConnectionListButton;
    QPushButton* SetTimerButton;        // "Set Device Timer"
    QPushButton* EraseCountersButton1;  // "Erase all of  Device Counters"
    QPushButton* EraseSDRAMButton1;     // "Erase all of  Device SDRAM"

    // Device controller group.
    QComboBox* IPcombo;          // device address, typed or chosen
    QSpinBox* IPUpDown1;         // host number 0..255
    QCheckBox* UseKXnetCheckBox; // "Use RE-Rez"
    QTimer* IPcomboTimer;
    QPushButton* QueryButton;
    QPushButton* ResetButton;
    QLabel* QueryLED;
    QLabel* Label1;  // comment
    QLabel* Label41; // "IP Address: "
    QLabel* NameLabel;
    QLabel* TypeLabel;
    QLabel* SrNoLabel;
    QLabel* VerLabel;
    QLabel* PortComLabel;
    int deviceType = 0;        // TypeLabel.Tag
    uint32_t serialNumber = 0; // SrNoLabel.Tag

    // Analyzer input group.
    QLineEdit* Edit3; // analyzer input address
    QPushButton* StreamerQueryButton;
    QLabel* Panel26; // analyzer input lamp
    QLabel* Label22; // its comment

    void QueryButtonClick();
    void StreamerQueryButtonClick();
    void ResetButtonClick();
    void IPUpDown1Click();
    void IPcomboClick();
    void IPcomboKeyPress(bool enter);
    void UseKXnetCheckBoxClick();
    void IPcomboTimerTimer();

    // The status answer step: what this page shows of a valid status answer.
    void showStatusAnswer(const StatusAnswer& s);
    // The measurement state of the device: picture, start/stop buttons, poll timer.
    void showMeasurementState(bool running);

signals:
    // A valid status answer was shown here; the other pages show their part of it.
    void statusAnswerShown(const StatusAnswer& s);

private:
    void buildDeviceController();
    void buildAnalyzerInput();
    // Answer step of the status query.
    void statusAnswerStep();
    void setComboText(const std::string& address, uint32_t colour);

    TFormRd& rd_;
};
