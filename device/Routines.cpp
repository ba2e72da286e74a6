/*
 * Converts between operator text, stream bytes and display text. Numbers and IPv4 or MAC addresses
 * are parsed leniently and clamped rather than refused. The MPEG-2 CRC is computed and appended
 * after a stream section, little-endian integers are read and written at absolute stream
 * positions, and device tick counters become date text. Only DeviceNames holds data, the map it
 * reads from the settings file at construction.
 */
#include "Routines.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "device/Frames.h"
#include "platform/DateTime.h"
#include "platform/FileBytes.h"
#include "platform/IniFile.h"

// Each byte is XORed into the top byte of the register and shifted out MSB first, XORing the
// polynomial whenever a 1 leaves bit 31; passing an earlier result as crc continues the CRC over
// split data.
uint32_t Crc32Mpeg2(const uint8_t* data, size_t n, uint32_t crc)
{
    for (size_t i = 0; i < n; ++i) {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void AppendCrc32(MemStream& s, int64_t first, int64_t last)
{
    // When last < first nothing is summed, and the initial 0xFFFFFFFF is written at first.
    uint32_t crc = 0xFFFFFFFF;
    int64_t at = first;
    if (last >= first) {
        if (last >= s.size())
            s.setSize(last + 1);
        crc = Crc32Mpeg2(s.data() + first, static_cast<size_t>(last - first + 1));
        at = last + 1;
    }
    // A CRC of 0x12345678 is written as the bytes 12 34 56 78.
    uint8_t b[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
                    static_cast<uint8_t>(crc)};
    s.seek(at);
    s.write(b, 4);
}

// Only the first run of digits counts: "ab12c34" gives 12, "abc" gives -1.
int32_t ExtractNumber(const std::string& text)
{
    if (text.empty())
        return -1;
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (!digits.empty())
            break;
    }
    if (digits.empty())
        return -1;
    // The check after each digit keeps v below INT32_MAX × 10 + 9, well inside long long;
    // "2147483648" gives -1.
    long long v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v > INT32_MAX)
            return -1;
    }
    return static_cast<int32_t>(v);
}

namespace {

// Splits text (with sep appended count times) at the first `fields` separators.
std::string field(const std::string& text, char sep, int index)
{
    // Returns the piece after the index-th separator, or empty when there are fewer separators.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t p = text.find(sep, start);
        if (p == std::string::npos)
            return {};
        start = p + 1;
    }
    size_t end = text.find(sep, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

void ParseIpAddress(const std::string& text, uint32_t& value, std::string& prefix)
{
    // The 18 appended dots make all four fields exist, so "10.1" reads as 10.1.0.0.
    const std::string t = text + std::string(18, '.');
    uint32_t octet[4];
    for (int i = 0; i < 4; ++i) {
        std::string f;
        for (char c : field(t, '.', i))
            if (c >= '0' && c <= '9')
                f += c;
        if (f.empty())
            f = "0";
        f = f.substr(0, 3);
        int32_t n = ExtractNumber(f);
        octet[i] = static_cast<uint32_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
    }
    value = octet[0] << 24 | octet[1] << 16 | octet[2] << 8 | octet[3];
    prefix = std::to_string(octet[0]) + "." + std::to_string(octet[1]) + "." + std::to_string(octet[2]) + ".";
}

void ParseMacAddress(const std::string& text, uint64_t& value, std::string& rebuilt)
{
    // The 14 colons make all six fields exist, and an empty field becomes "0", so stoul always
    // gets hex digits: "1b:2" rebuilds as 1B:02:00:00:00:00.
    const std::string t = text + std::string(14, ':');
    value = 0;
    rebuilt.clear();
    for (int i = 0; i < 6; ++i) {
        std::string f;
        for (char c : field(t, ':', i))
            if (std::isxdigit(static_cast<unsigned char>(c)))
                f += c;
        if (f.empty())
            f = "0";
        f = f.substr(0, 2);
        unsigned b = static_cast<unsigned>(std::stoul(f, nullptr, 16));
        value = value << 8 | b;
        if (i)
            rebuilt += ":";
        rebuilt += HexDigits(b, 2);
    }
}

std::string takenAsText(const std::string& field, const std::string& typed, const std::string& used)
{
    return field + " " + (typed.empty() ? "\"\"" : typed) + " taken as " + used;
}

std::string DottedText(uint32_t ip)
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." + std::to_string((ip >> 8) & 0xFF) +
           "." + std::to_string(ip & 0xFF);
}

std::string MacText(const uint8_t* six)
{
    std::string s;
    for (int i = 0; i < 6; ++i)
        s += (i ? ":" : "") + HexDigits(six[i], 2);
    return s;
}

void StreamWriteInt(int64_t pos, int32_t value, MemStream& s) { s.putU32le(pos, static_cast<uint32_t>(value)); }

int64_t StreamReadInt(int64_t pos, int32_t& value, MemStream& s)
{
    uint8_t b[4];
    s.seek(pos);
    int64_t n = s.read(b, 4);
    uint32_t v = static_cast<uint32_t>(value);
    for (int64_t i = 0; i < n; ++i)
        v = (v & ~(0xFFu << (8 * i))) | static_cast<uint32_t>(b[i]) << (8 * i);
    value = static_cast<int32_t>(v);
    return n;
}

void StreamZeroFill(MemStream& s) { s.zeroFill(); }

namespace {
const char* const kDeviceNameSection = "Device Name";
} // namespace

DeviceNames::DeviceNames(const std::string& iniFile)
{
    const IniFile ini(iniFile);
    ok_ = ini.ok();
    // Keys are stored in IniFile::foldName form and nameOf folds its lookup key the same way.
    for (const std::string& key : ini.readSection(kDeviceNameSection))
        byKey_.emplace(IniFile::foldName(key), ini.readString(kDeviceNameSection, key, ""));
}

std::string DeviceNames::nameOf(int deviceType) const
{
    auto it = byKey_.find(IniFile::foldName("KX-" + std::to_string(deviceType)));
    return it == byKey_.end() ? "Unknown Device" : it->second;
}

void GetDeviceName(int deviceType, const std::string& iniFile, std::string& name)
{
    name = DeviceNames(iniFile).nameOf(deviceType);
}

bool ClearFile(const std::string& fileName)
{
    // Only a regular file that is there is emptied; nothing is made, and a
    // FIFO, a device or a folder is no file to empty.
    return isRegularFile(fileName) && replaceFile(fileName, {}) == FileWrite::Written;
}

void SwapBytes32(uint32_t& v) { v = __builtin_bswap32(v); }
void SwapBytes64(uint64_t& v) { v = __builtin_bswap64(v); }

uint64_t ReadCounter64BE(int64_t index, int64_t offset, const MemStream& s) { return s.u64be(index * 8 + offset); }

bool FormatTicksDateTime(std::string& text, int64_t ticks)
{
    // Division truncates to whole milliseconds; a failed conversion shows that count instead.
    const int64_t ms = ticks / TicksPerMs;
    DateParts p;
    if (!msToDateParts(ms, p)) {
        text = std::to_string(ms);
        return false;
    }
    text = formatDate(p) + "  " + formatTime(p);
    return true;
}

int64_t DeviceTicksFromDate(const DateParts& moment) { return datePartsToMs(moment) * TicksPerMs; }

bool FormatCounterDateTime(int64_t index, int64_t offset, std::string& text, const MemStream& s)
{
    return FormatTicksDateTime(text, static_cast<int64_t>(ReadCounter64BE(index, offset, s)));
}

std::string FormatThousands(int64_t value)
{
    const std::string digits = std::to_string(value);
    std::string out;
    const size_t n = digits.size();
    // A blank precedes digit i when the digits left from i are a multiple of three: 1234567 has n
    // = 7, giving blanks before i = 1 and i = 4.
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

std::string HexDigits(uint64_t value, int digits)
{
    char buf[32];
    // The width comes from digits: HexDigits(5, 4) is "0005", and a longer value is not cut.
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buf;
}
