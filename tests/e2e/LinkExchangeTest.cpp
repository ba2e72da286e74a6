/*
 * Runs each kind of Link exchange of a TFormRd against the simulated device on the loopback
 * address, and checks both the frames the device received and what the exchange left in KXnet. The
 * fixture starts the simulator, creates and connects the form, and counts exchangeDone signals; a
 * test waits for that count to pass the value it had before the start. Exchange pairs a starter
 * with a check of that exchange's own answer, so that tests can run different kinds of exchange in
 * sequence. Faults are set on the device by answer number (short, wrong head, dropped, late),
 * counted from answerCount(), so each fault hits one chosen answer.
 */
#include <QUdpSocket>
#include <functional>
#include <future>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "device/Frames.h"

using namespace e2e;

namespace {

struct LinkWithDevice : ::testing::Test {
    sim::Simulator device{simOptions()};
    TFormRd rd;
    // The count is never reset, so each wait compares it with the value taken before its own
    // exchange started.
    int done = 0;
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        rd.FormCreate();
        connectTo(rd, device);
        QObject::connect(&rd.link, &Link::exchangeDone, [this] { ++done; });
    }
    // Waits up to 30 s for the done count to reach n.
    void waitDone(int n = 1) { ASSERT_TRUE(testutil::waitUntil([&] { return done >= n; }, 30000)); }
    // Runs one exchange to its end.
    void run(const std::function<bool(TFormRd&)>& start)
    {
        // Taking the count before the start means an exchange that ends at once is still counted.
        const int before = done;
        ASSERT_TRUE(start(rd));
        waitDone(before + 1);
    }
    // A negative datasize is clamped to 0 before the cast, so it cannot turn into a huge size_t.
    size_t answerSize() const { return static_cast<size_t>(std::max(0, rd.KXnet.datasize.load())); }
};

// One kind of exchange, and what its own answer leaves in the record.
struct Exchange {
    const char* name;
    std::function<bool(TFormRd&)> start;
    std::function<void(const TFormRd&)> expectOwnAnswer;
};

// Asks the device for the counters page; the counter page check expects 0x100F as the answer's
// code.
const Bytes kCounterRequest = FrameBuilder(kFrameAddress).answerRequest(apCounters).bytes();

Exchange statusQuery()
{
    return {"status query", [](TFormRd& rd) { return rd.link.StartQuery("127.0.0.2"); },
            [](const TFormRd& rd) {
                const int32_t size = rd.KXnet.datasize;
                ASSERT_GT(size, 0);
                EXPECT_TRUE(isFullStatusAnswer(rd.KXnet.AnswerStream.data(), static_cast<size_t>(size)));
            }};
}

Exchange counterPage()
{
    return {"counter page",
            [](TFormRd& rd) {
                rd.KXnet.Cmd = kCounterRequest;
                return rd.link.StartSendTo("127.0.0.2");
            },
            [](const TFormRd& rd) {
                const int32_t size = rd.KXnet.datasize;
                ASSERT_GT(size, 0);
                EXPECT_EQ(AnswerCode(rd.KXnet.AnswerStream.data(), static_cast<size_t>(size)), 0x100F);
            }};
}

// Two PCR pages of input 1 with their page headers.
Exchange pageRead()
{
    return {"page read", [](TFormRd& rd) { return rd.link.StartSDRAMTRead(0x14000, 2, "127.0.0.2"); },
            [](const TFormRd& rd) {
                // Page reads store 1040 bytes a page, so the second page's header, 0x14001, begins
                // at byte 1040.
                EXPECT_EQ(rd.KXnet.SdramIndex, 2);
                EXPECT_EQ(rd.KXnet.SdramImage.u32be(0), 0x14000u);
                EXPECT_EQ(rd.KXnet.SdramImage.u32be(1040), 0x14001u);
            }};
}

// Two arrival pages of input 1 between the two index pages.
Exchange ringRead()
{
    return {"ring read", [](TFormRd& rd) { return rd.link.StartSDRAMRead2(0x16000, 2, "127.0.0.2"); },
            [](const TFormRd& rd) {
                EXPECT_EQ(rd.KXnet.SdramIndex, 2);
                EXPECT_GT(rd.KXnet.datasize, 0);
                // Each index page begins with the answer's marker and page, bytes 22 and 23.
                for (int64_t at : {0, 3 * 1024}) {
                    EXPECT_EQ(rd.KXnet.Sdram2Image.byteAt(at), 0x0F) << at;
                    EXPECT_EQ(rd.KXnet.Sdram2Image.byteAt(at + 1), 0x04) << at;
                }
            }};
}

Bytes staleDatagram()
{
    // The datagram is 40 bytes with 0x0F and page 0 in bytes 22 and 23, so it looks like an answer
    // but belongs to no running exchange.
    Bytes d(40, 0x5A);
    std::copy_n("RUDiRE", 6, d.begin());
    d[21] = 0x02;
    d[22] = 0x0F;
    d[23] = 0x00;
    return d;
}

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
    // Each page is asked for in its own request, and the image grows by 1024 bytes a page: 1024
    // pages make 1024 × 1024 bytes.
    ASSERT_TRUE(rd.link.StartSDRAMRead(0x4000, 1024, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, 1024);
    EXPECT_EQ(rd.KXnet.SdramImage.position(), 1024 * 1024);
    EXPECT_GE(rd.KXnet.datasize, 1062);
    auto frames = device.receivedFrames();
    ASSERT_EQ(frames.size(), 1024u);
    for (uint32_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(memoryReadPage(frames[i]), 0x4000 + i) << i;
        ASSERT_EQ(frames[i], buildMemoryReadFrame(kFrameAddress, 0x4000 + i)) << i; // the whole request, byte for byte
    }
}

TEST_F(LinkWithDevice, PageReadsKeepHeadAndData)
{
    // Page reads keep 1040 bytes a page, so 3 pages give 3 × 1040 = 3120.
    ASSERT_TRUE(rd.link.StartSDRAMTRead(0, 3, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, 3);
    EXPECT_EQ(rd.KXnet.SdramImage.position(), 3 * 1040);
}

TEST_F(LinkWithDevice, ALostPageAnswerEndsTheRead)
{
    // The third answer is dropped: the first two pages, 2 × 1024 bytes, are kept, and no fourth
    // request follows.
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
        // The second answer of this read is faulty, so only the first page's 1024 bytes are kept,
        // and done reaches fault + 1.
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
    // The read is an index-page request, then 128 page reads, then a second index-page request, so
    // 130 frames are sent and (1 + 128 + 1) × 1024 bytes are stored.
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
    // A read of zero pages sends nothing and still emits exchangeDone.
    ASSERT_TRUE(rd.link.StartSDRAMRead(0x4000, 0, "127.0.0.2"));
    waitDone();
    EXPECT_EQ(rd.KXnet.SdramIndex, 0);
    EXPECT_EQ(rd.KXnet.datasize, 0);
    EXPECT_EQ(device.frameCount(), 0);
}

TEST_F(LinkWithDevice, ResetIsSilentAndTheDeviceComesBack)
{
    // A reset is expected to get no answer, so datasize stays 0.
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

TEST_F(LinkWithDevice, ADatagramTakenBeforeAnExchangeDoesNotEndItsWait)
{
    for (const Exchange& e : {statusQuery(), counterPage(), pageRead(), ringRead()}) {
        SCOPED_TRACE(e.name);
        // An answer handed over after its own wait had ended leaves the answer event signalled.
        const Bytes stale = staleDatagram();
        // The stale datagram is fed to the socket handler before the exchange starts; the exchange
        // must still wait for its own answer.
        ASSERT_TRUE(rd.link.Socket1UDPRead(stale.data(), stale.size()));
        run(e.start);
        e.expectOwnAnswer(rd);
    }
}

TEST_F(LinkWithDevice, AStatusQueryLeavesNothingOfAnOlderAnswerPastItsOwn)
{
    run(statusQuery().start);
    const size_t longSize = answerSize();
    ASSERT_GT(longSize, sim::kShortAnswerSize);
    ASSERT_NE(rd.KXnet.AnswerStream.byteAt(26), 0); // the software version
    // The next answer is short, and every byte from kShortAnswerSize up to the older, longer size
    // must be zero.
    device.shortAnswerAt(device.answerCount() + 1);
    run(statusQuery().start);
    ASSERT_EQ(answerSize(), sim::kShortAnswerSize);
    for (size_t i = sim::kShortAnswerSize; i < longSize; ++i)
        ASSERT_EQ(rd.KXnet.AnswerStream.byteAt(static_cast<int64_t>(i)), 0) << i;
}

TEST_F(LinkWithDevice, ALateAnswerNeverStandsInForTheNextExchange)
{
    // The first exchange's answer comes after its wait, while the next one
    // waits for its own, which comes later still (or never).
    const int lateMs = kAnswerWaitMs + 500;
    const int nextLateMs = 1000;
    struct Case {
        Exchange first;
        int firstAnswers; // answers up to the late one
        Exchange next;
        bool nextDropped;
    } cases[] = {
        {pageRead(), 1, statusQuery(), false},
        {statusQuery(), 1, pageRead(), false},
        {pageRead(), 1, ringRead(), false},
        {counterPage(), 1, statusQuery(), true},
        {ringRead(), 1, counterPage(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first.name) + " then " + c.next.name);
        // firstAnswers counts answers from now, so 1 makes the exchange's first answer the late
        // one.
        device.lateAnswerAt(device.answerCount() + c.firstAnswers, lateMs);
        run(c.first.start);
        EXPECT_EQ(rd.KXnet.datasize, 0);
        const int nextAnswer = device.answerCount() + 1;
        if (c.nextDropped)
            device.dropAnswerAt(nextAnswer);
        else
            device.lateAnswerAt(nextAnswer, nextLateMs);
        run(c.next.start);
        if (c.nextDropped)
            EXPECT_EQ(rd.KXnet.datasize, 0);
        else
            c.next.expectOwnAnswer(rd);
    }
}

TEST_F(LinkWithDevice, AnExchangeKeepsTheAddressPortAndFrameItStartedWith)
{
    for (const Exchange& e : {counterPage(), pageRead(), ringRead()}) {
        SCOPED_TRACE(e.name);
        const int before = device.frameCount();
        const int ended = done;
        // The settings are changed right after the start; every frame of the exchange must still
        // carry the address, port and frame it started with.
        ASSERT_TRUE(e.start(rd));
        // Another address, port and frame while the exchange runs (a settings load would do so).
        rd.KXnet.IPaddress = "127.0.0.3";
        rd.KXnet.portCom = rd.KXnet.portCom + 1;
        rd.KXnet.Cmd = buildResetFrame(kFrameAddress);
        rd.KXnet.FrameAddress = "Another-Tag-Net";
        waitDone(ended + 1);
        e.expectOwnAnswer(rd);
        for (const Bytes& f : framesFrom(device, before))
            EXPECT_EQ(std::string(f.begin() + 6, f.begin() + 21), kFrameAddress);
        // The settings are put back so that the next case starts against the device.
        rd.KXnet.IPaddress = "127.0.0.2";
        rd.KXnet.portCom = device.port();
        rd.KXnet.FrameAddress = kFrameAddress;
    }
}

TEST_F(LinkWithDevice, ARingReadTakesOnlyTheIndexPageForItsIndex)
{
    struct Case {
        const char* name;
        // A ring read of two pages gets four answers: index page, two data pages, index page.
        int answer; // of the read: 1 the first index page, 4 the last
        bool wrongHead;
        int frames; // frames the read sends
    } cases[] = {
        {"first index page with a wrong head", 1, true, 1},
        {"first index page cut short", 1, false, 1},
        {"last index page with a wrong head", 4, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failing first index page ends the read after 1 frame; a failing last index page comes
        // after all 4 frames were sent.
        const int n = device.answerCount() + c.answer;
        if (c.wrongHead)
            device.wrongHeadAnswerAt(n);
        else
            device.shortAnswerAt(n);
        const int before = device.frameCount();
        run(ringRead().start);
        EXPECT_EQ(rd.KXnet.SdramIndex, TKXnet::kReadFailed);
        EXPECT_EQ(rd.KXnet.datasize, 0);
        EXPECT_EQ(device.frameCount() - before, c.frames);
    }
}

TEST_F(LinkWithDevice, APortHeldMeanwhileIsWaitedForAndOneHeldThroughoutIsNamed)
{
    QUdpSocket otherProgram;
    TFormRd secondCopy;
    secondCopy.FormCreate();
    connectTo(secondCopy, device);
    // The second copy's answer is dropped, so the copy holds the port until its own wait ends.
    const auto secondCopyAsks = [&] { // it holds the port from its request to the end of its lost answer's wait
        device.dropAnswerAt(device.answerCount() + 1);
        const int sent = device.frameCount() + 1;
        return secondCopy.link.StartQuery("127.0.0.2") &&
               testutil::waitUntil([&] { return device.frameCount() == sent; });
    };
    const std::string inUse = "UDP port " + std::to_string(device.port()) + " is in use by another program";
    // In the first case another socket holds the port throughout: after 200 ms no frame is sent
    // and the status names the port. In the second case the port is freed later: with a 60 s wait
    // both the copy's frame and this form's frame arrive, and the status is empty.
    const struct { std::function<bool()> hold; int waitMs, frames; std::string status; } cases[] = {
        {[&] { return otherProgram.bind(QHostAddress::LocalHost, device.port()); }, 200, 0, inUse},
        {secondCopyAsks, 60000, 2, ""}};
    for (const auto& c : cases) {
        const int before = device.frameCount();
        ASSERT_TRUE(c.hold());
        rd.link.answerWaitMs = c.waitMs;
        ASSERT_TRUE(rd.startExchange(15, 10, [&] { return rd.link.StartQuery("127.0.0.2"); }));
        ASSERT_TRUE(waitForAnswerRun(rd, 90000));
        EXPECT_EQ(device.frameCount() - before, c.frames) << c.status;
        EXPECT_EQ(rd.ComLab->text().toStdString(), c.status);
        // Closing the socket frees the port for the next case.
        otherProgram.close();
    }
}

TEST_F(LinkWithDevice, ClosingEndsAnExchangeWaitingForALostAnswer)
{
    const Exchange kinds[] = {statusQuery(), pageRead(), ringRead()};
    for (const Exchange& e : kinds) {
        SCOPED_TRACE(e.name);
        auto closing = std::make_unique<TFormRd>();
        closing->FormCreate();
        connectTo(*closing, device);
        // The wait is far longer than the test waits, so only shutdown can end it.
        closing->link.answerWaitMs = 120000; // only closing the program ends this wait
        device.dropAnswerAt(device.answerCount() + 1);
        const int asked = device.frameCount() + 1;
        ASSERT_TRUE(e.start(*closing));
        ASSERT_TRUE(testutil::waitUntil([&] { return device.frameCount() == asked; }, 30000));
        // Off the main thread, so a close that waits on does not hold up the test; the main
        // thread processes no events meanwhile, as the program's close does not.
        auto closed = std::async(std::launch::async, [&] { closing->link.shutdown(); });
        ASSERT_EQ(closed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_FALSE(closing->link.busy());
        // The count taken once the request was seen must not change, so shutdown sends nothing.
        EXPECT_EQ(device.frameCount(), asked); // nothing more is sent once closing began
    }
}
