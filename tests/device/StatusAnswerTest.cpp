#include <gtest/gtest.h>

#include "device/StatusAnswer.h"

namespace {

// A status answer laid out by hand: head, then fields at their datagram positions.
struct Answer {
    std::vector<uint8_t> b = std::vector<uint8_t>(344, 0);
    Answer()
    {
        const char head[] = "RUDiRE_Norvatelix-Net";
        std::copy(head, head + 21, b.begin());
        b[21] = 0x02;
        b[22] = 0x0F;
        b[23] = 0x00;
        b[24] = 0x02;
    }
    void u16(size_t pos, uint16_t v)
    {
        b[pos] = static_cast<uint8_t>(v >> 8);
        b[pos + 1] = static_cast<uint8_t>(v);
    }
    void u32(size_t pos, uint32_t v)
    {
        u16(pos, static_cast<uint16_t>(v >> 16));
        u16(pos + 2, static_cast<uint16_t>(v));
    }
};

} // namespace

TEST(StatusAnswer, FieldsAtTheirPositions)
{
    Answer a;
    a.b[26] = 2;
    a.b[27] = 5;
    a.u16(156, 6203);
    a.u32(158, 1234567);
    a.b[163] = 0x05;
    a.b[218] = 0x01;
    a.b[219] = 0x00;
    a.u32(226, 0xC0A80101);
    a.u32(230, 0xFFFFFF00);
    for (int i = 0; i < 6; ++i)
        a.b[252 + i] = static_cast<uint8_t>(0xA0 + i);
    a.u32(258, 0x0A7B0D65);
    a.u16(264, 300);
    a.u32(274, 0x0A7B0D66);
    a.u16(280, 0);
    a.b[283] = 0x02;
    a.b[292] = 0x80;
    a.b[293] = 0x05;
    a.b[294] = 0x40;
    a.b[295] = 0x64;
    a.u16(342, 120);

    StatusAnswer s;
    ASSERT_TRUE(readStatusAnswer(a.b.data(), a.b.size(), s));
    EXPECT_EQ(versionText(s.swMajor, s.swMinor), "2.05");
    EXPECT_EQ(versionText(2, 12), "2.12");
    EXPECT_EQ(s.deviceType, 6203);
    EXPECT_EQ(s.serialNumber, 1234567u);
    EXPECT_EQ(s.analyzerInputConfig, 0x05);
    EXPECT_EQ(s.controlGateway.state, 1);
    EXPECT_FALSE(s.controlGateway.used);
    EXPECT_EQ(s.controlGateway.ip, 0xC0A80101u);
    EXPECT_EQ(s.controlGateway.mask, 0xFFFFFF00u);
    EXPECT_EQ(s.controlMac[0], 0xA0);
    EXPECT_EQ(s.controlMac[5], 0xA5);
    EXPECT_EQ(s.controlIp, 0x0A7B0D65u);
    EXPECT_EQ(reportSeconds(s.controlArpTime), 255);
    EXPECT_EQ(reportSeconds(s.analyzerArpTime), 0);
    EXPECT_EQ(s.analyzerIp, 0x0A7B0D66u);
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.analyzerIgmpTime, 120);
    const CollectorSetting& c = s.collectors[0];
    EXPECT_TRUE(c.enabled());
    EXPECT_EQ(c.channel(), 6);
    EXPECT_EQ(c.pid(), 100);
    EXPECT_FALSE(c.allPids());
    EXPECT_TRUE(c.ringBuffer());
    EXPECT_EQ(c.mode(), 3);
    EXPECT_EQ(s.collectors[1].mode(), 2);
}

TEST(StatusAnswer, CollectorModes)
{
    struct Case {
        uint8_t b0, b2;
        int mode;
    } cases[] = {{0x80, 0x00, 1}, {0x00, 0x40, 2}, {0x80, 0x40, 3}, {0xC0, 0x40, 1}, {0x40, 0x40, 2}};
    for (const auto& c : cases)
        EXPECT_EQ((CollectorSetting{c.b0, 0, c.b2, 0}.mode()), c.mode) << int(c.b0) << "/" << int(c.b2);
}

TEST(StatusAnswer, ShortOrForeignAnswersAreRefused)
{
    Answer a;
    StatusAnswer s;
    EXPECT_FALSE(readStatusAnswer(a.b.data(), 343, s));
    EXPECT_FALSE(readStatusAnswer(a.b.data(), 0, s));
    for (size_t pos : {21u, 22u, 23u, 24u}) {
        Answer bad;
        bad.b[pos] ^= 0x01;
        EXPECT_FALSE(readStatusAnswer(bad.b.data(), bad.b.size(), s)) << pos;
    }
    Answer longer;
    longer.b.resize(1062, 0xEE);
    EXPECT_TRUE(readStatusAnswer(longer.b.data(), longer.b.size(), s));
}
