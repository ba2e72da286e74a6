/*
 * Switches the poll loop's one-second refresh of a page off and on. Stop sets a flag in the poll
 * state and sets the captions of both pages to off; Continue replaces the whole state with the
 * page number.
 */
#include "RealTime.h"

#include <QLabel>
#include <QTimer>

#include "device/FormRd.h"

namespace {
constexpr const char* kOff = "Real - Time Analyzer Mode Switched Off";
constexpr const char* kOn = "Real - Time Analyzer Mode Switched On";
} // namespace

void stopRealTime(TFormRd& rd)
{
    for (ComponentName<QLabel> name : {ComponentName<QLabel>("Label90"), ComponentName<QLabel>("Label91")})
        if (QLabel* caption = rd.findWidget<QLabel>(name))
            caption->setText(kOff);
    rd.setStatus("Comment: Stop");
    // ORing in the flag keeps the page in the state; continueRealTime overwrites the state and so
    // clears the flag.
    rd.poll.state |= PollLoop::kStopRequested;
    rd.poll.restart(1000);
}

void continueRealTime(TFormRd& rd, ComponentName<QLabel> caption, uint32_t page)
{
    if (QLabel* label = rd.findWidget<QLabel>(caption))
        label->setText(kOn);
    // The page runs again: "Comment: Stop" is no longer true.
    rd.setStatus(TFormRd::kIdleText, TFormRd::StatusSource::Start);
    rd.poll.ReadTimer->stop();
    rd.poll.state = page;
    rd.poll.restart(1000);
}
