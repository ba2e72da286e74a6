#pragma once
// Network Information Table and Bouquet Association Table: decode of one section and their reports.

#include <cstdint>

#include "analysis/ReportFormat.h"

struct TKXnet;

// The NIT report (actual or other network) of the slot range into lines (cleared first).
void NitReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
// The BAT report of the slot range into lines (cleared first).
void BatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
