#pragma once
// The transport stream PID analyzer page: the PID data base of the chosen input.

#include <QWidget>

class QPushButton;
class TFormRd;

class PidPage : public QWidget {
    Q_OBJECT
public:
    explicit PidPage(TFormRd& rd, QWidget* parent = nullptr);

    QPushButton* ReadTSdataButton4;
    QPushButton* EraseTSdataButton4;

    // The buttons name the input they act on.
    void showChannel(int channel);
    // Reads the input's PID memory (256 pages) from the device; false, with
    // nothing started and the reason in the status line, for an input outside
    // 1..64 or while the link is busy.
    bool StartPidRead(int channel);

    static constexpr int kWaitPidData = 300;
    static constexpr int kAnswerDelayMs = 950;
    static constexpr int kPagesPerInput = 256;

private:
    TFormRd& rd_;
};
