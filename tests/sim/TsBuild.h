#pragma once
// Transport packets built byte by byte for the simulator's stream tests.

#include <optional>
#include <vector>

#include "sim/TsSections.h"

namespace simtest {

// A packet of one PID with payload, or with an adaptation field only; with
// a PCR (27 MHz periods) in the adaptation field when one is given.
inline sim::TsPacket makePacket(uint16_t pid, uint8_t cc, bool payload = true, std::optional<uint64_t> pcr = std::nullopt)
{
    sim::TsPacket p;
    p.fill(0xA5);
    sim::writePacketHeader(p.data(), pid, false, cc);
    if (!payload)
        p[3] = static_cast<uint8_t>(0x20 | cc);
    if (pcr || !payload) {
        p[3] |= 0x20;
        p[4] = payload ? 7 : 183;
        p[5] = pcr ? 0x10 : 0x00;
    }
    if (pcr) {
        uint64_t base = *pcr / 300, ext = *pcr % 300;
        p[6] = static_cast<uint8_t>(base >> 25);
        p[7] = static_cast<uint8_t>(base >> 17);
        p[8] = static_cast<uint8_t>(base >> 9);
        p[9] = static_cast<uint8_t>(base >> 1);
        p[10] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (ext >> 8));
        p[11] = static_cast<uint8_t>(ext);
    }
    return p;
}

inline std::vector<uint8_t> join(const std::vector<sim::TsPacket>& packets)
{
    std::vector<uint8_t> out;
    for (const auto& p : packets)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A looped file of 100 packets that plays at 10 us a packet (2000 device
// ticks, the rate of its PCRs): PCRs on PID 0x100 in every tenth packet from
// the first and on PID 0x200 in packets 5 and 55, each PID's PCR running 270
// periods a packet from its start value; the PCRs of PID 0x200 wrap within
// the file.
struct PcrTestFile {
    static constexpr uint64_t kPackets = 100;
    static constexpr uint64_t kPacketTicks = 2000;
    static constexpr uint64_t kPeriodsPerPacket = 270;
    static constexpr uint64_t kPcrPerPass = 12;

    // The PID whose PCR packet `pos` of the file is, or 0.
    static uint16_t pcrPidAt(uint64_t pos)
    {
        if (pos % 10 == 0)
            return 0x100;
        return pos == 5 || pos == 55 ? 0x200 : 0;
    }
    static uint64_t startOf(uint16_t pid) { return pid == 0x100 ? 1000 : sim::kPcrWrap - 10000; }
    // The PCR of packet `index` of the looped stream, as a continuous clock would have it.
    static uint64_t runningPcr(uint64_t index)
    {
        return (startOf(pcrPidAt(index % kPackets)) + index * kPeriodsPerPacket) % sim::kPcrWrap;
    }

    static std::vector<uint8_t> bytes()
    {
        std::vector<sim::TsPacket> packets;
        for (uint64_t pos = 0; pos < kPackets; ++pos) {
            const uint16_t pid = pcrPidAt(pos);
            const auto cc = static_cast<uint8_t>(pos);
            packets.push_back(pid ? makePacket(pid, cc, true, runningPcr(pos)) : makePacket(0x300, cc));
        }
        return join(packets);
    }
};

} // namespace simtest
