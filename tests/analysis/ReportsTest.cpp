#include <gtest/gtest.h>

#include <random>

#include "PsiBuilders.h"
#include "ReportLines.h"
#include "analysis/Cat.h"
#include "analysis/Descriptors.h"
#include "analysis/Pat.h"
#include "analysis/Pmt.h"
#include "analysis/PsiCapture.h"
#include "analysis/ReportFormat.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

using namespace build;

namespace {

constexpr int64_t kDay = int64_t{45000} * 86400000 * 200000;

struct Lab {
    TKXnet k;
    Capture capture{9};
    explicit Lab(int channel = 9)
    {
        CreateKXnetBuffers(k);
        k.Channel = channel;
    }
    // Slot packets 4 ms apart, read back and unpacked as a full capture.
    void slot(int s, const std::vector<Packet>& packets) { capture.setSlot(s, packets, 11, kDay, 4 * 200000); }
    void unpack()
    {
        capture.setSlot(127, {}, 0, 0, 0);
        capture.load(k, 1024);
        UnpackPsiSample(k);
    }
};

int64_t slotStart(int s) { return s * psi::kSlotBytes; }

Bytes patSection()
{
    return LongSection{0x00, 0x0001, 3, true, 0, 0, cat(patEntry(0, 0x10), patEntry(0x65, 0x1000))}.bytes();
}

std::string crcText(const Bytes& section)
{
    const uint32_t crc = crc32(Bytes(section.begin(), section.end() - 4));
    return HexDigits(crc >> 24, 2) + " " + HexDigits((crc >> 16) & 0xFF, 2) + " " + HexDigits((crc >> 8) & 0xFF, 2) +
           " " + HexDigits(crc & 0xFF, 2);
}

} // namespace

TEST(PatReport, SingleSectionPatLineByLine)
{
    Lab lab;
    const Bytes pat = patSection();
    lab.slot(0, repeated(0, {pat}));
    lab.unpack();
    ReportLineList lines{"old line"};
    PatReport(lab.k, lines, 0, 6016);
    std::string arrival;
    FormatTicksDateTime(arrival, kDay);
    const ReportLineList want{
        "\t\t\tPAT - Program Association Table Analyzer",
        "\t\t\t----------------------- Channel   9 -----------------------",
        " ",
        " Sample Size \t\t\t32 packets",
        " Number of Section(s) \t\t1 (Section(s) is (are) in the Sample - OK)",
        " Transport Error Indicator \t\t0 - OK",
        " Payload Unit Start Indicator \t\t1 - OK",
        " Transport Priority \t\t\t0",
        " Packet Identifier - PID \t\t0\t  0x0000",
        " Transport Scrambling Control \t\t0 - Not Scrambled",
        " Adaptation Field Control \t\t1",
        " Number of Continuity Counter Errors \t0\tCC: 0 1 2 3 4 5 6 7 8 9 A B C D E F 0 1 2 3 4 5 6  ...",
        " ",
        " ____________________________ Section #0 ____________________________",
        " ",
        " Pointer \t\t\t\t0\t 0x00",
        " Table Identifier \t\t\t0\t 0x00",
        " Section Syntax Indicator \t\t1",
        " Zero Bit (0) \t\t\t0",
        " Reversed Bits \t\t\t3",
        " Section Length \t\t\t17\t 0x011",
        " Transport Stream Identifier \t\t1\t 0x0001",
        " Reversed Bits \t\t\t3",
        " Version Number \t\t\t3\t 0x03",
        " Current - Next Indicator \t\t1",
        " Section Number \t\t\t0\t 0x00",
        " Last Section Number \t\t0\t 0x00",
        " ",
        " \tProgram Number \t\tPMT PID",
        " 1\t0\t 0x0000\t\t16\t 0x0010\t Network PID",
        " 2\t101\t 0x0065\t\t4096\t 0x1000",
        " ",
        " Section CRC 32 \t\t\t" + crcText(pat) + "   Correct",
        "",
        " Table Section (hexa):  ",
        " 00\tB0\t11\t00\t01\tC7\t00\t00",
        " 00\t00\tE0\t10\t00\t65\tF0\t00",
        " " + HexDigits(pat[16], 2) + "\t" + HexDigits(pat[17], 2) + "\t" + HexDigits(pat[18], 2) + "\t" +
            HexDigits(pat[19], 2) + "\t00\t00\t00\t00",
        " ",
        " ",
        " PAT Repetition Time \t\t4 ms",
        " Section Arrivel Time \t\t" + arrival,
        " ",
        " Comment:",
    };
    EXPECT_EQ(lines, want);
}

TEST(PatReport, ChannelTextAndEmptySlot)
{
    Lab lab(10);
    lab.unpack();
    ReportLineList lines;
    PatReport(lab.k, lines, 0, 6016);
    EXPECT_EQ(lines[1], "\t\t\t----------------------- Channel 10 -----------------------");
    EXPECT_EQ(lines[4], " Section not found in the Sample ! ");
    EXPECT_EQ(lines[5], " Number of Section(s) \t\t0 - Section Error found ! (Small Sample or false Packets)");
    EXPECT_EQ(lines[7], " Payload Unit Start Indicator \t\t0 - False");
    EXPECT_TRUE(has(lines, " Section not found ! ><><><><><><><><><><><><><><><><><><><><><"));
    EXPECT_TRUE(has(lines, " PAT Repetition Time \t\tNo data"));
    EXPECT_EQ(countOf(lines, "Section #"), 0u);
}

TEST(TsHeaderReport, ContinuityCounterCheck)
{
    struct Case {
        const char* name;
        uint16_t pid;
        std::vector<uint8_t> counters;
        std::vector<bool> noPayload;
        std::string line;
    } cases[] = {
        {"two clean runs",
         0x20,
         {},
         {},
         " Number of Continuity Counter Errors \t0\tCC: 0 1 2 3 4 5 6 7 8 9 A B C D E F 0 1 2 3 4 5 6  ..."},
        {"one repeated counter",
         0x20,
         {0, 1, 2, 2, 3, 4},
         {},
         " Number of Continuity Counter Errors \t1\tCC: 0 1 2 2 3 4  ..."},
        {"a jump", 0x20, {0, 1, 5, 6}, {}, " Number of Continuity Counter Errors \t1\tCC: 0 1 5 6  ..."},
        {"packet without payload keeps the counter",
         0x20,
         {0, 1, 1, 2},
         {false, false, true, false},
         " Number of Continuity Counter Errors \t0\tCC: 0 1 1 2  ..."},
        {"error on the SDT PID",
         0x11,
         {3, 4, 4, 5},
         {},
         " Number of Continuity Counter Errors \tNot tested (more than one Table Id may be on this PID)"},
        {"clean on the NIT PID", 0x10, {3, 4, 5}, {}, " Number of Continuity Counter Errors \t0\tCC: 3 4 5  ..."},
    };
    for (const auto& c : cases) {
        const Bytes section = LongSection{0x42, 1, 0, true, 0, 0, {}}.bytes();
        std::vector<Packet> packets;
        const size_t n = c.counters.empty() ? 32 : c.counters.size();
        for (size_t i = 0; i < n; ++i) {
            const uint8_t cc = c.counters.empty() ? static_cast<uint8_t>(i) : c.counters[i];
            const bool payload = c.noPayload.empty() || !c.noPayload[i];
            Packet p = packetize(c.pid, {section}, cc)[0];
            if (!payload)
                p[3] = static_cast<uint8_t>(0x20 | cc);
            packets.push_back(p);
        }
        Lab lab;
        MemStream sample = sampleOf(packets);
        lab.k.PsiSample.seek(0);
        lab.k.PsiSample.write(sample.data(), sample.size());
        ReportLineList lines;
        TsHeaderReport(lab.k, lines, 0, static_cast<int64_t>(n) * 188);
        EXPECT_EQ(lines[8], c.line) << c.name;
        if (c.pid == 0x11) {
            EXPECT_EQ(lines[9], " Continuity Counter in the first packet \t3\t 0x3") << c.name;
        }
    }
}

TEST(PmtReport, ProgramAndStreamLoopsWithDescriptors)
{
    Lab lab;
    const Bytes programInfo = descriptor(0x09, {0x0B, 0x00, 0xE1, 0x23});
    const Bytes body = cat(cat(cat(pmtBody(0x100, programInfo), pmtStream(0x02, 0x100, descriptor(0x52, {0x01}))),
                               pmtStream(0x03, 0x101, descriptor(0x0A, {'e', 'n', 'g', 0x00}))),
                           pmtStream(0x06, 0x102, {}));
    const Bytes pmt = LongSection{0x02, 0x0065, 7, true, 0, 0, body}.bytes();
    lab.slot(8, repeated(0x1000, {pmt}));
    // Slot 9 holds nothing; slot 10 another table (NIT other), which is no PMT to report.
    lab.slot(10, repeated(0x0010, {LongSection{0x41, 0x0001, 1, true, 0, 0, Bytes(8, 0xF0)}.bytes()}));
    lab.unpack();
    ReportLineList lines;
    std::vector<std::string> status;
    PmtReport(lab.k, lines, slotStart(8), slotStart(11), [&](const std::string& s) { status.push_back(s); });
    EXPECT_EQ(status, (std::vector<std::string>{"PMT Analyzer working.         Please wait ...", "Comment:"}));
    EXPECT_EQ(lines[1], "\t\t\t------------------ Channel   9 ------------------");
    EXPECT_EQ(lines[3], "\t\t\t<<<<< PMT - 1 >>>>>");
    EXPECT_TRUE(has(lines, "\t\t\t<<<<< PMT - 2 >>>>>"));
    EXPECT_FALSE(has(lines, "\t\t\t<<<<< PMT - 3 >>>>>"));
    EXPECT_FALSE(has(lines, " Table Identifier \t\t\t65\t 0x41"));
    EXPECT_TRUE(has(lines, " Service (Program) Identifier \t\t101\t 0x0065"));
    EXPECT_TRUE(has(lines, " Zero \t\t\t\t0"));
    EXPECT_TRUE(has(lines, " Reversed Bits (11) \t\t\t3"));
    const ReportLineList head = blockFrom(lines, " Reserved Bits (111) \t\t7\t 0x7", 4);
    EXPECT_EQ(head, (ReportLineList{" Reserved Bits (111) \t\t7\t 0x7", " PCR PID \t\t\t256\t 0x0100",
                                 " Reserved Bits (1111) \t\t15\t 0xF", " Program Info Length \t\t6\t 0x006"}));
    EXPECT_TRUE(has(lines, "\tCA System Identifier \t\t2816\t 0x0B00"));
    const ReportLineList video = blockFrom(lines, " #1 Stream Type \t\t\t2\t 0x02\th02  ITU-T Rec. H.262 Video Stream", 5);
    EXPECT_EQ(video, (ReportLineList{" #1 Stream Type \t\t\t2\t 0x02\th02  ITU-T Rec. H.262 Video Stream",
                                  " Reserved Bits (111) \t\t7\t 0x7", " Elementary Stream PID \t\t256\t 0x0100",
                                  " Reserved Bits (1111) \t\t15\t 0xF", " ES Info Length \t\t\t3\t 0x003"}));
    EXPECT_TRUE(has(lines, "\tComponent Tag   \t\t1\t 0x01"));
    EXPECT_TRUE(has(lines, " #2 Stream Type \t\t\t3\t 0x03\th03  ISO/IEC 11172 Audio Stream "));
    EXPECT_TRUE(has(lines, "\tLanguage Code \t\teng\tAudio Type: 0"));
    const ReportLineList third =
        blockFrom(lines, " #3 Stream Type \t\t\t6\t 0x06\th06  ITU-T Rec. H.222.0 Private Data", 6);
    ASSERT_EQ(third.size(), 6u);
    EXPECT_EQ(third[5], " Number of Descriptors \t\t0 (Descriptor not found)");
    EXPECT_TRUE(has(lines, " Section CRC 32 \t\t\t" + crcText(pmt) + "   Correct"));
    EXPECT_TRUE(has(lines, " PMT Repetition Time \t\t4 ms"));
    EXPECT_TRUE(has(lines, " Section not found ! ><><><><><><><><><><><><><><><><><><><><><"));
    EXPECT_TRUE(has(lines, " PMT Repetition Time \t\tNo data"));
    EXPECT_EQ(lines.back(), " Comment:");
}

TEST(PmtReport, NoSlotsGiveTheCountLineOnly)
{
    Lab lab(12);
    ReportLineList lines;
    PmtReport(lab.k, lines, slotStart(8), slotStart(8));
    EXPECT_EQ(lines, (ReportLineList{"\t\t\tPMT - Program Map Table Analyzer",
                                  "\t\t\t------------------ Channel 12 ------------------", " ",
                                  " Number of Services (in the PAT) = 0", " Comment:"}));
}

TEST(PmtReport, LoopLengthsPastTheSectionAreMarkedAndStopAtItsEnd)
{
    // program_info_length claims 40 bytes where the section holds 6 before its CRC.
    Bytes body = pmtBody(0x100, descriptor(0x09, {0x0B, 0x00, 0xE1, 0x23}));
    body[3] = 40;
    Bytes pmt = LongSection{0x02, 0x0065, 7, true, 0, 0, body}.bytes();
    const PmtSection decoded = DecodePmtSection(pmt);
    EXPECT_TRUE(decoded.programInfoPastSection);
    EXPECT_EQ(decoded.programDescriptors.size(), 6u);
    EXPECT_TRUE(decoded.streams.empty());
}

TEST(CatReport, ConditionalAccessTable)
{
    Lab lab;
    const Bytes catSection =
        LongSection{0x01, 0xFFFF, 2, true, 0, 0, descriptor(0x09, {0x0B, 0x00, 0xE1, 0x23})}.bytes();
    lab.slot(1, repeated(0x0001, {catSection}));
    lab.unpack();
    ReportLineList lines;
    CatReport(lab.k, lines, slotStart(1), slotStart(2));
    EXPECT_EQ(lines[0], "\t\t\tCAT - Conditional Access Table Analyzer");
    EXPECT_EQ(lines[1], "\t\t\t---------------------- Channel   9 ----------------------");
    EXPECT_EQ(lines[8], " Packet Identifier - PID \t\t1\t  0x0001");
    EXPECT_TRUE(has(lines, " Table Identifier \t\t\t1\t 0x01\tCAT - Conditional Access Section"));
    EXPECT_TRUE(has(lines, " Zero Bit (0)         \t\t\t0"));
    EXPECT_TRUE(has(lines, " Reserved Bytes (0xFFFF)\t\t65535\t 0xFFFF"));
    EXPECT_EQ(countOf(lines, " Reversed Bits (11) \t\t\t3"), 2u);
    EXPECT_TRUE(has(lines, "\tCA PID \t\t\t291\t 0x0123"));
    EXPECT_TRUE(has(lines, " Section CRC 32 \t\t\t" + crcText(catSection) + "   Correct"));
    EXPECT_TRUE(has(lines, " CAT Repetition Time \t\t4 ms"));
    EXPECT_EQ(lines.back(), " Comment:");

    Lab empty;
    empty.unpack();
    CatReport(empty.k, lines, slotStart(1), slotStart(2));
    EXPECT_TRUE(has(lines, " Section not found ! ><><><><><><><><><><><><><><><><><><><><><"));
    EXPECT_EQ(countOf(lines, "Repetition Time"), 0u);
}

TEST(Reports, StreamMadeByFfmpegShowsWhatFfprobeSays)
{
    // First PAT, PMT and SDT packets of a two-program stream made by
    //   ffmpeg ... -program title=One:program_num=101:st=0:st=1 -program title=Two:program_num=202:st=2:st=3 -f mpegts
    // (stuffing bytes cut). ffprobe -show_programs: program 101, PMT PID 4096, PCR PID 256, streams 0x100 (MPEG-2
    // video) and 0x101 (MP2 audio); program 202, PMT PID 4097, PCR PID 258, streams 0x102 and 0x103.
    auto packetOf = [](const std::string& hex) {
        Packet p;
        p.fill(0xFF);
        const Bytes b = fromHex(hex);
        std::copy(b.begin(), b.end(), p.begin());
        return p;
    };
    const Packet pat = packetOf("474000100000b0110001c100000065f00000caf001d10aca00");
    const Packet pmt1 = packetOf("475000100002b0170065c10000e100f00002e100f00003e101f0005b6a5f9f");
    const Packet pmt2 = packetOf("475001100002b01700cac10000e102f00002e102f00003e103f0004ed99179");
    const Packet sdt =
        packetOf("474011100042f0320001c10000ff01ff0065fc800e480c010646466d706567034f6e6500cafc800e480c010646466d"
                 "7065670354776f50ea9155");
    Lab lab;
    lab.slot(0, std::vector<Packet>(32, pat));
    lab.slot(8, std::vector<Packet>(32, pmt1));
    lab.slot(9, std::vector<Packet>(32, pmt2));
    lab.unpack();

    ReportLineList lines;
    PatReport(lab.k, lines, 0, 6016);
    EXPECT_TRUE(has(lines, " 1\t101\t 0x0065\t\t4096\t 0x1000"));
    EXPECT_TRUE(has(lines, " 2\t202\t 0x00CA\t\t4097\t 0x1001"));
    EXPECT_EQ(countOf(lines, "   Correct"), 1u);

    PmtReport(lab.k, lines, slotStart(8), slotStart(10));
    for (const char* line : {" Service (Program) Identifier \t\t101\t 0x0065", " PCR PID \t\t\t256\t 0x0100",
                             " Elementary Stream PID \t\t256\t 0x0100", " Elementary Stream PID \t\t257\t 0x0101",
                             " Service (Program) Identifier \t\t202\t 0x00CA", " PCR PID \t\t\t258\t 0x0102",
                             " Elementary Stream PID \t\t258\t 0x0102", " Elementary Stream PID \t\t259\t 0x0103"})
        EXPECT_TRUE(has(lines, line)) << line;
    EXPECT_EQ(countOf(lines, " #1 Stream Type \t\t\t2\t 0x02"), 2u);
    EXPECT_EQ(countOf(lines, " #2 Stream Type \t\t\t3\t 0x03"), 2u);
    EXPECT_EQ(countOf(lines, "   Correct"), 2u);

    // The SDT's first service loop: service 101 with its service descriptor.
    const Bytes loop(sdt.begin() + 21, sdt.begin() + 21 + 14);
    ReportLineList service;
    DecodeDescriptorLoop(loop, service);
    EXPECT_TRUE(has(service, "\tService Type    \t\t1\tDigital Television Service"));
    EXPECT_TRUE(has(service, "\tService Provider Name    \t\tFFmpeg"));
    EXPECT_TRUE(has(service, "\tService Name \t\t\tOne"));
}

TEST(Reports, FullCaptureDecodesEveryTable)
{
    Lab lab(3);
    const int programs = 110;
    fullCapture(programs).load(lab.k, 1024);
    UnpackPsiSample(lab.k);

    ReportLineList lines;
    PatReport(lab.k, lines, 0, 6016);
    const auto programLines = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.size() > 2 && l[0] == ' ' && std::isdigit(static_cast<unsigned char>(l[1])) &&
               l.find("\t\t") != std::string::npos;
    });
    EXPECT_EQ(programLines, programs + 1); // the network PID and every PMT
    EXPECT_TRUE(has(lines, " 111\t365\t 0x016D\t\t4205\t 0x106D"));
    EXPECT_EQ(countOf(lines, "   Correct"), 1u);

    CatReport(lab.k, lines, slotStart(1), slotStart(2));
    EXPECT_EQ(countOf(lines, "   Correct"), 1u);

    PmtReport(lab.k, lines, slotStart(kFirstPmtSlot), slotStart(kFirstPmtSlot + programs));
    EXPECT_EQ(countOf(lines, "   Correct"), static_cast<size_t>(programs));
    EXPECT_EQ(countOf(lines, "CRC Error"), 0u);
    EXPECT_EQ(countOf(lines, " PMT Repetition Time \t\t"), static_cast<size_t>(programs));
    EXPECT_TRUE(has(lines, " PCR PID \t\t\t692\t 0x02B4")); // program 109: 0x100 + 4 x 109

    AssembleSections(lab.k.PsiSample, lab.k.SectionImage, slotStart(3), 3, slotStart(4));
    EXPECT_EQ(ImageStatus(lab.k.SectionImage), 1u);
    EXPECT_EQ(SectionCountOfImage(lab.k.SectionImage), 3);
    for (int s = 0; s < 3; ++s) {
        ReportLineList crc;
        MemStream work;
        SectionCrcReport(lab.k.SectionImage, work, s, crc);
        EXPECT_NE(crc[0].find("   Correct"), std::string::npos) << s;
    }
}

TEST(Reports, DamagedCapturesNeverCrash)
{
    Lab lab(3);
    fullCapture(20).load(lab.k, 1024);
    UnpackPsiSample(lab.k);
    const Bytes clean(lab.k.PsiSample.data(), lab.k.PsiSample.data() + psi::kCaptureSampleBytes);
    std::mt19937 rng(2024);
    const int slots[] = {0, 1, 3, 8, 9};
    for (int round = 0; round < 300; ++round) {
        std::copy(clean.begin(), clean.end(), lab.k.PsiSample.data());
        const int slot = slots[rng() % 5];
        uint8_t* base = lab.k.PsiSample.data() + slotStart(slot);
        if (round % 3 == 0) {
            // Truncated: the slot ends in zeros from a random byte on.
            std::fill(base + rng() % 6016, base + 6016, 0);
        } else {
            for (int flips = 1 + static_cast<int>(rng() % 40); flips > 0; --flips)
                base[rng() % 6016] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        ReportLineList lines;
        PatReport(lab.k, lines, slotStart(slot), slotStart(slot + 1));
        CatReport(lab.k, lines, slotStart(slot), slotStart(slot + 1));
        PmtReport(lab.k, lines, slotStart(slot), slotStart(slot + 1));
        for (int s = 0; s < SectionCountOfImage(lab.k.SectionImage); ++s) {
            MemStream work;
            SectionCrcReport(lab.k.SectionImage, work, s, lines);
        }
        EXPECT_FALSE(lines.empty());
    }
}

TEST(ReportFormat, HexValuesArePaddedAndGrowWithTheValue)
{
    struct Case {
        uint64_t value;
        int digits;
        const char* hex;
    } cases[] = {
        {0, 1, "0"},
        {0, 2, "00"},
        {0x0A, 2, "0A"},
        {0x1FFF, 4, "1FFF"},
        {0x12345, 4, "12345"},
        {0x10, 0, "10"},
        {0xF, 3, "00F"},
        {UINT64_MAX, 2, "FFFFFFFFFFFFFFFF"},
        {0x8000000000000000u, 1, "8000000000000000"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        AppendHex(out, c.value, c.digits);
        EXPECT_EQ(out, std::string("x") + c.hex) << c.value;
        EXPECT_EQ(DecHex(c.value, c.digits), std::to_string(c.value) + "\t 0x" + c.hex) << c.value;
    }
    const std::vector<uint8_t> bytes{0x00, 0xAB, 0x7F};
    EXPECT_EQ(HexBytes(bytes), "00 AB 7F ");
    EXPECT_EQ(HexBytes(bytes, "\t"), "00\tAB\t7F\t");
}
