#pragma once
// Command frames as the program sends them to the device, for the harnesses
// and the seed maker that drive the simulated device: "RUDiRE", the address
// tag, the frame type 0x02, then register records (register, word count,
// data), all big-endian.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "sim/Frame.h"
#include "sim/StreamModel.h"
#include "sim/WireBytes.h"

namespace frames {

using sim::Bytes;

struct Rec {
    uint16_t reg;
    Bytes data;
};

inline void appendBE(Bytes& out, uint64_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void appendRecord(Bytes& f, const Rec& r)
{
    appendBE(f, r.reg, 2);
    appendBE(f, (r.data.size() + 1) / 2, 2);
    f.insert(f.end(), r.data.begin(), r.data.end());
}

inline Bytes frame(std::initializer_list<Rec> records)
{
    Bytes f(sim::kHeadSize);
    std::memcpy(f.data(), "RUDiRE", 6);
    std::memcpy(f.data() + 6, "_127.0.0.2_____", sim::kTagSize);
    f[21] = 0x02;
    for (const Rec& r : records)
        appendRecord(f, r);
    return f;
}

inline Bytes answerRequest(uint8_t page) { return frame({{sim::kRegAnswerRequest, {0x00, page}}}); }

inline Bytes memoryRead(uint32_t page)
{
    Bytes at;
    appendBE(at, page, 4);
    return frame({{sim::kRegMemoryRead, at}});
}

// The capture words of input 1..64, as the PSI analyzer page uploads them.
inline Bytes psiConfigWrite(int input, const std::array<uint32_t, sim::kPsiSlots>& words)
{
    Bytes d = {0x00, static_cast<uint8_t>((input - 1) & 0x3F)};
    for (uint32_t w : words)
        appendBE(d, w, 4);
    return frame({{sim::kRegPsiConfig, d}});
}

} // namespace frames
