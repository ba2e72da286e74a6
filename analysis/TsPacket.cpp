/*
 * Implements the TsPacket methods that need more than one header byte: a bounds-checked packet
 * lookup, the payload behind any adaptation field, and locating sections through the pointer
 * field. sectionStart finds the first section in a start packet, and sectionAfter walks on to each
 * further section packed into the same payload.
 */
#include "TsPacket.h"

namespace {
const uint8_t kZeroPacket[TsPacket::kSize] = {};
}

TsPacket TsPacket::at(const MemStream& s, int64_t pos)
{
    // A packet not wholly inside the stream is served from a static all-zero packet, so the view
    // always points at 188 readable bytes.
    if (pos < 0 || pos + static_cast<int64_t>(kSize) > s.size())
        return TsPacket(kZeroPacket);
    return TsPacket(s.data() + pos);
}

std::span<const uint8_t> TsPacket::payload() const
{
    if (!hasPayload())
        return {};
    size_t start = 4;
    // p_[4] is adaptation_field_length. Example: length 7 puts the payload at 4 + 1 + 7 = 12.
    if (adaptationFieldControl() & 0x2)
        start += 1 + p_[4];
    // An adaptation field that reaches the packet end leaves no payload.
    if (start >= kSize)
        return {};
    return {p_ + start, kSize - start};
}

std::optional<TsPacket::SectionHead> TsPacket::sectionStart() const
{
    if (!unitStart())
        return std::nullopt;
    auto data = payload();
    if (data.empty())
        return std::nullopt;
    const size_t pointer = data[0];
    // The pointer must leave at least one section byte after it, so a pointer that lands on the
    // payload end is rejected.
    if (1 + pointer >= data.size())
        return std::nullopt;
    return SectionHead{static_cast<int>(pointer), data.subspan(1 + pointer)};
}

std::optional<TsPacket::SectionHead> TsPacket::sectionAfter(const SectionHead& previous) const
{
    if (previous.section.size() < 3)
        return std::nullopt;
    // Example: bytes 0xB0 0x11 give 3 + 17 = 20 bytes for the whole section.
    const size_t length = 3 + static_cast<size_t>((previous.section[1] & 0x0F) << 8 | previous.section[2]);
    if (length >= previous.section.size())
        return std::nullopt;
    auto next = previous.section.subspan(length);
    // A table id of 0xFF marks stuffing, so no further section follows.
    if (next[0] == 0xFF)
        return std::nullopt;
    // pointerField grows by each section's length, so it keeps giving the offset from the pointer
    // field.
    return SectionHead{previous.pointerField + static_cast<int>(length), next};
}

std::span<const uint8_t> TsPacket::continuationData() const
{
    auto data = payload();
    if (unitStart() && !data.empty())
        return data.subspan(1);
    return data;
}
