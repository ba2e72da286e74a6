#pragma once
// The page that creates TS reports for the remultiplexer software: the
// inputs to report, the report's project name and Id, its progress panel and
// the buttons that start and stop a multi-channel report.

#include <QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormRd;

class TsReportPage : public QWidget {
    Q_OBJECT
public:
    explicit TsReportPage(TFormRd& rd, QWidget* parent = nullptr);

    static constexpr int kChannels = 64;
    static constexpr int kFirstBox = 31; // CheckBox31 selects input 1

    // Check box 30 + n selects input n (1..64).
    std::array<QCheckBox*, kChannels> channelBoxes{};
    QCheckBox* channelBox(int input) const { return channelBoxes[static_cast<size_t>(input - 1)]; }
    bool channelChecked(int input) const;
    // The caption colour of an input's box, 0xBBGGRR.
    void setChannelFont(int input, uint32_t bbggrr);
    QColor channelFont(int input) const;

    QPushButton* Button17; // "Select all"
    QPushButton* Button18; // "Deselect all"
    QPushButton* Button19; // "Select Enabled Inputs from IP Connection List"
    QLineEdit* Edit19;     // project name, the report's comment
    QLineEdit* Edit20;     // TS report Id
    QLabel* Panel96;       // progress of the report
    QPushButton* CreateTSreportButton;
    QPushButton* StopReportButton;
    // 1: the operator asked the running report to stop and save what it has.
    int StopReportButtonTag = 0;

    void Button17Click();
    void Button18Click();
    void Button19Click();
    void StopReportButtonClick();

    static constexpr uint32_t kChosenFont = 0x000000;
    static constexpr uint32_t kDeselectedFont = 0x404090;

private:
    void selectChannel(int input, bool on);

    TFormRd& rd_;
};
