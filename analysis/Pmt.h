#pragma once
// Program Map Table: decode of one section and the PMT report.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/ReportFormat.h"
#include "analysis/TableReport.h"

struct TKXnet;

struct PmtStream {
    uint8_t streamType = 0;
    uint8_t reserved1 = 0; // 3 bits
    uint16_t pid = 0;
    uint8_t reserved2 = 0; // 4 bits
    uint16_t esInfoLength = 0;
    std::vector<uint8_t> descriptors; // what the section holds of the ES info
    bool lengthPastLoop = false;
};

struct PmtSection {
    LongSectionHeader header;
    uint8_t reserved1 = 0; // 3 bits
    uint16_t pcrPid = 0;
    uint8_t reserved2 = 0; // 4 bits
    uint16_t programInfoLength = 0;
    std::vector<uint8_t> programDescriptors;
    bool programInfoPastSection = false;
    std::vector<PmtStream> streams;
};

PmtSection DecodePmtSection(std::span<const uint8_t> section);

// The report lines of one assembled PMT section, numbered s.
void PmtSectionReport(const AssembledSection& section, int s, ReportLineList& lines);

// Receives the status line texts of a running report ("working", then "Comment:").
using ReportStatus = std::function<void(const std::string&)>;
inline constexpr const char* kPmtWorking = "PMT Analyzer working.         Please wait ...";

// The PMT report of the consecutive PMT slots in [startPos, endPos) into lines (cleared first).
void PmtReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos, const ReportStatus& status = {});
