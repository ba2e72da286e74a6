#pragma once
// Event Information Table: the event report and the section list of an EIT slot.

#include <cstdint>

#include "analysis/ReportFormat.h"

struct TKXnet;

// The events of every section that starts in the slot range, into lines (cleared first).
void EitReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
// One line pair per section start in the slot range, with its CRC check, into lines (cleared first).
void EitSectionList(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
