#pragma once
// The communication object of the program: it owns the shared record, the
// UDP link, the hand-over timer to the answer processor, the answer processor
// and the poll loop, and the status widgets of the main window that device
// code writes (the main window places them in its layout).

#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "device/AnswerProcessor.h"
#include "device/KXmainR.h"
#include "device/Link.h"
#include "device/PollLoop.h"
#include "device/Routines.h"
#include "device/WindowNames.h"

class QTimer;

class TFormRd : public QObject {
    Q_OBJECT
public:
    explicit TFormRd(QObject* parent = nullptr);
    ~TFormRd() override;

    TKXnet KXnet;
    Link link;
    AnswerProcessor processor;
    PollLoop poll;
    QTimer* AnswerTimer;

    // Status line and lamps at the bottom of the main window.
    QPointer<QLabel> ComLab;
    QPointer<QLabel> Panel71; // "Communication"
    QPointer<QLabel> Panel77; // "Measurements"
    QPointer<QLabel> Panel20; // PC / device time
    QPointer<QProgressBar> Gauge4; // activity gauge

    // The main window: answer steps and lamps find the widgets of the pages by
    // name in it, through the window's name table.
    QPointer<QWidget> window;
    template <class T> T* findWidget(ComponentName<T> name) const { return findComponent(window.data(), name); }

    // Start-up loads that other parts of the program register (settings, IP
    // connection list, alarm limits, automatic query), run by FormCreate in order.
    // Each returns the status text of a file it could not read, empty otherwise.
    std::vector<std::function<std::string()>> startupLoads;

    // Builds the record with its buffers, reads the device names and runs the start-up loads.
    void FormCreate();

    // The settings file's device names, read at start and again by every
    // settings load, so that the status answer each poll second reads no file.
    DeviceNames deviceNames;
    // False when the settings file is there but cannot be read.
    bool LoadDeviceNames();

    // The AnswerTimer tick: switch it off, then process the answer.
    void AnswerTimerTimer();

    // An exchange is open or its answer not yet processed.
    bool busy() const;

    // Writes the status line.
    void setStatus(const std::string& text);
    // Status text when a command is refused because an exchange is open.
    static constexpr const char* kBusyText = "Device busy - the previous command has not finished yet.";

    // Moves the activity gauge one step of ten.
    void StepActivityGauge();

    // Starts one exchange the usual way: wait code, AnswerTimer interval, then
    // the start call. When the link is busy nothing starts and the status line says so.
    // reportBusy: write the busy text into the status line (operator commands do, poll ticks don't).
    bool startExchange(int waitCode, int answerIntervalMs, const std::function<bool()>& start,
                       bool reportBusy = true);
    // Sends a command frame to the device address: KXnet.Cmd := frame, then
    // StartSendTo, or StartLoad1 (which waits KXnet.Load1Wait for the answer).
    // While an exchange is open nothing changes and the status line says so.
    enum class SendKind { SendTo, Load1 };
    bool sendCommand(int waitCode, int answerIntervalMs, const Bytes& frame, SendKind kind = SendKind::SendTo);

private:
    int gaugeStep_ = 0;
};
