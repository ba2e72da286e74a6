#pragma once
// Reading packets and sections back the way ISO/IEC 13818-1 lays them out.

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

struct TsHeader {
    bool unitStart;
    uint16_t pid;
    int continuity;
};

inline TsHeader tsHeader(const uint8_t* packet)
{
    return {(packet[1] & 0x40) != 0, static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]), packet[3] & 0x0F};
}

// The section that starts in a packet with payload_unit_start_indicator:
// behind pointer_field, 3 bytes plus section_length.
inline std::vector<uint8_t> sectionAt(const uint8_t* packet)
{
    const uint8_t* s = packet + 5 + packet[4];
    const size_t length = 3 + ((s[1] & 0x0F) << 8 | s[2]);
    return std::vector<uint8_t>(s, s + std::min<size_t>(length, 183 - packet[4]));
}

// Division by the CRC-32 polynomial over the whole section, CRC_32 field
// included, leaves zero in a register started at all ones.
inline uint32_t crcRegister(const uint8_t* data, size_t size)
{
    uint32_t reg = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = (data[i] >> bit & 1) != ((reg >> 31) & 1);
            reg <<= 1;
            if (in)
                reg ^= 0x04C11DB7;
        }
    return reg;
}

inline bool crcOk(const std::vector<uint8_t>& section)
{
    return section.size() >= 4 && crcRegister(section.data(), section.size()) == 0;
}

} // namespace simtest
