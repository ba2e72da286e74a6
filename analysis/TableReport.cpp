/*
 * Parses and prints the parts that every table report shares: the long section header of an
 * assembled section, loop lengths, descriptor loops clamped to the reader, the header block lines,
 * the repetition lines and the CRC lines. AddSectionReports drives a report. It writes the
 * transport packet header block, which assembles the range's sections into k.SectionImage. It then
 * stops with a "not found" line or calls the caller's callback once for each section index of that
 * image.
 */
#include "TableReport.h"

#include <algorithm>

#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"

const char* const kLoopPastSection = " Loop Length runs past the Section End - Section damaged !";

// The 8 bytes are read in stream order. The 16-bit field after the table id is split from its top
// bit down: for example, 0xB00D gives syntax 1, zero bit 0, reserved 3 and section length 13.
LongSectionHeader ReadLongSectionHeader(SectionReader& r)
{
    LongSectionHeader h;
    h.tableId = r.u8();
    const uint16_t lengthField = r.u16();
    h.syntaxIndicator = static_cast<uint8_t>(lengthField >> 15);
    h.zeroBit = static_cast<uint8_t>((lengthField >> 14) & 1);
    h.reserved = static_cast<uint8_t>((lengthField >> 12) & 3);
    h.sectionLength = lengthField & 0x0FFF;
    h.tableIdExtension = r.u16();
    // The version byte holds two reserved bits, five version bits and the current_next bit, from
    // the top down: 0xC3 gives reserved 3, version 1 and current_next 1.
    const uint8_t version = r.u8();
    h.versionReserved = static_cast<uint8_t>(version >> 6);
    h.versionNumber = static_cast<uint8_t>((version >> 1) & 0x1F);
    h.currentNext = version & 1;
    h.sectionNumber = r.u8();
    h.lastSectionNumber = r.u8();
    return h;
}

// For example, 0xF01A gives reserved 15 and length 26.
void ReadLoopLength(SectionReader& r, uint8_t& reserved, uint16_t& length)
{
    const uint16_t field = r.u16();
    reserved = static_cast<uint8_t>(field >> 12);
    length = field & 0x0FFF;
}

std::vector<uint8_t> ReadDescriptorBytes(SectionReader& r, uint16_t length, bool& pastEnd)
{
    // pastEnd is set before the read. The read itself takes at most what remains, so a length of
    // 40 with 25 bytes left returns those 25 bytes.
    pastEnd = !r.canRead(length);
    return r.bytes(std::min<size_t>(length, r.remaining()));
}

size_t LoopBytesBeforeCrc(const LongSectionHeader& h, size_t fixed)
{
    // section_length counts from behind itself: 5 header bytes, the fixed fields, the loops, 4 CRC bytes.
    const size_t used = 5 + fixed + 4;
    // For example, a section length of 29 with 2 fixed bytes uses 11, which leaves 18 loop bytes.
    // A damaged length below the used count gives 0 instead of wrapping the unsigned subtraction.
    return h.sectionLength > used ? h.sectionLength - used : 0;
}

bool AddSectionNotFound(const MemStream& img, ReportLineList& lines)
{
    lines.emplace_back(" ");
    // The blank line is written whether or not the section start is missing.
    if (!(ImageStatus(img) & image::kNoSectionStart))
        return false;
    lines.emplace_back(" Section not found ! ><><><><><><><><><><><><><><><><><><><><><");
    return true;
}

void AddSectionReports(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos,
                       const std::function<void(int)>& section)
{
    // This must come first, because the image it assembles is what the not-found check and the
    // section count read.
    TsHeaderReport(k, lines, startPos, endPos);
    if (AddSectionNotFound(k.SectionImage, lines))
        return;
    // The callback gets only the section index and reads that section from k itself.
    for (int s = 0; s < SectionCountOfImage(k.SectionImage); ++s)
        section(s);
}

void AddSectionHeaderBlock(const AssembledSection& section, int s, const SectionHeaderLabels& labels,
                           ReportLineList& lines, const std::string& tableName)
{
    // The header fields come from the section bytes, but the pointer and section length lines use
    // the AssembledSection's own fields.
    SectionReader r(section.bytes);
    const LongSectionHeader h = ReadLongSectionHeader(r);
    lines.push_back(" ____________________________ Section #" + std::to_string(s) + " ____________________________");
    lines.emplace_back(" ");
    lines.push_back(" Pointer \t\t\t\t" + DecHex(static_cast<uint64_t>(section.pointerField), 2));
    lines.push_back(" Table Identifier \t\t\t" + DecHex(h.tableId, 2) + (tableName.empty() ? "" : "\t" + tableName));
    lines.push_back(" Section Syntax Indicator \t\t" + std::to_string(h.syntaxIndicator));
    lines.push_back(labels.zeroBit + std::to_string(h.zeroBit));
    lines.push_back(labels.reservedBits + std::to_string(h.reserved));
    lines.push_back(" Section Length \t\t\t" + DecHex(static_cast<uint64_t>(section.sectionLength), 3));
    lines.push_back(labels.tableIdExtension + DecHex(h.tableIdExtension, 4));
    lines.push_back(labels.versionReservedBits + std::to_string(h.versionReserved));
    lines.push_back(" Version Number \t\t\t" + DecHex(h.versionNumber, 2));
    lines.push_back(" Current - Next Indicator \t\t" + std::to_string(h.currentNext));
    lines.push_back(" Section Number \t\t\t" + DecHex(h.sectionNumber, 2));
    lines.push_back(" Last Section Number \t\t" + DecHex(h.lastSectionNumber, 2));
}

void AddRepetitionLines(TKXnet& k, const std::string& table, int64_t startPos, int64_t endPos, ReportLineList& lines)
{
    std::string arrival;
    // Any ms below 1, including the -1 it starts at, gives "No data" and no arrival line.
    int64_t ms = -1;
    MeasureRepetitionTime(k.PsiSample, k.PsiSampleInfo, startPos, arrival, ms, endPos);
    const std::string label = " " + table + " Repetition Time \t\t";
    if (ms < 1) {
        lines.push_back(label + "No data");
        return;
    }
    lines.push_back(label + std::to_string(ms) + " ms");
    lines.push_back(" Section Arrivel Time \t\t" + arrival);
}

void AddSectionCrc(const AssembledSection& section, ReportLineList& lines)
{
    // One scratch stream per thread, cleared by the report as far as it was written:
    // a fresh 64 KB stream for every section of a capture would cost more than the report.
    thread_local MemStream work;
    SectionCrcLines(section, work, lines);
}
