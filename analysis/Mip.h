#pragma once
// Mega-frame initialization packet of a single frequency network: the MIP report.

#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/ReportFormat.h"

struct TKXnet;

// The fields of one MIP, read from its 188-byte packet and nowhere else.
struct MipPacket {
    size_t offset = 4;               // where synchronization_id lies: behind an adaptation field when there is one
    uint8_t synchronizationId = 0;
    uint8_t sectionLength = 0;       // bytes behind it up to and including the CRC_32
    uint16_t pointer = 0;            // packets to the next mega-frame
    bool periodic = false;
    uint16_t futureUse = 0;          // the 15 bits behind the periodic flag
    uint32_t syncTimeStamp = 0;      // 24 bits, 100 ns units
    uint32_t maximumDelay = 0;       // 24 bits, 100 ns units
    uint32_t tps = 0;                // tps_mip word
    uint8_t addressingLength = 0;    // individual_addressing_length
    bool crcInPacket = false;        // section_length leaves the CRC_32 inside the packet
    uint32_t storedCrc = 0;
    uint32_t computedCrc = 0;
};

// A packet whose sync byte is 0x47 and whose low PID byte is 0x15 (the high PID bits are not looked at).
bool IsMipPacket(std::span<const uint8_t> packet);
// The fields of the packet; bytes beyond it (a short span) read as zeros.
MipPacket DecodeMipPacket(std::span<const uint8_t> packet);

// The MIP report of a slot given as whole 188-byte packets (a partial packet at the end is ignored).
void MipReportOfPackets(std::span<const uint8_t> packets, int channel, ReportLineList& lines);
// The MIP report of the slot range of the PSI sample into lines (cleared first).
void MipReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos);
