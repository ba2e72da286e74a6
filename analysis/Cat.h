#pragma once
// Conditional Access Table: decode of one section and the CAT report.

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/ReportFormat.h"
#include "analysis/TableReport.h"

struct TKXnet;

struct CatSection {
    LongSectionHeader header;
    std::vector<uint8_t> descriptors;
};

CatSection DecodeCatSection(std::span<const uint8_t> section);

// The CAT report of the slot range into lines (cleared first).
void CatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
