#pragma once
// Service Description Table: decode of one section and the SDT report.

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/ReportFormat.h"
#include "analysis/TableReport.h"

struct TKXnet;

struct SdtService {
    uint16_t serviceId = 0;
    uint8_t reserved = 0; // 6 bits
    uint8_t eitSchedule = 0;
    uint8_t eitPresentFollowing = 0;
    uint8_t runningStatus = 0;
    uint8_t freeCaMode = 0;
    uint16_t descriptorsLength = 0;
    std::vector<uint8_t> descriptors; // what the section holds of them
    bool descriptorsPastSection = false;
};

struct SdtSection {
    LongSectionHeader header;
    uint16_t originalNetworkId = 0;
    uint8_t reserved = 0; // 8 bits
    std::vector<SdtService> services;
    // The section holds fewer bytes than its section_length counts.
    bool serviceLoopPastSection = false;
};

SdtSection DecodeSdtSection(std::span<const uint8_t> section);

// The report lines of one assembled SDT section, numbered s, up to its CRC lines.
void SdtSectionReport(const AssembledSection& section, int s, ReportLineList& lines);

// The SDT report (actual or other transport stream) of the slot range into lines (cleared first).
void SdtReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
