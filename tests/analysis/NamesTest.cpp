/*
 * Checks the name and picture index that StreamTypeName and ServiceTypeName return for one type
 * value through their two out-parameters. The cases sit at the edges of each range, where
 * reserved, user private or user defined values begin or end, and at their neighbours. Picture
 * starts at -1 in each case, so a function that leaves it unwritten shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include "analysis/Names.h"

// Pairs such as 0x12/0x13, 0x15/0x19 and 0x1C/0x7E check that a whole range shares one name. 0x80,
// 0xFD and 0xFF around 0xFE check that the single separated-PCR value sits inside the user private
// range.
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

// Reserved covers 0x12 to 0x15, 0x21 to 0x7F and 0xFF, and user defined covers 0x80 to 0xFE. Among
// these cases only 0x01, 0x02 and 0x0C expect a picture other than 17.
TEST(Names, ServiceTypeNamesOfTheStandardReservedAndUserDefined)
{
    struct Case {
        int type;
        const char* name;
        int picture;
    } cases[] = {
        {0x00, "Unknown", 17},
        {0x01, "Digital Television Service", 9},
        {0x02, "Digital Radio Sound Service", 10},
        {0x0C, "Data Broadcast Service", 11},
        {0x10, "DVB MHP Service", 17},
        {0x11, "MPEG-2 HD Digital Television Service", 17},
        {0x12, "Reserved", 17},
        {0x15, "Reserved", 17},
        {0x16, "H.264/AVC SD Digital Television Service", 17},
        {0x17, "H.264/AVC SD NVOD Time-shifted Service", 17},
        {0x18, "H.264/AVC SD NVOD Reference Service", 17},
        {0x19, "H.264/AVC HD Digital Television Service", 17},
        {0x1A, "H.264/AVC HD NVOD Time-shifted Service", 17},
        {0x1B, "H.264/AVC HD NVOD Reference Service", 17},
        {0x1C, "H.264/AVC Frame Compatible Plano-stereoscopic HD Digital Television Service", 17},
        {0x1D, "H.264/AVC Frame Compatible Plano-stereoscopic HD NVOD Time-shifted Service", 17},
        {0x1E, "H.264/AVC Frame Compatible Plano-stereoscopic HD NVOD Reference Service", 17},
        {0x1F, "HEVC Digital Television Service", 17},
        {0x20,
         "HEVC UHD Digital Television Service with HDR and/or a Frame Rate of 100 Hz, 120 000/1 001 Hz, or 120 Hz, "
         "or any Combination of HDR and these Frame Rates",
         17},
        {0x21, "Reserved", 17},
        {0x7F, "Reserved", 17},
        {0x80, "User Defined", 17},
        {0xFE, "User Defined", 17},
        {0xFF, "Reserved", 17},
    };
    for (const auto& c : cases) {
        int picture = -1;
        std::string name;
        ServiceTypeName(c.type, picture, name);
        EXPECT_EQ(name, c.name) << c.type;
        EXPECT_EQ(picture, c.picture) << c.type;
    }
}
