#include "SectionReader.h"

bool SectionReader::take(size_t n)
{
    if (canRead(n))
        return true;
    error_ = true;
    pos_ = end_;
    return false;
}

uint8_t SectionReader::u8()
{
    if (!take(1))
        return 0;
    return data_[pos_++];
}

uint16_t SectionReader::u16()
{
    if (!take(2))
        return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

uint32_t SectionReader::u24()
{
    if (!take(3))
        return 0;
    uint32_t v =
        static_cast<uint32_t>(data_[pos_]) << 16 | static_cast<uint32_t>(data_[pos_ + 1]) << 8 | data_[pos_ + 2];
    pos_ += 3;
    return v;
}

uint32_t SectionReader::u32()
{
    if (!take(4))
        return 0;
    uint32_t v = static_cast<uint32_t>(data_[pos_]) << 24 | static_cast<uint32_t>(data_[pos_ + 1]) << 16 |
                 static_cast<uint32_t>(data_[pos_ + 2]) << 8 | data_[pos_ + 3];
    pos_ += 4;
    return v;
}

uint64_t SectionReader::u40()
{
    if (!take(5))
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 5; ++i)
        v = v << 8 | data_[pos_ + static_cast<size_t>(i)];
    pos_ += 5;
    return v;
}

void SectionReader::skip(size_t n)
{
    if (take(n))
        pos_ += n;
}

std::span<const uint8_t> SectionReader::span(size_t n)
{
    if (!canRead(n)) {
        error_ = true;
        n = remaining();
    }
    std::span<const uint8_t> s(data_ + pos_, n);
    pos_ += n;
    return s;
}

std::vector<uint8_t> SectionReader::bytes(size_t n)
{
    auto s = span(n);
    return {s.begin(), s.end()};
}

bool SectionReader::pushRange(size_t n)
{
    outerEnds_.push_back(end_);
    if (canRead(n)) {
        end_ = pos_ + n;
        return true;
    }
    error_ = true;
    return false;
}

size_t SectionReader::pushRangeFromLength(int bits)
{
    const size_t length = u16() & ((1u << bits) - 1);
    pushRange(length);
    return length;
}

void SectionReader::popRange()
{
    if (outerEnds_.empty())
        return;
    pos_ = end_;
    end_ = outerEnds_.back();
    outerEnds_.pop_back();
}

SectionReader SectionReader::sub(size_t n)
{
    auto s = span(n);
    return SectionReader(s);
}
