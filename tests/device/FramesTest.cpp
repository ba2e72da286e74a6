/*
 * Pins the byte layout of the frames the device link sends and reads. Every request is a 22-byte
 * head followed by records, and the tests compare whole frames, or the records behind the head,
 * against literal bytes. Single builders, chains of FrameBuilder calls, the measurement command
 * frames and the page-renumbering path are each checked. The tests also cover the answer-head
 * readers, the memory map address helpers and which frames count as resetting the device counters.
 */
#include <gtest/gtest.h>

#include "device/Frames.h"
#include "device/KXmainR.h"
#include "device/MeasurementCommands.h"
#include "device/Routines.h"

namespace {

Bytes head()
{
    // Six characters plus a 15-character tail make 21 bytes, and the 0x02 below makes the 22-byte
    // head.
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

// The request of page `to` made from the request of page `from`, as a page read does.
Bytes renumbered(uint32_t from, uint32_t to)
{
    // Builds a request for one page and then rewrites its page in place. The cases expect the same
    // bytes as building for the second page directly, so all four page bytes are replaced, e.g.
    // page 0 renumbered to 0x1A2B3C4D ends in 1A 2B 3C 4D.
    Bytes frame = buildMemoryReadFrame(kFrameAddress, from);
    setMemoryReadPage(frame, to);
    return frame;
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
        {"memory read 0x14000 renumbered from page 0x4000", renumbered(0x4000, 0x14000),
         cat(head(), {0x06, 0x20, 0x00, 0x02, 0x00, 0x01, 0x40, 0x00})},
        {"memory read 0x1A2B3C4D renumbered from page 0", renumbered(0, 0x1A2B3C4D),
         cat(head(), {0x06, 0x20, 0x00, 0x02, 0x1A, 0x2B, 0x3C, 0x4D})},
        {"reset", buildResetFrame(kFrameAddress), cat(head(), {0x00, 0x10, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00})},
        {"information table", buildDitRequest(kFrameAddress), cat(head(), {0xFF, 0xF1, 0x00, 0x01, 0x00, 0x00})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    // The 22-byte head plus the 6-byte status record gives 28 bytes; reset and memory read carry 8
    // record bytes each, giving 30.
    EXPECT_EQ(buildStatusRequest(kFrameAddress).size(), 28u);
    EXPECT_EQ(buildResetFrame(kFrameAddress).size(), 30u);
    EXPECT_EQ(buildMemoryReadFrame(kFrameAddress, 0).size(), 30u);
}

TEST(Frames, RegisterRecords)
{
    struct Case {
        const char* name;
        Bytes got;
        Bytes want; // the records behind the 22-byte head
    } cases[] = {
        {"delay", FrameBuilder(kFrameAddress).delay(0x0A).bytes(), {0x00, 0x20, 0x00, 0x01, 0x00, 0x0A}},
        {"lock", FrameBuilder(kFrameAddress).lockControlInput("PLOVERHAND GATE4").bytes(),
         {0x00, 0x50, 0x00, 0x08, 'P', 'L', 'O', 'V', 'E', 'R', 'H', 'A', 'N', 'D', ' ', 'G', 'A', 'T', 'E', '4'}},
        {"user text cut to 15 and closed by a zero", FrameBuilder(kFrameAddress).userText("ABCDEFGHIJKLMNOPQ").bytes(),
         {0x01, 0x20, 0x00, 0x08, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0x00}},
        {"analyzer input config", FrameBuilder(kFrameAddress).analyzerInputConfig(0x07).bytes(),
         {0x01, 0x30, 0x00, 0x01, 0x00, 0x07}},
        {"gateway and mask", FrameBuilder(kFrameAddress).gateway(niAnalyzer, 1, 0xC0A80101).netMask(niAnalyzer, 0xFFFFFF00).bytes(),
         {0x02, 0x00, 0x00, 0x03, 0x01, 0x01, 0xC0, 0xA8, 0x01, 0x01, 0x02, 0x10, 0x00, 0x03, 0x01, 0x00, 0xFF, 0xFF,
          0xFF, 0x00}},
        {"MAC", FrameBuilder(kFrameAddress).macAddress(niControl, 1, 0x001B0CDD0E0FULL).bytes(),
         {0x02, 0x20, 0x00, 0x04, 0x00, 0x01, 0x00, 0x1B, 0x0C, 0xDD, 0x0E, 0x0F}},
        {"IP address", FrameBuilder(kFrameAddress).ipAddress(niControl, 0x0A7B0D65).bytes(),
         {0x02, 0x30, 0x00, 0x03, 0x00, 0x00, 0x0A, 0x7B, 0x0D, 0x65}},
        {"ARP and IGMP", FrameBuilder(kFrameAddress).arpReportTime(niControl, 0x80).igmpReportTime(176).bytes(),
         {0x02, 0x40, 0x00, 0x02, 0x00, 0x00, 0x00, 0x80, 0x03, 0x40, 0x00, 0x02, 0x01, 0x00, 0x00, 0xB0}},
        {"device time", FrameBuilder(kFrameAddress).deviceTime(0x0102030405060708ULL).bytes(),
         {0x06, 0x02, 0x00, 0x04, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"start, stop, counters", FrameBuilder(kFrameAddress).measStart().measStop().counterReset(0x000C).bytes(),
         {0x06, 0x00, 0x00, 0x01, 0x00, 0x01, 0x06, 0x01, 0x00, 0x01, 0x00, 0x01, 0x06, 0x10, 0x00, 0x01, 0x00, 0x0C}},
        {"erase", FrameBuilder(kFrameAddress).memoryErase(0x18000).sdramPrepare().sdramErase().bytes(),
         {0x06, 0x21, 0x00, 0x02, 0x00, 0x01, 0x80, 0x00, 0x06, 0x24, 0x00, 0x01, 0x00, 0x00, 0x06, 0x22, 0x00, 0x01,
          0x00, 0x00}},
        {"configuration read-back of input 64", FrameBuilder(kFrameAddress).psiConfigRead(64).answerRequest(0).bytes(),
         {0x06, 0x31, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00}},
        {"collector start", FrameBuilder(kFrameAddress).collectorStart(3, 64, 0x80, 8191).bytes(),
         {0x06, 0x40, 0x00, 0x02, 0x03, 0xFF, 0x9F, 0xFF}},
        {"collector stop", FrameBuilder(kFrameAddress).collectorStop(2).bytes(), {0x06, 0x41, 0x00, 0x01, 0x00, 0x02}},
        {"IP connection commit", FrameBuilder(kFrameAddress).ipConnCommit().bytes(), {0x03, 0x30, 0x00, 0x01, 0x00, 0x00}},
    };
    // In each expected record the fourth byte counts the 16-bit data words after the four record
    // bytes. The lock record carries 16 characters as 8 words; the user text carries 15 characters
    // plus a closing zero as 8 words.
    for (const auto& c : cases) {
        ASSERT_GE(c.got.size(), 22u) << c.name;
        EXPECT_EQ(Bytes(c.got.begin() + 22, c.got.end()), c.want) << c.name;
    }

    std::array<uint32_t, 128> words{};
    words[0] = 0xE0000000;
    words[127] = 0x12345678;
    Bytes psi = FrameBuilder(kFrameAddress).psiConfig(1, words).bytes();
    // The count 0x0101 is 257 words or 514 bytes: the two bytes 0x80 0x00, then 128 four-byte
    // words, most significant byte first. words[0] therefore opens the data and words[127] ends
    // the frame.
    ASSERT_EQ(psi.size(), 22u + 4 + 514);
    EXPECT_EQ(Bytes(psi.begin() + 22, psi.begin() + 32), (Bytes{0x06, 0x30, 0x01, 0x01, 0x80, 0x00, 0xE0, 0, 0, 0}));
    EXPECT_EQ(Bytes(psi.end() - 4, psi.end()), (Bytes{0x12, 0x34, 0x56, 0x78}));

    std::array<uint8_t, 16> entry{239, 1, 2, 3, 0x13, 0x88, 0, 1, 'C', 'h', 'a', 'n', 'n', 'e', 'l', '1'};
    Bytes list = FrameBuilder(kFrameAddress).ipConnEntry(entry).bytes();
    // Only the record head and the first four entry bytes are checked.
    EXPECT_EQ(Bytes(list.begin() + 22, list.begin() + 30), (Bytes{0x03, 0x20, 0x00, 0x08, 239, 1, 2, 3}));
}

TEST(Frames, AnswerHead)
{
    // 1062 bytes is the least size taken as a page answer; 1061 is refused below.
    Bytes a(1062, 0);
    std::copy_n("RUDiRE", 6, a.begin());
    a[21] = 0x02;
    a[22] = 0x0F;
    a[23] = 0x10;
    // Byte 22 is read as the low byte and byte 23 as the high byte, so 0x0F and 0x10 give 0x100F;
    // with only 23 bytes the code is 0.
    EXPECT_EQ(AnswerCode(a.data(), a.size()), 0x100F);
    EXPECT_EQ(AnswerCode(a.data(), 23), 0); // too short for the code
    EXPECT_TRUE(isPageAnswer(a.data(), a.size()));
    EXPECT_FALSE(isPageAnswer(a.data(), 1061));
    std::copy_n("RE-Rez", 6, a.begin());
    // Either six-character head is accepted, but changing the first byte is not.
    EXPECT_TRUE(isPageAnswer(a.data(), a.size()));
    a[0] = 'X';
    EXPECT_FALSE(isPageAnswer(a.data(), a.size()));
    // The helpers take 1-based numbers: input 64 lies 63 blocks of 1024 past 0x4000, ring 4 lies
    // three blocks of 8192 past 0x18000, and arrival data 64 lies 63 blocks of 128 past 0x16000.
    EXPECT_EQ(mm::psiData(64), 0x4000u + 63 * 1024);
    EXPECT_EQ(mm::ringBuffer(4), 0x18000u + 3 * 8192);
    EXPECT_EQ(mm::tsData(1), 0u);
    EXPECT_EQ(mm::pcrData(2), 0x14080u);
    EXPECT_EQ(mm::arrivalData(64), 0x16000u + 63 * 128);
}

TEST(Frames, MeasurementCommands)
{
    // 1 January 2000 is day 36526: 36526 × 86 400 000 ms × 200 000 ticks.
    const uint64_t y2k = DeviceTicksFromDate(DateParts{2000, 1, 1, 0, 0, 0, 0});
    ASSERT_EQ(y2k, 631169280000000000ull);
    // The eight bytes after the record head are y2k, most significant first, the layout the device
    // time case above shows.
    const std::initializer_list<uint8_t> time = {0x06, 0x02, 0x00, 0x04, 0x08, 0xC2, 0x5D, 0x1D, 0xB7, 0x8A, 0x00, 0x00};
    const std::initializer_list<uint8_t> status = {0x00, 0x30, 0x00, 0x01, 0x00, 0x00};
    auto frame = [&](std::initializer_list<std::initializer_list<uint8_t>> records) {
        Bytes b = head();
        for (auto r : records)
            b = cat(b, r);
        return b;
    };
    const std::initializer_list<uint8_t> delay = {0x00, 0x20, 0x00, 0x01, 0x00, 0x0A};
    struct Case {
        const char* name;
        Bytes got; // empty: a frame no builder makes, for resets only
        Bytes want;
        bool resets = true; // sets device counters back
    } cases[] = {
        {"set timer", buildSetTimerFrame(kFrameAddress, y2k), frame({time, status})},
        {"start: counters, timer, prepare before erase, start",
         buildStartFrame(kFrameAddress, y2k),
         frame({{0x06, 0x10, 0x00, 0x01, 0x00, 0x03}, delay, time, delay, {0x06, 0x24, 0x00, 0x01, 0x00, 0x00},
                {0x06, 0x22, 0x00, 0x01, 0x00, 0x00}, delay, {0x06, 0x00, 0x00, 0x01, 0x00, 0x01}, status})},
        {"stop", buildStopFrame(kFrameAddress), frame({{0x06, 0x01, 0x00, 0x01, 0x00, 0x01}, status}), false},
        {"erase counters", buildEraseCountersFrame(kFrameAddress), frame({{0x06, 0x10, 0x00, 0x01, 0xFF, 0xFF}, status})},
        {"erase memory without prepare", buildEraseSdramFrame(kFrameAddress),
         frame({{0x06, 0x22, 0x00, 0x01, 0x00, 0x00}, status})},
        {"erase the last PID data page", {}, frame({{0x06, 0x21, 0x00, 0x02, 0x00, 0x00, 0x3F, 0xFF}})},
        {"erase a PSI data page", {}, frame({{0x06, 0x21, 0x00, 0x02, 0x00, 0x00, 0x40, 0x00}}), false},
        {"restart", {}, frame({{0x00, 0x10, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00}})},
        {"status request", {}, frame({status}), false},
    };
    for (const auto& c : cases) {
        // A case with no built frame compares its bytes with themselves, so only
        // resetsDeviceCounters is tested for it. Erasing page 0x3FFF counts as a reset, while page
        // 0x4000, where mm::psiData(1) starts, does not.
        EXPECT_EQ(c.got.empty() ? c.want : c.got, c.want) << c.name;
        EXPECT_EQ(resetsDeviceCounters(c.want), c.resets) << c.name;
    }
}
