#pragma once
// Big-endian byte access for the device's frames, answers and memory records.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// Writes the low n bytes of v at p, most significant first.
inline void putBE(uint8_t* p, uint64_t v, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

inline uint64_t getBE(const uint8_t* p, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void put16(uint8_t* p, uint64_t v) { putBE(p, v, 2); }
inline void put32(uint8_t* p, uint64_t v) { putBE(p, v, 4); }
inline void put64(uint8_t* p, uint64_t v) { putBE(p, v, 8); }

} // namespace sim
