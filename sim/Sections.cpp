#include "sim/Sections.h"

#include <algorithm>
#include <cstring>

namespace sim {

uint32_t crc32Mpeg(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

namespace {

// A long-form section: table id, the 16-bit extension, version 0, current,
// single section, the body, and the CRC.
Bytes longSection(uint8_t tableId, uint16_t extension, const Bytes& body)
{
    const size_t length = 5 + body.size() + 4;
    Bytes s(3 + length);
    s[0] = tableId;
    put16(&s[1], 0xB000 | length);
    put16(&s[3], extension);
    s[5] = 0xC1;
    s[6] = 0;
    s[7] = 0;
    std::copy(body.begin(), body.end(), s.begin() + 8);
    put32(&s[s.size() - 4], crc32Mpeg(s.data(), s.size() - 4));
    return s;
}

uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

} // namespace

Bytes patSection(uint16_t transportStreamId, const std::vector<ProgramEntry>& programs)
{
    Bytes body(programs.size() * 4);
    for (size_t i = 0; i < programs.size(); ++i) {
        put16(&body[i * 4], programs[i].programNumber);
        put16(&body[i * 4 + 2], 0xE000 | programs[i].pmtPid);
    }
    return longSection(0x00, transportStreamId, body);
}

Bytes pmtSection(uint16_t programNumber, uint16_t pcrPid, const std::vector<EsEntry>& streams)
{
    Bytes body(4 + streams.size() * 5);
    put16(&body[0], 0xE000 | pcrPid);
    put16(&body[2], 0xF000);
    for (size_t i = 0; i < streams.size(); ++i) {
        uint8_t* e = &body[4 + i * 5];
        e[0] = streams[i].streamType;
        put16(e + 1, 0xE000 | streams[i].pid);
        put16(e + 3, 0xF000);
    }
    return longSection(0x02, programNumber, body);
}

Bytes tdtSection(uint64_t deviceTicks)
{
    const uint64_t secs = deviceTicks / 200000000ULL;
    // 30 Dec 1899 is day 15018 of the modified Julian date.
    const uint64_t mjd = 15018 + secs / 86400;
    const int daySecs = static_cast<int>(secs % 86400);
    Bytes s{0x70, 0x70, 0x05, 0, 0, bcd(daySecs / 3600), bcd(daySecs / 60 % 60), bcd(daySecs % 60)};
    put16(&s[3], mjd);
    return s;
}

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
