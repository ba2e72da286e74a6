#pragma once
// The answer steps of the TR 101 290 alarm cycle (wait codes 2900 .. 2980):
// the device exchanges of one cycle, in order, and a watchdog that repeats
// an exchange whose answer was lost or false, so that a cycle never hangs.

#include <QObject>
#include <cstdint>

#include "device/Frames.h"

class AlarmReportPage;
class AlarmSettingsPage;
class QTimer;
class TFormRd;

class AlarmCycleSteps : public QObject {
    Q_OBJECT
public:
    AlarmCycleSteps(TFormRd& rd, AlarmSettingsPage& settings, AlarmReportPage& report, QObject* parent = nullptr);

    // Armed by every exchange of the cycle; fires when its step has not run.
    QTimer* WatchdogTimer;
    void WatchdogTimerTimer();
    // Repeats of one exchange before the cycle is given up.
    static constexpr int kMaxRepeats = 3;
    // How much longer than the answer wait the watchdog waits.
    static constexpr int kWatchdogMarginMs = 3000;
    static constexpr const char* kAbandonedText =
        "TR 101 290 Alarm cycle abandoned: no valid device answer. A new cycle starts at the next repetition time.";
    static constexpr const char* kFalseAnswerText = "TR 101 290 Alarm cycle: false device answer - request repeated";

    // Adopts the poll loop's lost start request (the cycle's first exchange)
    // into the watchdog; run on every poll tick.
    void watchPollStart();

    // A PID memory page request of an input: KXnet.SdramCount := the PID.
    void BuildAlarmReadCommand(int channel, int address, Bytes& cmd);

private:
    // Runs the step of the wait code and every step it re-enters, in a loop.
    void runSteps();
    void step(int code);
    void cycleStart();
    void erased();
    void countersReset();
    void counterPage(int code);
    void pass(int code);
    void passPage(int code);
    void cycleDone();

    // Re-enters the answer processor without a device answer at the given step.
    void reenter(int code);
    // Sends a frame as the cycle's next exchange and arms the watchdog.
    void send(int code, int answerIntervalMs, const Bytes& frame);
    void requestPage(int code, uint8_t page);
    // The exchange's step has run with a good answer.
    void answered();
    void falseAnswer();
    void showPcTime();

    TFormRd& rd_;
    AlarmSettingsPage& settings_;
    AlarmReportPage& report_;

    // The exchange the watchdog guards.
    struct Pending {
        bool open = false;
        int waitCode = 0;
        int intervalMs = 100;
        Bytes frame;
    } pending_;
    int repeats_ = 0;
    bool reenter_ = false;
};
