#pragma once
// Service Description Table: decode of one section and the SDT report.

#include <cstdint>

#include "analysis/ReportFormat.h"

struct TKXnet;

// The SDT report (actual or other transport stream) of the slot range into lines (cleared first).
void SdtReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
