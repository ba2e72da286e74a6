#pragma once
// PSI sections and device packet records of the simulator's plain streams.

#include <cstdint>
#include <utility>
#include <vector>

#include "sim/TsSections.h"
#include "sim/WireBytes.h"

namespace sim {

constexpr int kPacketRecordSize = 256;
constexpr int kRecordStampOffset = 192;

// The plain streams' tables, built by the simulator's section builders.
using ProgramEntry = PatEntry;
Bytes patSection(uint16_t transportStreamId, const std::vector<PatEntry>& programs);
Bytes pmtSection(uint16_t programNumber, uint16_t pcrPid, const std::vector<EsEntry>& streams);
// Time and date table for a device clock value (days since 30 Dec 1899 taken as UTC).
Bytes tdtSection(uint64_t deviceTicks);

struct PacketHead {
    int input = 1;         // 1..64; the record's first byte carries input - 1 instead of the sync byte
    uint16_t pid = 0;
    bool unitStart = false;
    uint8_t continuity = 0;
};

// Writes one 256-byte packet record: the 188-byte packet (payload cut or
// filled with 0xFF stuffing to 184 bytes), a zero trailer and the arrival
// stamp big-endian at byte 192.
void writePacketRecord(uint8_t* record, const PacketHead& head, const Bytes& payload, uint64_t stamp);

// The payload of a packet that starts a section: pointer_field 0, then the section.
Bytes sectionPayload(const Bytes& section);

} // namespace sim
