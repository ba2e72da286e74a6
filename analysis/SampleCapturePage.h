#pragma once
// The TS packet collector page: samples of the four packet collectors and the
// elementary stream analyzer.

#include <QWidget>
#include <array>

struct StatusAnswer;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class TFormRd;

// One packet collector of the device as the page keeps it.
struct TCollectorEntry {
    int Channel = 1;
    int SampleSize = 100;
    int Mode = 0; // 1 running, 2 stopped, 3 ring buffer
    int PID = 0;
};

class SampleCapturePage : public QWidget {
    Q_OBJECT
public:
    explicit SampleCapturePage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel3; // lamp of the collector commands
    QPlainTextEdit* Memo7; // packet collector settings of the device
    QPushButton* ReadSettingsESButton9; // "Query - Read Settings from Device"
    std::array<TCollectorEntry, 4> CollectorTable;

    // The collector settings the device reports in its status answer.
    void showCollectorSettings(const StatusAnswer& s);

    // Redraws the sample's packet grid in the chosen format.
    void ESScrollBar9Change();
    // The collector choice of the page.
    void RGroup9Click();

private:
    TFormRd& rd_;
};
