// A slot of packets, any bytes: the EIT report, the EIT section list and the
// TDT/TOT report over it.
// The choice byte and a whole slot of 32 packets.
// max_len: 6017
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/Eit.h"
#include "analysis/TdtTot.h"
#include "analysis/TsPacket.h"

namespace {

constexpr size_t kSlotPackets = 32;

// No control byte but the tab of the line layout and the line break of DVB text
// may reach a report.
void checkLines(const ReportLineList& lines)
{
    for (const std::string& line : lines)
        for (unsigned char c : line)
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
                __builtin_trap();
}

} // namespace

// The first byte picks the input number of the title and whether every packet gets
// its sync byte back, as unpacking a capture does; the rest, padded with stuffing to
// whole packets, is the slot.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const size_t bytes = std::min(size - 1, kSlotPackets * TsPacket::kSize);
    const size_t packets = (bytes + TsPacket::kSize - 1) / TsPacket::kSize;
    std::vector<uint8_t> slot(packets * TsPacket::kSize, 0xFF);
    std::copy(data + 1, data + 1 + bytes, slot.begin());
    if (choice & 0x80)
        for (size_t p = 0; p < packets; ++p)
            slot[p * TsPacket::kSize] = 0x47;
    const int channel = 1 + (choice & 0x3F);

    ReportLineList lines;
    EitReportOfSlot(slot, channel, lines);
    checkLines(lines);
    EitSectionListOfSlot(slot, channel, lines);
    checkLines(lines);
    TdtTotReportOfSlot(slot, channel, lines);
    checkLines(lines);
    return 0;
}
