// Inputs played from .ts files: finding the packets, refusing what is not a
// transport stream, the packet rate from the PCRs, and looping.

#include "sim/TsFileSource.h"
#include "sim/TsGenerator.h"
#include "sim/TsSections.h"

#include "TsBuild.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace sim;
using simtest::join;
using simtest::makePacket;

namespace {

std::string asText(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TsPacket packetAt(const TsSource& src, uint64_t index)
{
    TsPacket p;
    src.packet(index, p.data());
    return p;
}

} // namespace

TEST(TsFileSource, ReadsBackAStreamWrittenToAFile)
{
    TsGenerator g(11);
    std::vector<TsPacket> packets;
    for (uint64_t i = 0; i < 8000; ++i)
        packets.push_back(packetAt(g, i));
    testutil::TempDir dir;
    testutil::writeFile(dir.file("in.ts"), asText(join(packets)));

    std::string error;
    auto src = TsFileSource::open(dir.file("in.ts"), &error);
    ASSERT_TRUE(src) << error;
    EXPECT_EQ(src->passPackets(), 8000u);
    EXPECT_EQ(src->skippedBytes(), 0u);
    EXPECT_TRUE(src->rateFromPcr());
    EXPECT_EQ(src->packetTicks(), g.packetTicks());
    for (uint64_t i = 0; i < 8000; ++i)
        ASSERT_EQ(packetAt(*src, i), packets[i]) << i;
}

TEST(TsFileSource, LoopingKeepsTheCountersRunning)
{
    // PID 0x100 with a packet without payload, which repeats its counter.
    std::vector<TsPacket> pass{makePacket(0x100, 7), makePacket(0x200, 3), makePacket(0x100, 8),
                               makePacket(0x100, 8, false), makePacket(0x100, 9), makePacket(0x200, 4)};
    auto src = TsFileSource::fromBytes(join(pass), nullptr);
    ASSERT_TRUE(src);
    std::map<uint16_t, std::vector<int>> cc;
    for (uint64_t i = 0; i < 3 * pass.size(); ++i) {
        TsPacket p = packetAt(*src, i);
        cc[packetPid(p.data())].push_back(p[3] & 0x0F);
    }
    EXPECT_EQ(cc[0x100], (std::vector<int>{7, 8, 8, 9, 10, 11, 11, 12, 13, 14, 14, 15}));
    EXPECT_EQ(cc[0x200], (std::vector<int>{3, 4, 5, 6, 7, 8}));
    // Everything but the counter is the file's.
    TsPacket p = packetAt(*src, pass.size() + 3);
    p[3] = pass[3][3];
    EXPECT_EQ(p, pass[3]);
}

TEST(TsFileSource, DamagedCountersOnTopOfTheLoop)
{
    std::vector<TsPacket> pass;
    for (uint8_t i = 0; i < 5; ++i)
        pass.push_back(makePacket(0x100, i));
    auto src = TsFileSource::fromBytes(join(pass), nullptr);
    ASSERT_TRUE(src);
    src->setCcDamage(true);
    int errors = 0, prev = -1;
    for (uint64_t i = 0; i < 80; ++i) {
        int cc = packetAt(*src, i)[3] & 0x0F;
        if (prev >= 0 && cc != ((prev + 1) & 0x0F))
            ++errors;
        prev = cc;
    }
    EXPECT_EQ(errors, 10);
}

TEST(TsFileSource, RefusesWhatIsNoTransportStream)
{
    testutil::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty.ts", "", "empty"},
        {"short.ts", std::string(187, '\x47'), "shorter than one transport packet (187 bytes)"},
        {"zeros.ts", std::string(4000, '\0'), "no transport stream packets"},
        {"text.ts", std::string(1000, 'x'), "no transport stream packets"},
    };
    for (const auto& c : cases) {
        testutil::writeFile(dir.file(c.name), c.bytes);
        std::string error;
        EXPECT_FALSE(TsFileSource::open(dir.file(c.name), &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(TsFileSource::open(dir.file("missing.ts"), &error));
    EXPECT_NE(error.find("file not found"), std::string::npos) << error;
    EXPECT_FALSE(TsFileSource::open(dir.path().string(), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(TsFileSource::open(dir.file("missing.ts"), nullptr));
}

TEST(TsFileSource, SkipsGarbageAndACutOffEnd)
{
    std::vector<TsPacket> a, b;
    for (uint8_t i = 0; i < 10; ++i) {
        a.push_back(makePacket(0x100, i));
        b.push_back(makePacket(0x101, i));
    }
    std::vector<uint8_t> bytes(5, 0x00);
    auto ja = join(a), jb = join(b);
    bytes.insert(bytes.end(), ja.begin(), ja.end());
    std::vector<uint8_t> garbage(50, 0x00);
    garbage[20] = kSyncByte; // a lone sync byte inside the garbage
    bytes.insert(bytes.end(), garbage.begin(), garbage.end());
    bytes.insert(bytes.end(), jb.begin(), jb.end());
    bytes.insert(bytes.end(), jb.begin(), jb.begin() + 100); // cut off
    auto src = TsFileSource::fromBytes(bytes, nullptr);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->passPackets(), 20u);
    EXPECT_EQ(src->skippedBytes(), 155u);
    EXPECT_EQ(packetAt(*src, 0), a[0]);
    EXPECT_EQ(packetAt(*src, 10), b[0]);
    EXPECT_EQ(packetAt(*src, 19), b[9]);
}

TEST(TsFileSource, PacketRateFromThePcrs)
{
    constexpr uint64_t kWrap = (uint64_t{1} << 33) * 300;
    struct Case {
        const char* name;
        uint64_t firstPcr, secondPcr;
        bool fromPcr;
        uint64_t ticks;
    } cases[] = {
        // 27000 periods of 27 MHz (1 ms) over 10 packets: 0.1 ms, 20000 ticks each.
        {"steady", 1'000'000, 1'027'000, true, 20'000},
        {"across the wrap of the base", kWrap - 13'500, 13'500, true, 20'000},
        {"no whole number of ticks, rounded", 1'000'000, 1'027'001, true, 20'001},
        {"backwards", 1'027'000, 1'000'000, false, TsGenerator::kPacketTicks},
        {"gap of more than a second", 0, 28'000'000, false, TsGenerator::kPacketTicks},
        {"standing still", 5, 5, false, TsGenerator::kPacketTicks},
    };
    for (const auto& c : cases) {
        std::vector<TsPacket> packets{makePacket(0x100, 0, true, c.firstPcr)};
        for (uint8_t i = 1; i < 10; ++i)
            packets.push_back(makePacket(0x101, i));
        packets.push_back(makePacket(0x100, 1, true, c.secondPcr));
        packets.push_back(makePacket(0x102, 0, true, 0)); // another PCR PID is not used
        auto src = TsFileSource::fromBytes(join(packets), nullptr);
        ASSERT_TRUE(src) << c.name;
        EXPECT_EQ(src->rateFromPcr(), c.fromPcr) << c.name;
        EXPECT_EQ(src->packetTicks(), c.ticks) << c.name;
    }
    std::vector<TsPacket> noPcr{makePacket(0x100, 0), makePacket(0x100, 1)};
    auto src = TsFileSource::fromBytes(join(noPcr), nullptr);
    ASSERT_TRUE(src);
    EXPECT_FALSE(src->rateFromPcr());
}

TEST(TsFileSource, LoadsTheFfmpegStream)
{
    std::string error;
    auto src = TsFileSource::open(std::string(RQ_SOURCE_DIR) + "/tests/data/two_programs.ts", &error);
    ASSERT_TRUE(src) << error;
    EXPECT_EQ(src->passPackets(), 874u);
    EXPECT_EQ(src->skippedBytes(), 0u);
    EXPECT_TRUE(src->rateFromPcr());
    // 874 packets in about 3 s of PCR: around 3.4 ms (690000 ticks) a packet.
    EXPECT_GT(src->packetTicks(), 600'000u);
    EXPECT_LT(src->packetTicks(), 750'000u);
    EXPECT_EQ(src->positionsOfPid(0x0000).size(), 30u);
    EXPECT_EQ(src->positionsOfPid(0x0200).size(), 318u);
    EXPECT_TRUE(src->positionsOfPid(0x0010).empty());
}
