#pragma once
// What every table report shares: the transport packet header block at its
// head, the section header block of each section, the repetition lines and
// the section header fields read from an assembled section.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/PsiCapture.h"
#include "analysis/ReportFormat.h"
#include "analysis/SectionReader.h"
#include "platform/MemStream.h"

struct TKXnet;

// The first 8 bytes of a section with the long header.
struct LongSectionHeader {
    uint8_t tableId = 0;
    uint8_t syntaxIndicator = 0;
    uint8_t zeroBit = 0;
    uint8_t reserved = 0;         // the two bits before section_length
    uint16_t sectionLength = 0;   // 12 bits
    uint16_t tableIdExtension = 0;
    uint8_t versionReserved = 0;  // the two bits before version_number
    uint8_t versionNumber = 0;
    uint8_t currentNext = 0;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
};
LongSectionHeader ReadLongSectionHeader(SectionReader& r);

// The reader range that holds a section's loops: from behind the 8 header bytes
// and `fixed` more bytes up to the CRC_32.
size_t LoopBytesBeforeCrc(const LongSectionHeader& h, size_t fixed);

// Four reserved bits and a 12-bit loop length.
void ReadLoopLength(SectionReader& r, uint8_t& reserved, uint16_t& length);
// The loop behind a length field, clamped to what the reader's range holds;
// pastEnd tells that the length ran past it.
std::vector<uint8_t> ReadDescriptorBytes(SectionReader& r, uint16_t length, bool& pastEnd);

// Labels that differ between the reports.
struct SectionHeaderLabels {
    const char* zeroBit;
    const char* reservedBits;        // the two bits before section_length
    const char* tableIdExtension;
    const char* versionReservedBits; // the two bits before version_number
};

// The header lines of one transport packet (its first four bytes): error
// indicator, unit start, priority, PID, scrambling, adaptation field control.
void AddPacketHeaderLines(const uint8_t* header, ReportLineList& lines);
// The continuity counters of a run of whole packets, counted from the first:
// the errors and the first counters as text ("\tCC: 3 4 5 ...").
struct ContinuityCheck {
    int errors = 0;
    std::string text;
};
ContinuityCheck CheckContinuity(std::span<const uint8_t> packets);
// The whole packets of a sample range; what lies outside the sample reads as zeros.
std::vector<uint8_t> SampleRangeBytes(const MemStream& sample, int64_t startPos, int64_t endPos);

// Sample size, section count, stored packet header and continuity check of the
// slot range (the sections of the range are assembled into the image first).
void TsHeaderReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
// The same over a sample and a section image of the caller's.
void TsHeaderReport(const MemStream& sample, MemStream& sectionImage, int channel, ReportLineList& lines,
                    int64_t startPos, int64_t endPos);
// " " and, when the assembly found no section start, the "not found" line; true then.
bool AddSectionNotFound(const MemStream& image, ReportLineList& lines);
// The header block of the range, then `section(s)` for every section 0..last
// unless the assembly found none.
void AddSectionReports(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos,
                       const std::function<void(int)>& section);
// The header block of section s; tableName, when given, follows the table id.
void AddSectionHeaderBlock(const AssembledSection& section, int s, const SectionHeaderLabels& labels,
                           ReportLineList& lines, const std::string& tableName = {});
// "<table> Repetition Time" and the arrival time of the first section of the range.
void AddRepetitionLines(TKXnet& k, const std::string& table, int64_t startPos, int64_t endPos, ReportLineList& lines);
// The CRC lines and dump of a section, through a scratch stream of its own.
void AddSectionCrc(const AssembledSection& section, ReportLineList& lines);
// A loop length that runs past the end of its section.
extern const char* const kLoopPastSection;
