#pragma once
// The TS packet collector page: samples of the four packet collectors and the
// elementary stream analyzer.

#include <QWidget>
#include <array>

#include "device/KXmainR.h"

struct StatusAnswer;
class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class TFormRd;

class SampleCapturePage : public QWidget {
    Q_OBJECT
public:
    explicit SampleCapturePage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel3; // lamp of the collector commands
    QPlainTextEdit* Memo7; // packet collector settings of the device
    QPushButton* ReadSettingsESButton9; // "Query - Read Settings from Device"
    std::array<TCollectorEntry, 4> CollectorTable;
    // " Packet Collector Selector ": items "1".."4" and "File"; item i shows entry i + 1.
    QGroupBox* RGroup9;
    QButtonGroup* RGroup9Items;
    int RGroup9ItemIndex() const;
    // Checks item i without running the choice's handler.
    void setRGroup9ItemIndex(int i);

    // The collector settings the device reports in its status answer.
    void showCollectorSettings(const StatusAnswer& s);

    // Redraws the sample's packet grid in the chosen format.
    void ESScrollBar9Change();
    // The collector choice of the page.
    void RGroup9Click();

private:
    TFormRd& rd_;
};
