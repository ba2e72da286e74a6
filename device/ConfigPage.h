#pragma once
// The configuration page: the device controller and analyzer input groups,
// the device timer, the measurement start and stop, and the IP connection
// list editor. Its sub-pages show parts of it.

#include <QWidget>

class QCheckBox;
class QGroupBox;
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

private:
    TFormRd& rd_;
};
