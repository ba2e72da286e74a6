#include <gtest/gtest.h>

#include "PsiBuilders.h"
#include "analysis/Descriptors.h"
#include "analysis/MjdUtc.h"

using build::Bytes;

namespace {

ReportLineList decode(const Bytes& loop)
{
    ReportLineList lines;
    DecodeDescriptorLoop(loop, lines);
    return lines;
}

// The lines behind the name line of the first descriptor, up to the loop end line.
ReportLineList fieldsOf(const Bytes& descriptor)
{
    const ReportLineList all = decode(descriptor);
    ReportLineList fields;
    bool afterName = false;
    for (const auto& l : all) {
        if (l == "\t_____________________________________")
            break;
        if (afterName)
            fields.push_back(l);
        if (l.rfind("\tDescriptor Name \t\t", 0) == 0)
            afterName = true;
    }
    return fields;
}

} // namespace

TEST(Descriptors, LoopShorterThanTwoBytesHasNoDescriptor)
{
    EXPECT_EQ(decode({}), ReportLineList{" Number of Descriptors \t\t0 (Descriptor not found)"});
    EXPECT_EQ(decode({0x52}), ReportLineList{" Number of Descriptors \t\t0 (Descriptor not found)"});
}

TEST(Descriptors, HeadDumpAndNameOfAnEmptyDescriptor)
{
    const ReportLineList want{" ",
                           "   >D1\tDescriptor Tag \t\t2\t 0x02",
                           " \tDescriptor Length \t\t0\t 0x00",
                           "\tDescriptor Info (hexa) \t",
                           "\tDescriptor Name \t\tVideo Stream Descriptor",
                           "\t_____________________________________"};
    EXPECT_EQ(decode({0x02, 0x00}), want);
}

TEST(Descriptors, SeventeenByteBodyDumpsInTwoLines)
{
    Bytes d{0x05, 17};
    for (int i = 0; i < 17; ++i)
        d.push_back(static_cast<uint8_t>(0xA0 + i));
    const ReportLineList lines = decode(d);
    EXPECT_EQ(lines[3], "\tDescriptor Info (hexa) \tA0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF ");
    EXPECT_EQ(lines[4], "\t\t\t\tB0 ");
    EXPECT_EQ(lines[5], "\tDescriptor Name \t\tRegistration Descriptor");
}

TEST(Descriptors, DecodedFieldsOfHandBuiltDescriptors)
{
    struct Case {
        const char* name;
        Bytes descriptor;
        ReportLineList fields;
    } cases[] = {
        {"CA",
         {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x23},
         {"\tCA System Identifier \t\t2816\t 0x0B00", "\tCA PID \t\t\t291\t 0x0123"}},
        {"ISO 639 two languages",
         {0x0A, 0x08, 'e', 'n', 'g', 0x01, 'd', 'e', 'u', 0x03},
         {"\tLanguage Code \t\teng\tAudio Type: 1", "\tLanguage Code \t\tdeu\tAudio Type: 3"}},
        {"maximum bitrate", {0x0E, 0x03, 0xC0, 0x01, 0xF4}, {"\tMaximum Bitrate \t\t200000 bit/s"}},
        {"network name with selector", {0x40, 0x05, 0x05, 'N', 'e', 't', 0xFD}, {"\tNetwork Name    \t\tNet\xC4\xB1"}},
        {"bouquet name", {0x47, 0x03, 'B', 0x8A, 'q'}, {"\tBouquet Name \t\tB\nq"}},
        {"service",
         {0x48, 0x0B, 0x01, 0x03, 'A', 'B', 'C', 0x05, 0x05, 'O', 'n', 0x86, 'e'},
         {"\tService Type    \t\t1\tDigital Television Service", "\tService Provider Name    \t\tABC",
          "\tService Name \t\t\tOne"}},
        {"service with empty provider",
         {0x48, 0x05, 0x19, 0x00, 0x02, 'H', 'D'},
         {"\tService Type    \t\t25\tH.264/AVC HD Digital Television Service", "\tService Provider Name    \t\t",
          "\tService Name \t\t\tHD"}},
        {"country availability",
         {0x49, 0x07, 0xFF, 'a', 'u', 't', 'd', 'e', 'u'},
         {"\tCountry Availability Flag \t1", "\tReserved Bits (1111111)  \t127\t 0x7F", "\tCountry Code \t\tautdeu"}},
        {"stream identifier", {0x52, 0x01, 0x0A}, {"\tComponent Tag   \t\t10\t 0x0A"}},
        {"parental rating 18",
         {0x55, 0x04, 'g', 'b', 'r', 0x0F},
         {"\tCountry Code    \t\tgbr", "\tRating (minimum age) \t18"}},
        {"parental rating broadcaster",
         {0x55, 0x04, 'f', 'r', 'a', 0x10},
         {"\tCountry Code    \t\tfra", "\tRating  \t\t\tDefined by the Broadcaster"}},
        {"parental rating undefined",
         {0x55, 0x04, 'f', 'r', 'a', 0x00},
         {"\tCountry Code    \t\tfra", "\tRating  \t\t\tUndefined"}},
        {"teletext",
         {0x56, 0x05, 'd', 'e', 'u', 0x11, 0x50},
         {"\tLanguage Code \t\tdeu", "\tTeletext Type   \t\t2", "\tMagazine Number \t\t1", "\tPage Number     \t\t80"}},
        {"extension",
         {0x7F, 0x03, 0x04, 0xAA, 0xBB},
         {"\tDescriptor Tag Extension \t4\t 0x04", "\tSelector Byte \t\tAA BB "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldsOf(c.descriptor), c.fields) << c.name;
}

TEST(Descriptors, SatelliteDeliverySystem)
{
    // 11.75 GHz, 19.2 degrees east, horizontal, DVB-S, QPSK, 27.5 MS/s, FEC 3/4.
    const ReportLineList want{"\tFrequency    \t\t011,75000 GHz ",
                           "\tOrbital Position \t\t019,2 degress ",
                           "\tWest East Flag \t\t1 (Eastern position)",
                           "\tPolarization \t\t00 Linear - Horizontal",
                           "\tModulation System \t\t0   DVB-S",
                           "\tRoll Off \t\t\t0x0   OK",
                           "\tModulation Type \t\t01 QPSK",
                           "\tSymbol Rate    \t\t027,5000 MS/s",
                           "\tInner FEC Scheme \t\t0011   3/4 Conv. Code Rate"};
    EXPECT_EQ(fieldsOf({0x43, 0x0B, 0x01, 0x17, 0x50, 0x00, 0x01, 0x92, 0x81, 0x02, 0x75, 0x00, 0x03}), want);

    // DVB-S2, vertical, roll-off 0.25, 8PSK, FEC 9/10.
    const ReportLineList s2 = fieldsOf({0x43, 0x0B, 0x01, 0x23, 0x45, 0x60, 0x02, 0x82, 0x2E, 0x03, 0x00, 0x00, 0x09});
    EXPECT_EQ(s2[3], "\tPolarization \t\t01 Linear - Vertical");
    EXPECT_EQ(s2[4], "\tModulation System \t\t1   DVB-S2");
    EXPECT_EQ(s2[5], "\tRoll Off \t\t\t01   a = 0,25");
    EXPECT_EQ(s2[6], "\tModulation Type \t\t10 8PSK");
    EXPECT_EQ(s2[8], "\tInner FEC Scheme \t\t1001   9/10 Conv. Code Rate");

    // DVB-S with roll-off bits set is flagged.
    const ReportLineList warn = fieldsOf({0x43, 0x0B, 0x01, 0x17, 0x50, 0x00, 0x01, 0x92, 0x09, 0x02, 0x75, 0x00, 0x0F});
    EXPECT_EQ(warn[5], "\tRoll Off \t\t\t0x1   warning");
    EXPECT_EQ(warn[8], "\tInner FEC Scheme \t\t1111   No Conv. Coding");
}

TEST(Descriptors, CableDeliverySystem)
{
    // 346 MHz, RS(204/188), 256-QAM, 6.9 MS/s, FEC not defined.
    const ReportLineList want{"\tFrequency    \t\t0346,0000 MHz ",
                           "\tFEC Outher \t\t0010   RS (204/188)",
                           "\tModulation Scheme \t\t0x05   256-QAM",
                           "\tSymbol Rate    \t\t006,9000 MS/s",
                           "\tInner FEC Scheme \t\t0000   not defined"};
    EXPECT_EQ(fieldsOf({0x44, 0x0B, 0x03, 0x46, 0x00, 0x00, 0xFF, 0xF2, 0x05, 0x00, 0x69, 0x00, 0x00}), want);
    const ReportLineList reserved =
        fieldsOf({0x44, 0x0B, 0x03, 0x46, 0x00, 0x00, 0xFF, 0xF7, 0x09, 0x00, 0x69, 0x00, 0x00});
    EXPECT_EQ(reserved[1], "\tFEC Outher \t\t7 Reserved");
    EXPECT_EQ(reserved[2], "\tModulation Scheme \t\t0x09   Reserved");
}

TEST(Descriptors, TerrestrialDeliverySystemFrequencyIn64Bits)
{
    // 474 MHz in 10 Hz units; 8 MHz, HP, no time slicing, no MPE-FEC; 64QAM, non-hierarchical, 2/3; 2/3, 1/4, 8k.
    const ReportLineList want{"\tFrequency    \t\t474 000 000 Hz",
                           "\tBandwith \t\t\t8 MHz",
                           "\tPriority \t\t\t1   HP Stream",
                           "\tTime Slicing Indicator \t1   Time Slicing not used",
                           "\tMPE-FEC Indicator    \t1   MPE-FEC not used",
                           "\tReserved Bits (11)    \t3\t 0x3",
                           "\tConstellation  \t\t64QAM",
                           "\tHierarchy Information \tnon - hierarchical, native interleaver",
                           "\tCode Rate HP Stream \t2/3",
                           "\tCode Rate LP Stream \t2/3",
                           "\tGuard Interval    \t\t1/4",
                           "\tTransmission Mode   \t8k",
                           "\tOther Frequency Flag   \t0",
                           "\tReserved Bits (1 ... 1) \t0xFF FF FF FF "};
    EXPECT_EQ(fieldsOf({0x5A, 0x0B, 0x02, 0xD3, 0x44, 0x40, 0x1F, 0x81, 0x3A, 0xFF, 0xFF, 0xFF, 0xFF}), want);
    const ReportLineList high = fieldsOf({0x5A, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(high[0], "\tFrequency    \t\t42 949 672 950 Hz");
    EXPECT_EQ(high[1], "\tBandwith \t\t\tReserved");
    EXPECT_EQ(high[6], "\tConstellation  \t\tReserved");
    EXPECT_EQ(high[8], "\tCode Rate HP Stream \tReserved");
    EXPECT_EQ(high[11], "\tTransmission Mode   \tReserved");
}

TEST(Descriptors, LocalTimeOffsetWithItsDateLines)
{
    // Germany, region 0, +01:00, change on MJD 0xC079 (13 Oct 1993) 12:45:00, next +02:00.
    const Bytes d{0x58, 0x0D, 'D', 'E', 'U', 0x02, 0x01, 0x00, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x02, 0x00};
    const ReportLineList want{"\tCountry Code \t\tDEU",
                           "\tCountry Region Id \t\t0",
                           "\tReserved Bit (1)  \t\t1",
                           "\tLocal Time Offset Polarity  \t0   (0 - positive, 1 - negative)",
                           "\tLocal Time Offset \t\t01:00   (hour:min)",
                           "\tTime of Change \t\t0xC0 79 12 45 00 ",
                           "\t Year \t\t\t\t1993",
                           "\t Mounth \t\t\t\t10 - Oktober",
                           "\t Day \t\t\t\t13 - Wednesday",
                           "\t Week \t\t\t\t41",
                           "\t Time ( hour : min : sec ) \t\t12 : 45 : 00",
                           "\tNext Time Offset \t\t02:00   (hour:min)"};
    EXPECT_EQ(fieldsOf(d), want);
}

TEST(Descriptors, LengthPastTheLoopEndsItWithADamageLine)
{
    // A stream identifier, then a CA descriptor claiming 9 bytes where 4 are left.
    const Bytes loop{0x52, 0x01, 0x07, 0x09, 0x09, 0x0B, 0x00, 0xE1, 0x23};
    const ReportLineList lines = decode(loop);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "\tDescriptor Length runs past the Descriptor Loop - Loop damaged !");
    EXPECT_EQ(lines.back(), "\t_____________________________________");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\tCA PID \t\t\t291\t 0x0123"), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tDescriptor Info (hexa) \t0B 00 E1 23 "), lines.end());
}

TEST(Descriptors, BodyTooShortForItsFieldsIsMarked)
{
    const ReportLineList fields = fieldsOf({0x09, 0x02, 0x0B, 0x00});
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], "\tCA System Identifier \t\t2816\t 0x0B00");
    EXPECT_EQ(fields[1], "\tCA PID \t\t\t0\t 0x0000");
    EXPECT_EQ(fields[2], "\tDescriptor too short for its fields - Descriptor damaged !");
}

TEST(Descriptors, StreamFormsMatchTheLoopForm)
{
    MemStream buffer;
    const Bytes loop{0x52, 0x01, 0x07, 0x0A, 0x04, 'e', 'n', 'g', 0x00};
    buffer.write(loop);
    ReportLineList viaStream;
    DecodeDescriptors(buffer, static_cast<int64_t>(loop.size()), viaStream);
    EXPECT_EQ(viaStream, decode(loop));

    int64_t pos = 0;
    int64_t remaining = static_cast<int64_t>(loop.size());
    int index = 1;
    ReportLineList one;
    EXPECT_TRUE(DecodeDescriptor(buffer, pos, remaining, one, index));
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(remaining, 6);
}

TEST(Descriptors, NamesOfTags)
{
    struct Case {
        int tag;
        const char* name;
    } cases[] = {
        {0, "Reserved"}, {1, "Reserved"}, {2, "Video Stream Descriptor"}, {18, "IBP Descriptor"},
        {19, " Descriptor"}, {26, " Descriptor"}, {27, "MPEG-4 Video Descriptor"},
        {37, "Metadata Pointer  Descriptor"}, {44, "FlexMux Timing Descriptor"}, {45, " Descriptor"},
        {47, " Descriptor"}, {48, "..."}, {63, "..."}, {64, "Network Name Descriptor"},
        {71, "Bouguet Name Descriptor"}, {91, "Multilinqual Network Name Descriptor"},
        {106, "AC-3 Descriptor"}, {127, "Extension Descriptor"}, {128, "User Defined Descriptor"},
        {254, "User Defined Descriptor"}, {255, "Forbidden"}, {256, "..."}, {-1, "..."},
    };
    for (const auto& c : cases) {
        std::string name;
        DescriptorName(c.tag, name);
        EXPECT_EQ(name, c.name) << c.tag;
    }
}

TEST(MjdUtc, WorkedExampleOfTheStandard)
{
    ReportLineList lines;
    MjdUtcReport(0xC0, 0x79, 0x12, lines, 0x00, 0x45);
    const ReportLineList want{" Year \t\t\t\t1993", " Mounth \t\t\t\t10 - Oktober", " Day \t\t\t\t13 - Wednesday",
                           " Week \t\t\t\t41", " Time ( hour : min : sec ) \t\t12 : 45 : 00"};
    EXPECT_EQ(lines, want);
}

TEST(MjdUtc, DatesAcrossTheRange)
{
    struct Case {
        int mjd;
        int year, month, day, weekday;
    } cases[] = {
        {51544, 2000, 1, 1, 6},  // Saturday 1 January 2000
        {60310, 2024, 1, 1, 1},  // Monday 1 January 2024
        {60369, 2024, 2, 29, 4}, // Thursday 29 February 2024
        {15079, 1900, 3, 1, 4},  // Thursday 1 March 1900, the first day the formula covers
    };
    for (const auto& c : cases) {
        const MjdDate d = DecodeMjd(c.mjd);
        EXPECT_EQ(d.year, c.year) << c.mjd;
        EXPECT_EQ(d.month, c.month) << c.mjd;
        EXPECT_EQ(d.day, c.day) << c.mjd;
        EXPECT_EQ(d.weekday, c.weekday) << c.mjd;
    }
    EXPECT_EQ(WeekdayName(8), "Data Error !");
}
