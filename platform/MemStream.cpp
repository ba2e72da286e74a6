#include "MemStream.h"

#include <algorithm>
#include <cstring>
#include <fstream>

void MemStream::setSize(int64_t n)
{
    buf_.resize(static_cast<size_t>(n < 0 ? 0 : n), 0);
}

int64_t MemStream::read(void* dst, int64_t n)
{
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
    std::memset(static_cast<uint8_t*>(dst) + count, 0, static_cast<size_t>(n - count));
    return count;
}

void MemStream::write(const void* src, int64_t n)
{
    if (n <= 0)
        return;
    if (pos_ + n > size())
        buf_.resize(static_cast<size_t>(pos_ + n), 0);
    std::memmove(buf_.data() + pos_, src, static_cast<size_t>(n));
    pos_ += n;
}

int64_t MemStream::copyFrom(MemStream& src, int64_t count)
{
    if (count <= 0 || src.pos_ >= src.size())
        return 0;
    int64_t n = std::min(count, src.size() - src.pos_);
    if (&src == this) {
        std::vector<uint8_t> tmp(src.buf_.begin() + src.pos_, src.buf_.begin() + src.pos_ + n);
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
    std::fill(buf_.begin(), buf_.end(), 0);
    pos_ = 0;
}

uint8_t MemStream::byteAt(int64_t pos) const
{
    return (pos >= 0 && pos < size()) ? buf_[static_cast<size_t>(pos)] : 0;
}

uint16_t MemStream::u16be(int64_t pos) const
{
    return static_cast<uint16_t>(byteAt(pos) << 8 | byteAt(pos + 1));
}

uint32_t MemStream::u32be(int64_t pos) const
{
    return static_cast<uint32_t>(u16be(pos)) << 16 | u16be(pos + 2);
}

uint64_t MemStream::u64be(int64_t pos) const
{
    return static_cast<uint64_t>(u32be(pos)) << 32 | u32be(pos + 4);
}

uint32_t MemStream::u32le(int64_t pos) const
{
    return static_cast<uint32_t>(byteAt(pos)) | static_cast<uint32_t>(byteAt(pos + 1)) << 8 |
           static_cast<uint32_t>(byteAt(pos + 2)) << 16 | static_cast<uint32_t>(byteAt(pos + 3)) << 24;
}

void MemStream::putU32le(int64_t pos, uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    seek(pos);
    write(b, 4);
}

std::vector<uint8_t> MemStream::bytes(int64_t pos, int64_t n) const
{
    if (pos < 0 || n <= 0 || pos >= size())
        return {};
    int64_t count = std::min(n, size() - pos);
    return {buf_.begin() + pos, buf_.begin() + pos + count};
}

bool MemStream::saveToFile(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(buf_.data()), static_cast<std::streamsize>(buf_.size()));
    return static_cast<bool>(out);
}

bool MemStream::loadFromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    if (len < 0)
        return false;
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> data(static_cast<size_t>(len));
    if (len > 0 && !in.read(reinterpret_cast<char*>(data.data()), len))
        return false;
    buf_ = std::move(data);
    pos_ = 0;
    return true;
}
