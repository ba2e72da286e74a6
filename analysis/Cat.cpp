/*
 * Decodes one CAT section into its long header and descriptor bytes, and turns sections into
 * report lines. CatReport clears the list and adds the title. For each section of the slot range
 * it takes the section from k.SectionImage and lets CatSectionReport write the header block, the
 * descriptor loop and the CRC, in that order. The CAT repetition lines follow each section.
 */
#include "Cat.h"

#include "analysis/Descriptors.h"
#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"

namespace {

const SectionHeaderLabels kCatLabels{" Zero Bit (0)         \t\t\t", " Reversed Bits (11) \t\t\t",
                                     " Reserved Bytes (0xFFFF)\t\t", " Reversed Bits (11) \t\t\t"};

constexpr uint8_t kCatTableId = 0x01;

} // namespace

CatSection DecodeCatSection(std::span<const uint8_t> section)
{
    CatSection cat;
    SectionReader r(section);
    cat.header = ReadLongSectionHeader(r);
    // The descriptor loop starts right behind the long header and runs up to the CRC.
    cat.descriptors = r.bytes(LoopBytesBeforeCrc(cat.header, 0));
    return cat;
}

void CatSectionReport(const AssembledSection& section, int s, ReportLineList& lines)
{
    const CatSection cat = DecodeCatSection(section.bytes);
    // A table_id other than 1 is still decoded in full; only the block's title becomes "?".
    const bool isCat = cat.header.tableId == kCatTableId;
    AddSectionHeaderBlock(section, s, kCatLabels, lines, isCat ? "CAT - Conditional Access Section" : "?");
    lines.emplace_back(" ");
    DecodeDescriptorLoop(cat.descriptors, lines);
    lines.emplace_back(" ");
    AddSectionCrc(section, lines);
}

void CatReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    lines.clear();
    AddTitleBlock(lines, "\t\t\tCAT - Conditional Access Table Analyzer", "\t\t\t---------------------- ",
                  " ----------------------", CaptureInput(k));
    AddSectionReports(k, lines, startPos, endPos, [&](int s) {
        CatSectionReport(SectionOfImage(k.SectionImage, s), s, lines);
        lines.emplace_back(" ");
        AddRepetitionLines(k, "CAT", startPos, endPos, lines);
        lines.emplace_back(" ");
    });
    lines.emplace_back(" Comment:");
}
