#pragma once
// Event Information Table: the event report and the section list of an EIT slot,
// and the gathering of a section that runs on over the packets of its PID.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/ReportFormat.h"

struct TKXnet;

// The events of every section that starts in the slot range, into lines (cleared first).
void EitReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
// One line pair per section start in the slot range, with its CRC check, into lines (cleared first).
void EitSectionList(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);

// The same over the bytes of a slot (whole packets) and the input number of the title.
void EitReportOfSlot(std::span<const uint8_t> slot, int channel, ReportLineList& lines);
void EitSectionListOfSlot(std::span<const uint8_t> slot, int channel, ReportLineList& lines);

// A section of a slot, from its table_id on: the bytes of its start packet behind
// the pointer field, then the section data of the following packets of its PID
// as long as their continuity counters run on without a gap.
struct SlotSection {
    int pointerField = 0;
    std::vector<uint8_t> bytes; // at most 3 + section_length
    bool complete = false;      // the slot holds it up to its last byte
};
// The section whose start packet is packet `index` of the slot; nothing when that
// packet starts no section (no unit start, no payload, a pointer past its end).
std::optional<SlotSection> SectionStartingIn(std::span<const uint8_t> slot, size_t index);
// The line shown where a section runs on past the packets of the slot.
extern const char* const kSectionPacketsMissing;
