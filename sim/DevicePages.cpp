// Answer pages of the device: status, IP connection list, ring index page,
// counters, IP diagnostics, alarm counters, Device Information Table and the
// PSI configuration read-back.

#include <algorithm>
#include <cstring>

#include "sim/Clock.h"
#include "sim/Device.h"
#include "sim/InputProfile.h"

namespace sim {

namespace {

constexpr size_t kStatusSize = 1072;   // 525 words from byte 22, as the diagnostics dump reads them
constexpr size_t kCounterSize = 1072;
constexpr size_t kDiagSize = 26 + 1032;
constexpr size_t kRingIndexSize = 22 + 1024;
constexpr size_t kConnListSize = 26 + 1024;
constexpr size_t kDitSize = 22 + 140;  // 70 words from byte 22

// Fixed texts of the Device Information Table, blank-padded to their fields.
void putText(uint8_t* p, size_t field, const char* text)
{
    std::memset(p, ' ', field);
    std::memcpy(p, text, std::min(field, std::strlen(text)));
}

// Counts of something that happens `perSecond` times a second over `ticks`.
uint64_t countOver(int64_t perSecond, int64_t ticks) { return static_cast<uint64_t>(perSecond * ticks / kTicksPerSecond); }

// Time between the datagrams of an IP input (seven packets each), or between the packets of an ASI input.
int64_t arrivalInterval(int input)
{
    const int64_t perDatagram = input < kFirstAsiInput ? 7 : 1;
    return perDatagram * kTicksPerSecond / inputProfile(input).packetsPerSecond;
}

} // namespace

Bytes Device::answerHead(size_t size, uint8_t marker, uint8_t page, uint8_t b24, uint8_t b25) const
{
    Bytes a(size, 0);
    std::memcpy(a.data(), "RUDiRE", 6);
    std::memcpy(a.data() + 6, tag_.data(), tag_.size());
    a[21] = 0x02;
    a[22] = marker;
    a[23] = page;
    a[24] = b24;
    a[25] = b25;
    return a;
}

std::optional<Bytes> Device::answerPage(uint8_t page)
{
    switch (page) {
    case 0x00:
        return statusAnswer();
    case 0x01:
        return ipConnListAnswer();
    case 0x04:
        return ringIndexAnswer();
    case 0x10:
        return counterAnswer();
    case 0x11:
    case 0x12:
        return ipDiagAnswer(page - 0x10);
    case 0x13:
    case 0x14:
        return alarmAnswer(page - 0x12);
    default:
        // Pages the device does not know get no answer.
        return std::nullopt;
    }
}

Bytes Device::statusAnswer() const
{
    Bytes a = answerHead(kStatusSize, 0x0F, 0x00, 0x02, 0x00);
    uint8_t* p = a.data();
    p[26] = 3; // software version 3.07
    p[27] = 7;
    put16(p + 28, 0x4E58); // manufacturer code
    p[30] = 1;             // firmware version 1.12
    p[31] = 12;
    p[43] = 0x32; // control input 100Base-T, analyzer input 1000Base-T
    put16(p + 46, std::min<int64_t>(65535, (now_ - poweredAt_) / (60 * kTicksPerSecond)));
    put16(p + 50, 1802);
    put16(p + 52, 2497);
    put16(p + 54, 3306);
    put16(p + 56, 43);
    // Section CRC checks of the device: about ten a second, all good.
    const uint64_t crcChecks = countOver(10, measuredSince(countersSince(6))) & 0xFFFF;
    put16(p + 138, crcChecks);
    put16(p + 142, crcChecks);
    put16(p + 156, kDeviceType);
    put32(p + 158, kSerialNumber);
    p[162] = st_.locked ? 1 : 0;
    p[163] = st_.analyzerInputConfig;
    std::memcpy(p + 164, st_.userText.data(), st_.userText.size());
    for (int i = 0; i < 32; ++i)
        p[180 + i] = static_cast<uint8_t>(i);
    writeStatusNetworks(p);
    p[283] = st_.measState;
    // Measurement memory from word 0 to the last 25-bit address, held while measuring.
    put32(p + 288, (running() ? 0x80000000 : 0) | 0x01FFFFFF);
    for (size_t n = 0; n < st_.collectors.size(); ++n) {
        const Collector& c = st_.collectors[n];
        uint8_t* b = p + 292 + 4 * n;
        b[0] = c.running ? 0x80 : 0x00;
        b[1] = c.channelByte;
        b[2] = c.pidHigh;
        b[3] = c.pidLow;
    }
    int enabled = (st_.analyzerInputConfig & 0x02) ? 4 : 0;
    int multicast = 0;
    for (int n = 0; n < kFirstAsiInput - 1; ++n) {
        const auto& e = st_.ipConnList[static_cast<size_t>(n)];
        const int type = e[7] & 3;
        if ((type == 1 || type == 2) && getBE(e.data(), 4) != 0) {
            ++enabled;
            multicast += type == 1;
        }
    }
    p[338] = static_cast<uint8_t>(enabled);
    p[339] = static_cast<uint8_t>(multicast);
    put16(p + 342, st_.igmpSeconds);
    return a;
}

void Device::writeStatusNetworks(uint8_t* p) const
{
    const NetInput* inputs[2] = {&st_.control, &st_.analyzer};
    for (int i = 0; i < 2; ++i) {
        const NetInput& n = *inputs[i];
        uint8_t* g = p + 218 + 16 * i;
        g[0] = !n.gatewayUsed ? 0 : n.gateway ? 1 : 2; // no gateway, known, searching its MAC
        g[1] = n.gatewayUsed ? 1 : 0;
        if (n.gatewayUsed && n.gateway)
            putBE(g + 2, (uint64_t{0x0247} << 32) | n.gateway, 6);
        put32(g + 8, n.gateway);
        put32(g + 12, n.netMask);
        uint8_t* m = p + 250 + 16 * i;
        m[0] = static_cast<uint8_t>(i);
        m[1] = n.macMode;
        std::memcpy(m + 2, (n.macMode ? n.userMac : n.autoMac).data(), 6);
        put32(m + 8, n.ip);
        put16(m + 12, n.port);
        put16(m + 14, n.arpSeconds);
    }
    // A multicast switch on the control network; its address keeps byte 324
    // clear, where the analyzer-side switch flag is read.
    p[314] = 0x01;
    putBE(p + 316, 0x024E580000FEULL, 6);
    put32(p + 322, (st_.control.ip & 0xFFFF0000) | 0x00FE);
}

Bytes Device::ipConnListAnswer() const
{
    Bytes a = answerHead(kConnListSize, 0x0F, 0x01, 0x02, 0x00);
    for (size_t n = 0; n < st_.ipConnList.size(); ++n)
        std::memcpy(a.data() + 26 + 16 * n, st_.ipConnList[n].data(), 16);
    return a;
}

Bytes Device::counterAnswer() const
{
    Bytes a = answerHead(kCounterSize, 0x0F, 0x10, 0x02, 0x00);
    uint8_t* p = a.data();
    put64(p + 26, deviceClock(now_));
    put64(p + 34, st_.measStartTime);
    put64(p + 42, st_.measStopTime);
    // The analyzer input's Ethernet traffic: each IP input's stream in UDP
    // datagrams of seven packets, multicast or unicast as its list entry
    // says, plus a little ARP, IGMP and control traffic.
    const int64_t ethTicks = measuredSince(countersSince(0));
    uint64_t multicast = 0, unicast = 0, ipDatagrams = 0, asiPackets = 0;
    for (int n = 1; n <= kInputs; ++n) {
        const uint64_t packets = packetsSince(n, countersSince(1));
        put64(p + 546 + 8 * (n - 1), packets);
        if (n >= kFirstAsiInput) {
            asiPackets += packets;
            continue;
        }
        ipDatagrams += packets / kPacketsPerDatagram;
        (unicastInput(n) ? unicast : multicast) += packetsSince(n, countersSince(0)) / kPacketsPerDatagram;
    }
    const uint64_t datagrams = multicast + unicast;
    const uint64_t broadcast = countOver(2, ethTicks);
    const uint64_t igmp = countOver(1, ethTicks);
    const uint64_t control = countOver(3, ethTicks);
    const uint64_t tableA[] = {broadcast + datagrams + igmp + control, // input packets
                               broadcast, multicast + igmp, unicast + control,
                               datagrams + igmp + control,             // IPv4
                               0, broadcast,                           // IPv6, ARP
                               datagrams + control, 0, 0, igmp,        // UDP, TCP, ICMP, IGMP
                               datagrams, 0};                          // IPTV/UDP, IPTV/RTP
    for (size_t k = 0; k < std::size(tableA); ++k)
        put64(p + 34 + 8 * (k + 2), tableA[k]);
    put64(p + 34 + 8 * 16, ipDatagrams * (kPacketsPerDatagram * 188 + 42));
    put64(p + 34 + 8 * 18, asiPackets);
    return a;
}

// Part 1 (page 0x11): per input the TTL range, PAT and null packet presence,
// the packet format and the CRC errors, then the arrival distance range.
// Part 2 (page 0x12): the last UDP packet and the last error per input.
Bytes Device::ipDiagAnswer(int part) const
{
    Bytes a = answerHead(kDiagSize, 0x0F, static_cast<uint8_t>(0x10 + part), 0x02, 0x00);
    uint8_t* p = a.data() + 26;
    put64(p, deviceClock(now_));
    const int64_t since = countersSince(part == 1 ? 2 : 3);
    for (int n = 1; n <= kInputs; ++n) {
        const bool ip = n < kFirstAsiInput;
        const int64_t interval = arrivalInterval(n);
        // The last part of the input's stream in which a datagram arrived.
        std::optional<Part> last;
        for (const Part& s : streamParts(n, since))
            if (s.until - s.from >= interval)
                last = s;
        const bool seen = last.has_value();
        uint64_t wordA = 0;
        uint64_t wordB = 0;
        if (part == 1) {
            wordB = 0xFFFFFFFF;
            if (seen) {
                const uint64_t format = ip ? 64 : 1; // seven or one 188-byte packets
                wordA = (ip ? (uint64_t{64} << 56 | uint64_t{60} << 48) : 0) | uint64_t{3} << 46 | format << 32;
                wordB = static_cast<uint64_t>(interval + interval / 5) << 32 | static_cast<uint64_t>(interval - interval / 10);
            }
        } else {
            if (seen && ip)
                wordA = deviceClock(last->until - (last->until - last->from) % interval);
            int64_t lastError = 0;
            if (ccErrorsSince(n, since, lastError) > 0)
                wordB = deviceClock(lastError);
        }
        put64(p + 8 * n, wordA);
        put64(p + 512 + 8 * n, wordB);
    }
    return a;
}

// Page 0x13: sync losses and errors, continuity and transport errors;
// page 0x14: the two PAT error counters. All 32-bit counters that run on,
// each input's total over its PIDs; sound inputs have no sync or PAT errors.
Bytes Device::alarmAnswer(int part) const
{
    Bytes a = answerHead(kDiagSize, 0x0F, static_cast<uint8_t>(0x12 + part), 0x02, 0x00);
    put64(a.data() + 26, deviceClock(now_));
    if (part == 1) {
        for (int n = 1; n <= kInputs; ++n) {
            const InputErrors e = inputErrorsSince(n, countersSince(4));
            put64(a.data() + 546 + 8 * (n - 1), (e.teiPackets & 0xFFFFFFFF) << 32 | (e.ccErrors & 0xFFFFFFFF));
        }
    }
    return a;
}

// Write indices of the PCR and arrival rings: the slot the next record goes to.
Bytes Device::ringIndexAnswer() const
{
    Bytes a = answerHead(kRingIndexSize, 0x0F, 0x04, 0x02, 0x00);
    uint8_t* image = a.data() + 22;
    for (int ch = 1; ch <= kInputs; ++ch) {
        const uint32_t arrFirst = kArrivalRingFirstPage + static_cast<uint32_t>(ch - 1) * kRingPages;
        const uint64_t arrRecords = arrivalRecords(ch, ringErasedAt(arrFirst)).total;
        put16(image + 258 + 2 * ch, pcrRecordsWritten(ch) & 0x1FFF);
        put16(image + 388 + 2 * (ch - 1), arrRecords & 0x1FFF);
    }
    return a;
}

Bytes Device::deviceInfoTable() const
{
    Bytes a = answerHead(kDitSize, 0x0F, 0xF1, 0x02, 0x00);
    uint8_t* p = a.data();
    putText(p + 26, 10, "KX-6203A");
    putText(p + 36, 14, "TSA64 IP/ASI");
    // Firmware upgraded on 15 March 2011, 10:30: day 40617 of the device calendar.
    put64(p + 50, (40617ULL * 86400 + 10 * 3600 + 30 * 60) * static_cast<uint64_t>(kTicksPerSecond));
    putText(p + 88, 48, "RQ-6203 64 Input Transport Stream Analyzer");
    return a;
}

// The capture words of an input; bytes 24..25 carry the read-back register,
// so the answer is not taken for a full status answer.
Bytes Device::psiConfigAnswer(int input) const
{
    Bytes a = answerHead(26 + 4 * kPsiSlots, 0x0F, 0x00, 0x06, 0x31);
    const auto& words = st_.psiConfig[static_cast<size_t>(input - 1)];
    for (size_t k = 0; k < words.size(); ++k)
        put32(a.data() + 26 + 4 * k, words[k]);
    return a;
}

} // namespace sim
