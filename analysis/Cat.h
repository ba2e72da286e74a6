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

// The report lines of one assembled CAT section, numbered s, up to its CRC lines.
void CatSectionReport(const AssembledSection& section, int s, ReportLineList& lines);

// The CAT report of the slot range into lines (cleared first).
void CatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
