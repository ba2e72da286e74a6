// Answer pages besides the status: IP connection list, PSI configuration
// read-back, counters and device clock, IP diagnostics, alarm counters,
// ring index page and the Device Information Table.

#include <chrono>
#include <gtest/gtest.h>

#include "DeviceFixture.h"

using namespace simtest;

namespace {

// Builds one connection-list record with tag 0x0320: type, zero-based input index, address, port
// and exactly eight comment bytes. comment8 needs at least eight characters, so callers pad
// shorter comments with spaces.
Rec connEntry(uint8_t type, uint8_t index, uint32_t ip, uint16_t port, const char* comment8)
{
    return {0x0320, cat({{type, index}, be(ip, 4), be(port, 2), Bytes(comment8, comment8 + 8)})};
}

// Checks the head every answer page shares: a six-character marker, fixed bytes 21 and 22, and
// byte 23, which echoes the page asked for. Page data starts at offset 26.
void expectHead(const Bytes& a, uint8_t pageEcho)
{
    EXPECT_EQ(text(a, 0, 6), "RUDiRE");
    EXPECT_EQ(a[21], 0x02);
    EXPECT_EQ(a[22], 0x0F);
    EXPECT_EQ(a[23], pageEcho);
}

TEST_F(DeviceTest, IpConnectionListAtPowerOnSetsEveryInput)
{
    // The list holds 64 entries of 16 bytes each: address (4), port (2), a byte that stays 0, the
    // type at byte 7 and an 8-byte comment.
    const Bytes a = page(0x01);
    ASSERT_EQ(a.size(), 26u + 1024u);
    expectHead(a, 0x01);
    // Multicast 239.192.1.n, port 1234, as the program folder's list names its first inputs.
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(rd(a, 26 + 16 * (n - 1), 8), 0xEFC0010004D20001u + (uint64_t{static_cast<unsigned>(n)} << 32)) << n;
    // Inputs 61 to 64 have address 0, a port field holding their place among them (1 to 4) and
    // type 3. In the loop above, n << 32 adds n to the address's last byte, so n = 5 gives
    // 0xEFC00105.
    for (int n = 61; n <= 64; ++n) {
        const size_t e = 26 + 16 * static_cast<size_t>(n - 1);
        EXPECT_EQ(rd(a, e, 4), 0u);
        EXPECT_EQ(rd(a, e + 4, 2), static_cast<uint64_t>(n - 60));
        EXPECT_EQ(a[e + 7], 3);
    }
}

TEST_F(DeviceTest, IpConnectionListTakesEffectWithTheCommit)
{
    // The entry for input 5 (index 4) is stored but not applied: the list still shows the power-on
    // address until a commit record 0x0330 arrives.
    send(frame({connEntry(1, 4, 0x0A010203, 1234, "Studio A")}));
    EXPECT_EQ(rd(page(0x01), 26 + 16 * 4, 4), 0xEFC00105u);
    // The commit and the answer request travel in one frame, and the answer already shows the new
    // entry.
    const Bytes a = ask({{0x0330, {0x00, 0x00}}, answerRequest(0x01)});
    const size_t e = 26 + 16 * 4; // input 5
    EXPECT_EQ(rd(a, e, 4), 0x0A010203u);
    EXPECT_EQ(rd(a, e + 4, 2), 1234u);
    EXPECT_EQ(a[e + 6], 0);
    EXPECT_EQ(a[e + 7], 1);
    EXPECT_EQ(text(a, e + 8, 8), "Studio A");
}

TEST_F(DeviceTest, WholeIpConnectionListDownload)
{
    Bytes f = frame({});
    // Builds one frame of 64 entries by appending the records of single-record frames without
    // their 22-byte heads. Inputs 61 to 64 keep address 0, ports 1 to 4 and type 3; the others get
    // distinct addresses, ports 5000 + i and type 2.
    for (uint8_t i = 0; i < 64; ++i) {
        const Bytes r = frame({connEntry(i >= 60 ? 3 : 2, i, i >= 60 ? 0 : 0xC0A80000u + i, static_cast<uint16_t>(i >= 60 ? i - 59 : 5000 + i), "Input...")});
        f.insert(f.end(), r.begin() + 22, r.end());
    }
    const Bytes tail = frame({{0x0330, {0, 0}}, answerRequest(0)});
    f.insert(f.end(), tail.begin() + 22, tail.end());
    // The size pins the concatenated layout: one head plus all records comes to 1314 bytes.
    ASSERT_EQ(f.size(), 1314u);
    const auto ack = send(f);
    ASSERT_TRUE(ack);
    // These four head bytes mark a full status answer to request 0, which confirms the frame was
    // taken as a whole.
    EXPECT_EQ(rd(*ack, 21, 4), 0x020F0002u);
    const Bytes list = page(0x01);
    for (size_t i = 0; i < 64; ++i) {
        const size_t e = 26 + 16 * i;
        EXPECT_EQ(rd(list, e, 4), i >= 60 ? 0 : 0xC0A80000u + i) << i;
        EXPECT_EQ(rd(list, e + 4, 2), i >= 60 ? i - 59 : 5000 + i) << i;
        EXPECT_EQ(list[e + 7], i >= 60 ? 3 : 2) << i;
    }
}

// Power-on read-back words: eight in the first slots, ten in slots 118 to 127, and zeros in
// between, 128 in all.
std::array<uint32_t, 128> specDefaultWords()
{
    std::array<uint32_t, 128> w{};
    const uint32_t head[] = {0xE0000000, 0xE0010001, 0xE0100040, 0xE0110042, 0xE011004A, 0x40140000, 0xE012004E, 0x40150000};
    const uint32_t tail[] = {0x40020000, 0x40130000, 0x401C0000, 0x401D0000, 0x401E0000,
                             0x401F0000, 0xE0100041, 0xE0110046, 0xE012004F, 0x40160000};
    for (size_t i = 0; i < 8; ++i)
        w[i] = head[i];
    for (size_t i = 0; i < 10; ++i)
        w[118 + i] = tail[i];
    return w;
}

// Read-back request (0x0631) for one zero-based input index, carried in the fourth payload byte.
Rec readBack(uint8_t inputIndex) { return {0x0631, {0x00, 0x00, 0x00, inputIndex}, 1}; }

TEST_F(DeviceTest, PsiConfigurationReadBackStartsWithTheDefaultSlotOrder)
{
    const Bytes a = ask({readBack(9), answerRequest(0)});
    // 128 words of 4 bytes; index 9 reads input 10, which still holds the power-on words.
    ASSERT_EQ(a.size(), 26u + 512u);
    expectHead(a, 0x00);
    // Not a full status answer: the program must not read status fields from it.
    EXPECT_NE(rd(a, 21, 4), 0x020F0002u);
    const auto w = specDefaultWords();
    for (size_t k = 0; k < 128; ++k)
        EXPECT_EQ(rd(a, 26 + 4 * k, 4), w[k]) << "word " << k + 1;
}

TEST_F(DeviceTest, PsiConfigurationUploadIsReadBack)
{
    // The upload payload is 0x80 and the zero-based index, then 128 words each unique to its slot.
    // For example, slot 0 is 0x61000001 and slot 127 is 0x617F0080, so a word placed in the wrong
    // slot shows up.
    Bytes data{0x80, 4}; // input 5
    for (uint32_t k = 0; k < 128; ++k) {
        const Bytes w = be(0x60000000u | (0x100u + k) << 16 | (k + 1), 4);
        data.insert(data.end(), w.begin(), w.end());
    }
    // 0x0624, the upload record and the answer request go in one frame; the status head shows the
    // frame was accepted.
    const Bytes ack = ask({{0x0624, {0, 0}}, {0x0630, data, 0x0101}, answerRequest(0)});
    EXPECT_EQ(rd(ack, 21, 4), 0x020F0002u);
    const Bytes a = ask({readBack(4), answerRequest(0)});
    for (uint32_t k = 0; k < 128; ++k)
        EXPECT_EQ(rd(a, 26 + 4 * k, 4), 0x60000000u | (0x100u + k) << 16 | (k + 1));
    // Input 6 keeps its own words.
    EXPECT_EQ(rd(ask({readBack(5), answerRequest(0)}), 26, 4), 0xE0000000u);
}

TEST_F(DeviceTest, DeviceTimeRegisterSetsTheClock)
{
    EXPECT_EQ(rd(page(0x10), 26, 8), kY2k) << "the PC time at power-on";
    const uint64_t set = 0x08C25D1DB78A0000ULL;
    ask({{0x0602, be(set, 8)}, answerRequest(0)});
    // The clock runs at 200000 ticks per millisecond, so 250 ms later it reads the set value plus
    // 50000000.
    advanceMs(250);
    const Bytes a = page(0x10);
    expectHead(a, 0x10);
    EXPECT_EQ(rd(a, 26, 8), set + 250 * 200000ULL);
}

TEST_F(DeviceTest, CounterPageShowsMeasurementStartAndStop)
{
    // Offset 34 holds the measurement start and offset 42 the stop. At power-on the start lies ten
    // minutes' worth of ticks before the initial clock, and the stop is 0 while measuring runs.
    Bytes a = page(0x10);
    EXPECT_EQ(rd(a, 34, 8), kY2k - 10ULL * 60 * 1000 * 200000);
    EXPECT_EQ(rd(a, 42, 8), 0u);
    advanceMs(100);
    // Record 0x0601 stops the measurement and stamps the stop with the clock, here 100 ms after
    // power-on.
    ask({{0x0601, {0, 1}}, answerRequest(0)});
    a = page(0x10);
    EXPECT_EQ(rd(a, 42, 8), kY2k + 100 * 200000ULL);
    advanceMs(100);
    ask({{0x0601, {0, 1}}, answerRequest(0)});
    EXPECT_EQ(rd(page(0x10), 42, 8), kY2k + 100 * 200000ULL) << "a second stop keeps the first stop time";
    // Record 0x0600 restarts the measurement: the start becomes the current clock, 200 ms in, and
    // the stop returns to 0.
    ask({{0x0600, {0, 1}}, answerRequest(0)});
    a = page(0x10);
    EXPECT_EQ(rd(a, 34, 8), kY2k + 200 * 200000ULL);
    EXPECT_EQ(rd(a, 42, 8), 0u);
}

// Table A starts at offset 34, so k = 0 is the measurement start. The per-input packet counters
// follow at 546 = 34 + 64 * 8, one 8-byte word for each input n from 1 to 64.
uint64_t tableA(const Bytes& a, int k) { return rd(a, 34 + 8 * static_cast<size_t>(k), 8); }
uint64_t inputPackets(const Bytes& a, int n) { return rd(a, 546 + 8 * static_cast<size_t>(n - 1), 8); }

TEST_F(DeviceTest, CounterResetZeroesTheTrafficCountersWhichThenRun)
{
    // Reset mask 0x0003 and the answer request share one frame: the answer shows zeroed traffic
    // and input counters while the start stamp is kept.
    const Bytes before = ask({{0x0610, {0x00, 0x03}}, answerRequest(0x10)});
    EXPECT_EQ(tableA(before, 0), kY2k - 10ULL * 60 * 1000 * 200000);
    for (int k = 2; k <= 18; ++k)
        EXPECT_EQ(tableA(before, k), 0u) << k;
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(inputPackets(before, n), 0u) << n;
    advanceMs(2000);
    const Bytes a = page(0x10);
    EXPECT_EQ(tableA(a, 2), tableA(a, 3) + tableA(a, 4) + tableA(a, 5)); // broadcast + multicast + unicast
    EXPECT_EQ(tableA(a, 6), tableA(a, 4) + tableA(a, 5));                // IPv4
    EXPECT_EQ(tableA(a, 8), tableA(a, 3));                               // ARP is the broadcast
    // Each IP input sends datagrams of seven 188-byte packets, so whole datagrams are packet
    // counts divided by 7, and each datagram counts 7 * 188 + 42 = 1358 bytes. The inputs 61 to 64
    // count packets only.
    uint64_t datagrams = 0, asiPackets = 0;
    for (int n = 1; n <= 60; ++n)
        datagrams += inputPackets(a, n) / 7; // whole datagrams of seven packets per input
    for (int n = 61; n <= 64; ++n)
        asiPackets += inputPackets(a, n);
    EXPECT_GT(datagrams, 0u);
    EXPECT_EQ(tableA(a, 13), datagrams);                  // IPTV/UDP
    EXPECT_EQ(tableA(a, 16), datagrams * (7 * 188 + 42)); // IP input data in bytes
    EXPECT_EQ(tableA(a, 18), asiPackets);
}

TEST_F(DeviceTest, InputPacketCountersAgreeWithThePidData)
{
    for (int ch : {1, 64}) {
        // For inputs 1 and 64, one frame resets the input packet counters (mask 0x0002) and erases
        // all 256 PID data pages of that input, so both start from zero together.
        Bytes f = frame({{0x0610, {0x00, 0x02}}});
        for (uint32_t p = 0; p < 256; ++p) {
            const Bytes r = frame({memoryErase(static_cast<uint32_t>(ch - 1) * 256 + p)});
            f.insert(f.end(), r.begin() + 22, r.end());
        }
        send(f);
    }
    advanceMs(3000);
    const Bytes counters = page(0x10);
    for (int ch : {1, 64}) {
        uint64_t sum = 0;
        for (uint32_t p = 0; p < 256; ++p) {
            // Each page holds 32 entries of 32 bytes from offset 38, and the first word of each is
            // a packet count. The sum over all 8192 entries must equal the input's counter.
            const Bytes m = memory(static_cast<uint32_t>(ch - 1) * 256 + p);
            for (size_t e = 0; e < 32; ++e)
                sum += rd(m, 38 + 32 * e, 8);
        }
        EXPECT_EQ(inputPackets(counters, ch), sum) << ch;
    }
}

TEST_F(DeviceTest, InputPacketCountersFollowEachInputsStream)
{
    const int fileInput = 3; // 100 packets a millisecond; the built-in stream 4
    playPcrTestFile(fileInput);
    // Two passes of different length check that each reset starts the count from zero again. Input
    // 3 counts 100 packets per ms and every other input 4, for example 150000 and 6000 after 1500
    // ms.
    for (const int64_t ms : {1500, 250}) {
        const Bytes reset = ask({{0x0610, {0x00, 0x02}}, answerRequest(0x10)});
        for (int n = 1; n <= 64; ++n)
            ASSERT_EQ(inputPackets(reset, n), 0u) << n;
        advanceMs(ms);
        const Bytes a = page(0x10);
        for (int n = 1; n <= 64; ++n)
            EXPECT_EQ(inputPackets(a, n), static_cast<uint64_t>(ms) * (n == fileInput ? 100 : 4))
                << ms << " ms, input " << n;
    }
}

TEST_F(DeviceTest, DatagramsCountAsUnicastOrMulticastByTheListType)
{
    playPcrTestFile(3);
    // In a second input 3 sends 100000 packets, 14285 whole datagrams; each
    // other IP input 4000 packets, 571 datagrams. Control traffic adds 3
    // unicast packets, IGMP one multicast packet. Disabled, input 3 sends nothing.
    const uint64_t others = 59 * 571, all = 14285 + others;
    struct Case {
        uint8_t type;
        uint64_t unicast;
        uint64_t multicast;
        uint64_t datagrams;
    };
    // Type 2 counts input 3 as unicast and type 1 as multicast; type 0 disables it, which removes
    // its datagrams from the IPTV/UDP count.
    const Case cases[] = {{2, 14285 + 3, others + 1, all}, {1, 3, all + 1, all}, {0, 3, others + 1, others}};
    for (const Case& c : cases) {
        // Each case commits a new entry for input 3 (index 2), then resets the traffic counters
        // (mask 0x0001) and measures one second.
        send(frame({connEntry(c.type, 2, 0x0A000001, 5000, "Input 3 "), {0x0330, {0x00, 0x00}}}));
        ask({{0x0610, {0x00, 0x01}}, answerRequest(0)});
        advanceMs(1000);
        const Bytes a = page(0x10);
        EXPECT_EQ(tableA(a, 5), c.unicast) << "type " << int{c.type};
        EXPECT_EQ(tableA(a, 4), c.multicast) << "type " << int{c.type};
        EXPECT_EQ(tableA(a, 13), c.datagrams) << "IPTV/UDP, type " << int{c.type};
        EXPECT_EQ(tableA(a, 2), tableA(a, 3) + tableA(a, 4) + tableA(a, 5)) << "type " << int{c.type};
    }
}

TEST_F(DeviceTest, InputTheListDisablesCarriesNothing)
{
    struct Case {
        const char* name;
        int input;
        bool carried[2]; // in each second after the commit that disables it; a second commit enables it again
        uint8_t type = 0; // of the disabling entry, whose address is 0.0.0.0
    };
    const Case cases[] = {{"first IP input", 1, {false, false}}, {"middle IP input", 30, {false, false}},
                          {"last IP input", 60, {false, false}}, {"enabled again", 30, {false, true}},
                          {"ASI input", 62, {true, true}}, {"first ASI input", 61, {true, true}},
                          {"last ASI input", 64, {true, true}}, {"multicast from 0.0.0.0", 30, {false, false}, 1}};
    // Whether a 128-page time ring holds a record stamped (40 bits) in second s after a device clock value.
    auto stampedIn = [&](uint32_t first, uint64_t clock, int s) {
        // The stamp is the low 40 bits of the first word of each 16-byte record from offset 38,
        // and a zero stamp marks an empty record. The difference is taken modulo 2^40, so a stamp
        // past a wrap still counts forward.
        for (uint32_t p = 0; p < 128; ++p) {
            const Bytes m = memory(first + p);
            for (size_t j = 0; j < 64; ++j) {
                const uint64_t stamp = rd(m, 38 + 16 * j, 8) & 0xFFFFFFFFFF, d = (stamp - clock) & 0xFFFFFFFFFF;
                if (stamp != 0 && d / static_cast<uint64_t>(kTicksPerSecond) == static_cast<uint64_t>(s))
                    return true;
            }
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a fresh device so list changes from earlier cases do not carry over.
        device = std::make_unique<sim::Device>(config, now, kY2k);
        // The inputs a row reads carry the built-in stream (4000 packets a second), the file another one.
        playPcrTestFile(c.input == 64 ? 1 : 64);
        ask({{0x0610, {0xFF, 0xFF}}, {0x0622, {0, 0}}, answerRequest(0)});
        advanceMs(1000);
        const auto index = static_cast<uint8_t>(c.input - 1);
        const auto psiPage = static_cast<uint32_t>(0x4000 + 1024 * index);
        // Address 0 with the case's type disables an IP input. The same frame commits the entry
        // and erases the input's PSI page (0x4000 + 1024 * index), so only later PSI data can
        // refill it.
        send(frame({connEntry(c.type, index, 0, 5000, "        "), {0x0330, {0, 0}}, memoryErase(psiPage)}));
        const Bytes before = page(0x10);
        advanceMs(1000);
        // A second commit with type 2 and a real address enables the input again for the second
        // second.
        if (c.carried[1])
            send(frame({connEntry(2, index, 0x0A000001, 5000, "Again   "), {0x0330, {0, 0}}}));
        advanceMs(1000);
        const Bytes after = page(0x10);
        // 4000 packets for each second the input was carried; the inputs 61 to 64 ignore the
        // disabling entry and carry in both seconds.
        const uint64_t packets = 4000u * (c.carried[0] + c.carried[1]);
        EXPECT_EQ(inputPackets(after, c.input) - inputPackets(before, c.input), packets);
        const int next = c.input < 64 ? c.input + 1 : c.input - 1;
        // The neighbouring input is never touched and carries 4000 packets in each of the two
        // seconds.
        EXPECT_EQ(inputPackets(after, next) - inputPackets(before, next), 8000u) << "the neighbouring input";
        uint64_t pidPackets = 0; // since the erase, a second before the commit
        for (uint32_t p = 0; p < 256; ++p) {
            const Bytes m = memory(256u * index + p);
            for (size_t e = 0; e < 32; ++e)
                pidPackets += rd(m, 38 + 32 * e, 8);
        }
        // The 4000 on top of the carried packets is the second before the commit.
        EXPECT_EQ(pidPackets, 4000u + packets);
        // No ring holds a record of a second the input was not carried in, nor one after the read.
        for (int s = 0; s <= 2; ++s)
            for (uint32_t ring : {0x14000u, 0x16000u})
                EXPECT_EQ(stampedIn(ring + 128u * index, rd(before, 26, 8), s), s < 2 && c.carried[s]) << ring << " " << s;
        // The PSI page was erased at the first commit, so it holds data again only where the input
        // was carried in the second second.
        const Bytes psi = memory(psiPage);
        EXPECT_EQ(std::any_of(psi.begin() + 38, psi.end(), [](uint8_t b) { return b != 0; }), c.carried[1]) << "PSI";
    }
}

TEST_F(DeviceTest, StoppedMeasurementsFreezeTheCounters)
{
    // Stopping the measurement (0x0601) freezes the input counters; 0x0600 starts them again.
    ask({{0x0601, {0, 1}}, answerRequest(0)});
    const uint64_t before = inputPackets(page(0x10), 3);
    advanceMs(5000);
    EXPECT_EQ(inputPackets(page(0x10), 3), before);
    ask({{0x0600, {0, 0}}, answerRequest(0)});
    advanceMs(1000);
    EXPECT_GT(inputPackets(page(0x10), 3), before);
}

TEST_F(DeviceTest, AnswerShowsTheStateAtItsRequestNotAfterTheFrame)
{
    // The diagnostics poll asks for page 0x12 and resets the counters behind the request.
    const Bytes a = ask({answerRequest(0x10), {0x0610, {0xFF, 0xFF}}});
    // Records run in frame order and the answer is taken where its request stands. It still shows
    // counts from before the reset behind it, while a later page shows the reset.
    EXPECT_GT(inputPackets(a, 1), 0u);
    EXPECT_EQ(inputPackets(page(0x10), 1), 0u);
}

TEST_F(DeviceTest, IpDiagnosticsPartOneDescribesEveryInput)
{
    const Bytes a = page(0x11);
    // One clock word, then 64 words A and 64 words B of 8 bytes each: 8 + 1024 = 1032.
    ASSERT_EQ(a.size(), 26u + 1032u);
    expectHead(a, 0x11);
    EXPECT_EQ(rd(a, 26, 8), kY2k);
    for (int n = 1; n <= 64; ++n) {
        // Input n's word A sits at 26 + 8 * n, just behind the clock word, and its word B 512
        // bytes further on.
        const uint64_t wordA = rd(a, 26 + 8 * static_cast<size_t>(n), 8);
        const uint64_t wordB = rd(a, 26 + 512 + 8 * static_cast<size_t>(n), 8);
        // Bits 32 to 45 of word A hold the format as a single set bit, and bits 46 and 47 flag PAT
        // and null packets. Bits 48 to 55 and 56 to 63 hold the TTL minimum and maximum, and the
        // low half holds the CRC errors.
        const uint64_t format = wordA >> 32 & 0x3FFF;
        EXPECT_EQ(format & (format - 1), 0u) << "one format bit, input " << n;
        EXPECT_EQ(format, n <= 60 ? 64u : 1u) << n; // seven or one 188-byte packets
        EXPECT_EQ(wordA >> 46 & 3, 3u) << "PAT and null packets present, input " << n;
        if (n <= 60) {
            EXPECT_LE(wordA >> 48 & 0xFF, wordA >> 56) << "TTL min <= max, input " << n;
        }
        EXPECT_GT(wordB >> 32, wordB & 0xFFFFFFFF) << "largest distance above the smallest, input " << n;
        EXPECT_EQ(wordA & 0xFFFFFFFF, 0u) << "no CRC errors, input " << n;
    }
}

TEST_F(DeviceTest, IpDiagnosticsAfterAResetHaveNoData)
{
    // Reset mask 0x000C clears both diagnostics parts; the answer in the same frame already shows
    // the reset state.
    const Bytes a = ask({{0x0610, {0x00, 0x0C}}, answerRequest(0x11)});
    const Bytes b = page(0x12);
    for (int n = 1; n <= 64; ++n) {
        const size_t i = 26 + 8 * static_cast<size_t>(n);
        EXPECT_EQ(rd(a, i, 8), 0u) << n;
        // Word B holds the largest distance in its high half and the smallest in its low half.
        // After a reset the smallest starts at 0xFFFFFFFF, so any measured distance lowers it.
        EXPECT_EQ(rd(a, i + 512, 8), 0xFFFFFFFFu) << "max 0, min 0xFFFFFFFF: no data, input " << n;
        EXPECT_EQ(rd(b, i, 8), 0u) << n;
        EXPECT_EQ(rd(b, i + 512, 8), 0u) << n;
    }
}

TEST_F(DeviceTest, IpDiagnosticsPartTwoHasLastPacketAndLastError)
{
    ask({{0x0610, {0x00, 0x0C}}, answerRequest(0)});
    advanceMs(2000);
    const Bytes a = page(0x12);
    expectHead(a, 0x12);
    const uint64_t t = rd(a, 26, 8);
    EXPECT_EQ(t, clockNow());
    for (int n = 1; n <= 64; ++n) {
        const uint64_t lastUdp = rd(a, 26 + 8 * static_cast<size_t>(n), 8);
        const uint64_t lastError = rd(a, 26 + 512 + 8 * static_cast<size_t>(n), 8);
        if (n <= 60) {
            EXPECT_LE(lastUdp, t) << n;
            // 200000000 ticks are one second at 200000 ticks per ms, so each IP input sent a
            // packet within the last second. The inputs 61 to 64 have no UDP packets and keep 0.
            EXPECT_GT(lastUdp, t - 200000000ULL) << n;
        } else {
            EXPECT_EQ(lastUdp, 0u) << n;
        }
        if (n == kDamagedInput) {
            // 2000 ms is a whole number of half seconds, so the damaged input's last error falls
            // exactly on the current clock.
            EXPECT_EQ(lastError, t) << "errors every half second";
        } else {
            EXPECT_EQ(lastError, 0u) << n;
        }
    }
}

TEST_F(DeviceTest, AlarmCountersCountTheDamagedInputsContinuityErrors)
{
    // Reset mask 0x0030 clears the alarm counters, so three seconds of errors every half second
    // give the damaged input 6 in the low half of its word at 546 + 8 * (n - 1).
    ask({{0x0610, {0x00, 0x30}}, answerRequest(0)});
    advanceMs(3000);
    const Bytes a = page(0x13);
    ASSERT_EQ(a.size(), 26u + 1032u);
    expectHead(a, 0x13);
    EXPECT_EQ(rd(a, 26, 8), clockNow());
    for (int n = 1; n <= 64; ++n) {
        EXPECT_EQ(rd(a, 34 + 8 * static_cast<size_t>(n - 1), 8), 0u) << n;
        const uint64_t wordB = rd(a, 546 + 8 * static_cast<size_t>(n - 1), 8);
        EXPECT_EQ(wordB >> 32, 0u) << "transport errors, input " << n;
        EXPECT_EQ(wordB & 0xFFFFFFFF, n == kDamagedInput ? 6u : 0u) << n;
    }
    // Page 0x14 carries no counts here: every byte past offset 34 reads zero.
    const Bytes b = page(0x14);
    expectHead(b, 0x14);
    for (size_t i = 34; i < b.size(); ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST_F(DeviceTest, DamagedInputErrorsAgreeAcrossPidDataAndAlarmCounters)
{
    const uint32_t firstPage = (kDamagedInput - 1) * 256;
    // One frame resets with mask 0x0010 and erases the damaged input's 256 PID pages, so the PID
    // data and the alarm counter start together.
    Bytes f = frame({{0x0610, {0x00, 0x10}}});
    for (uint32_t p = 0; p < 256; ++p) {
        const Bytes r = frame({memoryErase(firstPage + p)});
        f.insert(f.end(), r.begin() + 22, r.end());
    }
    send(f);
    advanceMs(4200);
    // Each PID entry's second word, at +8, holds an error count in bits 32 to 59, and the sum over
    // all entries must equal the alarm counter. 4200 ms hold eight full half seconds, hence 8.
    uint64_t pidErrors = 0;
    for (uint32_t p = 0; p < 256; ++p) {
        const Bytes m = memory(firstPage + p);
        for (size_t e = 0; e < 32; ++e)
            pidErrors += rd(m, 38 + 32 * e + 8, 8) >> 32 & 0x0FFFFFFF;
    }
    EXPECT_EQ(pidErrors, rd(page(0x13), 546 + 8 * (kDamagedInput - 1), 8) & 0xFFFFFFFF);
    EXPECT_EQ(pidErrors, 8u);
}

TEST_F(DeviceTest, DeviceInformationTable)
{
    // Record 0xFFF1 is answered with the table through send itself, without an answer request.
    const auto a = send(frame({{0xFFF1, {0x00, 0x00}}}));
    ASSERT_TRUE(a);
    ASSERT_GE(a->size(), 22u + 140u);
    EXPECT_EQ(text(*a, 0, 6), "RUDiRE");
    EXPECT_EQ((*a)[21], 0x02);
    // Fixed-width text fields padded with spaces: 10 characters at 26, 14 at 36 and 48 at 88.
    EXPECT_EQ(text(*a, 26, 10), "KX-6203A  ");
    EXPECT_EQ(text(*a, 36, 14), "TSA64 IP/ASI  ");
    using namespace std::chrono;
    // The expected stamp counts whole days from day zero of the device clock to the given calendar
    // day and adds 10:30. It then scales the seconds to milliseconds and those to 200000 ticks
    // each.
    const auto days = (sys_days{2011y / March / 15} - sys_days{1899y / December / 30}).count();
    const uint64_t upgrade = (static_cast<uint64_t>(days) * 86400 + 10 * 3600 + 30 * 60) * 1000 * 200000;
    EXPECT_EQ(rd(*a, 50, 8), upgrade);
    EXPECT_EQ(text(*a, 88, 48), "RQ-6203 64 Input Transport Stream Analyzer      ");
}

} // namespace
