// The plain PSI capture of the simulator's inputs and the sections it is made of.

#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "TsCheck.h"
#include "sim/Device.h"
#include "sim/Sections.h"
#include "sim/StreamModel.h"

using namespace simtest;

namespace {

constexpr uint64_t kTicksPerSecond = 200000000ULL;
// 1 January 2000, 12:34:56 on the device clock.
constexpr uint64_t kNoonish = 631169280000000000ULL + (12 * 3600 + 34 * 60 + 56) * kTicksPerSecond;

TEST(Sections, CrcOfTheCheckString)
{
    const char* digits = "123456789";
    EXPECT_EQ(sim::crc32Mpeg2(reinterpret_cast<const uint8_t*>(digits), 9), 0x0376E6E7u);
}

TEST(Sections, PatLaidOutByte)
{
    const Bytes pat = sim::patSection(0x0003, {{1, 0x0100}, {2, 0x0101}});
    const Bytes head{0x00, 0xB0, 0x11, 0x00, 0x03, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xE1, 0x00, 0x00, 0x02, 0xE1, 0x01};
    ASSERT_EQ(pat.size(), head.size() + 4);
    EXPECT_EQ(Bytes(pat.begin(), pat.begin() + 16), head);
    EXPECT_TRUE(crcOk(pat));
}

TEST(Sections, PmtLaidOutByte)
{
    const Bytes pmt = sim::pmtSection(7, 0x0200, {{0x02, 0x0200, {}}, {0x03, 0x0201, {}}});
    const Bytes head{0x02, 0xB0, 0x17, 0x00, 0x07, 0xC1, 0x00, 0x00, 0xE2, 0x00, 0xF0, 0x00,
                     0x02, 0xE2, 0x00, 0xF0, 0x00, 0x03, 0xE2, 0x01, 0xF0, 0x00};
    ASSERT_EQ(pmt.size(), head.size() + 4);
    EXPECT_EQ(Bytes(pmt.begin(), pmt.begin() + 22), head);
    EXPECT_TRUE(crcOk(pmt));
}

TEST(Sections, TdtCarriesTheModifiedJulianDateAndBcdTime)
{
    // 1 January 2000 is MJD 51544 (0xC958).
    EXPECT_EQ(sim::tdtSection(kNoonish), (Bytes{0x70, 0x70, 0x05, 0xC9, 0x58, 0x12, 0x34, 0x56}));
}

TEST(Sections, PacketRecordLayout)
{
    uint8_t rec[256];
    sim::writePacketRecord(rec, {12, 0x1234, true, 0x1B}, Bytes{0xAA, 0xBB}, 0x0102030405060708ULL);
    EXPECT_EQ(rec[0], 11);
    EXPECT_EQ(rec[1], 0x52);
    EXPECT_EQ(rec[2], 0x34);
    EXPECT_EQ(rec[3], 0x1B);
    EXPECT_EQ(rec[4], 0xAA);
    EXPECT_EQ(rec[5], 0xBB);
    for (int i = 6; i < 188; ++i)
        ASSERT_EQ(rec[i], 0xFF) << i;
    for (int i = 188; i < 192; ++i)
        EXPECT_EQ(rec[i], 0);
    EXPECT_EQ(rd(Bytes(rec, rec + 256), 192, 8), 0x0102030405060708ULL);
    for (int i = 200; i < 256; ++i)
        EXPECT_EQ(rec[i], 0);
}

class PatternCapture : public ::testing::Test {
protected:
    Bytes capture(int input, const std::array<uint32_t, sim::kPsiSlots>& words, uint64_t ticks = kNoonish)
    {
        Bytes out(sim::kPsiCaptureSize, 0xEE);
        model->fillPsiCapture(input, words, ticks, out.data());
        return out;
    }
    static const uint8_t* record(const Bytes& c, int slot, int k) { return c.data() + slot * 8192 + k * 256; }
    static uint64_t stamp(const Bytes& c, int slot, int k) { return rd(c, static_cast<size_t>(slot * 8192 + k * 256 + 192), 8); }
    // Position of the oldest record of a slot: the smallest arrival stamp.
    static int oldest(const Bytes& c, int slot)
    {
        int best = 0;
        for (int k = 1; k < 32; ++k)
            if (stamp(c, slot, k) < stamp(c, slot, best))
                best = k;
        return best;
    }

    std::unique_ptr<sim::StreamModel> model = sim::makePatternModel();
};

TEST_F(PatternCapture, PatSlotHoldsThirtyTwoPatPacketsAsARing)
{
    const Bytes c = capture(3, sim::defaultPsiConfig());
    const int first = oldest(c, 0);
    for (int i = 0; i < 32; ++i) {
        const int k = (first + i) % 32;
        const uint8_t* rec = record(c, 0, k);
        EXPECT_EQ(rec[0], 2);
        const TsHeader h = tsHeader(rec);
        EXPECT_EQ(h.pid, 0);
        EXPECT_TRUE(h.unitStart);
        if (i) {
            EXPECT_GT(stamp(c, 0, k), stamp(c, 0, (k + 31) % 32));
        }
        EXPECT_LT(stamp(c, 0, k), kNoonish);
        const Bytes pat = sectionAt(rec);
        ASSERT_TRUE(crcOk(pat));
        EXPECT_EQ(pat[0], 0x00);
        EXPECT_EQ(rd(pat, 3, 2), 3u);
        const size_t programs = (pat.size() - 12) / 4;
        ASSERT_EQ(programs, 3u);
        for (size_t p = 0; p < programs; ++p) {
            EXPECT_EQ(rd(pat, 8 + 4 * p, 2), p + 1);
            EXPECT_EQ(rd(pat, 10 + 4 * p, 2) & 0x1FFF, 0x0100 + p);
        }
    }
    // Continuity runs on from the oldest packet to the newest.
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(tsHeader(record(c, 0, (first + i) % 32)).continuity,
                  (tsHeader(record(c, 0, (first + i - 1) % 32)).continuity + 1) & 0x0F);
}

TEST_F(PatternCapture, PmtSlotsFollowTheServiceFilter)
{
    auto words = sim::defaultPsiConfig();
    words[8] = 0x60000000 | 0x0101 << 16 | 2;  // PID 0x101, service 2: its PMT
    words[9] = 0x60000000 | 0x0101 << 16 | 3;  // the PMT of service 2 does not pass a filter for 3
    words[10] = 0x40000000 | 0x0102 << 16;     // PID filter only: the PMT of service 3
    const Bytes c = capture(1, words);
    const Bytes pmt = sectionAt(record(c, 8, 0));
    ASSERT_TRUE(crcOk(pmt));
    EXPECT_EQ(pmt[0], 0x02);
    EXPECT_EQ(rd(pmt, 3, 2), 2u);
    EXPECT_EQ(rd(pmt, 8, 2) & 0x1FFF, 0x0210u) << "PCR PID";
    EXPECT_EQ(pmt[12], 0x02);
    EXPECT_EQ(rd(pmt, 13, 2) & 0x1FFF, 0x0210u);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(c[9 * 8192 + i], 0) << i;
    EXPECT_EQ(rd(sectionAt(record(c, 10, 5)), 3, 2), 3u);
}

TEST_F(PatternCapture, TableIdFilterAndDisabledSlots)
{
    auto words = sim::defaultPsiConfig();
    words[0] = 0xE0000002; // PID 0, table id 2: no PAT passes
    const Bytes c = capture(1, words);
    for (int slot : {0, 1, 2, 3, 4, 6, 7, 20, 127}) // nothing but tables the plain stream lacks
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ(c[static_cast<size_t>(slot * 8192 + i)], 0) << slot;
}

TEST_F(PatternCapture, TdtSlotHoldsTheTimeOfEachPacket)
{
    const Bytes c = capture(64, sim::defaultPsiConfig());
    const int first = oldest(c, 5);
    const int newest = (first + 31) % 32;
    const uint8_t* rec = record(c, 5, newest);
    EXPECT_EQ(rec[0], 63);
    EXPECT_EQ(tsHeader(rec).pid, 0x0014);
    // The newest packet left one millisecond or more before the read: 12:34:55.
    EXPECT_EQ(sectionAt(rec), (Bytes{0x70, 0x70, 0x05, 0xC9, 0x58, 0x12, 0x34, 0x55}));
    EXPECT_EQ(stamp(c, 5, newest) - stamp(c, 5, first), 31 * kTicksPerSecond);
}

} // namespace
