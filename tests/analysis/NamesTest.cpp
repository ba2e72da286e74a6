#include <gtest/gtest.h>

#include "analysis/Names.h"

TEST(Names, StreamTypeNamesAndPictures)
{
    struct Case {
        int type;
        const char* name;
        int picture;
    } cases[] = {
        {0x00, "h00  ITU-T/ISO/IEC Reserved", 16},
        {0x02, "h02  ITU-T Rec. H.262 Video Stream", 12},
        {0x03, "h03  ISO/IEC 11172 Audio Stream ", 13},
        {0x06, "h06  ITU-T Rec. H.222.0 Private Data", 49},
        {0x0F, "h0F  ISO/IEC 13818-7 Audio + ADTS", 13},
        {0x12, "h12  ISO/IEC 14496-1 SL packetized or FlexMux", 12},
        {0x13, "h13  ISO/IEC 14496-1 SL packetized or FlexMux", 12},
        {0x14, "h14  ISO/IEC 13818-6 Synchronized Download Protocol", 11},
        {0x15, "h15 Metadata", 33},
        {0x19, "h19 Metadata", 33},
        {0x1A, "h1A IPMP stream", 33},
        {0x1B, "h1B AVC video stream H.264", 12},
        {0x1C, "h1C ITU-T Rec. H.222.0 Reserved", 33},
        {0x7E, "h7E ITU-T Rec. H.222.0 Reserved", 33},
        {0x7F, "h7F IPMP stream", 33},
        {0x80, "h80 User Private", 32},
        {0xFD, "hFD User Private", 32},
        {0xFE, "hFE Separated PCR", 28},
        {0xFF, "hFF User Private", 32},
    };
    for (const auto& c : cases) {
        int picture = -1;
        std::string name;
        StreamTypeName(static_cast<uint8_t>(c.type), picture, name);
        EXPECT_EQ(name, c.name) << c.type;
        EXPECT_EQ(picture, c.picture) << c.type;
    }
}

TEST(Names, EveryStreamTypeHasAName)
{
    for (int t = 0; t < 256; ++t) {
        int picture = -1;
        std::string name;
        StreamTypeName(static_cast<uint8_t>(t), picture, name);
        EXPECT_EQ(name.substr(0, 1), "h");
        EXPECT_GE(picture, 0);
    }
}

TEST(Names, ServiceTypeNamesReservedAndUserDefined)
{
    struct Case {
        int type;
        const char* name;
        int picture;
    } cases[] = {
        {0x00, "Unknown", 17},          {0x01, "Digital Television Service", 9},
        {0x02, "Digital Radio Sound Service", 10}, {0x0C, "Data Broadcast Service", 11},
        {0x10, "DVB MHP Service", 17},  {0x11, "Reserved", 17},
        {0x7F, "Reserved", 17},         {0x80, "User Defined", 17},
        {0xFE, "User Defined", 17},     {0xFF, "User Defined", 17},
    };
    for (const auto& c : cases) {
        int picture = -1;
        std::string name;
        ServiceTypeName(c.type, picture, name);
        EXPECT_EQ(name, c.name) << c.type;
        EXPECT_EQ(picture, c.picture) << c.type;
    }
}
