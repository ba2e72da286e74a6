#include <gtest/gtest.h>

#include "SimHarness.h"
#include "device/Frames.h"

using namespace e2e;

namespace {

struct LinkWithDevice : ::testing::Test {
    sim::Simulator device{simOptions()};
    TFormRd rd;
    int done = 0;
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        rd.FormCreate();
        connectTo(rd, device);
        QObject::connect(&rd.link, &Link::exchangeDone, [this] { ++done; });
    }
    void waitDone(int n = 1) { ASSERT_TRUE(testutil::waitUntil([&] { return done >= n; }, 20000)); }
};

} // namespace

TEST_F(LinkWithDevice, StatusQuery)
{
    ASSERT_TRUE(rd.link.StartQuery("127.0.0.2"));
    waitDone();
    ASSERT_GE(rd.KXnet.datasize, 344);
    EXPECT_TRUE(isFullStatusAnswer(rd.KXnet.AnswerStream.data(), static_cast<size_t>(rd.KXnet.datasize.load())));
    auto frames = device.receivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], buildStatusRequest(kFrameAddress));
}

TEST_F(LinkWithDevice, ReadsAMegabyteOfPagesInOrder)
{
    ASSERT_TRUE(rd.link.StartSDRAMRead(0x4000, 1024, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, 1024);
    EXPECT_EQ(rd.KXnet.SdramImage.position(), 1024 * 1024);
    EXPECT_GE(rd.KXnet.datasize, 1062);
    auto frames = device.receivedFrames();
    ASSERT_EQ(frames.size(), 1024u);
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(memoryReadPage(frames[i]), 0x4000 + i) << i;
}

TEST_F(LinkWithDevice, PageReadsKeepHeadAndData)
{
    ASSERT_TRUE(rd.link.StartSDRAMTRead(0, 3, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, 3);
    EXPECT_EQ(rd.KXnet.SdramImage.position(), 3 * 1040);
}

TEST_F(LinkWithDevice, ALostPageAnswerEndsTheRead)
{
    device.dropAnswerAt(device.answerCount() + 3);
    ASSERT_TRUE(rd.link.StartSDRAMRead(0x14000, 10, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, TKXnet::kReadFailed);
    EXPECT_EQ(rd.KXnet.datasize, 0);
    EXPECT_EQ(rd.KXnet.SdramImage.position(), 2 * 1024); // the two pages read are kept
    EXPECT_EQ(device.frameCount(), 3);                   // nothing is asked after the lost page
}

TEST_F(LinkWithDevice, ShortOrForeignPageAnswersFailTheRead)
{
    for (int fault = 0; fault < 2; ++fault) {
        const int n = device.answerCount() + 2;
        if (fault == 0)
            device.shortAnswerAt(n);
        else
            device.wrongHeadAnswerAt(n);
        ASSERT_TRUE(rd.link.StartSDRAMRead(0x16000, 5, "127.0.0.2"));
        waitDone(fault + 1);
        EXPECT_EQ(rd.KXnet.SdramIndex, TKXnet::kReadFailed) << fault;
        EXPECT_EQ(rd.KXnet.datasize, 0) << fault;
        EXPECT_EQ(rd.KXnet.SdramImage.position(), 1024) << fault; // only the first page, never a partial copy
    }
}

TEST_F(LinkWithDevice, RingReadHasIndexPagesAroundTheRing)
{
    ASSERT_TRUE(rd.link.StartSDRAMRead2(0x14000, 128, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, 128);
    EXPECT_EQ(rd.KXnet.Sdram2Image.position(), (1 + 128 + 1) * 1024);
    auto frames = device.receivedFrames();
    ASSERT_EQ(frames.size(), 130u);
    EXPECT_EQ(frames.front(), buildStatusRequest(kFrameAddress, apRingPage));
    EXPECT_EQ(memoryReadPage(frames[1]), 0x14000u);
    EXPECT_EQ(memoryReadPage(frames[128]), 0x14000u + 127);
    EXPECT_EQ(frames.back(), buildStatusRequest(kFrameAddress, apRingPage));
}

TEST_F(LinkWithDevice, ReadOfNoPagesEndsAtOnce)
{
    ASSERT_TRUE(rd.link.StartSDRAMRead(0x4000, 0, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, 0);
    EXPECT_EQ(rd.KXnet.datasize, 0);
    EXPECT_EQ(device.frameCount(), 0);
}

TEST_F(LinkWithDevice, ResetIsSilentAndTheDeviceComesBack)
{
    ASSERT_TRUE(rd.link.StartReset("127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.datasize, 0);
    auto frames = device.receivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], buildResetFrame(kFrameAddress));
    // The reset wait outlasts the restart: the device answers the next query.
    ASSERT_TRUE(rd.link.StartQuery("127.0.0.2"));
    waitDone(2);
    EXPECT_GE(rd.KXnet.datasize, 344);
}

TEST_F(LinkWithDevice, AfterALostAnswerTheNextExchangeStandsAlone)
{
    // A read that failed on a lost answer leaves nothing behind for the next exchange.
    device.dropAnswerAt(device.answerCount() + 1);
    ASSERT_TRUE(rd.link.StartSDRAMRead(0x4000, 1, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, TKXnet::kReadFailed);
    ASSERT_TRUE(rd.link.StartQuery("127.0.0.2"));
    waitDone(2);
    EXPECT_TRUE(isFullStatusAnswer(rd.KXnet.AnswerStream.data(), static_cast<size_t>(rd.KXnet.datasize.load())));
}
