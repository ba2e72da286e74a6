#include <gtest/gtest.h>

#include "device/Frames.h"
#include "device/KXmainR.h"

namespace {

Bytes head()
{
    std::string h = std::string("RUDiRE") + "_Norvatelix-Net";
    Bytes b(h.begin(), h.end());
    b.push_back(0x02);
    return b;
}

Bytes cat(Bytes a, std::initializer_list<uint8_t> tail)
{
    a.insert(a.end(), tail);
    return a;
}

} // namespace

TEST(Frames, FramesOfTheLinkAreByteExact)
{
    struct Case {
        const char* name;
        Bytes got;
        Bytes want;
    } cases[] = {
        {"status request", buildStatusRequest(kFrameAddress), cat(head(), {0x00, 0x30, 0x00, 0x01, 0x00, 0x00})},
        {"ring index request", buildStatusRequest(kFrameAddress, apRingPage),
         cat(head(), {0x00, 0x30, 0x00, 0x01, 0x00, 0x04})},
        {"memory read 0x14000", buildMemoryReadFrame(kFrameAddress, 0x14000),
         cat(head(), {0x06, 0x20, 0x00, 0x02, 0x00, 0x01, 0x40, 0x00})},
        {"reset", buildResetFrame(kFrameAddress), cat(head(), {0x00, 0x10, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00})},
        {"information table", buildDitRequest(kFrameAddress), cat(head(), {0xFF, 0xF1, 0x00, 0x01, 0x00, 0x00})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(buildStatusRequest(kFrameAddress).size(), 28u);
    EXPECT_EQ(buildResetFrame(kFrameAddress).size(), 30u);
    EXPECT_EQ(buildMemoryReadFrame(kFrameAddress, 0).size(), 30u);
}
