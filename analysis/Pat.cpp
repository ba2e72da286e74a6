/*
 * Decodes a Program Association Table section into its program entries and turns assembled PAT
 * sections into report lines. PatReport clears the lines, writes the title block, hands each
 * section of the slot range to PatSectionReport through the section image, and ends with the
 * repetition lines and a comment heading.
 */
#include "Pat.h"

#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"

namespace {

const SectionHeaderLabels kPatLabels{" Zero Bit (0) \t\t\t", " Reversed Bits \t\t\t",
                                     " Transport Stream Identifier \t\t", " Reversed Bits \t\t\t"};

std::string programLine(size_t index, const PatEntry& e)
{
    std::string line = " " + std::to_string(index) + "\t" + DecHex(e.programNumber, 4) + "\t\t" + DecHex(e.pid, 4);
    if (e.programNumber == 0)
        line += "\t Network PID";
    return line;
}

} // namespace

PatSection DecodePatSection(std::span<const uint8_t> section)
{
    PatSection pat;
    SectionReader r(section);
    pat.header = ReadLongSectionHeader(r);
    // The reader is held to the loop ahead of the CRC, so the CRC bytes are never read as a
    // program entry; the range is popped again before returning.
    r.pushRange(LoopBytesBeforeCrc(pat.header, 0));
    // Each entry takes four bytes; one to three bytes left over before the CRC are not decoded.
    while (r.canRead(4)) {
        PatEntry e;
        e.programNumber = r.u16();
        // The top three bits of the second word are reserved, so a word of 0xE100 gives PID
        // 0x0100.
        e.pid = r.u16() & 0x1FFF;
        pat.programs.push_back(e);
    }
    r.popRange();
    return pat;
}

void PatSectionReport(const AssembledSection& section, int s, ReportLineList& lines)
{
    AddSectionHeaderBlock(section, s, kPatLabels, lines);
    lines.emplace_back(" ");
    lines.emplace_back(" \tProgram Number \t\tPMT PID");
    const PatSection pat = DecodePatSection(section.bytes);
    for (size_t i = 0; i < pat.programs.size(); ++i)
        lines.push_back(programLine(i + 1, pat.programs[i]));
    lines.emplace_back(" ");
    AddSectionCrc(section, lines);
    lines.emplace_back(" ");
}

void PatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    lines.clear();
    AddTitleBlock(lines, "\t\t\tPAT - Program Association Table Analyzer", "\t\t\t----------------------- ",
                  " -----------------------", CaptureInput(k));
    AddSectionReports(k, lines, startPos, endPos,
                      [&](int s) { PatSectionReport(SectionOfImage(k.SectionImage, s), s, lines); });
    lines.emplace_back(" ");
    AddRepetitionLines(k, "PAT", startPos, endPos, lines);
    lines.emplace_back(" ");
    lines.emplace_back(" Comment:");
}
