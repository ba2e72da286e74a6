#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileBytes.h"

// Storage taken zero-filled from the system (calloc): a large preset stream
// costs no clearing and no memory until its bytes are used. Growing it within
// its room leaves the new bytes as they were, so only storage that may hold
// old bytes needs clearing (see MemStream::setSize). Plain bytes: nothing is
// done byte by byte when it is made, grown or freed.
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    // Room for capacity bytes (at least size), all zero, of which size are in use.
    ZeroedBytes(size_t size, size_t capacity);
    ZeroedBytes(const ZeroedBytes& other);
    ZeroedBytes(ZeroedBytes&& other) noexcept { swap(other); }
    ZeroedBytes& operator=(ZeroedBytes other) noexcept
    {
        swap(other);
        return *this;
    }
    ~ZeroedBytes() { std::free(bytes_); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    // Within the room; the bytes keep what they hold.
    void resize(size_t n) { size_ = std::min(n, capacity_); }
    void clear() { size_ = 0; }
    void swap(ZeroedBytes& other) noexcept
    {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A growable in-memory byte stream with a Size and a Position. Reads never
// touch memory outside the buffer: they return what lies inside it and
// report how much that was. Writes grow the stream.
// The stream remembers how far its bytes may be non-zero, so clearing a large
// preset stream of which little was written costs only what was written.
class MemStream {
public:
    MemStream() = default;
    explicit MemStream(int64_t presetSize) { setSize(presetSize); }

    int64_t size() const { return size_; }
    int64_t position() const { return pos_; }

    // New bytes of a grown stream are zero; the position is kept (it may lie past the end).
    void setSize(int64_t n);
    // A negative position is taken as 0.
    void seek(int64_t pos) { pos_ = pos < 0 ? 0 : pos; }
    void rewind() { pos_ = 0; }
    void clear();

    // Reads up to n bytes from the position; returns the count read and moves the position by it.
    int64_t read(void* dst, int64_t n);
    // Reads n bytes; bytes past the end read as zero. Returns the count really read.
    int64_t readZ(void* dst, int64_t n);
    // Writes at the position, growing the stream when needed.
    void write(const void* src, int64_t n);
    void write(const std::vector<uint8_t>& bytes) { write(bytes.data(), static_cast<int64_t>(bytes.size())); }
    // Copies count bytes from src's position (fewer when src ends) to this stream's position.
    int64_t copyFrom(MemStream& src, int64_t count);

    // Overwrites the whole stream with zero bytes, keeps the size, rewinds.
    void zeroFill();
    // Every byte from here on reads as zero (also after the stream grows again).
    int64_t nonZeroExtent() const { return std::min(dirty_, size_); }

    // Byte access that reads 0 outside the stream.
    uint8_t byteAt(int64_t pos) const;
    uint16_t u16be(int64_t pos) const;
    uint32_t u32be(int64_t pos) const;
    uint64_t u64be(int64_t pos) const;
    uint32_t u32le(int64_t pos) const;
    void putU32le(int64_t pos, uint32_t v);

    // Raw bytes [pos, pos+n) clipped to the stream (fewer when it ends).
    std::vector<uint8_t> bytes(int64_t pos, int64_t n) const;

    bool saveToFile(const std::string& path) const;
    // The whole of a regular file of at most maxBytes becomes the stream;
    // anything else (see FileRead) leaves the stream as it was.
    FileRead loadFromFile(const std::string& path, uint64_t maxBytes);

    const uint8_t* data() const { return buf_.data(); }
    // Writable bytes: the whole stream may be non-zero afterwards.
    uint8_t* data()
    {
        dirty_ = std::max(dirty_, size_);
        return buf_.data();
    }

private:
    template <int N> uint64_t beAt(int64_t pos) const;

    using Storage = ZeroedBytes;
    // New storage of size bytes (room for capacity) with the first kept bytes of from.
    static Storage zeroedStorage(size_t size, size_t capacity, const uint8_t* from, size_t kept);

    // Storage never shrinks with the size; every byte of it from dirty_ on is zero.
    Storage buf_;
    int64_t size_ = 0;
    int64_t dirty_ = 0;
    int64_t pos_ = 0;
};
