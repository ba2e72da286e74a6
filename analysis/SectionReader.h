#pragma once
// The one bounded reader through which every table and descriptor decoder
// reads its bytes. A length field opens a nested range (pushRange ... popRange);
// loops run while canRead(n). A read past the current range yields zero, moves
// the position to the range end and sets the error flag, so damaged sections
// never make a decoder touch memory outside them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class SectionReader {
public:
    SectionReader() = default;
    SectionReader(const uint8_t* data, size_t size) : data_(data), end_(size) {}
    explicit SectionReader(std::span<const uint8_t> bytes) : SectionReader(bytes.data(), bytes.size()) {}

    size_t position() const { return pos_; }
    // Bytes left up to the end of the current range.
    size_t remaining() const { return end_ - pos_; }
    bool canRead(size_t n) const { return n <= remaining(); }
    bool atEnd() const { return pos_ >= end_; }
    bool error() const { return error_; }
    void setError() { error_ = true; }

    uint8_t u8();
    uint16_t u16();
    uint32_t u24();
    uint32_t u32();
    uint64_t u40();
    void skip(size_t n);
    // The next n bytes of the range; fewer (and the error flag) when the range ends first.
    std::span<const uint8_t> span(size_t n);
    std::vector<uint8_t> bytes(size_t n);
    // The rest of the current range, consumed.
    std::span<const uint8_t> rest() { return span(remaining()); }
    // The rest of the current range without reading it.
    std::span<const uint8_t> unread() const { return {data_ + pos_, remaining()}; }
    // Looks at a byte ahead of the position without reading it; zero outside the range.
    uint8_t peek(size_t ahead = 0) const { return ahead < remaining() ? data_[pos_ + ahead] : 0; }

    // Narrows the readable range to the next n bytes. When they are not all
    // there, the range ends where the outer one does and false is returned
    // (the error flag is set).
    bool pushRange(size_t n);
    // Reads a 16-bit field whose low `bits` bits give a length and narrows to it.
    // Returns the length as read.
    size_t pushRangeFromLength(int bits);
    // Back to the outer range, the position at the end of the inner one.
    void popRange();

    // A separate reader over the next n bytes (clamped to the range), consumed here.
    SectionReader sub(size_t n);

private:
    bool take(size_t n);

    const uint8_t* data_ = nullptr;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool error_ = false;
    std::vector<size_t> outerEnds_;
};
