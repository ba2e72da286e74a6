/*
 * Tests the NIT, SDT and BAT analyzers two ways. Whole reports run over a capture slot that Lab
 * builds from packets and unpacks, and the per-section reports are fed an AssembledSection
 * directly. Sections come from LongSection and the descriptor builders, and the expected length
 * lines are worked out from the bytes put in, so each printed length checks the parse. Later cases
 * cut sections short or announce loops longer than the section. They check both the damage line in
 * the report and what DecodeNitSection and DecodeSdtSection keep. A last case replays an SDT
 * packet from a stream made by ffmpeg.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PsiBuilders.h"
#include "ReportLines.h"
#include "analysis/Nit.h"
#include "analysis/PsiCapture.h"
#include "analysis/Sdt.h"
#include "analysis/TableReport.h"
#include "device/KXmainR.h"

using namespace build;

namespace {

// A start time in the units the 4 ms spacing uses (200000 per ms): 86400000 ms a day times 200000,
// times 45000. The int64_t first factor makes the whole product 64-bit; it is about 7.8e17, inside
// the int64 range.
constexpr int64_t kDay = int64_t{45000} * 86400000 * 200000;
constexpr int kSlot = 2;
// The whole line a report prints when its slot holds no section.
const std::string kNotFound = " Section not found ! ><><><><><><><><><><><><><><><><><><><><><";

// A device buffer set and a capture for channel 9. The constructor allocates the buffers before
// unpack loads anything into them.
struct Lab {
    TKXnet k;
    Capture capture{9};
    Lab()
    {
        CreateKXnetBuffers(k);
        k.Channel = 9;
    }
    // The packets in slot kSlot, 4 ms apart, read back and unpacked as a full capture.
    void unpack(const std::vector<Packet>& packets)
    {
        // Packets are spaced by 4 * 200000 units, which the reports print as a 4 ms repetition
        // time.
        capture.setSlot(kSlot, packets, 5, kDay, 4 * 200000);
        capture.setSlot(127, {}, 0, 0, 0);
        // The capture must be loaded into k before UnpackPsiSample reads it.
        capture.load(k, 1024);
        UnpackPsiSample(k);
    }
};

using Report = std::function<void(TKXnet&, ReportLineList&, int64_t, int64_t)>;
using SectionReport = std::function<void(const AssembledSection&, int, ReportLineList&)>;

ReportLineList reportOf(const Report& report, const std::vector<Packet>& packets)
{
    Lab lab;
    lab.unpack(packets);
    ReportLineList lines{"old line"};
    // The byte range covers exactly slot kSlot. The stray "old line" never appears in the expected
    // heads, so each report replaces the list.
    report(lab.k, lines, kSlot * psi::kSlotBytes, (kSlot + 1) * psi::kSlotBytes);
    return lines;
}

// A section handed over as it stands, its length field read from its head.
AssembledSection assembledOf(const Bytes& bytes)
{
    AssembledSection a;
    a.found = true;
    // section_length is the low 4 bits of byte 1 and all of byte 2, so the bytes must number at
    // least 3. The cut loop below starts there for that reason.
    a.sectionLength = (bytes[1] & 0x0F) << 8 | bytes[2];
    a.bytes = bytes;
    return a;
}

ReportLineList sectionLines(const SectionReport& report, const Bytes& section)
{
    ReportLineList lines;
    report(assembledOf(section), 0, lines);
    return lines;
}

// Tag, length and 8 characters: 10 bytes, the Network Descriptors Length the NIT test expects.
const Bytes kNetworkName = descriptor(0x40, text("Net West"));
// Services 101 (television) and 202 (radio).
const Bytes kServiceList = descriptor(0x41, {0x00, 0x65, 0x01, 0x00, 0xCA, 0x02});
// 346 MHz, outer FEC RS(204/188), 64-QAM, 6.9 Msymbol/s, inner FEC 3/4.
const Bytes kCable = descriptor(0x44, {0x03, 0x46, 0x00, 0x00, 0xFF, 0xF2, 0x03, 0x00, 0x69, 0x00, 0x03});

// Section 0 carries the name and streams 1 and 2, each with 8 bytes of service list plus 13 of
// cable delivery (21 descriptor bytes, 27 per entry, loop 54). Section 1 carries stream 3 with the
// cable descriptor only (loop 19). The length of section 0 is 5 + 2 + 10 + 2 + 54 + 4 = 77.
Bytes nitSection(uint8_t tableId, uint8_t number, uint8_t last)
{
    const Bytes body = number == 0 ? nitBody(kNetworkName, {nitStream(0x0001, 0x3001, cat(kServiceList, kCable)),
                                                            nitStream(0x0002, 0x3001, cat(kServiceList, kCable))})
                                   : nitBody({}, {nitStream(0x0003, 0x3001, kCable)});
    return LongSection{tableId, 0x3001, 7, true, number, last, body}.bytes();
}

Bytes sdtSection(uint8_t tableId, uint8_t number, uint8_t last)
{
    // Section 0's service has both EIT flags set, running status 4, free CA off and a 17-byte
    // service descriptor, giving section_length 5 + 3 + 22 + 4 = 34. Section 1's service has the
    // opposite flags and running status 1.
    const Bytes service = number == 0 ? sdtService(0x0065, true, true, 4, false, serviceDescriptor(1, "Prov", "Chan One"))
                                      : sdtService(0x00CA, false, false, 1, true, serviceDescriptor(2, "Prov", "Radio"));
    return LongSection{tableId, 0x0001, 3, true, number, last, sdtBody(0x2001, {service})}.bytes();
}

Bytes batSection(uint8_t number, uint8_t last)
{
    // The BAT reuses the NIT body layout: an 11-byte bouquet name descriptor and one stream
    // carrying the 8-byte service list.
    return LongSection{0x4A, 0x1234, 1, true, number, last,
                       nitBody(descriptor(0x47, text("Bouquet A")), {nitStream(0x0001, 0x3001, kServiceList)})}
        .bytes();
}

} // namespace

TEST(NitReport, TwoSectionsOfTheActualNetwork)
{
    // repeated fills the slot with 32 packets on PID 0x10, the sample size the head expects.
    const ReportLineList lines = reportOf(NitReport, repeated(0x10, {nitSection(0x40, 0, 1), nitSection(0x40, 1, 1)}));
    const ReportLineList head{"\t\t\tNIT - Network Information Table Analyzer",
                              "\t\t\t----------------------- Channel   9 ----------------------", " ",
                              " Sample Size \t\t\t32 packets",
                              " Number of Section(s) \t\t2 (Section(s) is (are) in the Sample - OK)"};
    EXPECT_EQ(ReportLineList(lines.begin(), lines.begin() + 5), head);
    const ReportLineList section0{
        " ____________________________ Section #0 ____________________________",
        " ",
        " Pointer \t\t\t\t0\t 0x00",
        " Table Identifier \t\t\t64\t 0x40\tNIT - Actual Network",
        " Section Syntax Indicator \t\t1",
        " Reversed Bit (1)   \t\t\t0",
        " Reversed Bits (11) \t\t\t3",
        " Section Length \t\t\t77\t 0x04D",
        " Network Identifier \t\t\t12289\t 0x3001",
        " Reversed Bits \t\t\t3",
        " Version Number \t\t\t7\t 0x07",
        " Current - Next Indicator \t\t1",
        " Section Number \t\t\t0\t 0x00",
        " Last Section Number \t\t1\t 0x01",
        " ",
        " Reversed Bits (1111) \t\t15\t 0xF",
        " Network Descriptors Length \t\t10\t 0x00A",
        " ",
    };
    EXPECT_EQ(blockFrom(lines, section0[0], section0.size()), section0);
    EXPECT_TRUE(has(lines, "\tNetwork Name    \t\tNet West"));
    EXPECT_TRUE(has(lines, " Transport Stream Loop Length \t54\t 0x036"));
    const ReportLineList stream2{" #2 Transport Stream Identifier \t2\t 0x0002",
                                 " Original Network Identifier \t\t12289\t 0x3001", " Reversed Bits (1111) \t\t15\t 0xF",
                                 " Transport Descriptors Length \t21\t 0x015"};
    EXPECT_EQ(blockFrom(lines, stream2[0], stream2.size()), stream2);
    EXPECT_TRUE(has(lines, " #1 Transport Stream Identifier \t3\t 0x0003"));
    EXPECT_TRUE(has(lines, " Transport Stream Loop Length \t19\t 0x013"));
    EXPECT_EQ(countOf(lines, "\tDescriptor Name \t\tService List Descriptor"), 2u);
    // Three cable descriptors: two in section 0 and one in section 1.
    EXPECT_EQ(countOf(lines, "\tFrequency    \t\t0346,0000 MHz "), 3u);
    EXPECT_EQ(countOf(lines, "   Correct"), 2u);
    // The NIT measures its repetition for every section.
    EXPECT_EQ(countOf(lines, " NIT Repetition Time \t\t4 ms"), 2u);
    EXPECT_EQ(countOf(lines, " Section Arrivel Time \t\t"), 2u);
    EXPECT_EQ(lines.back(), " Comment:");
}

TEST(SdtReport, TwoSectionsLineByLine)
{
    const ReportLineList lines = reportOf(SdtReport, repeated(0x11, {sdtSection(0x42, 0, 1), sdtSection(0x42, 1, 1)}));
    EXPECT_EQ(lines[0], "\t\t\tSDT - Service Description Table Analyzer");
    EXPECT_EQ(lines[1], "\t\t\t----------------------- Channel   9 ----------------------");
    const ReportLineList section0{
        " ____________________________ Section #0 ____________________________",
        " ",
        " Pointer \t\t\t\t0\t 0x00",
        " Table Identifier \t\t\t66\t 0x42\tSDT - Actual TS",
        " Section Syntax Indicator \t\t1",
        " Reversed Bit (1)   \t\t\t0",
        " Reversed Bits (11) \t\t\t3",
        " Section Length \t\t\t34\t 0x022",
        " Transport Stream Identifier \t\t1\t 0x0001",
        " Reversed Bits \t\t\t3",
        " Version Number \t\t\t3\t 0x03",
        " Current - Next Indicator \t\t1",
        " Section Number \t\t\t0\t 0x00",
        " Last Section Number \t\t1\t 0x01",
        " Original Network Identifier \t\t8193\t 0x2001",
        " Reversed Bits (11111111) \t\t255\t 0xFF",
        " ",
        " #1 Service Identifier \t\t101\t 0x0065",
        " Reversed Bits (111111) \t\t63\t 0x3F",
        " EIT Shedule Flag       \t\t1\t 0x1\tEIT Shedule information is present",
        " EIT Present Following Flag \t\t1\t 0x1\tEIT Present Following information is present",
        " Running Status \t\t\t4\t 0x4\tRunning",
        " Free CA Mode   \t\t\t0\t 0x0\tNot scrambled",
        " Descriptors Loop Length \t\t17\t 0x011",
        " ",
    };
    EXPECT_EQ(blockFrom(lines, section0[0], section0.size()), section0);
    EXPECT_TRUE(has(lines, "\tService Provider Name    \t\tProv"));
    EXPECT_TRUE(has(lines, "\tService Name \t\t\tChan One"));
    // Section 1: flags 0 end their lines with a tab and nothing behind it.
    const ReportLineList service{" #1 Service Identifier \t\t202\t 0x00CA",
                                 " Reversed Bits (111111) \t\t63\t 0x3F",
                                 " EIT Shedule Flag       \t\t0\t 0x0\t",
                                 " EIT Present Following Flag \t\t0\t 0x0\t",
                                 " Running Status \t\t\t1\t 0x1\tNot running",
                                 " Free CA Mode   \t\t\t1\t 0x1\tMay be controlled by a CA system"};
    EXPECT_EQ(blockFrom(lines, service[0], service.size()), service);
    EXPECT_EQ(countOf(lines, "   Correct"), 2u);
    // The SDT prints its repetition time once, although it has two sections.
    EXPECT_EQ(countOf(lines, "Repetition Time"), 1u);
    EXPECT_TRUE(has(lines, " SDT Repetition Time \t\t4 ms"));
    EXPECT_EQ(lines.back(), " Comment:");
}

TEST(BatReport, BouquetNameAndRepetitionOnce)
{
    const ReportLineList lines = reportOf(BatReport, repeated(0x11, {batSection(0, 1), batSection(1, 1)}));
    EXPECT_EQ(lines[0], "\t\t\tBAT - Bouquet Association Table Analyzer");
    EXPECT_EQ(lines[1], "\t\t\t----------------------- Channel   9 -----------------------");
    for (const char* line : {" Table Identifier \t\t\t74\t 0x4A\tBAT - Bouquet Assiciation Section",
                             " Bouquet Identifier \t\t\t4660\t 0x1234", " Bouquet Descriptors Length \t\t11\t 0x00B",
                             "\tBouquet Name \t\tBouquet A", " #1 Transport Stream Identifier \t1\t 0x0001",
                             " Transport Descriptors Length \t8\t 0x008", " BAT Repetition Time \t\t4 ms"})
        EXPECT_TRUE(has(lines, line)) << line;
    // Each of the two sections prints its bouquet descriptor length, and the BAT never uses the
    // NIT wording.
    EXPECT_EQ(countOf(lines, " Bouquet Descriptors Length"), 2u);
    EXPECT_EQ(countOf(lines, "Network Descriptors Length"), 0u);
    EXPECT_EQ(countOf(lines, "Repetition Time"), 1u);
    EXPECT_EQ(lines.back(), " Comment:");
}

TEST(SiReports, EmptySlotHasNoSectionAndNoRepetition)
{
    for (const Report& report : {Report(NitReport), Report(SdtReport), Report(BatReport)}) {
        const ReportLineList lines = reportOf(report, {});
        // All three reports mark the empty slot and print neither section blocks nor repetition
        // lines, yet they still close with the Comment line.
        EXPECT_TRUE(has(lines, kNotFound));
        EXPECT_EQ(countOf(lines, "Repetition Time"), 0u);
        EXPECT_EQ(countOf(lines, "Section #"), 0u);
        EXPECT_EQ(lines.back(), " Comment:");
    }
}

TEST(SiReports, TableNamesOnTheTableIdentifierLine)
{
    struct Case {
        SectionReport report;
        Bytes section;
        std::string line;
    };
    const Case cases[] = {
        {NitSectionReport, nitSection(0x40, 0, 0), " Table Identifier \t\t\t64\t 0x40\tNIT - Actual Network"},
        {NitSectionReport, nitSection(0x41, 0, 0), " Table Identifier \t\t\t65\t 0x41\tNIT - Other Network"},
        {NitSectionReport, nitSection(0x4A, 0, 0), " Table Identifier \t\t\t74\t 0x4A\t"},
        {SdtSectionReport, sdtSection(0x42, 0, 0), " Table Identifier \t\t\t66\t 0x42\tSDT - Actual TS"},
        {SdtSectionReport, sdtSection(0x46, 0, 0), " Table Identifier \t\t\t70\t 0x46\tSDT - Other TS"},
        {SdtSectionReport, sdtSection(0x40, 0, 0), " Table Identifier \t\t\t64\t 0x40\t"},
        {BatSectionReport, sdtSection(0x42, 0, 0), " Table Identifier \t\t\t66\t 0x42\tSDT - actual"},
        {BatSectionReport, sdtSection(0x46, 0, 0), " Table Identifier \t\t\t70\t 0x46\tSDT - other"},
        {BatSectionReport, nitSection(0x41, 0, 0), " Table Identifier \t\t\t65\t 0x41\t"},
    };
    // Index 3 is the table identifier line: the section heading, a blank line and the pointer come
    // first. An identifier outside a report's own set gets nothing after the tab. BatSectionReport
    // names SDT identifiers in its own wording.
    for (const Case& c : cases)
        EXPECT_EQ(sectionLines(c.report, c.section)[3], c.line);

    // The other network and the other transport stream keep the title of the report.
    const ReportLineList nit = reportOf(NitReport, repeated(0x10, {nitSection(0x41, 0, 0)}));
    EXPECT_EQ(nit[0], "\t\t\tNIT - Network Information Table Analyzer");
    EXPECT_TRUE(has(nit, cases[1].line));
    EXPECT_EQ(countOf(nit, " NIT Repetition Time \t\t4 ms"), 1u);
    const ReportLineList sdt = reportOf(SdtReport, repeated(0x11, {sdtSection(0x46, 0, 0)}));
    EXPECT_EQ(sdt[0], "\t\t\tSDT - Service Description Table Analyzer");
    EXPECT_TRUE(has(sdt, cases[4].line));
}

TEST(SiReports, LoopEntriesNeedMoreThanTheirFixedBytesAndEveryServiceFieldHasItsText)
{
    // Four bytes behind the fixed fields (section_length 16) hold no service; five hold one.
    const Bytes four = LongSection{0x42, 1, 0, true, 0, 0, sdtBody(0x2001, {{0x00, 0x65, 0xFC, 0x80}})}.bytes();
    const Bytes five = LongSection{0x42, 1, 0, true, 0, 0, sdtBody(0x2001, {{0x00, 0x65, 0xFC, 0x80, 0x00}})}.bytes();
    // 16 = 5 fixed bytes after the length field, 3 bytes of original network and reserved, the 4
    // trial bytes and the 4-byte CRC.
    EXPECT_EQ(four[2], 16);
    EXPECT_TRUE(DecodeSdtSection(four).services.empty());
    EXPECT_EQ(countOf(sectionLines(SdtSectionReport, four), "Service Identifier"), 0u);
    ASSERT_EQ(DecodeSdtSection(five).services.size(), 1u);
    EXPECT_EQ(DecodeSdtSection(five).services[0].serviceId, 0x65);
    // Behind transport_stream_loop_length, five bytes hold no transport stream; six hold one.
    const Bytes tsEntry{0x00, 0x01, 0x30, 0x01, 0xF0, 0x00};
    // The body is a zero network descriptors length with its reserved bits set, then a loop length
    // of n, then n bytes of the six-byte entry, so only n = 6 yields a stream.
    for (size_t n : {5, 6})
        EXPECT_EQ(DecodeNitSection(LongSection{0x40, 1, 0, true, 0, 0, cat({0xF0, 0x00, 0xF0, static_cast<uint8_t>(n)},
                                                                           Bytes(tsEntry.begin(), tsEntry.begin() + n))}
                                       .bytes())
                      .transportStreams.size(),
                  n - 5);

    const char* texts[] = {"Undefined", "Pausing", "Running", "Service off-air", "Reserved", "Reserved",
                           "Not running", "Starts in a few seconds"};
    // Running status values in the order of the texts above, so texts[i] is the name expected for
    // running[i].
    const uint8_t running[] = {0, 3, 4, 5, 6, 7, 1, 2};
    std::vector<Bytes> services;
    for (uint8_t r : running)
        services.push_back(sdtService(static_cast<uint16_t>(0x100 + r), false, false, r, false, {}));
    // EIT_schedule_flag 1, EIT_present_following_flag 0 behind the six reserved_future_use bits.
    services.push_back({0x00, 0x65, 0xFE, 0x80, 0x00});
    const ReportLineList lines =
        sectionLines(SdtSectionReport, LongSection{0x42, 1, 0, true, 0, 0, sdtBody(0x2001, services)}.bytes());
    EXPECT_EQ(blockFrom(lines, " EIT Shedule Flag       \t\t1\t 0x1\tEIT Shedule information is present", 2),
              (ReportLineList{" EIT Shedule Flag       \t\t1\t 0x1\tEIT Shedule information is present",
                              " EIT Present Following Flag \t\t0\t 0x0\t"}));
    for (size_t i = 0; i < std::size(running); ++i) {
        const std::string n = std::to_string(running[i]);
        EXPECT_TRUE(has(lines, " Running Status \t\t\t" + n + "\t 0x" + n + "\t" + texts[i])) << n;
    }
}

TEST(SiReports, LoopLengthPastTheSectionEndIsMarkedAndNothingIsReadBeyondIt)
{
    const Bytes tsEntryHead = cat(cat(u16(0x0001), u16(0x3001)), {0xF0, 0x40}); // 64 descriptor bytes announced
    const Bytes serviceHead = {0x00, 0x65, 0xFC, 0x83, 0xFF};                   // 1023 descriptor bytes announced
    struct Case {
        const char* name;
        SectionReport report;
        Bytes section;
        std::string lengthLine; // the length line the damage line follows
    };
    const Bytes sdt = sdtSection(0x42, 0, 0);
    // Every case announces more than it carries. The network and bouquet loops claim 255 bytes but
    // hold 10. The stream loop claims 128 but holds one empty 6-byte entry. The stream entry
    // claims 64 descriptor bytes but holds 3. The service claims 1023 but holds 3. Two SDTs are
    // cut at 20 and at 14 bytes.
    const Case cases[] = {
        {"network descriptors", NitSectionReport,
         LongSection{0x40, 1, 0, true, 0, 0, cat({0xF0, 0xFF}, kNetworkName)}.bytes(),
         " Network Descriptors Length \t\t255\t 0x0FF"},
        {"bouquet descriptors", BatSectionReport,
         LongSection{0x4A, 1, 0, true, 0, 0, cat({0xF0, 0xFF}, kNetworkName)}.bytes(),
         " Bouquet Descriptors Length \t\t255\t 0x0FF"},
        {"transport stream loop", NitSectionReport,
         LongSection{0x40, 1, 0, true, 0, 0, cat({0xF0, 0x00, 0xF0, 0x80}, nitStream(1, 0x3001, {}))}.bytes(),
         " Transport Stream Loop Length \t128\t 0x080"},
        {"transport descriptors", NitSectionReport,
         LongSection{0x40, 1, 0, true, 0, 0, cat(cat({0xF0, 0x00, 0xF0, 0x09}, tsEntryHead), {0x41, 0x01, 0x00})}
             .bytes(),
         " Transport Descriptors Length \t64\t 0x040"},
        {"service descriptors", SdtSectionReport,
         LongSection{0x42, 1, 0, true, 0, 0, cat(sdtBody(0x2001, {}), cat(serviceHead, {0x48, 0x01, 0x01}))}.bytes(),
         " Descriptors Loop Length \t\t1023\t 0x3FF"},
        {"service loop cut short", SdtSectionReport, Bytes(sdt.begin(), sdt.begin() + 20),
         " Descriptors Loop Length \t\t17\t 0x011"},
        {"service loop cut before an entry", SdtSectionReport, Bytes(sdt.begin(), sdt.begin() + 14),
         " Reversed Bits (11111111) \t\t255\t 0xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportLineList lines = sectionLines(c.report, c.section);
        // Exactly one damage line, placed right after the length line that overran.
        ASSERT_EQ(countOf(lines, kLoopPastSection), 1u);
        const auto at = std::find(lines.begin(), lines.end(), std::string(kLoopPastSection));
        EXPECT_EQ(*(at - 1), c.lengthLine);
    }

    // What the decodes keep ends where the section's CRC begins, or where its bytes do.
    EXPECT_EQ(DecodeNitSection(cases[0].section).firstLoop, kNetworkName);
    // The network loop runs up to the CRC, which leaves no bytes for a stream loop.
    EXPECT_TRUE(DecodeNitSection(cases[0].section).transportStreams.empty());
    ASSERT_EQ(DecodeNitSection(cases[2].section).transportStreams.size(), 1u);
    const NitSection nit = DecodeNitSection(cases[3].section);
    ASSERT_EQ(nit.transportStreams.size(), 1u);
    EXPECT_EQ(nit.transportStreams[0].descriptors, (Bytes{0x41, 0x01, 0x00}));
    const SdtSection service = DecodeSdtSection(cases[4].section);
    ASSERT_EQ(service.services.size(), 1u);
    EXPECT_EQ(service.services[0].descriptors, (Bytes{0x48, 0x01, 0x01}));
    const SdtSection cut = DecodeSdtSection(cases[5].section);
    EXPECT_TRUE(cut.serviceLoopPastSection);
    ASSERT_EQ(cut.services.size(), 1u);
    EXPECT_EQ(cut.services[0].descriptors.size(), 4u); // 20 bytes: 8 head, 3 fixed, 5 of the entry, 4 more
    const SdtSection cutBefore = DecodeSdtSection(cases[6].section);
    EXPECT_TRUE(cutBefore.serviceLoopPastSection);
    EXPECT_TRUE(cutBefore.services.empty()); // 3 of the 5 bytes of an entry
}

TEST(SiReports, SectionsCutShortInTheSlotOrCutAnywhereNeverReadOutside)
{
    // A NIT longer than one packet whose second packet the slot lacks.
    const Bytes longName = descriptor(0x40, Bytes(200, 'N'));
    const Bytes nit =
        LongSection{0x40, 1, 0, true, 0, 0, nitBody(longName, {nitStream(1, 0x3001, kServiceList)})}.bytes();
    // The 202-byte name descriptor alone is more than one packet can carry, so the slot holds only
    // the start of the section.
    const std::vector<Packet> first{packetize(0x10, {nit})[0]};
    const ReportLineList lines = reportOf(NitReport, first);
    // The incomplete section is still reported once, with a CRC error, and the report reaches its
    // closing line.
    EXPECT_EQ(countOf(lines, "CRC Error !"), 1u);
    EXPECT_EQ(lines.back(), " Comment:");

    // Every cut of every table, handed over as it stands.
    for (const Bytes& whole : {nit, nitSection(0x40, 0, 0), batSection(0, 0), sdtSection(0x42, 0, 0)})
        for (size_t n = 3; n < whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            for (const SectionReport& report :
                 {SectionReport(NitSectionReport), SectionReport(BatSectionReport), SectionReport(SdtSectionReport)})
                EXPECT_FALSE(sectionLines(report, cut).empty());
        }
}

TEST(SdtReport, StreamMadeByFfmpegShowsProviderAndNames)
{
    // The first SDT packet of a two-program stream made by ffmpeg (stuffing bytes cut): transport stream 1,
    // original network 0xFF01, services 101 "One" and 202 "Two" of provider "FFmpeg".
    Packet sdt;
    // 0xFF stands in for the stuffing bytes cut from the hex.
    sdt.fill(0xFF);
    const Bytes b = fromHex("474011100042f0320001c10000ff01ff0065fc800e480c010646466d706567034f6e6500cafc800e480c01"
                            "0646466d7065670354776f50ea9155");
    std::copy(b.begin(), b.end(), sdt.begin());
    // Thirty-two copies of the same packet, yet the report below expects one CRC line for them.
    const ReportLineList lines = reportOf(SdtReport, std::vector<Packet>(32, sdt));
    for (const char* line :
         {" Table Identifier \t\t\t66\t 0x42\tSDT - Actual TS", " Reversed Bit (1)   \t\t\t1",
          " Section Length \t\t\t50\t 0x032", " Original Network Identifier \t\t65281\t 0xFF01",
          " #1 Service Identifier \t\t101\t 0x0065", " #2 Service Identifier \t\t202\t 0x00CA",
          " Descriptors Loop Length \t\t14\t 0x00E", "\tService Name \t\t\tOne", "\tService Name \t\t\tTwo"})
        EXPECT_TRUE(has(lines, line)) << line;
    EXPECT_EQ(countOf(lines, "\tService Provider Name    \t\tFFmpeg"), 2u);
    EXPECT_EQ(countOf(lines, " Running Status \t\t\t4\t 0x4\tRunning"), 2u);
    EXPECT_EQ(countOf(lines, "   Correct"), 1u);
}
