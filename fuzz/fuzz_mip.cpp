// MIP slots: any bytes as whole packets, some made to look like MIPs, through the report.
// The MIP mask byte and a whole slot of 32 packets.
// max_len: 6017
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/Mip.h"
#include "ReportLinesCheck.h"

namespace {

constexpr size_t kPacketSize = 188;
constexpr size_t kMaxPackets = 32;

} // namespace

// The first byte says which packets become MIPs (bit n: every packet whose
// number mod 8 is n); the rest, padded with 0xFF to whole packets, is the slot.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mipMask = data[0];
    const size_t rest = std::min(size - 1, kMaxPackets * kPacketSize);
    const size_t packets = (rest + kPacketSize - 1) / kPacketSize;
    std::vector<uint8_t> slot(packets * kPacketSize, 0xFF);
    std::copy(data + 1, data + 1 + rest, slot.begin());
    for (size_t i = 0; i < packets; ++i)
        if (mipMask & (1u << (i % 8))) {
            slot[i * kPacketSize] = 0x47;
            slot[i * kPacketSize + 2] = 0x15;
        }
    ReportLineList lines;
    MipReportOfPackets(slot, static_cast<int>(mipMask % 64) + 1, lines);
    checkLines(lines);
    // A partial packet at the end is left out, never read.
    if (!slot.empty()) {
        MipReportOfPackets(std::span<const uint8_t>(slot).first(slot.size() - 1), 1, lines);
        checkLines(lines);
    }
    return 0;
}
