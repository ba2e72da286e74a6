#pragma once
// Network Information Table and Bouquet Association Table: decode of one section and their reports.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/ReportFormat.h"
#include "analysis/TableReport.h"

struct TKXnet;

struct NitTransportStream {
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    uint8_t reserved = 0; // 4 bits
    uint16_t descriptorsLength = 0;
    std::vector<uint8_t> descriptors; // what the section holds of them
    bool descriptorsPastSection = false;
};

// A NIT or BAT section: the BAT has the NIT's layout, the bouquet descriptors in
// place of the network descriptors.
struct NitSection {
    LongSectionHeader header;
    uint8_t reserved1 = 0; // 4 bits
    uint16_t firstLoopLength = 0;
    std::vector<uint8_t> firstLoop;
    bool firstLoopPastSection = false;
    uint8_t reserved2 = 0; // 4 bits
    uint16_t transportStreamLoopLength = 0;
    bool transportStreamLoopPastSection = false;
    std::vector<NitTransportStream> transportStreams;
};

NitSection DecodeNitSection(std::span<const uint8_t> section);

// The report lines of one assembled NIT or BAT section, numbered s, up to its CRC lines.
void NitSectionReport(const AssembledSection& section, int s, ReportLineList& lines);
void BatSectionReport(const AssembledSection& section, int s, ReportLineList& lines);

// The section header block of the NIT, BAT and SDT reports: their table
// identifier line always carries a tab and the name of the table, empty for an
// unknown table id.
struct TableName {
    uint8_t tableId;
    const char* name;
};
void AddSiSectionHeaderBlock(const AssembledSection& section, int s, const char* extensionLabel,
                             std::span<const TableName> names, ReportLineList& lines);

// What tells the NIT, BAT and SDT reports apart around their sections.
struct SiReportForm {
    const char* title;
    const char* rightDashes;
    const char* table; // in the repetition lines
    void (*sectionReport)(const AssembledSection& section, int s, ReportLineList& lines);
    bool repetitionPerSection; // else once behind the last section, none when none was found
};
// A whole NIT, BAT or SDT report of the slot range into lines (cleared first).
void SiTableReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos, const SiReportForm& form);

// The NIT report (actual or other network) of the slot range into lines (cleared first).
void NitReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
// The BAT report of the slot range into lines (cleared first).
void BatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
