// The transport packet header block that heads every table report.

#include <algorithm>

#include "analysis/PsiCapture.h"
#include "analysis/TableReport.h"
#include "analysis/TsPacket.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

namespace {
// Once the counter text reaches this length no more counters are written to it, but every packet
// is still checked.
constexpr size_t kCcTextLimit = 50;
} // namespace

// h holds the four header bytes. Example: h[1] = 0x40 and h[2] = 0x11 give unit start set and PID
// 0x0011 = 17.
void AddPacketHeaderLines(const uint8_t* h, ReportLineList& lines)
{
    const int pid = (h[1] & 0x1F) << 8 | h[2];
    const int scrambling = h[3] >> 6;
    lines.emplace_back((h[1] & 0x80) ? " Transport Error Indicator \t\t1 - False Packet"
                                     : " Transport Error Indicator \t\t0 - OK");
    lines.emplace_back((h[1] & 0x40) ? " Payload Unit Start Indicator \t\t1 - OK"
                                     : " Payload Unit Start Indicator \t\t0 - False");
    lines.emplace_back((h[1] & 0x20) ? " Transport Priority \t\t\t1" : " Transport Priority \t\t\t0");
    std::string pidLine = " Packet Identifier - PID \t\t" + std::to_string(pid) + "\t  0x";
    AppendHex(pidLine, static_cast<uint64_t>(pid), 4);
    lines.push_back(std::move(pidLine));
    lines.push_back(" Transport Scrambling Control \t\t" + std::to_string(scrambling) +
                    (scrambling == 0 ? " - Not Scrambled" : " - Scrambled"));
    lines.push_back(" Adaptation Field Control \t\t" + std::to_string((h[3] >> 4) & 3));
}

// Counters are compared with an expected value that starts at the first packet's counter and
// advances only for packets with payload. On a mismatch the error is counted and expected jumps to
// the counter seen, so one gap counts once. Example: counters 3, 4, 6, 7, all with payload, give 1
// error.
ContinuityCheck CheckContinuity(std::span<const uint8_t> packets)
{
    ContinuityCheck cc;
    const size_t count = packets.size() / TsPacket::kSize;
    const int first = count > 0 ? TsPacket(packets.data()).continuityCounter() : 0;
    int expected = first;
    cc.text = "\tCC: ";
    AppendHex(cc.text, static_cast<uint64_t>(expected), 1);
    cc.text += ' ';
    for (size_t i = 1; i < count; ++i) {
        const TsPacket p(packets.data() + i * TsPacket::kSize);
        const int counter = p.continuityCounter();
        if (cc.text.size() < kCcTextLimit) {
            AppendHex(cc.text, static_cast<uint64_t>(counter), 1);
            cc.text += ' ';
        }
        if (p.hasPayload())
            ++expected;
        // The modulo wraps 15 to 0, so 15 followed by 0 is not an error.
        if (counter != expected % 16) {
            ++cc.errors;
            expected = counter;
        }
    }
    // The ellipsis is added even when every counter fitted in the text.
    cc.text += " ...";
    return cc;
}

// The range is rounded down to whole packets, and bytes outside the sample stay zero. Example:
// start 0, end 400 and a 300-byte sample give 376 bytes, with 300..375 zero.
std::vector<uint8_t> SampleRangeBytes(const MemStream& sample, int64_t startPos, int64_t endPos)
{
    const int64_t packets = std::max<int64_t>(0, endPos - startPos) / psi::kPacketSize;
    std::vector<uint8_t> out(static_cast<size_t>(packets * psi::kPacketSize), 0);
    const int64_t from = std::max<int64_t>(0, startPos);
    const int64_t to = std::min<int64_t>(sample.size(), startPos + packets * psi::kPacketSize);
    if (to > from)
        std::copy(sample.data() + from, sample.data() + to, out.begin() + (from - startPos));
    return out;
}

void TsHeaderReport(const MemStream& sample, MemStream& sectionImage, int channel, ReportLineList& lines,
                    int64_t startPos, int64_t endPos)
{
    lines.push_back(" Sample Size \t\t\t" + std::to_string(std::max<int64_t>(0, endPos - startPos) / psi::kPacketSize) +
                    " packets");
    // The image filled here feeds the status, the section count and the header bytes read below.
    AssembleSections(sample, sectionImage, startPos, channel, endPos);

    const uint32_t status = ImageStatus(sectionImage);
    if (status & image::kNoSectionStart)
        lines.emplace_back(" Section not found in the Sample ! ");
    const std::string statusText = (status & image::kAllFound)
                                       ? " (Section(s) is (are) in the Sample - OK)"
                                       : " - Section Error found ! (Small Sample or false Packets)";
    lines.push_back(" Number of Section(s) \t\t" + std::to_string(SectionCountOfImage(sectionImage)) + statusText);

    // The header shown comes from the assembled image, not from the first packet of the sample.
    uint8_t header[4];
    for (int i = 0; i < 4; ++i)
        header[i] = sectionImage.byteAt(image::kPacketHeaderAt + i);
    AddPacketHeaderLines(header, lines);

    const ContinuityCheck cc = CheckContinuity(SampleRangeBytes(sample, startPos, endPos));
    const int pid = (header[1] & 0x1F) << 8 | header[2];
    if (cc.errors != 0 && (pid == 16 || pid == 17)) {
        // NIT, SDT and BAT sections of several tables share these PIDs, each with its own counter run.
        lines.emplace_back(
            " Number of Continuity Counter Errors \tNot tested (more than one Table Id may be on this PID)");
        lines.push_back(" Continuity Counter in the first packet \t" + DecHex(header[3] & 0x0F, 1));
    } else {
        lines.push_back(" Number of Continuity Counter Errors \t" + std::to_string(cc.errors) + cc.text);
    }
}

void TsHeaderReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    // Uses the device's own sample and section image, so the image is overwritten by this report.
    TsHeaderReport(k.PsiSample, k.SectionImage, CaptureInput(k), lines, startPos, endPos);
}
