#pragma once
// Program Association Table: decode of one section and the PAT report.

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/ReportFormat.h"
#include "analysis/TableReport.h"
#include "platform/MemStream.h"

struct TKXnet;

struct PatEntry {
    uint16_t programNumber = 0;
    uint16_t pid = 0; // network PID when programNumber is 0, else the PMT PID
};

struct PatSection {
    LongSectionHeader header;
    std::vector<PatEntry> programs;
};

// A section from table_id on.
PatSection DecodePatSection(std::span<const uint8_t> section);

// The report lines of one assembled PAT section, numbered s.
void PatSectionReport(const AssembledSection& section, int s, ReportLineList& lines);

// The PAT report of the slot range into lines (cleared first).
void PatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
