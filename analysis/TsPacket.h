#pragma once
// A view of one 188-byte transport packet inside a stream, with the header
// fields and the payload the reports and the section assembly need.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/MemStream.h"

class TsPacket {
public:
    static constexpr size_t kSize = 188;
    // The first 8 bytes of a long section (table_id .. last_section_number), which may run on
    // into the next packets of the PID.
    static constexpr size_t kSectionHeadSize = 8;

    explicit TsPacket(const uint8_t* bytes) : p_(bytes) {}
    // The packet at pos; a packet not wholly inside the stream reads as zeros.
    static TsPacket at(const MemStream& s, int64_t pos);
    // Whole packets in a run of bytes, and the i-th of them (i below that count).
    static size_t countIn(std::span<const uint8_t> packets) { return packets.size() / kSize; }
    static TsPacket nth(std::span<const uint8_t> packets, size_t i) { return TsPacket(packets.data() + i * kSize); }

    std::span<const uint8_t, kSize> bytes() const { return std::span<const uint8_t, kSize>(p_, kSize); }
    bool transportError() const { return (p_[1] & 0x80) != 0; }
    bool unitStart() const { return (p_[1] & 0x40) != 0; }
    bool priority() const { return (p_[1] & 0x20) != 0; }
    int pid() const { return (p_[1] & 0x1F) << 8 | p_[2]; }
    int scrambling() const { return p_[3] >> 6; }
    int adaptationFieldControl() const { return (p_[3] >> 4) & 0x3; }
    bool hasPayload() const { return (p_[3] & 0x10) != 0; }
    int continuityCounter() const { return p_[3] & 0x0F; }

    // The bytes behind the header and any adaptation field; empty without payload.
    std::span<const uint8_t> payload() const;

    struct SectionHead {
        int pointerField; // where the section begins behind the pointer field
        std::span<const uint8_t> section; // from table_id to the packet end, at least 1 byte
    };
    // The section that the pointer field points to, when the packet starts one
    // and the pointer stays inside the payload.
    std::optional<SectionHead> sectionStart() const;
    // The section that follows `previous` in this packet, when `previous` ends in
    // this packet and another one (not stuffing) begins behind it.
    std::optional<SectionHead> sectionAfter(const SectionHead& previous) const;
    // Payload bytes that continue a section: a start packet's pointer byte is not among them.
    std::span<const uint8_t> continuationData() const;

private:
    const uint8_t* p_;
};
