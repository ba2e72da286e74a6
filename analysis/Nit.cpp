/*
 * Decodes NIT and BAT sections, which share one layout, and writes their report lines.
 * DecodeNitSection reads the long header, the first descriptor loop and the transport stream loop
 * into a NitSection. nitOrBatSectionReport then prints the header, the loop lengths, the
 * descriptors of each loop and the CRC, with NitKind supplying the labels and table names that
 * differ. SiTableReport is the common driver: it writes the title and runs a section report for
 * each section in the slot range. It places the repetition lines either after each section or once
 * at the end.
 */
#include "Nit.h"

#include <algorithm>
#include <array>

#include "analysis/Descriptors.h"
#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"

namespace {

// Names for the table_id line; an id that is not listed gets no name.
constexpr std::array<TableName, 2> kNitNames{{{0x40, "NIT - Actual Network"}, {0x41, "NIT - Other Network"}}};
constexpr std::array<TableName, 3> kBatNames{
    {{0x42, "SDT - actual"}, {0x46, "SDT - other"}, {0x4A, "BAT - Bouquet Assiciation Section"}}};

// Where the NIT and the BAT differ in their lines.
struct NitKind {
    const char* extensionLabel;
    std::span<const TableName> names;
    const char* firstLoopLabel;
};
// The two kinds differ only in these labels and name lists; the decoding is the same for both.
const NitKind kNit{" Network Identifier \t\t\t", kNitNames, " Network Descriptors Length \t\t"};
const NitKind kBat{" Bouquet Identifier \t\t\t", kBatNames, " Bouquet Descriptors Length \t\t"};

// The reserved bits are shown as one hex digit and the length as three, matching the 4 and 12 bits
// of a loop length word; a note follows when the length reaches past the section.
void addLengthLines(uint8_t reserved, const char* label, uint16_t length, bool pastSection, ReportLineList& lines)
{
    lines.push_back(" Reversed Bits (1111) \t\t" + DecHex(reserved, 1));
    lines.push_back(label + DecHex(length, 3));
    if (pastSection)
        lines.emplace_back(kLoopPastSection);
}

void addTransportStreamLines(size_t index, const NitTransportStream& ts, ReportLineList& lines)
{
    // Entries are numbered from 1 in the order they were read.
    lines.push_back(" #" + std::to_string(index) + " Transport Stream Identifier \t" + DecHex(ts.transportStreamId, 4));
    lines.push_back(" Original Network Identifier \t\t" + DecHex(ts.originalNetworkId, 4));
    addLengthLines(ts.reserved, " Transport Descriptors Length \t", ts.descriptorsLength, ts.descriptorsPastSection,
                   lines);
    DecodeDescriptorLoop(ts.descriptors, lines);
    lines.emplace_back(" ");
}

void nitOrBatSectionReport(const NitKind& kind, const AssembledSection& section, int s, ReportLineList& lines)
{
    // The header block comes first, then the first loop, the transport stream loop and the CRC,
    // with blank lines between the groups.
    AddSiSectionHeaderBlock(section, s, kind.extensionLabel, kind.names, lines);
    lines.emplace_back(" ");
    const NitSection nit = DecodeNitSection(section.bytes);
    addLengthLines(nit.reserved1, kind.firstLoopLabel, nit.firstLoopLength, nit.firstLoopPastSection, lines);
    lines.emplace_back(" ");
    DecodeDescriptorLoop(nit.firstLoop, lines);
    lines.emplace_back(" ");
    addLengthLines(nit.reserved2, " Transport Stream Loop Length \t", nit.transportStreamLoopLength,
                   nit.transportStreamLoopPastSection, lines);
    lines.emplace_back(" ");
    for (size_t i = 0; i < nit.transportStreams.size(); ++i)
        addTransportStreamLines(i + 1, nit.transportStreams[i], lines);
    lines.emplace_back(" ");
    AddSectionCrc(section, lines);
    lines.emplace_back(" ");
}

} // namespace

void AddSiSectionHeaderBlock(const AssembledSection& section, int s, const char* extensionLabel,
                             std::span<const TableName> names, ReportLineList& lines)
{
    const SectionHeaderLabels labels{" Reversed Bit (1)   \t\t\t", " Reversed Bits (11) \t\t\t", extensionLabel,
                                     " Reversed Bits \t\t\t"};
    // An empty section gives table_id 0, which is then looked up like any other id.
    const uint8_t tableId = section.bytes.empty() ? 0 : section.bytes[0];
    const auto known = std::find_if(names.begin(), names.end(), [&](const TableName& n) { return n.tableId == tableId; });
    // The table_id line is taken to be the fourth line AddSectionHeaderBlock adds behind the
    // current end; the tab below relies on that placement.
    const size_t tableIdLine = lines.size() + 3;
    AddSectionHeaderBlock(section, s, labels, lines, known == names.end() ? "" : known->name);
    // An unknown table id still gets the tab that would lead its name.
    if (known == names.end() && tableIdLine < lines.size())
        lines[tableIdLine] += "\t";
}

NitSection DecodeNitSection(std::span<const uint8_t> section)
{
    NitSection nit;
    SectionReader r(section);
    nit.header = ReadLongSectionHeader(r);
    // Reads stay inside the range LoopBytesBeforeCrc gives for this header until the popRange at
    // the end.
    r.pushRange(LoopBytesBeforeCrc(nit.header, 0));
    ReadLoopLength(r, nit.reserved1, nit.firstLoopLength);
    nit.firstLoop = ReadDescriptorBytes(r, nit.firstLoopLength, nit.firstLoopPastSection);
    ReadLoopLength(r, nit.reserved2, nit.transportStreamLoopLength);
    // Set when the declared loop length exceeds what the reader has left.
    nit.transportStreamLoopPastSection = !r.canRead(nit.transportStreamLoopLength);
    // An entry needs more than its 6 fixed bytes left; a descriptors length past the loop ends it.
    int64_t remaining = std::min<int64_t>(nit.transportStreamLoopLength, static_cast<int64_t>(r.remaining()));
    // Each entry takes at least 6 from remaining, so the loop ends. Example: a length of 20 with a
    // first entry of 8 descriptor bytes leaves 6; a second entry with none leaves 0 and stops the
    // loop.
    while (remaining > 5) {
        NitTransportStream ts;
        ts.transportStreamId = r.u16();
        ts.originalNetworkId = r.u16();
        ReadLoopLength(r, ts.reserved, ts.descriptorsLength);
        ts.descriptors = ReadDescriptorBytes(r, ts.descriptorsLength, ts.descriptorsPastSection);
        remaining -= 6 + ts.descriptorsLength;
        nit.transportStreams.push_back(std::move(ts));
    }
    // Restores the reader range pushed above.
    r.popRange();
    return nit;
}

void NitSectionReport(const AssembledSection& section, int s, ReportLineList& lines)
{
    nitOrBatSectionReport(kNit, section, s, lines);
}

void BatSectionReport(const AssembledSection& section, int s, ReportLineList& lines)
{
    nitOrBatSectionReport(kBat, section, s, lines);
}

void SiTableReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos, const SiReportForm& form)
{
    lines.clear();
    AddTitleBlock(lines, form.title, "\t\t\t----------------------- ", form.rightDashes, CaptureInput(k));
    bool found = false;
    // The callback runs once per section start in the slot range and records that a section was
    // found.
    AddSectionReports(k, lines, startPos, endPos, [&](int s) {
        form.sectionReport(SectionOfImage(k.SectionImage, s), s, lines);
        // The NIT puts repetition lines after every section; the BAT turns this off and gets them
        // once, below.
        if (form.repetitionPerSection) {
            AddRepetitionLines(k, form.table, startPos, endPos, lines);
            lines.emplace_back(" ");
        }
        found = true;
    });
    // With no section at all, no repetition lines are written, only the title and "Comment:".
    if (found && !form.repetitionPerSection) {
        AddRepetitionLines(k, form.table, startPos, endPos, lines);
        lines.emplace_back(" ");
    }
    lines.emplace_back(" Comment:");
}

void NitReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    // The NIT form asks for repetition lines after each section.
    SiTableReport(k, lines, startPos, endPos,
                  {"\t\t\tNIT - Network Information Table Analyzer", " ----------------------", "NIT",
                   NitSectionReport, true});
}

void BatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    SiTableReport(k, lines, startPos, endPos,
                  {"\t\t\tBAT - Bouquet Association Table Analyzer", " -----------------------", "BAT",
                   BatSectionReport, false});
}
