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
#include "device/StatusNote.h"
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
    // Each returns the status text of a file it could not read and of the
    // values it did not take as they stand, empty otherwise.
    std::vector<std::function<StatusNote()>> startupLoads;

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

    // Who wrote the status line. A text of the poll loop only replaces
    // another text of the poll loop or a blank line; a text of an operator's
    // action or of a failure stays until the next action writes the line. A
    // failure (an exchange that went wrong) also goes when the operator
    // starts an exchange of his own, whose outcome the line then shows.
    // Start: an action that starts the poll's periodic work; its text
    // replaces any text, as an action's does, and that work's texts replace it.
    // LinkFailure: the link failed (no answer, a false answer, the network or
    // the port unusable); it stays as a failure does, but only until an
    // answer of any exchange arrives whole: then it is no longer true.
    enum class StatusSource { Action, Poll, Failure, Start, LinkFailure };
    // Writes the status line.
    void setStatus(const std::string& text, StatusSource source = StatusSource::Action);
    // Writes the note's line; its tool tip holds the whole account.
    void showStatus(const StatusNote& note, StatusSource source = StatusSource::Action);
    // An answer arrived whole: a failure text of the link goes.
    void answerArrivedWhole();
    // Asks the operator whether an input's data base in the device is to be
    // erased; false (the status line says why) on No or when ch is no input.
    bool confirmInputErase(const std::string& question, int ch);
    // The status line's text when there is nothing to say.
    static constexpr const char* kIdleText = "Comment:";
    // Status text when a command is refused because another one already waits for the link.
    static constexpr const char* kBusyText = "Device busy - the previous command has not finished yet.";
    // Appended to the status line while an operator's command waits for the exchange in flight.
    static constexpr const char* kWaitText = "   (waits for the exchange in progress)";

    // Moves the activity gauge one step of ten.
    void StepActivityGauge();

    // An operator's command: runs at once while the link is free. While an
    // exchange is open it waits for that exchange, which ends within its
    // time-out, and runs as soon as the link is free again; the status line
    // shows the command's text with kWaitText. Only one command waits: another
    // one meanwhile is refused with kBusyText. The command must hold by value
    // what it sends. False when refused.
    bool runCommand(std::function<void()> command);
    // An operator's command waits for the link: the poll loop starts nothing.
    bool commandWaiting() const { return static_cast<bool>(waiting_); }

    // Starts one exchange the usual way: wait code, AnswerTimer interval, then
    // the start call. operatorCommand: while the link is busy the exchange
    // waits as runCommand says, so start must hold its values by value. A
    // poll's exchange (false) is skipped while the link is busy. True when
    // started or waiting.
    bool startExchange(int waitCode, int answerIntervalMs, const std::function<bool()>& start,
                       bool operatorCommand = true);
    // Sends a command frame to the device address: KXnet.Cmd := frame, then
    // StartSendTo, or StartLoad1 (which waits KXnet.Load1Wait for the answer).
    // While an exchange is open the command waits as runCommand says.
    enum class SendKind { SendTo, Load1 };
    bool sendCommand(int waitCode, int answerIntervalMs, const Bytes& frame, SendKind kind = SendKind::SendTo);

private:
    // An operator's exchange starts on a line without an earlier failure.
    void operatorStarts();

    int gaugeStep_ = 0;
    StatusSource statusSource_ = StatusSource::Poll;
    std::function<void()> waiting_;
    int answerRuns_ = 0;
};
