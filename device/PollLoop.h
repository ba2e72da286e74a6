#pragma once
// The poll loop: the ReadTimer tick refreshes the page that the navigation
// shows, through its status request or memory read, and drives the one-touch
// configuration steps.

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

class QTimer;
class TFormRd;

class PollLoop : public QObject {
    Q_OBJECT
public:
    explicit PollLoop(TFormRd& rd, QObject* parent = nullptr);

    // ReadTimer.Tag of the original: bits 0..7 the page a refresh is armed for,
    // bits 16..23 a sub-state (one-touch step), bit 24 the refresh is stopped.
    uint32_t state = 0;
    static constexpr uint32_t kStopRequested = 0x1000000;
    // 1 while an alarm cycle runs: ticks only count seconds.
    int ReadTimerMode = 0;
    // Label97.Tag: seconds counted while ReadTimerMode is 1.
    int alarmSeconds = 0;

    QTimer* ReadTimer;

    // Sets the interval and enables the timer.
    void restart(int ms);

    void ReadTimerTimer();

private:
    TFormRd& rd_;
};
