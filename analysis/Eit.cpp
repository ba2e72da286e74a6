#include "Eit.h"

#include <algorithm>
#include <array>
#include <string>

#include "analysis/Descriptors.h"
#include "analysis/Names.h"
#include "analysis/MjdUtc.h"
#include "analysis/SectionReader.h"
#include "analysis/TableReport.h"
#include "analysis/TsPacket.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

const char* const kSectionPacketsMissing = " Packets of Section not found !";

namespace {

// table_id, transport_stream_id, original_network_id, segment_last_section_number,
// last_table_id: what follows the long section header of an EIT.
constexpr size_t kEitFixedFields = 6;
constexpr size_t kEventHeadSize = 12;
constexpr size_t kFirstBytesShown = 50;

struct TableIdRange {
    uint8_t first;
    uint8_t last;
    const char* name;
};
constexpr std::array<TableIdRange, 4> kEitTables{{
    {0x4E, 0x4E, "Actual TS, present/following event information"},
    {0x4F, 0x4F, "Other TS, present/following event information"},
    {0x50, 0x5F, "Actual TS, event schedule information"},
    {0x60, 0x6F, "Other TS, event schedule information"},
}};


size_t sectionEnd(const std::vector<uint8_t>& bytes)
{
    return bytes.size() < 3 ? 3 : 3 + static_cast<size_t>((bytes[1] & 0x0F) << 8 | bytes[2]);
}

// Takes bytes of `data` until the section is whole; section_length becomes known after 3 bytes.
void takeSectionBytes(std::vector<uint8_t>& bytes, std::span<const uint8_t> data)
{
    while (!data.empty() && bytes.size() < sectionEnd(bytes)) {
        const size_t n = std::min(data.size(), sectionEnd(bytes) - bytes.size());
        bytes.insert(bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        data = data.subspan(n);
    }
}

std::string eitTableName(uint8_t tableId)
{
    for (const auto& t : kEitTables)
        if (tableId >= t.first && tableId <= t.last)
            return t.name;
    return {};
}

void addEitHeaderLines(const SlotSection& section, ReportLineList& lines)
{
    SectionReader r(section.bytes);
    const LongSectionHeader h = ReadLongSectionHeader(r);
    const std::string name = eitTableName(h.tableId);
    lines.push_back(" Pointer \t\t\t\t" + DecHex(static_cast<uint64_t>(section.pointerField), 2));
    lines.push_back(" Table Identifier \t\t\t" + DecHex(h.tableId, 2) + (name.empty() ? "" : "\t" + name));
    lines.push_back(" Section Syntax Indicator \t\t" + std::to_string(h.syntaxIndicator));
    lines.push_back(" Reversed Bit (1)   \t\t\t" + std::to_string(h.zeroBit));
    lines.push_back(" Reversed Bits (11) \t\t\t" + std::to_string(h.reserved));
    lines.push_back(" Section Length \t\t\t" + DecHex(h.sectionLength, 3));
    lines.push_back(" Service Identifier \t\t\t" + DecHex(h.tableIdExtension, 4));
    lines.push_back(" Reversed Bits (11) \t\t\t" + std::to_string(h.versionReserved));
    lines.push_back(" Version Number \t\t\t" + DecHex(h.versionNumber, 2));
    lines.push_back(" Current - Next Indicator \t\t" + std::to_string(h.currentNext));
    lines.push_back(" Section Number \t\t\t" + DecHex(h.sectionNumber, 2));
    lines.push_back(" Last Section Number \t\t" + DecHex(h.lastSectionNumber, 2));
    lines.emplace_back(" ");
    lines.push_back(" Transport Stream Identifier \t\t" + DecHex(r.u16(), 4));
    lines.push_back(" Original Network Identifier \t\t" + DecHex(r.u16(), 4));
    lines.push_back(" Segment Last Section Number \t" + DecHex(r.u8(), 2));
    lines.push_back(" Last Table Identifier \t\t" + DecHex(r.u8(), 2));
}

// One event of the loop; false when its descriptor loop runs past the section.
bool addEventLines(SectionReader& r, int index, ReportLineList& lines)
{
    lines.push_back("\t#" + std::to_string(index) + "  Event Identifier \t\t" + DecHex(r.u16(), 4));
    const auto start = r.span(5);
    lines.emplace_back("\tStart Time ____________________________");
    ReportLineList date;
    MjdUtcReport(start[0], start[1], start[2], date, start[4], start[3]);
    AppendIndented(lines, date, "\t\t");
    const auto duration = r.span(3);
    lines.push_back("\tDuration \t\t\t" + BcdTimeText(duration[0], duration[1], duration[2], ":", "") +
                    "   (hour:min:sec)" +
                    (IsBcdDuration(duration[0], duration[1], duration[2]) ? "" : " Data Error !"));
    const uint16_t flags = r.u16();
    const int running = flags >> 13;
    const int freeCa = (flags >> 12) & 1;
    const size_t loopLength = flags & 0x0FFF;
    lines.push_back("\tRunning Status \t\t" + DecHex(static_cast<uint64_t>(running), 1) + "\t" +
                    RunningStatusText(running));
    lines.push_back("\tFree CA Mode   \t\t\t" + DecHex(static_cast<uint64_t>(freeCa), 1) + "\t" +
                    (freeCa ? "May be controlled by a CA system" : "Not scrambled"));
    lines.push_back("\tDescriptors Loop Length \t\t" + DecHex(loopLength, 3));
    if (!r.canRead(loopLength)) {
        lines.emplace_back(kLoopPastSection);
        return false;
    }
    DecodeDescriptorLoop(r.span(loopLength), lines);
    lines.emplace_back(" ");
    return true;
}

void addEventLoop(const SlotSection& section, ReportLineList& lines)
{
    SectionReader r(section.bytes);
    const LongSectionHeader h = ReadLongSectionHeader(r);
    r.skip(kEitFixedFields);
    r.pushRange(LoopBytesBeforeCrc(h, kEitFixedFields));
    for (int index = 1; r.canRead(kEventHeadSize); ++index)
        if (!addEventLines(r, index, lines))
            break;
    r.popRange();
}

void addEitSection(const TsPacket& packet, const std::optional<SlotSection>& found, int number, ReportLineList& lines)
{
    AddPacketHeaderLines(packet.bytes().data(), lines);
    lines.emplace_back(" ");
    lines.push_back(" ____________________________ #" + std::to_string(number) +
                    "  Section ____________________________");
    lines.emplace_back(" ");
    SlotSection section;
    if (found) {
        section = *found;
    } else if (!packet.payload().empty()) {
        section.pointerField = packet.payload()[0];
    }
    addEitHeaderLines(section, lines);
    if (section.complete)
        addEventLoop(section, lines);
    else
        lines.emplace_back(kSectionPacketsMissing);
    lines.emplace_back(" <<<<<<<<<<<<<<<<<<<<< Next Section >>>>>>>>>>>>>>>>>>>>>");
    lines.emplace_back(" ");
}

std::string crcText(std::span<const uint8_t> section)
{
    const size_t length = section.size() - 3;
    if (length < 4)
        return "Not checked - Section too short for a CRC 32 !";
    const auto stored = section.subspan(section.size() - 4);
    const uint32_t crc = Crc32Mpeg2(section.data(), section.size() - 4);
    const uint8_t computed[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                 static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    std::string text = HexBytes(stored);
    text.back() = '\t';
    text += HexBytes(computed);
    text.pop_back();
    return text + (std::equal(stored.begin(), stored.end(), computed) ? "   OK" : "   CRC Error !");
}

void addSectionListEntry(const SlotSection& section, int count, ReportLineList& lines)
{
    SectionReader r(section.bytes);
    const uint8_t tableId = r.u8();
    const uint16_t length = r.u16() & 0x0FFF;
    const uint16_t serviceId = r.u16();
    std::string line = " " + std::to_string(count) + "\tTable Id: h";
    AppendHex(line, tableId, 2);
    line += "   Service Id: h";
    AppendHex(line, serviceId, 4);
    line += "\t" + FormatThousands(serviceId) + "\tSecLength: h";
    AppendHex(line, length, 3);
    line += "\t" + FormatThousands(length);
    lines.push_back(std::move(line));
    lines.push_back(" CRC: " + (section.complete ? crcText(section.bytes)
                                                 : std::string("Not checked - Packets of Section not found !")));
    const size_t shown = std::min(section.bytes.size(), kFirstBytesShown);
    lines.push_back(" " + HexBytes(std::span(section.bytes).first(shown)));
}

} // namespace

std::optional<SlotSection> SectionStartingIn(std::span<const uint8_t> slot, size_t index)
{
    if (index >= TsPacket::countIn(slot))
        return std::nullopt;
    const TsPacket start = TsPacket::nth(slot, index);
    const auto head = start.sectionStart();
    if (!head)
        return std::nullopt;
    SlotSection section;
    section.pointerField = head->pointerField;
    takeSectionBytes(section.bytes, head->section);
    int counter = start.continuityCounter();
    for (size_t i = index + 1; i < TsPacket::countIn(slot) && section.bytes.size() < sectionEnd(section.bytes); ++i) {
        const TsPacket p = TsPacket::nth(slot, i);
        // Packets of other PIDs, packets without payload and repeated packets carry none of the section.
        if (p.bytes()[0] != psi::kSyncByte || p.pid() != start.pid() || !p.hasPayload() ||
            p.continuityCounter() == counter)
            continue;
        // A gap in the counter: the packets that carried the rest of the section were lost.
        if (p.continuityCounter() != ((counter + 1) & 0x0F))
            break;
        counter = p.continuityCounter();
        takeSectionBytes(section.bytes, p.continuationData());
    }
    section.complete = section.bytes.size() >= sectionEnd(section.bytes);
    return section;
}

void EitReportOfSlot(std::span<const uint8_t> slot, int channel, ReportLineList& lines)
{
    lines.clear();
    AddTitleBlock(lines, "\t\t\tEIT - Event Information Table Analyzer", "\t\t\t-------------------- ",
                  " --------------------", channel);
    lines.push_back(" Sample Size \t\t\t" + std::to_string(TsPacket::countIn(slot)) + " packets");
    int number = 1;
    for (size_t i = 0; i < TsPacket::countIn(slot); ++i) {
        const TsPacket packet = TsPacket::nth(slot, i);
        if (packet.unitStart())
            addEitSection(packet, SectionStartingIn(slot, i), number++, lines);
    }
    lines.emplace_back(" ");
    lines.emplace_back(" Comment:");
}

void EitSectionListOfSlot(std::span<const uint8_t> slot, int channel, ReportLineList& lines)
{
    lines.clear();
    lines.emplace_back(" ");
    lines.emplace_back(" ");
    AddTitleBlock(lines, "\t\t\t           EIT - Section Analyzer", "\t\t\t           -------- ", " --------",
                  channel);
    int count = 1;
    for (size_t i = 0; i < TsPacket::countIn(slot); ++i) {
        if (!TsPacket::nth(slot, i).unitStart())
            continue;
        addSectionListEntry(SectionStartingIn(slot, i).value_or(SlotSection{}), count++, lines);
    }
    lines.emplace_back(" ");
    lines.emplace_back(" Comment:");
}

void EitReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    EitReportOfSlot(SampleRangeBytes(k.PsiSample, startPos, endPos), CaptureInput(k), lines);
}

void EitSectionList(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    EitSectionListOfSlot(SampleRangeBytes(k.PsiSample, startPos, endPos), CaptureInput(k), lines);
}
