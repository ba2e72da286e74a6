#pragma once
// Mega-frame initialization packet of a single frequency network: the MIP report.

#include <cstdint>

#include "analysis/ReportFormat.h"

struct TKXnet;

// The MIP report of the slot range into lines (cleared first).
void MipReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
