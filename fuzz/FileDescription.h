#pragma once
// A .ts file of up to 8 MB told in a few bytes, so that a harness whose files
// are that long keeps a corpus of short inputs:
//   bytes 0..2  the file's length, big-endian (above 8 MB: modulo 8 MB + 1);
//   then        pieces written over the file one after another, each an
//               offset (3 bytes, big-endian, modulo the length), a count
//               (2 bytes, big-endian) and that many bytes (or those left);
//               a piece runs up to the end of the file, no further.
// Under the pieces lie the first bytes of input 1's built-in stream, as the
// program saves a loaded one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/TsGenerator.h"
#include "sim/TsSections.h"

namespace filedesc {

constexpr size_t kMaxFileBytes = 8388608;
constexpr size_t kLengthBytes = 3;
constexpr size_t kPieceHeadBytes = 5;

// The first `bytes` bytes of input 1's built-in stream.
inline std::vector<uint8_t> builtInStream(size_t bytes)
{
    const sim::TsGenerator gen(1);
    std::vector<uint8_t> ts((bytes / sim::kTsPacketSize + 1) * sim::kTsPacketSize);
    for (uint64_t i = 0; i * sim::kTsPacketSize < ts.size(); ++i)
        gen.packet(i, ts.data() + i * sim::kTsPacketSize);
    ts.resize(bytes);
    return ts;
}

inline size_t bigEndian(std::span<const uint8_t> b, size_t at, size_t n)
{
    size_t v = 0;
    for (size_t i = at; i < at + n; ++i)
        v = v << 8 | (i < b.size() ? b[i] : 0);
    return v;
}

// The file that `description` tells, over `under` (kMaxFileBytes of the
// built-in stream), into `file`, whose room is kept from one call to the next.
inline void fileOf(std::span<const uint8_t> description, const std::vector<uint8_t>& under, std::vector<uint8_t>& file)
{
    const size_t length = bigEndian(description, 0, kLengthBytes) % (kMaxFileBytes + 1);
    file.assign(under.begin(), under.begin() + static_cast<std::ptrdiff_t>(length));
    for (size_t at = kLengthBytes; at < description.size() && length > 0;) {
        const size_t offset = bigEndian(description, at, 3) % length;
        const size_t count = bigEndian(description, at + 3, 2);
        at = std::min(description.size(), at + kPieceHeadBytes);
        const size_t n = std::min({count, description.size() - at, length - offset});
        std::copy_n(description.begin() + static_cast<std::ptrdiff_t>(at), n,
                    file.begin() + static_cast<std::ptrdiff_t>(offset));
        at += std::min(count, description.size() - at);
    }
}

// The description of an 8 MB file of `bytes` long whose first piece writes
// the first bytes of `under` over themselves: the built-in stream as it is.
inline std::vector<uint8_t> wholeStreamDescription(const std::vector<uint8_t>& under, size_t bytes)
{
    const size_t count = bytes - kLengthBytes - kPieceHeadBytes;
    std::vector<uint8_t> d = {static_cast<uint8_t>(kMaxFileBytes >> 16), static_cast<uint8_t>(kMaxFileBytes >> 8),
                              static_cast<uint8_t>(kMaxFileBytes), 0, 0, 0, static_cast<uint8_t>(count >> 8),
                              static_cast<uint8_t>(count)};
    d.insert(d.end(), under.begin(), under.begin() + static_cast<std::ptrdiff_t>(count));
    return d;
}

} // namespace filedesc
