/*
 * Decodes a Program Map Table section into its PCR PID, program descriptors and elementary
 * streams, and writes the PMT report. PmtReport splits the range into consecutive slots of
 * psi::kSlotBytes, reassembles each slot into the section image, skips a slot whose first found
 * section has another table id, and reports every section of the rest through PmtSectionReport.
 * The program loop and each stream loop go through addPidAndLoop, so they print in one layout.
 */
#include "Pmt.h"

#include "analysis/Descriptors.h"
#include "analysis/Names.h"
#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"

namespace {

const SectionHeaderLabels kPmtLabels{" Zero \t\t\t\t", " Reversed Bits (11) \t\t\t",
                                     " Service (Program) Identifier \t\t", " Reversed Bits \t\t\t"};

// Three reserved bits and a 13-bit PID.
void readPid(SectionReader& r, uint8_t& reserved, uint16_t& pid)
{
    // A field of 0xE1FF gives reserved 7 and PID 0x01FF.
    const uint16_t field = r.u16();
    reserved = static_cast<uint8_t>(field >> 13);
    pid = field & 0x1FFF;
}

// A PID and a descriptor loop, each behind its reserved bits, then the loop decoded.
struct PidAndLoop {
    const char* pidLabel;
    uint8_t reserved1;
    uint16_t pid;
    uint8_t reserved2;
    const char* lengthLabel;
    uint16_t length;
    // Held by reference, so a PidAndLoop must not outlive the section it was built from; both
    // callers build it as a temporary inside the call.
    const std::vector<uint8_t>& loop;
    bool pastEnd;
};

void addPidAndLoop(const PidAndLoop& f, ReportLineList& lines)
{
    lines.push_back(" Reserved Bits (111) \t\t" + DecHex(f.reserved1, 1));
    lines.push_back(f.pidLabel + DecHex(f.pid, 4));
    lines.push_back(" Reserved Bits (1111) \t\t" + DecHex(f.reserved2, 1));
    lines.push_back(f.lengthLabel + DecHex(f.length, 3));
    // The past-section note comes ahead of the descriptors, so a loop length reaching beyond the
    // section's bytes is flagged before what was decoded of it.
    if (f.pastEnd)
        lines.emplace_back(kLoopPastSection);
    DecodeDescriptorLoop(f.loop, lines);
}

void addStreamLines(size_t index, const PmtStream& es, ReportLineList& lines)
{
    lines.push_back(" #" + std::to_string(index) + " Stream Type \t\t\t" + DecHex(es.streamType, 2) + "\t" +
                    StreamTypeText(es.streamType));
    addPidAndLoop({" Elementary Stream PID \t\t", es.reserved1, es.pid, es.reserved2, " ES Info Length \t\t\t",
                   es.esInfoLength, es.descriptors, es.lengthPastLoop},
                  lines);
    lines.emplace_back(" ");
}

} // namespace

void PmtSectionReport(const AssembledSection& section, int s, ReportLineList& lines)
{
    AddSectionHeaderBlock(section, s, kPmtLabels, lines);
    const PmtSection pmt = DecodePmtSection(section.bytes);
    addPidAndLoop({" PCR PID \t\t\t", pmt.reserved1, pmt.pcrPid, pmt.reserved2, " Program Info Length \t\t",
                   pmt.programInfoLength, pmt.programDescriptors, pmt.programInfoPastSection},
                  lines);
    lines.emplace_back(" ");
    for (size_t i = 0; i < pmt.streams.size(); ++i)
        addStreamLines(i + 1, pmt.streams[i], lines);
    lines.emplace_back(" ");
    AddSectionCrc(section, lines);
    lines.emplace_back();
}

PmtSection DecodePmtSection(std::span<const uint8_t> section)
{
    PmtSection pmt;
    SectionReader r(section);
    pmt.header = ReadLongSectionHeader(r);
    // The reader is held to the bytes before the CRC, so the stream loop stops short of it.
    r.pushRange(LoopBytesBeforeCrc(pmt.header, 0));
    readPid(r, pmt.reserved1, pmt.pcrPid);
    ReadLoopLength(r, pmt.reserved2, pmt.programInfoLength);
    pmt.programDescriptors = ReadDescriptorBytes(r, pmt.programInfoLength, pmt.programInfoPastSection);
    // A stream entry needs five bytes (type, PID word, length word); fewer left over before the
    // CRC are dropped.
    while (r.canRead(5)) {
        PmtStream es;
        es.streamType = r.u8();
        readPid(r, es.reserved1, es.pid);
        ReadLoopLength(r, es.reserved2, es.esInfoLength);
        es.descriptors = ReadDescriptorBytes(r, es.esInfoLength, es.lengthPastLoop);
        pmt.streams.push_back(std::move(es));
    }
    r.popRange();
    return pmt;
}

void PmtReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos, const ReportStatus& status)
{
    // The status callback is optional; an empty one tests false, so no status text is sent.
    if (status)
        status(kPmtWorking);
    lines.clear();
    AddTitleBlock(lines, "\t\t\tPMT - Program Map Table Analyzer", "\t\t\t------------------ ", " ------------------",
                  CaptureInput(k));
    // Only whole slots count, and an inverted range counts none: a range of 2.5 slots gives 2, and
    // endPos below startPos gives 0 with the zero-services line.
    const int64_t count = std::max<int64_t>(0, endPos - startPos) / psi::kSlotBytes;
    if (count == 0)
        lines.emplace_back(" Number of Services (in the PAT) = 0");
    for (int64_t n = 1; n <= count; ++n) {
        const int64_t slotStart = startPos + (n - 1) * psi::kSlotBytes;
        const int64_t slotEnd = slotStart + psi::kSlotBytes;
        // A slot the device fills with another table holds no PMT to report.
        AssembleSections(k.PsiSample, k.SectionImage, slotStart, CaptureInput(k), slotEnd);
        // A slot where no section was found still gets its heading; n keeps counting, so skipped
        // slots leave gaps in the PMT numbers.
        if (SectionCountOfImage(k.SectionImage) > 0 && !ImageHoldsPmt(k.SectionImage))
            continue;
        lines.push_back("\t\t\t<<<<< PMT - " + std::to_string(n) + " >>>>>");
        lines.emplace_back(" ");
        // The image holds this slot's sections, since AssembleSections refilled it just above.
        AddSectionReports(k, lines, slotStart, slotEnd,
                          [&](int s) { PmtSectionReport(SectionOfImage(k.SectionImage, s), s, lines); });
        lines.emplace_back(" ");
        AddRepetitionLines(k, "PMT", slotStart, slotEnd, lines);
        lines.emplace_back(" ");
        lines.emplace_back(" ");
    }
    lines.emplace_back(" Comment:");
    if (status)
        status("Comment:");
}
