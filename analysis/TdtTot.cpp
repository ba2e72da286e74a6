/*
 * Builds the text report of the TDT (table_id 0x70) and TOT (table_id 0x73) sections found in a
 * slot of captured transport packets. TdtTotReportOfSlot clears the line list and then appends, in
 * a fixed order: a title, the packet header block, the table ids that start in the first packets,
 * a TDT block, a TOT block and a per-packet list of UTC times. findTimeTable counts the packets
 * that start a section of one table id and keeps the first such section. addTdt and addTot then
 * read that section through one SectionReader, and each helper advances the reader in field order,
 * so the helpers must be called in that order. TdtTotReport feeds the same report from a TKXnet
 * sample range and its capture input.
 */
#include "TdtTot.h"

#include <algorithm>
#include <optional>
#include <string>

#include "analysis/Descriptors.h"
#include "analysis/Eit.h"
#include "analysis/MjdUtc.h"
#include "analysis/PsiCapture.h"
#include "analysis/SectionReader.h"
#include "analysis/TableReport.h"
#include "analysis/TsPacket.h"
#include "device/KXmainR.h"

namespace {

constexpr uint8_t kTdtTableId = 0x70;
constexpr uint8_t kTotTableId = 0x73;
// Only this many packets from the start of the slot are scanned for the table id list, whatever
// the slot size.
constexpr size_t kTableIdListPackets = 33;
// Six ids per report line; each following line starts with four tabs so its ids line up under the
// first line's ids.
constexpr int kTableIdsPerLine = 6;
// table_id, section_length and the five UTC_time bytes.
constexpr size_t kUtcEnd = 8;
// UTC_time and descriptors_loop_length behind the three head bytes, the CRC_32 at the end.
constexpr size_t kTotFixedBytes = 3 + 5 + 2 + 4;


// The first byte at the pointer field, read as the table id. The result is empty when the packet
// starts no section or its pointer runs past the payload. sectionStart keeps at least one section
// byte, so index 0 is present.
std::optional<uint8_t> startTableId(const TsPacket& p)
{
    const auto head = p.sectionStart();
    return head ? std::optional<uint8_t>(head->section[0]) : std::nullopt;
}

// The header block of the slot with the section count line left without a value:
// TDT and TOT sections carry no section numbers to count.
void addHeaderBlock(std::span<const uint8_t> slot, int channel, ReportLineList& lines)
{
    // TsHeaderReport reads from a MemStream, so the slot is copied into one. The range 0..slot
    // size then covers the whole copy.
    MemStream sample;
    sample.write(slot.data(), static_cast<int64_t>(slot.size()));
    // TsHeaderReport assembles sections into this image. It is reused across calls on the same
    // thread, and only the lines it adds are kept.
    thread_local MemStream image;
    TsHeaderReport(sample, image, channel, lines, 0, static_cast<int64_t>(slot.size()));
    // Overwrites an absolute index of the whole list, so this relies on how many lines
    // AddTitleBlock and TsHeaderReport put in front of the section count line.
    lines[4] = " Number of Sections \t\t\t";
}

void addTableIdList(std::span<const uint8_t> slot, ReportLineList& lines)
{
    std::string line = " Table Identifier (in the sample) \t";
    int entries = 0;
    // Stops at 33 packets, or earlier when the slot holds fewer.
    for (size_t i = 0; i < std::min(TsPacket::countIn(slot), kTableIdListPackets); ++i) {
        const TsPacket p = TsPacket::nth(slot, i);
        const auto tableId = startTableId(p);
        // Packets without the sync byte, or with no section start, add no entry and do not advance
        // the per-line count.
        if (p.bytes()[0] != psi::kSyncByte || !tableId)
            continue;
        line += "0x";
        AppendHex(line, *tableId, 2);
        line += "\t";
        // Example: the 6th id pushes the line and starts a new one; with 7 ids the list ends as
        // two lines.
        if (++entries % kTableIdsPerLine == 0) {
            lines.push_back(line);
            line = "\t\t\t\t";
        }
    }
    // With a multiple of six ids the last line was already pushed, so the bare tab prefix is not
    // added.
    if (entries % kTableIdsPerLine != 0)
        lines.push_back(line);
}

// count is the number of packets that start a section of the wanted id; first is the section from
// the earliest of them; found marks that at least one was seen.
struct TimeTable {
    int count = 0;
    SlotSection first;
    bool found = false;
};

TimeTable findTimeTable(std::span<const uint8_t> slot, uint8_t tableId)
{
    TimeTable t;
    for (size_t i = 0; i < TsPacket::countIn(slot); ++i) {
        const TsPacket p = TsPacket::nth(slot, i);
        if (!p.unitStart() || startTableId(p) != tableId)
            continue;
        // Only the first match is assembled; later matches are counted only.
        if (t.count++ == 0) {
            // When the section cannot be assembled, first stays an empty SlotSection while found
            // is still set.
            t.first = SectionStartingIn(slot, i).value_or(SlotSection{});
            t.found = true;
        }
    }
    return t;
}

// Pointer, table id and short header lines; the reader is left behind section_length.
uint16_t addShortHeaderLines(const TimeTable& t, SectionReader& r, uint8_t tableId, const char* name,
                             ReportLineList& lines)
{
    const uint8_t id = r.u8();
    const uint16_t field = r.u16();
    // The low 12 bits are section_length. Example: field 0x7005 gives syntax indicator 0, the
    // single bit 1, the two bits 3 and a length of 5, the usual TDT length.
    const uint16_t length = field & 0x0FFF;
    lines.push_back(" Pointer \t\t\t\t" + DecHex(static_cast<uint64_t>(t.first.pointerField), 2));
    // The table name is added only when a section was found and its first byte is the wanted id.
    const bool named = t.found && id == tableId;
    lines.push_back(" Table Identifier \t\t\t" + DecHex(id, 2) + (named ? "\t" + std::string(name) : ""));
    lines.push_back(" Section Syntax Indicator \t\t" + std::to_string(field >> 15));
    lines.push_back(" Reversed Bit (1)   \t\t\t" + std::to_string((field >> 14) & 1));
    lines.push_back(" Reversed Bits (11) \t\t\t" + std::to_string((field >> 12) & 3));
    lines.push_back(" Section Length \t\t\t" + DecHex(length, 3));
    lines.emplace_back(" ");
    // Callers treat a length of 0 as having no section body to decode.
    return length;
}

void addUtcLines(SectionReader& r, ReportLineList& lines)
{
    // Per DVB, UTC_time is the 16-bit MJD followed by hours, minutes and seconds in BCD.
    uint8_t utc[5];
    for (uint8_t& b : utc)
        b = r.u8();
    std::string line = HexBytes(utc);
    // Drops the last character of the hex text before it is put on the line.
    line.pop_back();
    lines.push_back(" UTC Time (5 bytes - hexa) \t\t" + line);
    lines.emplace_back(" ");
    MjdUtcReport(utc[0], utc[1], utc[2], lines, utc[4], utc[3]);
}

void addTdt(std::span<const uint8_t> slot, ReportLineList& lines)
{
    const TimeTable t = findTimeTable(slot, kTdtTableId);
    lines.push_back(" Number of TDT in the sample \t" + std::to_string(t.count));
    SectionReader r(t.first.bytes);
    // A zero section_length, for example from an empty section, ends the TDT block after its
    // header lines.
    if (addShortHeaderLines(t, r, kTdtTableId, "Time Date Section", lines) == 0)
        return;
    // An incomplete section runs on into packets outside the slot, so its UTC bytes are not read.
    if (t.first.complete)
        addUtcLines(r, lines);
    else
        lines.emplace_back(kSectionPacketsMissing);
}

void addTotDescriptors(SectionReader& r, uint16_t sectionLength, ReportLineList& lines)
{
    // descriptors_loop_length is the low 12 bits of the two bytes behind UTC_time.
    const size_t loopLength = r.u16() & 0x0FFF;
    lines.push_back(" Descriptor Loop Length \t\t" + DecHex(loopLength, 3));
    // room is the number of descriptor bytes the section can hold: 3 + section_length minus the 14
    // fixed bytes. Example: section_length 26 leaves 15, so a loop length of 15 decodes and 16
    // does not. The comparison keeps the subtraction from wrapping when section_length is below
    // 11.
    const size_t room = 3 + size_t{sectionLength} > kTotFixedBytes ? 3 + size_t{sectionLength} - kTotFixedBytes : 0;
    if (loopLength > room) {
        lines.emplace_back(kLoopPastSection);
        return;
    }
    DecodeDescriptorLoop(r.span(loopLength), lines);
}

void addTot(std::span<const uint8_t> slot, ReportLineList& lines)
{
    const TimeTable t = findTimeTable(slot, kTotTableId);
    lines.push_back(" Number of TOT in the sample \t" + std::to_string(t.count));
    SectionReader r(t.first.bytes);
    const uint16_t length = addShortHeaderLines(t, r, kTotTableId, "Time Offset Section", lines);
    // A complete section gets its UTC lines and its descriptors. A length without all its packets
    // gets the missing-packets line. A zero length gets neither.
    if (length > 0 && t.first.complete) {
        addUtcLines(r, lines);
        lines.emplace_back(" ");
        addTotDescriptors(r, length, lines);
    } else if (length > 0) {
        lines.emplace_back(kSectionPacketsMissing);
    }
    lines.emplace_back(" ");
    // The CRC block is added in every case. It is marked found only for a complete TOT, and its
    // length and bytes come from the same first section.
    AssembledSection crc;
    crc.found = t.found && t.first.complete;
    crc.pointerField = t.first.pointerField;
    crc.sectionLength = length;
    crc.bytes = t.first.bytes;
    AddSectionCrc(crc, lines);
    lines.emplace_back(" ");
    lines.emplace_back(" ");
}

std::string utcTextOf(std::span<const uint8_t> slot, size_t i)
{
    const TsPacket p = TsPacket::nth(slot, i);
    const auto tableId = startTableId(p);
    // Only sync-aligned packets that start a TDT or TOT section give a time.
    if (p.bytes()[0] == psi::kSyncByte && (tableId == kTdtTableId || tableId == kTotTableId)) {
        const auto section = SectionStartingIn(slot, i);
        // Eight bytes cover the table id, section_length and the five UTC bytes read at indexes
        // 3..7. The last two bytes are passed in the same swapped order as in addUtcLines.
        if (section && section->bytes.size() >= kUtcEnd) {
            const auto& b = section->bytes;
            std::string text;
            MjdUtcToText(b[3], b[4], b[5], text, b[7], b[6]);
            return text;
        }
    }
    // Any other packet, including a TDT or TOT start whose section is shorter than eight bytes,
    // gets this placeholder.
    return "---- UTC Time Data not found ----";
}

void addTimeAnalyzer(std::span<const uint8_t> slot, ReportLineList& lines)
{
    lines.emplace_back(" Time analyzer");
    lines.emplace_back(" ");
    lines.emplace_back(" UTC Time in TDT-TOT  (in the TS sample)");
    lines.emplace_back(" ");
    // One line per packet of the slot, numbered from 1, so the list grows with the slot size.
    for (size_t i = 0; i < TsPacket::countIn(slot); ++i)
        lines.push_back(" " + std::to_string(i + 1) + "\t" + utcTextOf(slot, i));
}

} // namespace

void TdtTotReportOfSlot(std::span<const uint8_t> slot, int channel, ReportLineList& lines)
{
    // The report replaces whatever the list held before.
    lines.clear();
    const std::string dashes(52, '-');
    AddTitleBlock(lines, "\tTDT - Time and Date Table Analyzer < and > Time Offset Table - TOT Analyzer",
                  "\t" + dashes + " ", " " + dashes, channel);
    addHeaderBlock(slot, channel, lines);
    lines.emplace_back(" Table Identifier = 0x70 \t\tTDT - Time and Date Table");
    lines.emplace_back(" Table Identifier = 0x73 \t\tTOT - Time Offset Table");
    addTableIdList(slot, lines);
    lines.emplace_back(" ");
    lines.emplace_back(" ____________________________ TDT Analyzer ____________________________");
    lines.emplace_back(" ");
    addTdt(slot, lines);
    lines.emplace_back(" ");
    lines.emplace_back(" ____________________________ TOT Analyzer ____________________________");
    lines.emplace_back(" ");
    addTot(slot, lines);
    addTimeAnalyzer(slot, lines);
    lines.emplace_back(" ");
    lines.emplace_back(" ");
    lines.emplace_back(" Comment:");
}

void TdtTotReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    // SampleRangeBytes cuts the range down to whole packets and zero-fills any part outside the
    // sample.
    TdtTotReportOfSlot(SampleRangeBytes(k.PsiSample, startPos, endPos), CaptureInput(k), lines);
}
