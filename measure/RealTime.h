#pragma once
// The real-time mode of the traffic, IP diagnostics and PCR pages: the poll
// loop refreshes the shown page every second until "Stop".

#include <cstdint>

#include "device/WindowNames.h"

class QLabel;
class TFormRd;

// "Stop": the poll loop makes no further refresh of the shown page, and the
// one-touch configuration takes no further step.
void stopRealTime(TFormRd& rd);
// "Continue": the caption of the page says so, the status line is idle again
// and the poll loop refreshes page `page` again.
void continueRealTime(TFormRd& rd, ComponentName<QLabel> caption, uint32_t page);
