#pragma once
// Time and Date Table and Time Offset Table: the report of their shared slot.

#include <cstdint>
#include <span>

#include "analysis/ReportFormat.h"

struct TKXnet;

// The TDT/TOT report of the slot range into lines (cleared first).
void TdtTotReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
// The same over the bytes of a slot (whole packets) and the input number of the title.
void TdtTotReportOfSlot(std::span<const uint8_t> slot, int channel, ReportLineList& lines);
