#include "sim/Frame.h"

#include <cstring>

namespace sim {

namespace {

size_t dataSizeOf(uint16_t reg, uint16_t wordCount)
{
    if (reg == kRegPsiConfigRead && wordCount == 1)
        return 4;
    return size_t{wordCount} * 2;
}

} // namespace

bool parseFrame(const uint8_t* data, size_t size, Frame& out)
{
    out = Frame{};
    if (size < kHeadSize + 4 || std::memcmp(data, "RUDiRE", 6) != 0 || data[21] != 0x02)
        return false;
    std::memcpy(out.tag.data(), data + 6, kTagSize);
    size_t pos = kHeadSize;
    while (pos < size) {
        if (size - pos < 4)
            return false;
        Record r;
        r.reg = static_cast<uint16_t>(getBE(data + pos, 2));
        r.wordCount = static_cast<uint16_t>(getBE(data + pos + 2, 2));
        pos += 4;
        const size_t n = dataSizeOf(r.reg, r.wordCount);
        if (size - pos < n)
            return false;
        r.data.assign(data + pos, data + pos + n);
        pos += n;
        out.records.push_back(std::move(r));
    }
    return true;
}

} // namespace sim
