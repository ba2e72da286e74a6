/*
 * Tests the EIT, TDT/TOT and MJD/UTC report generators by building transport stream packets from
 * byte-level section builders, joining them into a slot with slotBytes, and checking the report
 * lines produced. The checks compare exact lines, lines at fixed indexes, blocks found by their
 * first line, or the presence, absence and count of marker lines. The helpers in the two anonymous
 * namespaces build short_event descriptors, one-event schedule sections and the five date lines,
 * and search the line lists. EIT reports come from EitReportOfSlot, EitSectionListOfSlot, or
 * EitReport on a TKXnet sample; time reports come from TdtTotReportOfSlot. The cases cover
 * sections split over packets, lost, repeated and packed packets, bad lengths and pointers,
 * non-BCD times, CRC checks and the MJD date conversion.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PsiBuilders.h"
#include "analysis/Eit.h"
#include "analysis/MjdUtc.h"
#include "analysis/TableReport.h"
#include "analysis/TdtTot.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

using namespace build;

namespace {

// PID 18, which the EIT report prints as "18\t  0x0012".
constexpr uint16_t kEitPid = 0x0012;
// PID 20, which the time report prints as "20\t  0x0014".
constexpr uint16_t kTimePid = 0x0014;

// 13 October 1993 (MJD 0xC079), 12:45:00.
const Bytes kAnnexStart{0xC0, 0x79, 0x12, 0x45, 0x00};

// A short_event descriptor; its text of at most 247 bytes keeps the body within one length byte.
Bytes shortEvent(size_t textBytes, uint8_t fill)
{
    // The fields follow short_event order: language code, event name length 3, the name, then the
    // text length and text. The body is 8 + textBytes bytes, so 192 text bytes give a body of 200
    // and a descriptor of 202.
    Bytes body = cat(text("deu"), Bytes{3});
    body = cat(cat(body, text("New")), Bytes{static_cast<uint8_t>(textBytes)});
    return descriptor(0x4D, cat(body, Bytes(textBytes, fill)));
}

// The date lines of 13 October 1993 and a time, each behind prefix.
ReportLineList octoberDate(const std::string& prefix, const std::string& time)
{
    // These are the five lines the MJD/UTC report emits for MJD 0xC079; only the time text varies
    // between callers.
    ReportLineList lines{" Year \t\t\t\t1993", " Mounth \t\t\t\t10 - Oktober", " Day \t\t\t\t13 - Wednesday",
                         " Week \t\t\t\t41", " Time ( hour : min : sec ) \t\t" + time};
    // EIT events pass "\t\t" because their start-time lines are indented under the event; TDT/TOT
    // blocks pass an empty prefix.
    for (auto& l : lines)
        l = prefix + l;
    return lines;
}

// Concatenates the line lists in argument order, so expected blocks can embed the shared date
// lines.
ReportLineList joinedLines(std::initializer_list<ReportLineList> parts)
{
    ReportLineList all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Matches whole lines only; a line that merely contains the text does not count.
bool has(const ReportLineList& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

size_t countOf(const ReportLineList& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Returns the n lines starting at the first occurrence of first. If first is absent or fewer than
// n lines remain, it returns an empty list, so a comparison against a non-empty expected block
// fails instead of reading past the end.
ReportLineList blockFrom(const ReportLineList& lines, const std::string& first, size_t n)
{
    auto it = std::find(lines.begin(), lines.end(), first);
    if (it == lines.end() || static_cast<size_t>(lines.end() - it) < n)
        return {};
    return ReportLineList(it, it + static_cast<std::ptrdiff_t>(n));
}

// Splits the CRC most significant byte first, in the spaced two-digit form the reports use, e.g.
// 0x12345678 gives "12 34 56 78".
std::string crcBytesText(uint32_t crc)
{
    const uint8_t b[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                          static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    return HexDigits(b[0], 2) + " " + HexDigits(b[1], 2) + " " + HexDigits(b[2], 2) + " " + HexDigits(b[3], 2);
}

// Channel 12 by default, matching the channel set on the TKXnet in the first test.
ReportLineList eitReport(const std::vector<Packet>& packets, int channel = 12)
{
    ReportLineList lines;
    EitReportOfSlot(slotBytes(packets), channel, lines);
    return lines;
}

// A schedule section with one event whose id is 0x100 + number.
Bytes scheduleSection(uint8_t number, uint8_t last, size_t textBytes = 240)
{
    // Event 0x100 + number starts at kAnnexStart, lasts 00:30:00 and has running status 4. With
    // the default 240 text bytes, the section is 14 + 12 + 250 + 4 = 280 bytes, which spans two
    // packets.
    const Bytes ev = eitEvent(static_cast<uint16_t>(0x100 + number), kAnnexStart, {0x00, 0x30, 0x00}, 4, false,
                              shortEvent(textBytes, 'a'));
    // Table 0x50, service 0x0101, version 1, current; TSID 0x0203, ONID 0x0085, and a segment last
    // section equal to last.
    return LongSection{0x50, 0x0101, 1, true, number, last, eitBody(0x0203, 0x0085, last, 0x50, ev)}.bytes();
}

// Keeps the runs in order, so the slot order, and with it the section numbering in the report,
// follows the argument order.
std::vector<Packet> joined(std::vector<std::vector<Packet>> runs)
{
    std::vector<Packet> all;
    for (auto& r : runs)
        all.insert(all.end(), r.begin(), r.end());
    return all;
}

} // namespace

TEST(EitReport, PresentFollowingSectionOverThreePacketsLineByLine)
{
    // Event 1 carries 2 + 200 + 2 + 110 descriptor bytes, so event 2 begins at section byte 340;
    // the start packet (adaptation field of 8) holds bytes 0..174, the second (adaptation field
    // of 10) bytes 175..348: the head of event 2 straddles the second and third packets.
    const Bytes ev1 = eitEvent(0x1234, kAnnexStart, {0x01, 0x45, 0x30}, 4, false,
                               cat(shortEvent(192, 'x'), shortEvent(102, 'y')));
    // Start 14:30:00, duration 00:30:00, running status 1 and free CA set. Its loop is one 30-byte
    // descriptor (2 + 8 + 20), reported as 0x01E.
    const Bytes ev2 = eitEvent(0x0002, {0xC0, 0x79, 0x14, 0x30, 0x00}, {0x00, 0x30, 0x00}, 1, true,
                               shortEvent(20, 'z'));
    const Bytes section =
        LongSection{0x4E, 0x0101, 3, true, 0, 1, eitBody(0x0203, 0x0085, 1, 0x4E, cat(ev1, ev2))}.bytes();
    // The 14 bytes are the 3-byte table header, 5 long-section bytes and 6 EIT fields, and 4 bytes
    // are the CRC_32. Event 1 is 12 + 314 = 326 bytes and event 2 is 42, so the section has 386
    // bytes.
    ASSERT_EQ(section.size(), 14u + ev1.size() + ev2.size() + 4);
    // Pointer 0, adaptation fields of 8, 10 and 0 bytes, and continuity counters from 5. Of the
    // 386 bytes, 175 and 174 fill the first two packets and the last 37 go in the third.
    const auto packets = sectionPackets(kEitPid, section, 0, {8, 10, 0}, 5);
    ASSERT_EQ(packets.size(), 3u);

    // This path goes through the device sample rather than the slot helper: the slot bytes are
    // written into PsiSample, and the report is asked for offset 0 and the slot's full byte count.
    TKXnet k;
    k.Channel = 12;
    const Bytes bytes = slotBytes(packets);
    k.PsiSample.write(bytes.data(), static_cast<int64_t>(bytes.size()));
    ReportLineList lines;
    EitReport(k, lines, 0, static_cast<int64_t>(bytes.size()));

    // Adaptation Field Control reads 3 because the start packet carries an adaptation field of 8
    // bytes. Section Length is the size minus the 3 header bytes, here 383.
    const ReportLineList head = joinedLines({{"\t\t\tEIT - Event Information Table Analyzer",
                              "\t\t\t-------------------- Channel 12 --------------------",
                              " ",
                              " Sample Size \t\t\t3 packets",
                              " Transport Error Indicator \t\t0 - OK",
                              " Payload Unit Start Indicator \t\t1 - OK",
                              " Transport Priority \t\t\t0",
                              " Packet Identifier - PID \t\t18\t  0x0012",
                              " Transport Scrambling Control \t\t0 - Not Scrambled",
                              " Adaptation Field Control \t\t3",
                              " ",
                              " ____________________________ #1  Section ____________________________",
                              " ",
                              " Pointer \t\t\t\t0\t 0x00",
                              " Table Identifier \t\t\t78\t 0x4E\tActual TS, present/following event information",
                              " Section Syntax Indicator \t\t1",
                              " Reversed Bit (1)   \t\t\t0",
                              " Reversed Bits (11) \t\t\t3",
                              " Section Length \t\t\t" + std::to_string(section.size() - 3) + "\t 0x" +
                                  HexDigits(section.size() - 3, 3),
                              " Service Identifier \t\t\t257\t 0x0101",
                              " Reversed Bits (11) \t\t\t3",
                              " Version Number \t\t\t3\t 0x03",
                              " Current - Next Indicator \t\t1",
                              " Section Number \t\t\t0\t 0x00",
                              " Last Section Number \t\t1\t 0x01",
                              " ",
                              " Transport Stream Identifier \t\t515\t 0x0203",
                              " Original Network Identifier \t\t133\t 0x0085",
                              " Segment Last Section Number \t1\t 0x01",
                              " Last Table Identifier \t\t78\t 0x4E",
                              "\t#1  Event Identifier \t\t4660\t 0x1234",
                              "\tStart Time ____________________________",
                          },
                          octoberDate("\t\t", "12 : 45 : 00"), {
                              "\tDuration \t\t\t01:45:30   (hour:min:sec)",
                              "\tRunning Status \t\t4\t 0x4\tRunning",
                              "\tFree CA Mode   \t\t\t0\t 0x0\tNot scrambled",
                              "\tDescriptors Loop Length \t\t314\t 0x13A"}});
    // Guards the prefix comparison below so it never reads past the end of lines.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(ReportLineList(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())), head);

    const ReportLineList second = joinedLines({{"\t#2  Event Identifier \t\t2\t 0x0002",
                                "\tStart Time ____________________________",
                            },
                            octoberDate("\t\t", "14 : 30 : 00"), {
                                "\tDuration \t\t\t00:30:00   (hour:min:sec)",
                                "\tRunning Status \t\t1\t 0x1\tNot running",
                                "\tFree CA Mode   \t\t\t1\t 0x1\tMay be controlled by a CA system",
                                "\tDescriptors Loop Length \t\t30\t 0x01E"}});
    // Event 2's header straddles the second and third packets, so a correct block shows the
    // reassembly across the packet boundary.
    EXPECT_EQ(blockFrom(lines, second.front(), second.size()), second);
    // After event 2 only the CRC_32 remains; no third event may be read from those bytes.
    EXPECT_FALSE(has(lines, "\t#3  Event Identifier \t\t0\t 0x0000"));
    EXPECT_FALSE(has(lines, kSectionPacketsMissing));
    EXPECT_FALSE(has(lines, kLoopPastSection));
    const ReportLineList tail{" <<<<<<<<<<<<<<<<<<<<< Next Section >>>>>>>>>>>>>>>>>>>>>", " ", " ", " Comment:"};
    // Every EIT report closes with these four lines.
    EXPECT_EQ(ReportLineList(lines.end() - 4, lines.end()), tail);
}

TEST(EitReport, ScheduleRunWithMissingAndPackedSections)
{
    // Sections 0..3 of 2 packets each on running counters; the second packet of section 1 is
    // lost and section 3 runs on past the slot. Sections 4 and 5 follow packed, the start of
    // section 5 inside a packet that ends section 4 behind its pointer field.
    const auto s0 = sectionPackets(kEitPid, scheduleSection(0, 5), 0, {}, 0);
    // The continuity counters run on: section 0 uses 0 and 1, and section 1 uses 2 and 3. Dropping
    // its second packet leaves a gap in the counter sequence.
    auto s1 = sectionPackets(kEitPid, scheduleSection(1, 5), 0, {}, 2);
    s1.pop_back();
    const auto s2 = sectionPackets(kEitPid, scheduleSection(2, 5), 0, {}, 4);
    // Section 4 is 14 + 12 + 190 + 4 = 220 bytes: 183 go in the first packet, and the other 37
    // begin the next one behind a pointer of 37. Section 5 (140 bytes) starts right after them in
    // that packet.
    const auto packed = packetize(kEitPid, {scheduleSection(4, 5, 180), scheduleSection(5, 5, 100)}, 6);
    // Counters continue after the packed packets; the dropped last packet leaves section 3 cut off
    // at the end of the slot.
    auto s3 = sectionPackets(kEitPid, scheduleSection(3, 5), 0, {}, static_cast<uint8_t>(6 + packed.size()));
    s3.pop_back();
    // The slot order makes section 3 the sixth section reported, after sections 0, 1, 2, 4 and 5.
    const ReportLineList lines = eitReport(joined({s0, s1, s2, packed, s3}));

    // Sections 1 and 3 are the two incomplete ones.
    EXPECT_EQ(countOf(lines, kSectionPacketsMissing), 2u);
    for (const char* id : {"256\t 0x0100", "258\t 0x0102", "260\t 0x0104", "261\t 0x0105"})
        EXPECT_TRUE(has(lines, std::string("\t#1  Event Identifier \t\t") + id)) << id;
    // Event 257 lies in section 1's start packet, yet the incomplete section lists no events.
    EXPECT_FALSE(has(lines, "\t#1  Event Identifier \t\t257\t 0x0101"));
    EXPECT_TRUE(has(lines, " ____________________________ #6  Section ____________________________"));
    // The second packed packet: 37 bytes of section 4 precede section 5, as computed above.
    EXPECT_TRUE(has(lines, " Pointer \t\t\t\t37\t 0x25"));
    EXPECT_TRUE(has(lines, " Table Identifier \t\t\t80\t 0x50\tActual TS, event schedule information"));
    // The missing section is #2; its block still shows the header read from its start packet.
    const auto second = blockFrom(lines, " ____________________________ #2  Section ____________________________", 21);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[12], " Section Number \t\t\t1\t 0x01");
    EXPECT_EQ(second[19], kSectionPacketsMissing);

    // Every whole section checks out; the two broken ones are not checked.
    ReportLineList list;
    EitSectionListOfSlot(slotBytes(joined({s0, s1, s2, packed, s3})), 12, list);
    // Sections 0, 2, 4 and 5 are whole and unaltered, so their CRCs match.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const std::string& l) { return l.ends_with("   OK"); }), 4);
    EXPECT_EQ(countOf(list, " CRC: Not checked - Packets of Section not found !"), 2u);
}

TEST(EitReport, DamagedAndShortSections)
{
    // A 12-byte event with an empty descriptor loop and running status 2.
    const Bytes event12 = eitEvent(0x0007, kAnnexStart, {0x00, 0x10, 0x00}, 2, false, {});
    auto sectionOf = [](const Bytes& events) {
        // Table 0x4F, version 0, section 0 of 0.
        return LongSection{0x4F, 0x0101, 0, true, 0, 0, eitBody(1, 2, 0, 0x4F, events)}.bytes();
    };
    Bytes pastEnd = cat(eitEvent(0x0008, kAnnexStart, {0x00, 0x10, 0x00}, 0, false, {}), Bytes(6, 0));
    // Event byte 10 holds the running status, free CA flag and the top loop-length bits; byte 11
    // holds the low eight. The 32 bytes claimed exceed the 6 + 12 + 4 bytes that follow up to the
    // end of the section.
    pastEnd[11] = 0x20; // descriptors_loop_length 32 of 6 bytes left
    // Hour 0x1A and minutes 0x5A are not BCD, and 24 is out of range; running status 7 is
    // reserved.
    Bytes badTime = sectionOf(eitEvent(0x0009, {0xC0, 0x79, 0x1A, 0x00, 0x00}, {0x24, 0x5A, 0x00}, 7, false, {}));
    Packet pointerPastPayload = packetHeader(kEitPid, true, 0);
    // Byte 4 is the pointer field. 183 skips every payload byte after it, so no section starts in
    // this packet.
    pointerPastPayload[4] = 183;
    Bytes longClaim = sectionOf(event12);
    // Byte 1 carries the syntax indicator, reserved bits and top four length bits. 0xB3 sets those
    // bits to 3, a section_length of at least 768, far beyond the one packet sent.
    longClaim[1] = 0xB3; // section_length 0x3xx: runs past the slot
    // 38 events of 12 bytes over three packets; the second packet sent twice with its
    // continuity counter, a duplicate that ISO/IEC 13818-1 allows once.
    Bytes events;
    // 38 events of 12 bytes make a 474-byte section: 183 bytes, then 184, then 107.
    for (uint16_t id = 1; id <= 38; ++id)
        events = cat(events, eitEvent(id, kAnnexStart, {0x00, 0x10, 0x00}, 2, false, {}));
    auto duplicated = sectionPackets(kEitPid, sectionOf(events));
    // The copy of packet 1 goes right after it, with the same continuity counter.
    duplicated.insert(duplicated.begin() + 2, duplicated[1]);

    struct Case {
        const char* what;
        std::vector<Packet> packets;
        // Lines that must appear in the report.
        std::vector<std::string> present;
        // Lines that must not appear in the report.
        std::vector<std::string> absent;
    } cases[] = {
        {"8 bytes behind the last event are no event",
         sectionPackets(kEitPid, sectionOf(cat(event12, Bytes(8, 0x55)))),
         {"\t#1  Event Identifier \t\t7\t 0x0007"},
         {"\t#2  Event Identifier \t\t21845\t 0x5555", kLoopPastSection}},
        {"a last event of 12 bytes is an event",
         sectionPackets(kEitPid, sectionOf(cat(event12, event12))),
         {"\t#2  Event Identifier \t\t7\t 0x0007", "\tRunning Status \t\t2\t 0x2\tStarts in a few seconds"},
         {kLoopPastSection}},
        {"a descriptor loop past the section ends the loop, the walk goes on",
         joined({sectionPackets(kEitPid, sectionOf(cat(pastEnd, event12))),
                 sectionPackets(kEitPid, sectionOf(event12), 0, {}, 1)}),
         {kLoopPastSection, "\tDescriptors Loop Length \t\t32\t 0x020", "\t#1  Event Identifier \t\t7\t 0x0007"},
         {"\t#2  Event Identifier \t\t7\t 0x0007"}},
        {"damaged BCD times keep their digits",
         sectionPackets(kEitPid, badTime),
         {"\t\t Time ( hour : min : sec ) \t\t1A : 00 : 00 Data Error !",
          "\tDuration \t\t\t24:5A:00   (hour:min:sec) Data Error !", "\tRunning Status \t\t7\t 0x7\tReserved"},
         {}},
        {"an event may last longer than a day",
         sectionPackets(kEitPid, sectionOf(eitEvent(0x000A, kAnnexStart, {0x48, 0x00, 0x00}, 4, false, {}))),
         {"\tDuration \t\t\t48:00:00   (hour:min:sec)"},
         {"\tDuration \t\t\t48:00:00   (hour:min:sec) Data Error !"}},
        {"a pointer past the payload starts no section",
         {pointerPastPayload},
         {" Pointer \t\t\t\t183\t 0xB7", kSectionPacketsMissing, " Section Length \t\t\t0\t 0x000"},
         {"\t#1  Event Identifier \t\t7\t 0x0007"}},
        {"a section length past the slot", sectionPackets(kEitPid, longClaim), {kSectionPacketsMissing}, {}},
        {"a packet repeated once", duplicated, {"\t#38  Event Identifier \t\t38\t 0x0026"}, {kSectionPacketsMissing}},
    };
    // Every case runs on channel 12 and must still end with the Comment line, however damaged its
    // input.
    for (const auto& c : cases) {
        const ReportLineList lines = eitReport(c.packets);
        for (const auto& l : c.present)
            EXPECT_TRUE(has(lines, l)) << c.what << ": " << l;
        for (const auto& l : c.absent)
            EXPECT_FALSE(has(lines, l)) << c.what << ": " << l;
        EXPECT_EQ(lines.back(), " Comment:") << c.what;
    }
}

TEST(EitReport, SlotWithoutSectionStartHasTitleAndSizeOnly)
{
    // The start indicator is clear, so neither packet begins a section.
    Packet p = packetHeader(kEitPid, false, 0);
    // Single-digit channels are padded to three places, as in "Channel   9".
    const ReportLineList want{"\t\t\tEIT - Event Information Table Analyzer",
                              "\t\t\t-------------------- Channel   9 --------------------",
                              " ",
                              " Sample Size \t\t\t2 packets",
                              " ",
                              " Comment:"};
    EXPECT_EQ(eitReport({p, p}, 9), want);
    ReportLineList list;
    EitSectionListOfSlot(slotBytes({p, p}), 9, list);
    const ReportLineList wantList{" ", " ", "\t\t\t           EIT - Section Analyzer",
                                  "\t\t\t           -------- Channel   9 --------", " ", " ", " Comment:"};
    EXPECT_EQ(list, wantList);
}

TEST(EitSectionList, CrcAndFirstBytesOfEachSection)
{
    const Bytes good = scheduleSection(0, 2);
    Bytes damaged = scheduleSection(1, 2);
    // The byte is changed after the CRC_32 was computed, so the stored CRC no longer matches the
    // contents.
    damaged[20] ^= 0x01;
    const Bytes cut = scheduleSection(2, 2);
    // Counters 4 and 5 follow the two whole sections; dropping the last packet leaves section 2
    // incomplete.
    auto cutPackets = sectionPackets(kEitPid, cut, 0, {}, 4);
    cutPackets.pop_back();
    ReportLineList lines;
    EitSectionListOfSlot(slotBytes(joined({sectionPackets(kEitPid, good, 0, {}, 0),
                                           sectionPackets(kEitPid, damaged, 0, {}, 2), cutPackets})),
                         10, lines);

    // The CRC is computed over everything but the trailing CRC_32, which makes it equal to the
    // value the builder stored.
    const uint32_t goodCrc = crc32(Bytes(good.begin(), good.end() - 4));
    const uint32_t damagedCrc = crc32(Bytes(damaged.begin(), damaged.end() - 4));
    const Bytes undamaged = scheduleSection(1, 2);
    // Only byte 20 differs, so the CRC stored in the damaged section equals the one computed over
    // the undamaged copy.
    const uint32_t storedDamaged = crc32(Bytes(undamaged.begin(), undamaged.end() - 4));
    const std::string length = std::to_string(good.size() - 3);
    // A leading space, then each of the first 50 bytes as two digits followed by a space. The cut
    // section still shows these bytes from its start packet.
    auto first50 = [](const Bytes& s) {
        std::string t = " ";
        for (size_t i = 0; i < 50; ++i)
            t += HexDigits(s[i], 2) + " ";
        return t;
    };
    const ReportLineList want{
        " ",
        " ",
        "\t\t\t           EIT - Section Analyzer",
        "\t\t\t           -------- Channel 10 --------",
        " ",
        " 1\tTable Id: h50   Service Id: h0101\t257\tSecLength: h" + HexDigits(good.size() - 3, 3) + "\t" + length,
        " CRC: " + crcBytesText(goodCrc) + "\t" + crcBytesText(goodCrc) + "   OK",
        first50(good),
        " 2\tTable Id: h50   Service Id: h0101\t257\tSecLength: h" + HexDigits(good.size() - 3, 3) + "\t" + length,
        " CRC: " + crcBytesText(storedDamaged) + "\t" + crcBytesText(damagedCrc) + "   CRC Error !",
        first50(damaged),
        " 3\tTable Id: h50   Service Id: h0101\t257\tSecLength: h" + HexDigits(good.size() - 3, 3) + "\t" + length,
        " CRC: Not checked - Packets of Section not found !",
        first50(cut),
        " ",
        " Comment:"};
    EXPECT_EQ(lines, want);
}

TEST(EitSectionList, LongestSectionWithThousands)
{
    // The longest section_length, 4095: fifteen events of 262 bytes and one of 150.
    Bytes all = eitEvent(0, kAnnexStart, {0, 0, 0}, 0, false, shortEvent(128, 'p'));
    for (uint16_t i = 1; i <= 15; ++i)
        all = cat(all, eitEvent(i, kAnnexStart, {0, 0, 0}, 0, false, shortEvent(240, 'q')));
    const Bytes s = LongSection{0x60, 0x4D2A, 0, true, 0, 0, eitBody(1, 2, 0, 0x60, all)}.bytes();
    ASSERT_EQ(s.size(), 3u + 4095u);
    const auto packets = sectionPackets(kEitPid, s);
    // 183 + 21 × 184 = 4047 bytes fit in 22 packets, so the last 51 bytes need a 23rd.
    ASSERT_EQ(packets.size(), 23u);
    ReportLineList lines;
    EitSectionListOfSlot(slotBytes(packets), 1, lines);
    ASSERT_GT(lines.size(), 6u);
    // Values over 999 are printed with a space between thousands: 0x4D2A = 19754 appears as "19
    // 754" and 4095 as "4 095".
    EXPECT_EQ(lines[5], " 1\tTable Id: h60   Service Id: h4D2A\t19 754\tSecLength: hFFF\t4 095");
    EXPECT_EQ(lines[6].substr(lines[6].size() - 5), "   OK");
    const ReportLineList report = eitReport(packets);
    // The sixteenth event is numbered #16 and has id 15, because ids start at 0.
    EXPECT_TRUE(has(report, "\t#16  Event Identifier \t\t15\t 0x000F"));
    EXPECT_FALSE(has(report, kLoopPastSection));
}

namespace {

// The same MJD and BCD time as kAnnexStart, used here as a TDT/TOT UTC field.
const Bytes kUtc{0xC0, 0x79, 0x12, 0x45, 0x00};

ReportLineList timeReport(const std::vector<Packet>& packets, int channel = 3)
{
    ReportLineList lines;
    TdtTotReportOfSlot(slotBytes(packets), channel, lines);
    return lines;
}

Bytes twoRegions()
{
    // Each region is 13 bytes, so the descriptor is 2 + 26 = 28 bytes; this is the Descriptor Loop
    // Length the TOT tests expect.
    return descriptor(0x58, cat(localTimeRegion("DEU", 0, false, 0x0100, {0xC0, 0x79, 0x01, 0x00, 0x00}, 0x0200),
                                localTimeRegion("FRA", 1, true, 0x0030, {0xC0, 0x7A, 0x02, 0x30, 0x00}, 0x0100)));
}

} // namespace

TEST(TdtTotReport, TdtAloneLineByLine)
{
    // The TDT is the only table in the slot, so the TOT block below shows zeros and the "not
    // found" CRC text.
    const ReportLineList lines = timeReport(sectionPackets(kTimePid, tdtSection(kUtc), 0, {}, 4));
    // Each dash run is 52 characters long on either side of the channel label.
    const std::string dashes(52, '-');
    EXPECT_EQ(lines[0], "\tTDT - Time and Date Table Analyzer < and > Time Offset Table - TOT Analyzer");
    EXPECT_EQ(lines[1], "\t" + dashes + " Channel   3 " + dashes);
    EXPECT_EQ(lines[3], " Sample Size \t\t\t1 packets");
    // The label carries no value after its tabs in these reports.
    EXPECT_EQ(lines[4], " Number of Sections \t\t\t");
    const ReportLineList tdt = joinedLines({{" ____________________________ TDT Analyzer ____________________________",
                             " ",
                             " Number of TDT in the sample \t1",
                             " Pointer \t\t\t\t0\t 0x00",
                             " Table Identifier \t\t\t112\t 0x70\tTime Date Section",
                             " Section Syntax Indicator \t\t0",
                             " Reversed Bit (1)   \t\t\t1",
                             " Reversed Bits (11) \t\t\t3",
                             " Section Length \t\t\t5\t 0x005",
                             " ",
                             " UTC Time (5 bytes - hexa) \t\tC0 79 12 45 00",
                             " ",
                         },
                         octoberDate("", "12 : 45 : 00"), {
                             " ",
                             " ____________________________ TOT Analyzer ____________________________",
                             " ",
                             " Number of TOT in the sample \t0",
                             " Pointer \t\t\t\t0\t 0x00",
                             " Table Identifier \t\t\t0\t 0x00",
                             " Section Syntax Indicator \t\t0",
                             " Reversed Bit (1)   \t\t\t0",
                             " Reversed Bits (11) \t\t\t0",
                             " Section Length \t\t\t0\t 0x000",
                             " ",
                             " ",
                             " Section CRC 32 \t\t\tNot checked - Section not found in the Sample !",
                             " ",
                             " ",
                             " Time analyzer",
                             " ",
                             " UTC Time in TDT-TOT  (in the TS sample)",
                             " ",
                             " 1\tYear: 1993,  Mounth: 10 - Oktober,  Day 13 - Wednesday,  Week 41,  "
                             "Time (h:m:s)  12 : 45 : 00",
                             " ",
                             " ",
                             " Comment:"}});
    EXPECT_EQ(blockFrom(lines, tdt.front(), tdt.size()), tdt);
    EXPECT_TRUE(has(lines, " Table Identifier (in the sample) \t0x70\t"));
}

TEST(TdtTotReport, TotWithTwoRegionsOverTwoPackets)
{
    const Bytes tot = totSection(kUtc, twoRegions());
    // A pointer of 160 leaves 23 section bytes in the start packet.
    auto packets = sectionPackets(kTimePid, tot, 160, {}, 7);
    ASSERT_EQ(packets.size(), 2u);
    const ReportLineList lines = timeReport(packets);

    const ReportLineList head = joinedLines({{" Number of TOT in the sample \t1",
                              " Pointer \t\t\t\t160\t 0xA0",
                              " Table Identifier \t\t\t115\t 0x73\tTime Offset Section",
                              " Section Syntax Indicator \t\t0",
                              " Reversed Bit (1)   \t\t\t1",
                              " Reversed Bits (11) \t\t\t3",
                              " Section Length \t\t\t" + std::to_string(tot.size() - 3) + "\t 0x0" +
                                  HexDigits(tot.size() - 3, 2),
                              " ",
                              " UTC Time (5 bytes - hexa) \t\tC0 79 12 45 00",
                              " ",
                          },
                          octoberDate("", "12 : 45 : 00"), {
                              " ",
                              " Descriptor Loop Length \t\t28\t 0x01C"}});
    EXPECT_EQ(blockFrom(lines, head.front(), head.size()), head);
    EXPECT_TRUE(has(lines, "\tCountry Code \t\tDEU"));
    EXPECT_TRUE(has(lines, "\tCountry Code \t\tFRA"));
    EXPECT_TRUE(has(lines, "\tCountry Region Id \t\t1"));
    // The FRA region's next offset of 0x0100 appears as 01:00.
    EXPECT_TRUE(has(lines, "\tNext Time Offset \t\t01:00   (hour:min)"));
    const uint32_t crc = crc32(Bytes(tot.begin(), tot.end() - 4));
    EXPECT_TRUE(has(lines, " Section CRC 32 \t\t\t" + crcBytesText(crc) + "   Correct"));
    EXPECT_TRUE(has(lines, " 1\tYear: 1993,  Mounth: 10 - Oktober,  Day 13 - Wednesday,  Week 41,  Time (h:m:s)  "
                           "12 : 45 : 00"));
    EXPECT_TRUE(has(lines, " 2\t---- UTC Time Data not found ----"));
    EXPECT_FALSE(has(lines, kLoopPastSection));
    EXPECT_FALSE(has(lines, kSectionPacketsMissing));
}

TEST(TdtTotReport, HeaderBlockInEvenAndOddHours)
{
    // Byte 5 of a TDT or TOT is the BCD hour of its UTC time: its low bit is clear in an even hour.
    for (uint8_t hour : {0x12, 0x13})
        for (const Bytes& section : {tdtSection({0xC0, 0x79, hour, 0x45, 0x00}),
                                     totSection({0xC0, 0x79, hour, 0x45, 0x00}, twoRegions())}) {
            // The trace names the table id and hour, so a failure shows which of the four runs
            // broke.
            SCOPED_TRACE(HexDigits(section[0], 2) + " at " + HexDigits(hour, 2));
            const ReportLineList lines = timeReport(sectionPackets(kTimePid, section, 0, {}, 4));
            ASSERT_GT(lines.size(), 8u);
            // The transport header lines stay at indexes 5, 6 and 8 whatever the hour byte's low
            // bit.
            EXPECT_EQ(lines[5], " Transport Error Indicator \t\t0 - OK");
            EXPECT_EQ(lines[6], " Payload Unit Start Indicator \t\t1 - OK");
            EXPECT_EQ(lines[8], " Packet Identifier - PID \t\t20\t  0x0014");
        }
}

TEST(TdtTotReport, TableIdListLines)
{
    auto slotOf = [](int starts) {
        std::vector<Packet> packets;
        for (int i = 0; i < starts; ++i) {
            // Even starts are TDTs and odd starts TOTs. Each section fits in one packet, so only
            // p[0] is kept.
            const Bytes s = i % 2 ? totSection(kUtc, {}) : tdtSection(kUtc);
            auto p = sectionPackets(kTimePid, s, 0, {}, static_cast<uint8_t>(i));
            packets.push_back(p[0]);
        }
        return packets;
    };
    const std::string six = "0x70\t0x73\t0x70\t0x73\t0x70\t0x73\t";
    const ReportLineList sixLines = timeReport(slotOf(6));
    // Six ids fill one line; the blank line after it shows nothing wraps.
    EXPECT_EQ(blockFrom(sixLines, " Table Identifier (in the sample) \t" + six, 2),
              (ReportLineList{" Table Identifier (in the sample) \t" + six, " "}));
    const ReportLineList sevenLines = timeReport(slotOf(7));
    // The seventh id goes on a continuation line indented with four tabs.
    EXPECT_EQ(blockFrom(sevenLines, " Table Identifier (in the sample) \t" + six, 3),
              (ReportLineList{" Table Identifier (in the sample) \t" + six, "\t\t\t\t0x70\t", " "}));
    // Starts 0, 2, 4 and 6 are TDTs, and 1, 3 and 5 are TOTs.
    EXPECT_TRUE(has(sevenLines, " Number of TDT in the sample \t4"));
    EXPECT_TRUE(has(sevenLines, " Number of TOT in the sample \t3"));
    EXPECT_TRUE(has(sevenLines, " 7\tYear: 1993,  Mounth: 10 - Oktober,  Day 13 - Wednesday,  Week 41,  Time (h:m:s)  "
                                "12 : 45 : 00"));
    // A packet that starts no section adds no entry, and no line at all when none does.
    const ReportLineList none = timeReport({packetHeader(kTimePid, false, 0)});
    EXPECT_EQ(std::count_if(none.begin(), none.end(),
                            [](const std::string& l) { return l.find("Table Identifier (in") != std::string::npos; }),
              0);
}

TEST(TdtTotReport, EmptyTruncatedAndDamagedTimes)
{
    // An empty slot still produces every heading, with zero counts.
    const ReportLineList empty = timeReport({});
    EXPECT_EQ(empty[4], " Number of Sections \t\t\t");
    EXPECT_TRUE(has(empty, " Number of TDT in the sample \t0"));
    EXPECT_TRUE(has(empty, " Number of TOT in the sample \t0"));
    EXPECT_EQ(empty.back(), " Comment:");

    Bytes tot = totSection(kUtc, twoRegions());
    // With a pointer of 178, only 5 section bytes fit in the first packet: the table id, the two
    // length bytes and 2 of the 5 UTC bytes. Dropping the second packet leaves no complete UTC
    // time.
    auto cut = sectionPackets(kTimePid, tot, 178, {}, 0);
    cut.pop_back();
    const ReportLineList truncated = timeReport(cut);
    EXPECT_TRUE(has(truncated, kSectionPacketsMissing));
    EXPECT_TRUE(has(truncated, " Section CRC 32 \t\t\tNot checked - Section not found in the Sample !"));
    EXPECT_TRUE(has(truncated, " 1\t---- UTC Time Data not found ----"));

    // The section holds 5 UTC bytes, the loop length, 28 descriptor bytes and the CRC_32:
    // a loop longer than 28 bytes runs into the CRC_32.
    const struct {
        const char* name;
        uint8_t loopLength;
        const char* line;
        bool past;
    } loops[] = {{"36 bytes past the end", 0x40, " Descriptor Loop Length \t\t64\t 0x040", true},
                 {"4 bytes past the end", 32, " Descriptor Loop Length \t\t32\t 0x020", true},
                 {"1 byte past the end", 29, " Descriptor Loop Length \t\t29\t 0x01D", true},
                 {"up to the CRC_32", 28, " Descriptor Loop Length \t\t28\t 0x01C", false}};
    for (const auto& l : loops) {
        SCOPED_TRACE(l.name);
        Bytes longLoop = totSection(kUtc, twoRegions());
        // Byte 9 is the low byte of descriptors_loop_length, after the table id, 2 length bytes, 5
        // UTC bytes and byte 8's reserved and high length bits.
        longLoop[9] = l.loopLength;
        const ReportLineList past = timeReport(sectionPackets(kTimePid, longLoop));
        EXPECT_TRUE(has(past, l.line));
        EXPECT_EQ(has(past, kLoopPastSection), l.past);
        // A loop that overruns is not decoded, so the region lines appear only when it fits.
        EXPECT_EQ(has(past, "\tCountry Code \t\tDEU"), !l.past);
    }

    // Hour 23 is valid, but minute 60 is out of range and seconds 0x0F are not BCD.
    const ReportLineList badTime = timeReport(sectionPackets(kTimePid, tdtSection({0xC0, 0x79, 0x23, 0x60, 0x0F})));
    EXPECT_TRUE(has(badTime, " Time ( hour : min : sec ) \t\t23 : 60 : 0F Data Error !"));
    EXPECT_TRUE(has(badTime, " 1\tYear: 1993,  Mounth: 10 - Oktober,  Day 13 - Wednesday,  Week 41,  Time (h:m:s)  "
                             "23 : 60 : 0F  Data Error !"));
}

TEST(MjdUtc, AnnexExamplesAndDamagedValues)
{
    struct Case {
        uint8_t high, low, hour, minute, second;
        ReportLineList report;
        std::string text;
    } cases[] = {
        {0xC0, 0x79, 0x12, 0x45, 0x00,
         octoberDate("", "12 : 45 : 00"),
         "Year: 1993,  Mounth: 10 - Oktober,  Day 13 - Wednesday,  Week 41,  Time (h:m:s)  12 : 45 : 00"},
        // MJD 45218: 6 September 1982, a Monday.
        {0xB0, 0xA2, 0x23, 0x59, 0x59,
         {" Year \t\t\t\t1982", " Mounth \t\t\t\t9 - September", " Day \t\t\t\t6 - Monday", " Week \t\t\t\t36",
          " Time ( hour : min : sec ) \t\t23 : 59 : 59"},
         "Year: 1982,  Mounth: 9 - September,  Day 6 - Monday,  Week 36,  Time (h:m:s)  23 : 59 : 59"},
        {0xC0, 0x79, 0x24, 0x00, 0x00,
         octoberDate("", "24 : 00 : 00 Data Error !"),
         "Year: 1993,  Mounth: 10 - Oktober,  Day 13 - Wednesday,  Week 41,  Time (h:m:s)  24 : 00 : 00  Data Error !"},
        {0xC0, 0x79, 0x0A, 0x00, 0x00, {}, "Time (h:m:s)  0A : 00 : 00  Data Error !"},
        {0xC0, 0x79, 0x00, 0x5F, 0x00, {}, "Time (h:m:s)  00 : 5F : 00  Data Error !"},
        {0xC0, 0x79, 0x00, 0x00, 0x60, {}, "Time (h:m:s)  00 : 00 : 60  Data Error !"},
        {0xC0, 0x79, 0xF0, 0x00, 0x00, {}, "Time (h:m:s)  F0 : 00 : 00  Data Error !"},
    };
    for (const auto& c : cases) {
        ReportLineList lines;
        // Both functions take seconds before minutes, after the output argument.
        MjdUtcReport(c.high, c.low, c.hour, lines, c.second, c.minute);
        // The text starts non-empty, so the check below shows the conversion appends rather than
        // replacing.
        std::string text = "prefix ";
        MjdUtcToText(c.high, c.low, c.hour, text, c.second, c.minute);
        // An empty expected report means only the text form is checked for that case.
        if (!c.report.empty()) {
            EXPECT_EQ(lines, c.report) << c.text;
        }
        EXPECT_EQ(text.rfind("prefix ", 0), 0u);
        EXPECT_TRUE(text.ends_with(c.text)) << text;
    }
    // MJD 0 (17 November 1858) lies before the first day the conversion covers: no month.
    ReportLineList lines;
    MjdUtcReport(0, 0, 0, lines, 0, 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], " Mounth \t\t\t\t-1 Data Error !");
    // " - Wednesday" is 12 characters long, so this checks only how the day line ends.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 12), " - Wednesday");
    std::string text;
    MjdUtcToText(0, 0, 0, text, 0, 0);
    EXPECT_NE(text.find(",  Mounth: Data Error !,  Day "), std::string::npos) << text;
}
