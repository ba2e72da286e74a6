/*
 * Keeps a whole byte stream in one block of zero-filled storage, with a size, a read/write
 * position and a mark (dirty_) past which every stored byte is zero. setSize is the only place
 * that grows storage, and it restores that rule when a shrunk stream grows again. write, putU32le
 * and copyFrom all go through it, and zeroFill uses the mark to clear only what was written. Reads
 * and the fixed-width getters stop at the size and treat missing bytes as zero.
 */
#include "MemStream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <span>

#include "FileBytes.h"

// Asking for less room than size still gives size bytes. With both at zero nothing is allocated
// and data() stays null. A failed calloc throws std::bad_alloc, so a constructed object always has
// its storage.
ZeroedBytes::ZeroedBytes(size_t size, size_t capacity)
{
    capacity = std::max(size, capacity);
    if (capacity == 0)
        return;
    bytes_ = static_cast<uint8_t*>(std::calloc(capacity, 1));
    if (!bytes_)
        throw std::bad_alloc();
    size_ = size;
    capacity_ = capacity;
}

// The copy gets room for just the source's size, not its spare capacity.
ZeroedBytes::ZeroedBytes(const ZeroedBytes& other) : ZeroedBytes(other.size_, other.size_)
{
    if (size_ > 0)
        std::memcpy(bytes_, other.bytes_, size_);
}

void MemStream::setSize(int64_t n)
{
    n = std::max<int64_t>(n, 0);
    // A shrink keeps the storage, so [size_, dirty_) may still hold old bytes. Example: after 100
    // bytes are written, setSize(10) and then setSize(50) zero bytes 10..50 while dirty_ stays
    // 100. A later setSize(200) zeroes 50..100 and, having reached dirty_, lowers it to 50.
    if (n > size_ && size_ < dirty_) {
        // Bytes left behind by an earlier shrink come back as zeros.
        const int64_t end = std::min(n, dirty_);
        std::fill(buf_.data() + size_, buf_.data() + end, uint8_t{0});
        if (end == dirty_)
            dirty_ = size_;
    }
    const size_t old = buf_.size(), want = static_cast<size_t>(n);
    // The grow copies buf_.size() bytes, which may be more than size_. For example, 100 stored
    // bytes grown to 101 get room for 200.
    if (want > old && want <= buf_.capacity()) {
        // Storage kept from before may hold old bytes.
        buf_.resize(want);
        std::fill(buf_.data() + old, buf_.data() + want, uint8_t{0});
    } else if (want > old) {
        // New storage comes zeroed; twice the room keeps a stream written bit by bit from copying often.
        Storage grown = zeroedStorage(want, std::max(want, 2 * old), buf_.data(), old);
        buf_.swap(grown);
    }
    // A shrink only moves size_; buf_ keeps its bytes and its length.
    size_ = n;
}

MemStream::Storage MemStream::zeroedStorage(size_t size, size_t capacity, const uint8_t* from, size_t kept)
{
    Storage s(size, capacity);
    if (kept > 0)
        std::memcpy(s.data(), from, kept);
    return s;
}

void MemStream::clear()
{
    buf_.clear();
    size_ = 0;
    dirty_ = 0;
    pos_ = 0;
}

int64_t MemStream::read(void* dst, int64_t n)
{
    // A position at or past the end reads nothing.
    if (n <= 0 || pos_ >= size())
        return 0;
    int64_t count = std::min(n, size() - pos_);
    std::memcpy(dst, buf_.data() + pos_, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

int64_t MemStream::readZ(void* dst, int64_t n)
{
    if (n <= 0)
        return 0;
    int64_t count = read(dst, n);
    // dst must hold n bytes. With 3 bytes left and n = 8, 3 are copied, the other 5 are zeroed,
    // and 3 is returned.
    std::memset(static_cast<uint8_t*>(dst) + count, 0, static_cast<size_t>(n - count));
    return count;
}

void MemStream::write(const void* src, int64_t n)
{
    if (n <= 0)
        return;
    // Growing first means a write after a seek past the end leaves the gap reading as zero.
    if (pos_ + n > size_)
        setSize(pos_ + n);
    std::memmove(buf_.data() + pos_, src, static_cast<size_t>(n));
    pos_ += n;
    // Bytes up to the new position may now be non-zero.
    dirty_ = std::max(dirty_, pos_);
}

int64_t MemStream::copyFrom(MemStream& src, int64_t count)
{
    if (count <= 0 || src.pos_ >= src.size())
        return 0;
    int64_t n = std::min(count, src.size() - src.pos_);
    // Here src.pos_ is this stream's own position. The bytes are copied aside, the position moves
    // past them, and the write lands right after them. From position 4 with 3 bytes, bytes 4 to 6
    // are written again at 7 to 9, and the position ends at 10.
    if (&src == this) {
        std::vector<uint8_t> tmp(src.buf_.data() + src.pos_, src.buf_.data() + src.pos_ + n);
        src.pos_ += n;
        write(tmp.data(), n);
    } else {
        write(src.buf_.data() + src.pos_, n);
        src.pos_ += n;
    }
    return n;
}

void MemStream::zeroFill()
{
    // Bytes from dirty_ on are already zero, so only the written part needs clearing.
    std::fill(buf_.data(), buf_.data() + dirty_, uint8_t{0});
    dirty_ = 0;
    pos_ = 0;
}

uint8_t MemStream::byteAt(int64_t pos) const
{
    return (pos >= 0 && pos < size()) ? buf_[static_cast<size_t>(pos)] : 0;
}

// Big-endian N bytes at pos; bytes outside the stream read as zero.
template <int N> uint64_t MemStream::beAt(int64_t pos) const
{
    uint64_t v = 0;
    // When the whole range lies inside, the bytes are read directly; otherwise each byte goes
    // through byteAt. With size 10, u32be(8) gives bytes 8 and 9 followed by two zero bytes.
    if (pos >= 0 && pos + N <= size_) {
        const uint8_t* p = buf_.data() + pos;
        for (int i = 0; i < N; ++i)
            v = v << 8 | p[i];
        return v;
    }
    for (int i = 0; i < N; ++i)
        v = v << 8 | byteAt(pos + i);
    return v;
}

uint16_t MemStream::u16be(int64_t pos) const { return static_cast<uint16_t>(beAt<2>(pos)); }

uint32_t MemStream::u32be(int64_t pos) const { return static_cast<uint32_t>(beAt<4>(pos)); }

uint64_t MemStream::u64be(int64_t pos) const { return beAt<8>(pos); }

uint32_t MemStream::u32le(int64_t pos) const
{
    // Byte pos is the lowest; each missing byte counts as zero.
    return static_cast<uint32_t>(byteAt(pos)) | static_cast<uint32_t>(byteAt(pos + 1)) << 8 |
           static_cast<uint32_t>(byteAt(pos + 2)) << 16 | static_cast<uint32_t>(byteAt(pos + 3)) << 24;
}

void MemStream::putU32le(int64_t pos, uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    // Leaves the position at pos+4 (a pos below 0 counts as 0) and grows the stream when needed.
    seek(pos);
    write(b, 4);
}

std::vector<uint8_t> MemStream::bytes(int64_t pos, int64_t n) const
{
    // A negative pos, a non-positive n, or a pos at or after the end gives an empty vector.
    if (pos < 0 || n <= 0 || pos >= size())
        return {};
    int64_t count = std::min(n, size() - pos);
    return {buf_.data() + pos, buf_.data() + pos + count};
}

bool MemStream::saveToFile(const std::string& path) const
{
    // Only size_ bytes are saved, never the spare storage beyond. The result is true only when
    // replaceFile reports Written.
    return replaceFile(path, std::span(buf_.data(), static_cast<size_t>(size_))) == FileWrite::Written;
}

FileRead MemStream::loadFromFile(const std::string& path, uint64_t maxBytes)
{
    std::vector<uint8_t> data;
    const FileRead read = readFileBytes(path, data, maxBytes);
    // Any outcome other than Read returns before the stream is touched.
    if (read != FileRead::Read)
        return read;
    // The storage gets exactly the file's size. All of it may be non-zero, so dirty_ covers the
    // whole stream, and the position goes back to the start.
    buf_ = zeroedStorage(data.size(), data.size(), data.data(), data.size());
    size_ = static_cast<int64_t>(buf_.size());
    dirty_ = size_;
    pos_ = 0;
    return read;
}
