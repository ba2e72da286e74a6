// The simulator as a UDP peer: answers to the sender's address and port,
// frames kept in order, fault switches from the options and at run time
// (late answers among them), the PCR jitter switch,
// the silence after a reset, and the program's own link reading its memory.

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <sstream>

#include "SimTestUtil.h"
#include "common/TestUtil.h"
#include "device/Frames.h"
#include "device/KXmainR.h"
#include "device/Link.h"
#include "sim/Simulator.h"

using simtest::UdpPeer;

namespace {

const simtest::Bytes kStatusRequest = simtest::frame({simtest::answerRequest(0)});
constexpr int kNoAnswerMs = 150;

class SimulatorTest : public ::testing::Test {
protected:
    void start(sim::Options o = {})
    {
        o.address = "127.0.0.2";
        o.port = testutil::freeUdpPort();
        o.log = &log;
        sim = std::make_unique<sim::Simulator>(o);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        ASSERT_EQ(sim->port(), o.port);
    }
    std::optional<simtest::Bytes> ask(const simtest::Bytes& f, int ms = 1000) { return peer.ask(f, sim->port(), ms); }
    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(log.str());
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    std::ostringstream log;
    std::unique_ptr<sim::Simulator> sim;
    UdpPeer peer;
};

TEST_F(SimulatorTest, AnswersToTheSendersPort)
{
    start();
    const auto a = ask(kStatusRequest);
    ASSERT_TRUE(a);
    EXPECT_GE(a->size(), 344u);
    EXPECT_EQ(simtest::rd(*a, 21, 4), 0x020F0002u);
    EXPECT_EQ(simtest::rd(*a, 258, 4), 0x7F000002u) << "the control address is the one it answers on";
    EXPECT_EQ(simtest::rd(*a, 262, 2), sim->port());
    EXPECT_EQ(sim->answerCount(), 1);
}

TEST_F(SimulatorTest, KeepsReceivedFramesInOrder)
{
    start();
    const auto second = simtest::frame({simtest::memoryRead(0x16000)});
    const simtest::Bytes junk{'h', 'e', 'l', 'l', 'o'};
    ask(kStatusRequest);
    ask(second);
    peer.send(junk, sim->port());
    ASSERT_TRUE(testutil::waitUntil([&] { return sim->frameCount() == 3; }));
    const auto frames = sim->receivedFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], kStatusRequest);
    EXPECT_EQ(frames[1], second);
    EXPECT_EQ(frames[2], junk);
    EXPECT_EQ(sim->answerCount(), 2) << "the foreign datagram is not answered";
}

TEST_F(SimulatorTest, FaultSwitchesFromTheOptions)
{
    sim::Options o;
    o.dropAnswers = {2};
    o.shortAnswers = {3};
    o.wrongHeadAnswers = {4, 5};
    o.shortAnswers.push_back(5);
    start(o);
    const auto a1 = ask(kStatusRequest);
    ASSERT_TRUE(a1);
    EXPECT_FALSE(ask(kStatusRequest, kNoAnswerMs)) << "answer 2 dropped";
    const auto a3 = ask(kStatusRequest);
    ASSERT_TRUE(a3);
    EXPECT_EQ(a3->size(), sim::kShortAnswerSize);
    EXPECT_EQ(simtest::Bytes(a3->begin(), a3->end()), simtest::Bytes(a1->begin(), a1->begin() + 30));
    const auto a4 = ask(kStatusRequest);
    ASSERT_TRUE(a4);
    EXPECT_EQ(a4->size(), a1->size());
    EXPECT_EQ((*a4)[21], 0x03);
    EXPECT_EQ(simtest::text(*a4, 0, 6), "RUDiRE");
    const auto a5 = ask(kStatusRequest);
    ASSERT_TRUE(a5);
    EXPECT_EQ(a5->size(), 30u);
    EXPECT_EQ((*a5)[21], 0x03);
    const auto a6 = ask(kStatusRequest);
    ASSERT_TRUE(a6);
    EXPECT_EQ((*a6)[21], 0x02);
    EXPECT_EQ(sim->answerCount(), 6);
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "fault: answer 2 dropped",
                              "fault: answer 3 cut to 30 of 1072 bytes",
                              "fault: answer 4 sent with a wrong head (byte 21 = 0x03)",
                              "fault: answer 5 cut to 30 of 1072 bytes",
                              "fault: answer 5 sent with a wrong head (byte 21 = 0x03)",
                          }));
}

TEST_F(SimulatorTest, FaultSwitchesAtRunTime)
{
    start();
    ask(kStatusRequest);
    sim->dropAnswerAt(sim->answerCount() + 1);
    sim->shortAnswerAt(sim->answerCount() + 2);
    EXPECT_FALSE(ask(simtest::frame({simtest::memoryRead(0)}), kNoAnswerMs));
    const auto page = ask(simtest::frame({simtest::memoryRead(0)}));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), 30u);
    sim->wrongHeadAnswerAt(4);
    const auto dit = ask(simtest::frame({{0xFFF1, {0, 0}}}));
    ASSERT_TRUE(dit);
    EXPECT_EQ((*dit)[21], 0x03);
    EXPECT_EQ(logLines().size(), 3u);
}

// Transport errors and scrambling from the options, switched at run time
// and kept over a restart; the plain stream's video PID 0x200 is entry 0
// of PID page 16.
TEST_F(SimulatorTest, DamageSwitchesFromTheOptionsAndAtRunTime)
{
    sim::Options o;
    o.teiDamageInputs = {5};
    o.scrambleInputs = {6};
    start(o);
    auto transportErrors = [&](int input) {
        const auto a = ask(simtest::frame({simtest::answerRequest(0x13)}));
        return a ? simtest::rd(*a, 546 + 8 * static_cast<size_t>(input - 1), 8) >> 32 : ~uint64_t{0};
    };
    auto videoFlags = [&](int input) {
        const auto a = ask(simtest::frame({simtest::memoryRead(static_cast<uint32_t>(input - 1) * 256 + 16)}));
        return a ? simtest::rd(*a, 38 + 24, 8) >> 60 : ~uint64_t{0};
    };
    EXPECT_GT(transportErrors(5), 0u);
    EXPECT_EQ(transportErrors(6), 0u);
    EXPECT_EQ(videoFlags(6) & 0xA, 0xAu) << "scrambled seen and scrambled now";
    EXPECT_EQ(videoFlags(5) & 0xA, 0u);
    sim->setDamage(5, {});
    sim->setDamage(6, {});
    EXPECT_EQ(transportErrors(5), 0u);
    EXPECT_EQ(videoFlags(6) & 0xA, 0u);
    sim->setDamage(6, {false, true, true});
    sim->stop();
    std::string error;
    ASSERT_TRUE(sim->start(&error)) << error;
    EXPECT_GT(transportErrors(6), 0u);
    EXPECT_EQ(videoFlags(6) & 0xA, 0xAu);
    EXPECT_EQ(transportErrors(5), 0u) << "switched off at run time, before the restart";
}

// Sixty-four PCR records on every input, the same whenever the ring is read.
class SteadyPcrModel : public sim::StreamModel {
public:
    void fillPsiCapture(int, const std::array<uint32_t, sim::kPsiSlots>&, uint64_t, uint8_t*) override {}
    uint64_t pcrPacketsBetween(int, uint64_t, uint64_t) const override { return 64; }
    sim::PcrPacket pcrPacketAfter(int, uint64_t, uint64_t k) const override { return {1000000 * (k + 1), k, 0x100, k}; }
};

TEST_F(SimulatorTest, PcrJitterFromTheOptionsAndAtRunTime)
{
    sim::Options o;
    o.pcrJitterNs = 1000;
    start(o);
    sim->setStreamModel(std::make_unique<SteadyPcrModel>());
    // The largest move of the stamps of page 0 from their exact place, in ticks.
    auto largestMove = [&] {
        const auto page = ask(simtest::frame({simtest::memoryRead(0x14000)}));
        EXPECT_TRUE(page);
        int64_t largest = -1;
        for (size_t k = 0; page && k < 64; ++k) {
            const auto stamp = static_cast<int64_t>(simtest::rd(*page, 38 + 16 * k, 8) & 0xFFFFFFFFFF);
            largest = std::max(largest, std::abs(stamp - static_cast<int64_t>(1000000 * (k + 1))));
        }
        return largest;
    };
    const int64_t fromOptions = largestMove();
    EXPECT_GT(fromOptions, 0);
    EXPECT_LE(fromOptions, 200);
    sim->setPcrJitterNs(0);
    EXPECT_EQ(largestMove(), 0);
    sim->setPcrJitterNs(1000000);
    EXPECT_GT(largestMove(), 200);
}

TEST_F(SimulatorTest, ALateAnswerDoesNotHoldUpTheOthers)
{
    sim::Options o;
    o.lateAnswers = {{2, 1500}};
    start(o);
    sim->lateAnswerAt(4);
    ASSERT_TRUE(ask(kStatusRequest, 20000));
    QElapsedTimer t;
    t.start();
    peer.send(simtest::frame({simtest::memoryRead(0x14000)}), sim->port()); // answer 2: 1500 ms late
    const auto status = ask(kStatusRequest, 20000);                        // answer 3: at once
    ASSERT_TRUE(status);
    EXPECT_EQ(simtest::rd(*status, 22, 2), 0x0F00u) << "the status answer comes before the page held back";
    const auto page = peer.receive(20000);
    ASSERT_TRUE(page);
    EXPECT_GE(t.elapsed(), 1500);
    EXPECT_EQ(simtest::rd(*page, 22, 4), 0x14000u);
    t.restart();
    const auto late = ask(kStatusRequest, 20000); // answer 4: the default time late
    ASSERT_TRUE(late);
    EXPECT_GE(t.elapsed(), sim::kDefaultLateMs);
    EXPECT_EQ(sim->answerCount(), 4);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"fault: answer 2 sent 1500 ms late",
                                                    "fault: answer 4 sent 1500 ms late"}));
}

TEST_F(SimulatorTest, SilentAfterAResetForItsRestartTime)
{
    sim::Options o;
    o.restartMs = 80;
    start(o);
    sim->holdTime(); // the test steps the restart time, each frame taken in before the next step
    peer.send(simtest::frame({{0x0010, {0x00, 0x01, 0x00, 0x00}}}), sim->port());
    ASSERT_TRUE(testutil::waitUntil([&] { return sim->frameCount() == 1; }, 20000));
    EXPECT_EQ(sim->answerCount(), 0) << "a reset has no answer";
    sim->stepTime(79);
    peer.send(kStatusRequest, sim->port());
    ASSERT_TRUE(testutil::waitUntil([&] { return sim->frameCount() == 2; }, 20000));
    EXPECT_EQ(sim->answerCount(), 0) << "silent until the restart time is over";
    sim->stepTime(1);
    ASSERT_TRUE(ask(kStatusRequest, 20000));
    EXPECT_EQ(sim->answerCount(), 1);
    EXPECT_EQ(sim->frameCount(), static_cast<int>(sim->receivedFrames().size()));
}

TEST_F(SimulatorTest, StateViewShowsWhatTheRegistersWrote)
{
    start();
    ask(simtest::frame({{0x0230, {0x00, 0x00, 10, 0, 0, 9}}, {0x0340, {0x01, 0x00, 0x00, 0x2D}}, simtest::answerRequest(0)}));
    const sim::DeviceState st = sim->state();
    EXPECT_EQ(st.control.ip, 0x0A000009u);
    EXPECT_EQ(st.igmpSeconds, 45);
    EXPECT_EQ(st.psiConfig[0], sim::defaultPsiConfig());
}

TEST_F(SimulatorTest, StartFailsOnABadAddressOrATakenPort)
{
    sim::Options bad;
    bad.address = "127.0.0.300";
    sim::Simulator s1(bad);
    std::string error;
    EXPECT_FALSE(s1.start(&error));
    EXPECT_NE(error.find("127.0.0.300"), std::string::npos);

    start();
    sim::Options same;
    same.address = "127.0.0.2";
    same.port = sim->port();
    sim::Simulator s2(same);
    EXPECT_FALSE(s2.start(&error));
    EXPECT_NE(error.find("cannot bind"), std::string::npos);
    EXPECT_TRUE(ask(kStatusRequest)) << "the first simulator still answers";
}

TEST_F(SimulatorTest, StopAndStartPowersOnAfresh)
{
    start();
    ask(simtest::frame({{0x0130, {0x00, 0x01}}, simtest::answerRequest(0)}));
    sim->stop();
    EXPECT_FALSE(ask(kStatusRequest, kNoAnswerMs));
    std::string error;
    ASSERT_TRUE(sim->start(&error)) << error;
    const auto a = ask(kStatusRequest);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[163], 0x07);
    EXPECT_EQ(sim->answerCount(), 1);
}

// The program's frames, as its own builder makes them, are taken by the simulator.
TEST_F(SimulatorTest, ProgramFramesAreTaken)
{
    start();
    std::array<uint32_t, 128> words{};
    words[0] = 0xE0000000;
    words[8] = 0x60640065;
    const Bytes upload = FrameBuilder(kFrameAddress).psiConfig(3, words).answerRequest(0).bytes();
    ASSERT_TRUE(ask(upload));
    EXPECT_EQ(sim->state().psiConfig[2][8], 0x60640065u);
    const auto collector = ask(FrameBuilder(kFrameAddress).collectorStart(1, 6, 0x40, 100).answerRequest(0).bytes());
    ASSERT_TRUE(collector);
    EXPECT_EQ(simtest::rd(*collector, 296, 4), 0x80054064u);
    const auto dit = ask(buildDitRequest(kFrameAddress));
    ASSERT_TRUE(dit);
    EXPECT_EQ(simtest::text(*dit, 26, 8), "KX-6203A");
}

TEST_F(SimulatorTest, ProgramLinkReadsMemoryPages)
{
    start();
    TKXnet kx;
    CreateKXnetBuffers(kx);
    kx.portCom = sim->port();
    Link link(kx);
    QEventLoop loop;
    QObject::connect(&link, &Link::exchangeDone, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    ASSERT_TRUE(link.StartSDRAMTRead(0x4000 + 1024, 16, "127.0.0.2"));
    loop.exec();
    ASSERT_EQ(kx.SdramIndex, 16);
    // Header and data of each page: the page number, then the PAT slot's records of input 2.
    for (size_t p = 0; p < 16; ++p) {
        const uint8_t* block = kx.SdramImage.data() + p * 1040;
        EXPECT_EQ(simtest::rd(simtest::Bytes(block, block + 4), 0, 4), 0x4000u + 1024 + p);
        if (p < 8) {
            EXPECT_EQ(block[16], 1) << "first byte of a record: input - 1";
        }
    }
    EXPECT_EQ(sim->answerCount(), 16);
}

} // namespace
