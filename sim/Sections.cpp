#include "sim/Sections.h"

#include <algorithm>
#include <cstring>

namespace sim {

Bytes patSection(uint16_t transportStreamId, const std::vector<PatEntry>& programs)
{
    return buildPat(transportStreamId, 0, programs);
}

Bytes pmtSection(uint16_t programNumber, uint16_t pcrPid, const std::vector<EsEntry>& streams)
{
    return buildPmt(programNumber, 0, pcrPid, {}, streams);
}

Bytes tdtSection(uint64_t deviceTicks) { return buildTdt(deviceTicks / static_cast<uint64_t>(kTicksPerSecond)); }

Bytes sectionPayload(const Bytes& section)
{
    Bytes p(1 + section.size(), 0);
    std::copy(section.begin(), section.end(), p.begin() + 1);
    return p;
}

void writePacketRecord(uint8_t* record, const PacketHead& head, const Bytes& payload, uint64_t stamp)
{
    std::memset(record, 0, kPacketRecordSize);
    record[0] = static_cast<uint8_t>((head.input - 1) & 0x3F);
    put16(record + 1, (head.unitStart ? 0x4000 : 0) | (head.pid & 0x1FFF));
    record[3] = static_cast<uint8_t>(0x10 | (head.continuity & 0x0F));
    const size_t n = std::min<size_t>(payload.size(), kTsPacketSize - 4);
    std::copy_n(payload.begin(), n, record + 4);
    std::memset(record + 4 + n, 0xFF, kTsPacketSize - 4 - n);
    put64(record + kRecordStampOffset, stamp);
}

} // namespace sim
