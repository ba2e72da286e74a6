/*
 * Tests the MIP report by building mega-frame initialization packets byte by byte, handing them as
 * a sample to MipReportOfPackets or MipReport, and comparing the text lines it writes against
 * expected lines. mipPacket turns a MipLayout into a 188-byte packet in this order: header, MIP
 * fields, a CRC_32 over all of that, any adaptation bytes slipped in behind the 4-byte header,
 * then 0xFF stuffing. linesFrom locates blocks of the report, and crcText and joined render bytes
 * in the report's hex style, so expected lines can be built from the very packet under test. The
 * cases cover a full report, TPS bit decoding, CRC placement up to and past the packet end,
 * multi-packet slots with continuity counting, header flag checks, slots without MIPs, and a round
 * trip through the simulator's MIP builder.
 */
#include <gtest/gtest.h>

#include "PsiBuilders.h"
#include "ReportLines.h"
#include "analysis/Mip.h"
#include "device/KXmainR.h"
#include "device/Routines.h"
#include "sim/TsSections.h"

using namespace build;

namespace {

// A MIP laid out as the mega-frame standard gives it, CRC_32 over the packet
// from its transport header on.
struct MipLayout {
    // Becomes byte 1 of the transport header. Setting any of the low five bits moves the PID away
    // from 0x0015, as HeaderChecksOfTheFirstMip computes.
    uint8_t flags1 = 0x60; // unit start and transport priority, PID high bits 0
    // Becomes byte 3. The top two bits are scrambling control, the next two adaptation field
    // control and the low four the continuity counter, so 0x9A gives scrambling 2, control 01 and
    // counter A.
    uint8_t flags3 = 0x10; // payload only, counter 0
    uint16_t pointer = 0;
    // The report shows the top bit as the periodic flag and the low 15 bits as the reserved bits,
    // so 0xFFFF prints 1 and 32767.
    uint16_t periodicAndFuture = 0xFFFF;
    // Stamp and delay are written as three bytes each, so only their low 24 bits reach the packet.
    // The report shows them in 100 ns units: 100 prints as 10 000 ns.
    uint32_t stamp = 0;
    uint32_t delay = 0;
    uint32_t tps = 0;
    // Written behind a one-byte count of itself. Each byte also raises the section length by one.
    Bytes addressing;
    Bytes adaptation = {}; // adaptation_field_length and the field, between the header and the MIP
};

// Emits the low `bytes` bytes of v, most significant first, and drops any higher bits:
// bigEndian(0x1234567, 3) gives 23 45 67.
Bytes bigEndian(uint32_t v, int bytes)
{
    Bytes b;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
    return b;
}

// The CRC is appended before the adaptation bytes are inserted, so it covers the header and the
// MIP but not the adaptation field. HeaderChecksOfTheFirstMip still expects "Correct" when such a
// field is present.
Packet mipPacket(const MipLayout& m)
{
    // Byte 4 is the synchronization identifier, always 0 here. Byte 5 is the section length: 15
    // fixed MIP bytes plus the addressing plus 4 CRC bytes, so 19 with no addressing and 22 with
    // three addressing bytes.
    Bytes b{0x47, m.flags1, 0x15, m.flags3, 0x00, static_cast<uint8_t>(19 + m.addressing.size())};
    for (const Bytes& part : {u16(m.pointer), u16(m.periodicAndFuture), bigEndian(m.stamp, 3), bigEndian(m.delay, 3),
                              bigEndian(m.tps, 4), Bytes{static_cast<uint8_t>(m.addressing.size())}, m.addressing})
        b = cat(b, part);
    // With no addressing the CRC lands at bytes 21 to 24, and with three addressing bytes at 24 to
    // 27. The tests pass these same offsets to crcText.
    appendCrc(b);
    // Inserting at offset 4 puts the field right behind the transport header and shifts the MIP
    // and its CRC back by the field's size.
    b.insert(b.begin() + 4, m.adaptation.begin(), m.adaptation.end());
    Packet p;
    // Stuffing shows up in the dump as the FF bytes that follow the CRC.
    p.fill(0xFF);
    std::copy(b.begin(), b.end(), p.begin());
    return p;
}

// The non-MIP packets of a slot: PID 0x0100 with the given continuity counter.
Packet otherPacket(uint8_t cc) { return packetHeader(0x0100, false, cc); }

// The list is seeded with a stray line. The expected lists never contain it, so the report must
// replace whatever the list held.
ReportLineList reportOf(const std::vector<Packet>& packets, int channel = 7)
{
    const MemStream sample = sampleOf(packets);
    ReportLineList lines{"left over"};
    MipReportOfPackets(std::span<const uint8_t>(sample.data(), static_cast<size_t>(sample.size())), channel, lines);
    return lines;
}

// Returns the n lines starting at the first exact match of `first`. If the line is absent or fewer
// than n lines remain, it returns an empty list, so a missing block fails the comparison instead
// of reading past the end.
ReportLineList linesFrom(const ReportLineList& lines, const std::string& first, size_t n)
{
    const auto it = std::find(lines.begin(), lines.end(), first);
    if (it == lines.end() || static_cast<size_t>(lines.end() - it) < n)
        return {};
    return ReportLineList(it, it + static_cast<std::ptrdiff_t>(n));
}

// Two-digit hex bytes joined by the separator: a space for CRC text, a tab for dump rows.
std::string joined(const uint8_t* bytes, size_t n, const char* separator)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += (i ? separator : "") + HexDigits(bytes[i], 2);
    return s;
}

// The stored CRC, taken as the four bytes at offset `at` of the packet.
std::string crcText(const Packet& p, size_t at) { return joined(p.data() + at, 4, " "); }

// The CRC the report should print as "Computed CRC 32": crc32 of the covered bytes, big-endian, in
// the same format as the stored one.
std::string crcText(const Bytes& covered)
{
    const Bytes b = bigEndian(crc32(covered), 4);
    return joined(b.data(), 4, " ");
}

// The channel number is right-aligned in three places, so channel 7 prints as "  7". A blank line
// closes the title.
const ReportLineList kTitle{"\t\t\tMIP - Mega frame Initialization Packet Analyzer",
                            "\t\t\t--------------------------- Channel   7 --------------------------", " "};

} // namespace

// Compares the whole report for one packet, from the title through the field lines, hex dump and
// timing table to the closing Comment line.
TEST(MipReport, WholeMipLineByLine)
{
    // 64-QAM, alpha 2, 3/4, 1/4, 8k, 8 MHz, high priority, no DVB-H, reserved bits set.
    const Packet p = mipPacket({0x60, 0x13, 0x0123, 0xFFFF, 100, 2500, 0x92D67FFF, {0xAA, 0xBB, 0xCC}});
    // The three addressing bytes put the CRC at offset 24. The dump's fourth row holds those CRC
    // bytes and four stuffing bytes, so the dump runs to the next multiple of 8 after the CRC.
    const std::string crc = crcText(p, 24);
    ReportLineList expected = kTitle;
    expected.insert(expected.end(), {
        " Sample Size \t\t\t1 packets", " Number of MIPs \t\t\t1", " ",
        " Packet Identifier - PID \t\t21\t  0x0015", " Transport Error Indicator \t\t0 - OK",
        " Payload Unit Start Indicator \t\t1 - OK (SFN)", " Transport Priority \t\t\t1 - OK (SFN)",
        " Transport Scrambling Control \t\t0 - OK (Not Scrambled - SFN)", " Adaptation Field Control \t\t01 - OK (SFN)",
        " Number of Continuity Counter Errors \t0\tCC: 3  ...", " ",
        " Synchronization Identifier \t\t0\t 0x00", " Section Length \t\t\t22\t 0x16",
        " Pointer (SFN) \t\t\t291\t 0x0123", " Periodic Flag \t\t\t1 - Periodic Mode",
        " Reversed Bits (1111111) \t\t32767\t 0x7FFF",
        " Synchronisation Time Stamp \t\t100       0x000064\tT = 10 000 ns",
        " Maximum Deelay \t\t\t2500      0x0009C4\tT = 250 000 ns",
        " TPS MIP \t\t\t0x92D67FFF", "\tConstellation \t\t10 - 64QAM", "\tHierarchy Information \t2 - alpha = 2",
        "\tCode Rate  \t\t2 - 3/4", "\tGuard Interval    \t\t3 - 1/4", "\tTransmission Mode   \t1 - 8k",
        "\tBandwidth  \t\t1 - 8 MHz", "\tStream Priority \t\t1 - High or Non-hierarchical",
        "\tDVB-H Signalling   \t\t00 - ", " Individual Addressing Length \t\t3\t0x03",
        " MIP CRC 32 \t\t\t" + crc + "   Correct", "", " MIP Packet (hexa):  ",
        " 47\t60\t15\t13\t00\t16\t01\t23", " FF\tFF\t00\t00\t64\t00\t09\tC4", " 92\tD6\t7F\tFF\t03\tAA\tBB\tCC",
        " " + crc.substr(0, 2) + "\t" + crc.substr(3, 2) + "\t" + crc.substr(6, 2) + "\t" + crc.substr(9, 2) +
            "\tFF\tFF\tFF\tFF",
        " ", " ", " Packet\tSynchronization Time Stamp \t\t   Max Delay", " ",
        "  #1\t       10 000 ns\t\t250000 ns", " ", " ", " Comment:"});
    EXPECT_EQ(reportOf({p}), expected);
}

// Each case checks the TPS line and the eight field lines beneath it. The three words move every
// field through low, middle and reserved values.
TEST(MipReport, TpsFieldsAtTheirBitPositions)
{
    struct Case {
        uint32_t tps;
        ReportLineList fields;
    };
    const Case cases[] = {
        {0x00018000, {"\tConstellation \t\t00 - QPSK", "\tHierarchy Information \t0 - non hierarchical",
                      "\tCode Rate  \t\t0 - 1/2", "\tGuard Interval    \t\t0 - 1/32", "\tTransmission Mode   \t0 - 2k",
                      "\tBandwidth  \t\t0 - 7 MHz", "\tStream Priority \t\t0 - Low Priority TS",
                      "\tDVB-H Signalling   \t\t11 - "}},
        {0x5C9A8000, {"\tConstellation \t\t01 - 16QAM", "\tHierarchy Information \t3 - alpha = 4",
                      "\tCode Rate  \t\t4 - 7/8", "\tGuard Interval    \t\t2 - 1/8", "\tTransmission Mode   \t1 - 8k",
                      "\tBandwidth  \t\t2 - 6 MHz", "\tStream Priority \t\t1 - High or Non-hierarchical",
                      "\tDVB-H Signalling   \t\t01 - "}},
        {0xFFFFFFFF, {"\tConstellation \t\t11 - Reserved", "\tHierarchy Information \t7 - Reserved",
                      "\tCode Rate  \t\t7 - Reserved", "\tGuard Interval    \t\t3 - 1/4",
                      "\tTransmission Mode   \t3 - Reserved", "\tBandwidth  \t\t3 - User Defined",
                      "\tStream Priority \t\t1 - High or Non-hierarchical", "\tDVB-H Signalling   \t\t11 - "}},
    };
    for (const Case& c : cases) {
        MipLayout m;
        m.tps = c.tps;
        const ReportLineList lines = reportOf({mipPacket(m)});
        const std::string word = " TPS MIP \t\t\t0x" + HexDigits(c.tps, 8);
        ReportLineList expected{word};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        // linesFrom returns an empty list when the TPS line is missing, so the failure names the
        // word through the streamed text.
        EXPECT_EQ(linesFrom(lines, word, 9), expected) << word;
    }
}

// The report looks for the CRC at 6 + section_length - 4. The default 19 gives 21, length 0 gives
// 2, and 182 gives 184, the last four bytes of the packet. Length 183 would end at byte 189, past
// 188, so it is reported as a length error. The dump always stops at the packet end.
TEST(MipReport, CrcAndDumpStayInsideThePacket)
{
    struct Case {
        int sectionLength; // -1: as built
        bool damageCrc;
        ReportLineList crcLines;
        size_t dumpLines;
    };
    MipLayout layout;
    layout.stamp = 5;
    const Packet good = mipPacket(layout);
    // Stamp 5 and no addressing, so the stored CRC sits at bytes 21 to 24.
    const std::string goodCrc = crcText(good, 21);
    const Case cases[] = {
        {-1, false, {" MIP CRC 32 \t\t\t" + goodCrc + "   Correct"}, 4},
        {-1, true, {" MIP CRC 32 \t\t\t" + goodCrc.substr(0, 9) + "00   CRC Error !", " Computed CRC 32 \t\t\t" + goodCrc}, 4},
        // The CRC field would start at byte 2: both values shown, one dump line.
        {0, false, {" MIP CRC 32 \t\t\t15 10 00 00   CRC Error !", " Computed CRC 32 \t\t\t" + crcText({0x47, 0x60})}, 1},
        {182, false, {" MIP CRC 32 \t\t\tFF FF FF FF   CRC Error !"}, 24},
        {183, false, {" MIP CRC 32 \t\t\tSection Length Error !"}, 24},
        {200, false, {" MIP CRC 32 \t\t\tSection Length Error !"}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sectionLength);
        Packet p = good;
        if (c.sectionLength >= 0)
            p[5] = static_cast<uint8_t>(c.sectionLength);
        if (c.damageCrc)
            p[24] = 0x00;
        // Exactly one packet, no byte behind it: a read past it fails the sanitizer build.
        const std::vector<uint8_t> bytes(p.begin(), p.end());
        ReportLineList lines;
        MipReportOfPackets(bytes, 7, lines);
        const auto crcAt = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.starts_with(" MIP CRC 32 "); });
        // Guards the range before it is copied, so a CRC line found too close to the end fails the
        // test instead of running out of bounds.
        ASSERT_LE(crcAt + static_cast<std::ptrdiff_t>(c.crcLines.size()), lines.end());
        EXPECT_EQ(ReportLineList(crcAt, crcAt + static_cast<std::ptrdiff_t>(c.crcLines.size())), c.crcLines);
        const auto dump = std::find(lines.begin(), lines.end(), " MIP Packet (hexa):  ");
        const auto table = std::find(lines.begin(), lines.end(), " Packet\tSynchronization Time Stamp \t\t   Max Delay");
        // The dump header, the dump rows and two blank lines precede the timing table header,
        // hence dumpLines + 3.
        ASSERT_EQ(table - dump, static_cast<std::ptrdiff_t>(c.dumpLines + 3));
        // The last dump row starts at (dumpLines - 1) * 8. With 24 rows that is 184, and min caps
        // the row at the 4 bytes that remain.
        const size_t lastAt = (c.dumpLines - 1) * 8;
        EXPECT_EQ(*(dump + static_cast<std::ptrdiff_t>(c.dumpLines)),
                  " " + joined(p.data() + lastAt, std::min<size_t>(8, 188 - lastAt), "\t"));
    }
}

TEST(MipReport, SlotWithSomeMipsListsEveryPacket)
{
    // Counters 4 5 6 9 A: one jump. The first MIP (packet 2) gives the header lines.
    const std::vector<Packet> packets{otherPacket(4), mipPacket({0x00, 0x15, 0, 0xFFFF, 1234567, 7, 0, {}}),
                                      otherPacket(6), otherPacket(9),
                                      mipPacket({0xE0, 0x9A, 0, 0xFFFF, 0xFFFFFF, 0xFFFFFF, 0, {}})};
    TKXnet k;
    CreateKXnetBuffers(k);
    k.Channel = 12;
    k.PsiSample = sampleOf(packets);
    ReportLineList lines;
    // The range ends 100 bytes past the five packets, yet the report still counts five packets.
    MipReport(k, lines, 0, 5 * 188 + 100);
    // A two-digit channel takes one of the three aligned places as a space.
    EXPECT_EQ(lines[1], "\t\t\t--------------------------- Channel 12 --------------------------");
    // The flag lines come from the first MIP (flags1 0x00, so start indicator and priority are
    // False). The continuity list covers every packet of the slot, the PID 0x0100 ones included.
    EXPECT_EQ(ReportLineList(lines.begin() + 3, lines.begin() + 13),
              (ReportLineList{" Sample Size \t\t\t5 packets", " Number of MIPs \t\t\t2", " ",
                              " Packet Identifier - PID \t\t21\t  0x0015", " Transport Error Indicator \t\t0 - OK",
                              " Payload Unit Start Indicator \t\t0 - False", " Transport Priority \t\t\t0 - False",
                              " Transport Scrambling Control \t\t0 - OK (Not Scrambled - SFN)",
                              " Adaptation Field Control \t\t01 - OK (SFN)",
                              " Number of Continuity Counter Errors \t1\tCC: 4 5 6 9 A  ..."}));
    // One row per packet. For MIPs the stamp is grouped in thousands and the delay is not, both in
    // 100 ns units: 1234567 gives 123 456 700 ns and 0xFFFFFF = 16777215 gives 1 677 721 500 ns.
    EXPECT_EQ(linesFrom(lines, "  #1\t---- MIP not found ! ----", 8),
              (ReportLineList{"  #1\t---- MIP not found ! ----", "  #2\t  123 456 700 ns\t\t700 ns",
                              "  #3\t---- MIP not found ! ----", "  #4\t---- MIP not found ! ----",
                              "  #5\t1 677 721 500 ns\t\t1677721500 ns", " ", " ", " Comment:"}));
}

// Each case changes the transport header bits of a single MIP and checks the five flag lines,
// which report each value against what a single frequency network expects.
TEST(MipReport, HeaderChecksOfTheFirstMip)
{
    struct Case {
        uint8_t flags1, flags3;
        ReportLineList header; // TEI .. adaptation field control
        Bytes adaptation = {};
    };
    const Case cases[] = {
        {0xA0, 0x50, {" Transport Error Indicator \t\t1 - False Packet", " Payload Unit Start Indicator \t\t0 - False",
                      " Transport Priority \t\t\t1 - OK (SFN)", " Transport Scrambling Control \t\t1 - False (Scrambled)",
                      " Adaptation Field Control \t\t01 - OK (SFN)"}},
        {0x40, 0xC0, {" Transport Error Indicator \t\t0 - OK", " Payload Unit Start Indicator \t\t1 - OK (SFN)",
                      " Transport Priority \t\t\t0 - False", " Transport Scrambling Control \t\t3 - False (Scrambled)",
                      " Adaptation Field Control \t\t0 - False"}},
        {0x7F, 0x20, {" Transport Error Indicator \t\t0 - OK", " Payload Unit Start Indicator \t\t1 - OK (SFN)",
                      " Transport Priority \t\t\t1 - OK (SFN)",
                      " Transport Scrambling Control \t\t0 - OK (Not Scrambled - SFN)",
                      " Adaptation Field Control \t\t2 - False"}},
        // Adaptation field and payload: the MIP begins behind the two bytes of the field.
        {0x40, 0x30, {" Transport Error Indicator \t\t0 - OK", " Payload Unit Start Indicator \t\t1 - OK (SFN)",
                      " Transport Priority \t\t\t0 - False",
                      " Transport Scrambling Control \t\t0 - OK (Not Scrambled - SFN)",
                      " Adaptation Field Control \t\t3 - False"},
         {0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags3});
        const ReportLineList lines =
            reportOf({mipPacket({c.flags1, c.flags3, 0, 0xFFFF, 100, 0, 0, {}, c.adaptation})});
        // The PID is the low five bits of flags1 above the fixed 0x15 byte, so 0x7F gives 0x1F15 =
        // 7957.
        const int pid = (c.flags1 & 0x1F) << 8 | 0x15;
        // Index 6: three title lines, the sample size, the MIP count and a blank line come first.
        EXPECT_EQ(lines[6], " Packet Identifier - PID \t\t" + std::to_string(pid) + "\t  0x" + HexDigits(pid, 4));
        EXPECT_EQ(ReportLineList(lines.begin() + 7, lines.begin() + 12), c.header) << int{c.flags1};
        // Each case still decodes the stamp once and finds the CRC correct. In the adaptation case
        // this means the report reads the MIP from behind the field.
        EXPECT_EQ(countOf(lines, " Synchronisation Time Stamp \t\t100       0x000064\tT = 10 000 ns"), 1u);
        EXPECT_EQ(countOf(lines, "   Correct"), 1u);
    }
}

TEST(MipReport, SlotWithoutMipHasOnlyTheCountAndClosingLines)
{
    std::vector<Packet> packets;
    for (uint8_t cc = 0; cc < 32; ++cc)
        packets.push_back(otherPacket(cc));
    packets[3][2] = 0x15; // the low PID byte alone does not make a MIP
    // Together with the altered PID byte, a broken sync byte; the packet still counts toward the
    // sample size but not as a MIP.
    packets[3][0] = 0x46;
    ReportLineList expected = kTitle;
    expected.insert(expected.end(), {" Sample Size \t\t\t32 packets", " Number of MIPs \t\t\t0", " ", " ", " Comment:"});
    EXPECT_EQ(reportOf(packets), expected);
    // An empty sample still gets the title, both count lines and the closing lines, with no header
    // block and no timing table.
    EXPECT_EQ(reportOf({}), (ReportLineList{kTitle[0], kTitle[1], kTitle[2], " Sample Size \t\t\t0 packets",
                                            " Number of MIPs \t\t\t0", " ", " ", " Comment:"}));
}

// A round trip between the simulator's builder and DecodeMipPacket, which must agree on every
// field and find the stored CRC equal to the computed one.
TEST(MipReport, SimulatorMipDecodesToItsFields)
{
    const uint32_t tps = sim::mipTps(2, 1, 3, 0, 2, 1, false);
    const sim::TsPacket p = sim::buildMipPacket({0x1234, true, 0xABCDEF, 0x000102, tps}, 9);
    const MipPacket m = DecodeMipPacket(p);
    EXPECT_TRUE(IsMipPacket(p));
    EXPECT_EQ(m.pointer, 0x1234);
    EXPECT_TRUE(m.periodic);
    EXPECT_EQ(m.syncTimeStamp, 0xABCDEFu);
    EXPECT_EQ(m.maximumDelay, 0x000102u);
    EXPECT_EQ(m.tps, tps);
    EXPECT_EQ(m.addressingLength, 0);
    EXPECT_TRUE(m.crcInPacket);
    EXPECT_EQ(m.storedCrc, m.computedCrc);
}
