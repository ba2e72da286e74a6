// The PCR page's device time step: after a ring read the page asks for the
// counter page and shows the device time of its answer (bytes 26..33, 5 ns
// ticks from 30 December 1899) in the time panel, whatever else the datagram
// holds. An answer too short for the time shows " ? "; a lost one leaves the
// panel as it was. The step changes nothing of the PCR page and sends nothing.
// A datagram as long as the link takes.
// max_len: 8192
#include <QLabel>
#include <chrono>
#include <cstdio>

#include "AnswerHarness.h"
#include "device/WaitCodes.h"
#include "measure/PcrPage.h"

namespace {

// The panel's text for a device time, worked out with the standard calendar.
QString timeText(const uint8_t* at)
{
    int64_t ticks = 0;
    for (int i = 0; i < 8; ++i)
        ticks = static_cast<int64_t>(static_cast<uint64_t>(ticks) << 8 | at[i]);
    const int64_t ms = ticks / 200000;
    constexpr int64_t kDay = 86400000;
    const int64_t days = ms / kDay - (ms % kDay < 0 ? 1 : 0);
    const int64_t rest = ms - days * kDay;
    using namespace std::chrono;
    const year_month_day date{sys_days{year{1899} / December / 30} + std::chrono::days{days}};
    char t[64];
    std::snprintf(t, sizeof t, " Device Time:  %04d-%02u-%02u  %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                  static_cast<int>(rest / 1000 % 60));
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFormR& w = answers::window();
    TFormRd& rd = answers::record();
    // The ring read's step has asked for the counter page.
    rd.KXnet.WaitCode = wcPcrDeviceTime;
    rd.Panel20->setText("before");
    const std::vector<QString> page = answers::shown(w.TabSheet5, false);
    const std::span<const uint8_t> answer(data, std::min(size, kMaxDatagram));
    const answers::Outcome o = answers::deliver(answer);
    if (o.sent || answers::shown(w.TabSheet5, false) != page)
        __builtin_trap();
    const QString shown = rd.Panel20->text();
    if (!o.taken) {
        if (shown != "before")
            __builtin_trap();
        return 0;
    }
    const bool time = answer.size() >= 34;
    if (shown != (time ? timeText(answer.data() + 26) : " Device Time:   ? ") ||
        lampColor(rd.Panel20) != (time ? QColor(96, 208, 64) : QColor(176, 176, 160)))
        __builtin_trap();
    return 0;
}
