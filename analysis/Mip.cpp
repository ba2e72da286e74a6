/*
 * Builds the text report of the mega-frame initialization packets found in a slot of 188-byte
 * transport packets. MipReportOfPackets counts the packets and the MIPs among them. For the first
 * MIP only, it shows the transport header, continuity count, decoded fields, CRC verdict and hex
 * dump, then a table of the time stamp and maximum delay of every packet. DecodeMipPacket reads
 * the fields of one packet, past an adaptation field when one is signalled, and checks its CRC_32.
 * IsMipPacket picks candidate packets by sync byte and low PID byte, and MipReport feeds in the
 * slot range of the PSI sample.
 */
#include "Mip.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analysis/SectionReader.h"
#include "analysis/TableReport.h"
#include "analysis/TsPacket.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

namespace {

constexpr uint8_t kSyncByte = 0x47;
constexpr uint8_t kMipPidLow = 0x15;
constexpr size_t kHeaderSize = 4;
// synchronization_id and section_length come before the bytes that section_length
// counts; the CRC_32 is their last four.
constexpr size_t kBytesBeforeCounted = 2;
// The adaptation_field_control value for an adaptation field followed by payload; only then does
// the MIP start behind the adaptation field.
constexpr int kAdaptationAndPayload = 3;
constexpr size_t kDumpBytesPerLine = 8;
// The memo uses a fixed-pitch font: the columns are aligned in characters, the
// decimal time stamp padded to the widest 24-bit value plus one blank, the time
// of the packet table to the widest nanosecond text.
constexpr size_t kStampDecimalWidth = 9;
constexpr size_t kTableTimeWidth = 16;

const char* const kCrcLabel = " MIP CRC 32 \t\t\t";

// A field of the tps_mip word, most significant bit first, and the names of its values.
struct TpsField {
    int shift;
    uint32_t mask;
    const char* label;
    std::array<const char*, 8> names;
};

// Each field's value is (tps >> shift) & mask, used as an index into names; every mask keeps the
// index inside the names filled in (mask 3 with four, 7 with eight, 1 with two). Example: tps
// 0x80000000 gives (0x80000000 >> 30) & 3 = 2, "10 - 64QAM".
const std::array<TpsField, 8> kTpsFields{{
    {30, 3, "\tConstellation \t\t", {"00 - QPSK", "01 - 16QAM", "10 - 64QAM", "11 - Reserved"}},
    {27, 7, "\tHierarchy Information \t",
     {"0 - non hierarchical", "1 - alpha = 1", "2 - alpha = 2", "3 - alpha = 4", "4 - Reserved", "5 - Reserved",
      "6 - Reserved", "7 - Reserved"}},
    {24, 7, "\tCode Rate  \t\t",
     {"0 - 1/2", "1 - 2/3", "2 - 3/4", "3 - 5/6", "4 - 7/8", "5 - Reserved", "6 - Reserved", "7 - Reserved"}},
    {22, 3, "\tGuard Interval    \t\t", {"0 - 1/32", "1 - 1/16", "2 - 1/8", "3 - 1/4"}},
    {20, 3, "\tTransmission Mode   \t", {"0 - 2k", "1 - 8k", "2 - 4k", "3 - Reserved"}},
    {18, 3, "\tBandwidth  \t\t", {"0 - 7 MHz", "1 - 8 MHz", "2 - 6 MHz", "3 - User Defined"}},
    {17, 1, "\tStream Priority \t\t", {"0 - Low Priority TS", "1 - High or Non-hierarchical"}},
    {15, 3, "\tDVB-H Signalling   \t\t", {"00 - ", "01 - ", "10 - ", "11 - "}},
}};

// Appends blanks up to width; a longer text is returned whole, so the column shifts rather than
// the text being cut.
std::string padRight(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Right-aligns the text in width characters with leading blanks; as in padRight, a longer text is
// not cut.
std::string padLeft(const std::string& text, size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Bytes as two hex digits with the separator between them, none behind the last.
std::string joinedHex(std::span<const uint8_t> bytes, const char* separator)
{
    std::string s = HexBytes(bytes, separator);
    // The trim takes off the one separator behind the last byte; an empty span is left as it
    // comes.
    if (!bytes.empty())
        s.resize(s.size() - std::char_traits<char>::length(separator));
    return s;
}

std::string crcText(uint32_t crc)
{
    // Most significant byte first, so 0x12345678 reads "12 34 56 78".
    const std::array<uint8_t, 4> b{static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                   static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    return joinedHex(b, " ");
}

// "<decimal> 0x<6 digits>\tT = <value x 100 with thousands> ns"
std::string timeValue(uint32_t units)
{
    // Example: 10000 units give "10000" plus four blanks to the width of 9, then " 0x002710", then
    // "T = " with 1000000 grouped by thousands and " ns".
    std::string s = padRight(std::to_string(units), kStampDecimalWidth) + " 0x";
    AppendHex(s, units, 6);
    return s + "\tT = " + FormatThousands(int64_t{units} * 100) + " ns";
}

void addHeaderLines(const TsPacket& p, ReportLineList& lines)
{
    // Header lines of the first MIP; each flag is labelled against the value an SFN MIP carries,
    // so "False" marks any other value.
    std::string pidLine = " Packet Identifier - PID \t\t" + std::to_string(p.pid()) + "\t  0x";
    AppendHex(pidLine, static_cast<uint64_t>(p.pid()), 4);
    lines.push_back(std::move(pidLine));
    lines.emplace_back(p.transportError() ? " Transport Error Indicator \t\t1 - False Packet"
                                          : " Transport Error Indicator \t\t0 - OK");
    lines.emplace_back(p.unitStart() ? " Payload Unit Start Indicator \t\t1 - OK (SFN)"
                                     : " Payload Unit Start Indicator \t\t0 - False");
    lines.emplace_back(p.priority() ? " Transport Priority \t\t\t1 - OK (SFN)" : " Transport Priority \t\t\t0 - False");
    lines.push_back(" Transport Scrambling Control \t\t" + std::to_string(p.scrambling()) +
                    (p.scrambling() == 0 ? " - OK (Not Scrambled - SFN)" : " - False (Scrambled)"));
    // Only 1 (payload only) is accepted; any other value, 3 included, is shown in decimal with
    // "False".
    const int afc = p.adaptationFieldControl();
    lines.push_back(afc == 1 ? std::string(" Adaptation Field Control \t\t01 - OK (SFN)")
                             : " Adaptation Field Control \t\t" + std::to_string(afc) + " - False");
}

void addFieldLines(const MipPacket& m, ReportLineList& lines)
{
    lines.push_back(" Synchronization Identifier \t\t" + DecHex(m.synchronizationId, 2));
    lines.push_back(" Section Length \t\t\t" + DecHex(m.sectionLength, 2));
    lines.push_back(" Pointer (SFN) \t\t\t" + DecHex(m.pointer, 4));
    lines.emplace_back(m.periodic ? " Periodic Flag \t\t\t1 - Periodic Mode" : " Periodic Flag \t\t\t0 - Aperiodic Mode");
    lines.push_back(" Reversed Bits (1111111) \t\t" + DecHex(m.futureUse, 4));
    lines.push_back(" Synchronisation Time Stamp \t\t" + timeValue(m.syncTimeStamp));
    lines.push_back(" Maximum Deelay \t\t\t" + timeValue(m.maximumDelay));
    std::string tps = " TPS MIP \t\t\t0x";
    AppendHex(tps, m.tps, 8);
    lines.push_back(std::move(tps));
    // One line per TPS field in table order, from the most significant bits down.
    for (const TpsField& f : kTpsFields)
        lines.push_back(std::string(f.label) + f.names[(m.tps >> f.shift) & f.mask]);
    std::string addressing = " Individual Addressing Length \t\t" + std::to_string(m.addressingLength) + "\t0x";
    AppendHex(addressing, m.addressingLength, 2);
    lines.push_back(std::move(addressing));
}

void addCrcLines(const MipPacket& m, ReportLineList& lines)
{
    // section_length would put the CRC past the packet end, so DecodeMipPacket read and computed
    // nothing and both values are still zero.
    if (!m.crcInPacket) {
        lines.push_back(std::string(kCrcLabel) + "Section Length Error !");
    } else if (m.storedCrc == m.computedCrc) {
        lines.push_back(kCrcLabel + crcText(m.storedCrc) + "   Correct");
    } else {
        // On a mismatch the computed value follows on its own line so the two can be compared.
        lines.push_back(kCrcLabel + crcText(m.storedCrc) + "   CRC Error !");
        lines.push_back(" Computed CRC 32 \t\t\t" + crcText(m.computedCrc));
    }
}

// Lines of eight bytes from the packet start until the line start passes the
// end of the CRC_32 as section_length places it, never beyond the packet.
void addDump(std::span<const uint8_t, TsPacket::kSize> packet, const MipPacket& m, ReportLineList& lines)
{
    lines.emplace_back();
    lines.emplace_back(" MIP Packet (hexa):  ");
    // One past the last CRC byte. Example: offset 4 and section_length 20 give 26, so lines start
    // at 0, 8, 16 and 24 and show bytes 0 to 31. A line is shortened only at the packet end, where
    // the line at 184 holds 4 bytes.
    const size_t last = m.offset + kBytesBeforeCounted + m.sectionLength;
    for (size_t at = 0; at <= last && at < packet.size(); at += kDumpBytesPerLine)
        lines.push_back(" " + joinedHex(packet.subspan(at, std::min(kDumpBytesPerLine, packet.size() - at)), "\t"));
}

void addPacketTable(std::span<const uint8_t> packets, size_t count, ReportLineList& lines)
{
    // Every packet of the slot is listed, MIP or not, numbered from 1; the time stamp is grouped
    // by thousands and right-aligned, while the delay is printed plain.
    lines.emplace_back(" ");
    lines.emplace_back(" ");
    lines.emplace_back(" Packet\tSynchronization Time Stamp \t\t   Max Delay");
    lines.emplace_back(" ");
    for (size_t i = 0; i < count; ++i) {
        const auto packet = packets.subspan(i * TsPacket::kSize, TsPacket::kSize);
        std::string line = "  #" + std::to_string(i + 1) + "\t";
        if (IsMipPacket(packet)) {
            const MipPacket m = DecodeMipPacket(packet);
            line += padLeft(FormatThousands(int64_t{m.syncTimeStamp} * 100) + " ns", kTableTimeWidth) + "\t\t" +
                    std::to_string(int64_t{m.maximumDelay} * 100) + " ns";
        } else {
            line += "---- MIP not found ! ----";
        }
        lines.push_back(std::move(line));
    }
}

void addClosingLines(ReportLineList& lines)
{
    lines.emplace_back(" ");
    lines.emplace_back(" ");
    lines.emplace_back(" Comment:");
}

} // namespace

bool IsMipPacket(std::span<const uint8_t> packet)
{
    // The size test keeps packet[2] in range for spans shorter than three bytes.
    return packet.size() > 2 && packet[0] == kSyncByte && packet[2] == kMipPidLow;
}

MipPacket DecodeMipPacket(std::span<const uint8_t> packet)
{
    // Bytes past one packet are ignored, so a span of several packets decodes only its first.
    packet = packet.first(std::min(packet.size(), TsPacket::kSize));
    MipPacket m;
    // With adaptation field control 3 the MIP follows the adaptation field.
    if (packet.size() > kHeaderSize && ((packet[3] >> 4) & 3) == kAdaptationAndPayload)
        m.offset = std::min(packet.size(), kHeaderSize + 1 + packet[kHeaderSize]);
    SectionReader r(packet);
    r.skip(m.offset);
    m.synchronizationId = r.u8();
    m.sectionLength = r.u8();
    m.pointer = r.u16();
    // The top bit of these 16 bits is the periodic flag; the other 15 are kept as they stand.
    const uint16_t flags = r.u16();
    m.periodic = (flags & 0x8000) != 0;
    m.futureUse = flags & 0x7FFF;
    m.syncTimeStamp = r.u24();
    m.maximumDelay = r.u24();
    m.tps = r.u32();
    m.addressingLength = r.u8();

    // section_length counts from behind its own byte to the end of the CRC, so with offset 4 and
    // section_length 20 the CRC lies in bytes 22 to 25.
    const size_t crcAt = m.offset + kBytesBeforeCounted + m.sectionLength - 4;
    m.crcInPacket = crcAt + 4 <= packet.size();
    if (m.crcInPacket) {
        SectionReader crc(packet.subspan(crcAt));
        m.storedCrc = crc.u32();
        // The CRC_32 covers the transport header and the MIP, not an adaptation field between them.
        std::vector<uint8_t> covered(packet.begin(), packet.begin() + std::min(crcAt, kHeaderSize));
        // Without an adaptation field the offset is 4, so header and MIP form one run from byte 0
        // to crcAt; with one, bytes 4 up to the offset are left out.
        if (crcAt > m.offset)
            covered.insert(covered.end(), packet.begin() + static_cast<std::ptrdiff_t>(m.offset),
                           packet.begin() + static_cast<std::ptrdiff_t>(crcAt));
        m.computedCrc = Crc32Mpeg2(covered.data(), covered.size());
    }
    return m;
}

void MipReportOfPackets(std::span<const uint8_t> packets, int channel, ReportLineList& lines)
{
    // The lines are rebuilt from scratch on each call.
    lines.clear();
    AddTitleBlock(lines, "\t\t\tMIP - Mega frame Initialization Packet Analyzer", "\t\t\t--------------------------- ",
                  " --------------------------", channel);
    // Trailing bytes short of a whole packet are dropped before the scan.
    const size_t count = packets.size() / TsPacket::kSize;
    packets = packets.first(count * TsPacket::kSize);
    lines.push_back(" Sample Size \t\t\t" + std::to_string(count) + " packets");

    size_t mips = 0;
    // first stays at count when there is no MIP; the early return below keeps it from being used
    // then.
    size_t first = count;
    for (size_t i = 0; i < count; ++i)
        if (IsMipPacket(packets.subspan(i * TsPacket::kSize, TsPacket::kSize))) {
            first = std::min(first, i);
            ++mips;
        }
    lines.push_back(" Number of MIPs \t\t\t" + std::to_string(mips));
    lines.emplace_back(" ");
    // Without a MIP the report ends here; the blank above and the one below match the two blanks
    // addClosingLines writes before "Comment:".
    if (mips == 0) {
        lines.emplace_back(" ");
        lines.emplace_back(" Comment:");
        return;
    }

    // Header, fields, CRC and dump come from the first MIP only; later MIPs appear only in the
    // packet table.
    const auto packet = packets.subspan(first * TsPacket::kSize).first<TsPacket::kSize>();
    addHeaderLines(TsPacket(packet.data()), lines);
    // Continuity is checked over all whole packets of the slot, not just the MIPs.
    const ContinuityCheck cc = CheckContinuity(packets);
    lines.push_back(" Number of Continuity Counter Errors \t" + std::to_string(cc.errors) + cc.text);
    lines.emplace_back(" ");

    const MipPacket m = DecodeMipPacket(packet);
    addFieldLines(m, lines);
    addCrcLines(m, lines);
    addDump(packet, m, lines);
    addPacketTable(packets, count, lines);
    addClosingLines(lines);
}

void MipReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    // CaptureInput gives the input number shown in the title.
    MipReportOfPackets(SampleRangeBytes(k.PsiSample, startPos, endPos), CaptureInput(k), lines);
}
