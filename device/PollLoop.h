#pragma once
// The poll loop: every ReadTimer tick refreshes the page that the navigation
// shows, through its status request or memory read, shows the PC time, counts
// the seconds of a running alarm cycle and drives the one-touch configuration.
// It never waits for an answer: it starts an exchange, and the answer step of
// the page runs later in the answer processor.

#include <QObject>
#include <cstdint>
#include <functional>

class QTimer;
class TFormRd;

class PollLoop : public QObject {
    Q_OBJECT
public:
    explicit PollLoop(TFormRd& rd, QObject* parent = nullptr);

    // The state word of the ReadTimer: bits 0..7 the page a
    // refresh is armed for, bits 16..23 a sub-state (one-touch step, history
    // replay, diagnostics refresh), bit 24 the refresh is stopped.
    uint32_t state = 0;
    static constexpr uint32_t kStopRequested = 0x1000000;
    // 1 while an alarm cycle runs: ticks only count seconds.
    int ReadTimerMode = 0;
    // Seconds counted while an alarm cycle runs (shown on the alarm page).
    int alarmSeconds = 0;

    QTimer* ReadTimer;

    // What the pages of later parts of the program provide to the loop.
    struct Hooks {
        std::function<void(int)> ShowInputDataRate; // next step of the input data rate history replay
        std::function<int()> replayMode;            // the replay mode the input data rate page keeps
        std::function<bool()> alarmCycleStopped;    // the alarm platform's stop button is down
        std::function<bool()> autoCounterReset;     // "Auto Counter Reset" of the IP diagnostics page
        std::function<void(int)> oneTouchStep;      // one step (1..14) of the one-touch configuration
        std::function<void()> oneTouchEnded;        // the state word ended the one-touch configuration
    } hooks;

    // Sets the interval and enables the timer ("restart at ms").
    void restart(int ms);
    // Colours the time panel and shows the PC's date and time in it.
    void showPcTime();

    void ReadTimerTimer();

private:
    void measuringPlatform();
    void configuration();
    void traffic();
    void inputDataRate();
    void ipDiagnostics();
    void arrivalTime();
    void pcr();
    void stoppedRealTime();
    void elementaryStream();
    void alarmPages();
    void startAlarmCycle();
    void oneTouch();
    // Sends a status request for answer page pp (plus extra records) with the given wait code.
    bool sendStatusRequest(uint8_t page, int waitCode, int answerIntervalMs, bool withCounterReset = false);
    void setComment();
    // No exchange is open and no operator's command waits for the link.
    bool linkFree() const;
    // A ring read only for an input of the device; any other number is refused in the status line.
    bool acceptsInput(int input);

    TFormRd& rd_;
};
