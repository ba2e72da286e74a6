#include "Pmt.h"

#include "analysis/Descriptors.h"
#include "analysis/Names.h"
#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

namespace {

const SectionHeaderLabels kPmtLabels{" Zero \t\t\t\t", " Reversed Bits (11) \t\t\t",
                                     " Service (Program) Identifier \t\t", " Reversed Bits \t\t\t"};

// A descriptor loop behind its 12-bit length field, clamped to what the reader's range holds.
std::vector<uint8_t> readLoop(SectionReader& r, uint16_t length, bool& pastEnd)
{
    pastEnd = !r.canRead(length);
    return r.bytes(std::min<size_t>(length, r.remaining()));
}

void addStreamLines(size_t index, const PmtStream& es, ReportLines& lines)
{
    lines.push_back(" #" + std::to_string(index) + " Stream Type \t\t\t" + std::to_string(es.streamType) + "\t 0x" +
                    HexDigits(es.streamType, 2) + "\t" + StreamTypeText(es.streamType));
    lines.push_back(" Reserved Bits (111) \t\t" + DecHex(es.reserved1, 1));
    lines.push_back(" Elementary Stream PID \t\t" + DecHex(es.pid, 4));
    lines.push_back(" Reserved Bits (1111) \t\t" + DecHex(es.reserved2, 1));
    lines.push_back(" ES Info Length \t\t\t" + DecHex(es.esInfoLength, 3));
    if (es.lengthPastLoop)
        lines.emplace_back(kLoopPastSection);
    DecodeDescriptorLoop(es.descriptors, lines);
    lines.emplace_back(" ");
}

void addSection(const MemStream& img, int s, ReportLines& lines)
{
    AddSectionHeaderBlock(img, s, kPmtLabels, lines);
    const PmtSection pmt = DecodePmtSection(SectionOfImage(img, s).bytes);
    lines.push_back(" Reserved Bits (111) \t\t" + DecHex(pmt.reserved1, 1));
    lines.push_back(" PCR PID \t\t\t" + DecHex(pmt.pcrPid, 4));
    lines.push_back(" Reserved Bits (1111) \t\t" + DecHex(pmt.reserved2, 1));
    lines.push_back(" Program Info Length \t\t" + DecHex(pmt.programInfoLength, 3));
    if (pmt.programInfoPastSection)
        lines.emplace_back(kLoopPastSection);
    DecodeDescriptorLoop(pmt.programDescriptors, lines);
    lines.emplace_back(" ");
    for (size_t i = 0; i < pmt.streams.size(); ++i)
        addStreamLines(i + 1, pmt.streams[i], lines);
    lines.emplace_back(" ");
    AddSectionCrc(img, s, lines);
    lines.emplace_back();
}

} // namespace

PmtSection DecodePmtSection(std::span<const uint8_t> section)
{
    PmtSection pmt;
    SectionReader r(section);
    pmt.header = ReadLongSectionHeader(r);
    r.pushRange(LoopBytesBeforeCrc(pmt.header, 0));
    const uint16_t pcr = r.u16();
    pmt.reserved1 = static_cast<uint8_t>(pcr >> 13);
    pmt.pcrPid = pcr & 0x1FFF;
    const uint16_t info = r.u16();
    pmt.reserved2 = static_cast<uint8_t>(info >> 12);
    pmt.programInfoLength = info & 0x0FFF;
    pmt.programDescriptors = readLoop(r, pmt.programInfoLength, pmt.programInfoPastSection);
    while (r.canRead(5)) {
        PmtStream es;
        es.streamType = r.u8();
        const uint16_t pid = r.u16();
        es.reserved1 = static_cast<uint8_t>(pid >> 13);
        es.pid = pid & 0x1FFF;
        const uint16_t length = r.u16();
        es.reserved2 = static_cast<uint8_t>(length >> 12);
        es.esInfoLength = length & 0x0FFF;
        es.descriptors = readLoop(r, es.esInfoLength, es.lengthPastLoop);
        pmt.streams.push_back(std::move(es));
    }
    r.popRange();
    return pmt;
}

void PmtReport(TKXnet& k, ReportLines& lines, int64_t startPos, int64_t endPos, const ReportStatus& status)
{
    if (status)
        status(kPmtWorking);
    lines.clear();
    AddTitleBlock(lines, "\t\t\tPMT - Program Map Table Analyzer", "\t\t\t------------------ ", " ------------------",
                  k.Channel);
    const int64_t count = std::max<int64_t>(0, endPos - startPos) / psi::kSlotBytes;
    if (count == 0)
        lines.emplace_back(" Number of Services (in the PAT) = 0");
    for (int64_t n = 1; n <= count; ++n) {
        const int64_t slotStart = startPos + (n - 1) * psi::kSlotBytes;
        const int64_t slotEnd = slotStart + psi::kSlotBytes;
        lines.push_back("\t\t\t<<<<< PMT - " + std::to_string(n) + " >>>>>");
        lines.emplace_back(" ");
        TsHeaderReport(k, lines, slotStart, slotEnd);
        if (!AddSectionNotFound(k.SectionImage, lines)) {
            for (int s = 0; s < SectionCountOfImage(k.SectionImage); ++s)
                addSection(k.SectionImage, s, lines);
        }
        lines.emplace_back(" ");
        AddRepetitionLines(k, "PMT", slotStart, slotEnd, lines);
        lines.emplace_back(" ");
        lines.emplace_back(" ");
    }
    lines.emplace_back(" Comment:");
    if (status)
        status("Comment:");
}
