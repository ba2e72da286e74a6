/*
 * Converts text between UTF-8 and the single-byte encodings met in files and in the device
 * (Latin-1 and Windows-1252), and works out padding for columns. The converters share a strict
 * UTF-8 decoder and an ASCII scanner that checks eight bytes at a time. A report is taken as UTF-8
 * when it decodes cleanly and as Windows-1252 otherwise. A character without a byte in the target
 * encoding becomes '?'.
 */
#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void appendUtf8(std::string& out, uint32_t cp)
{
    // The size of the code point picks 1 to 4 bytes. For example, U+00E9 gives C3 A9: 0xC0|3, then
    // 0x80|0x29.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when it is not valid.
size_t decodeUtf8(const std::string& s, size_t i, uint32_t& cp)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    // The lead byte gives the length and its payload bits; every continuation byte must be
    // 10xxxxxx.
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    // minimum[len] is the lowest code point that needs len bytes, so overlong forms fail: C0 80
    // decodes to 0, which is below 0x80. Surrogates, values above 0x10FFFF and sequences cut off
    // by the end fail too.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned ones (kept as Latin-1 C1).
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::string latin1ToUtf8(const std::string& latin1)
{
    std::string out;
    out.reserve(latin1.size());
    // Each Latin-1 byte is its own code point; bytes from 0x80 up take two UTF-8 bytes.
    for (unsigned char c : latin1)
        appendUtf8(out, c);
    return out;
}

std::string utf8ToLatin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        // Valid characters above U+00FF have no Latin-1 byte.
        out += cp < 0x100 ? static_cast<char>(cp) : '?';
        i += len;
    }
    return out;
}

namespace {

// The end of the run of ASCII bytes (below 0x80) from i on, looked at eight
// bytes at a time: a report is megabytes of mostly ASCII.
size_t asciiRunEnd(const std::string& bytes, size_t i)
{
    while (i + 8 <= bytes.size()) {
        uint64_t eight;
        std::memcpy(&eight, bytes.data() + i, 8);
        // One mask tests the top bit of all eight bytes. memcpy avoids an unaligned read, and byte
        // order does not matter because every byte has the same mask.
        if (eight & 0x8080808080808080u)
            break;
        i += 8;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

bool isValidUtf8(const std::string& bytes)
{
    // ASCII runs are skipped whole, and each non-ASCII sequence must decode. Empty text is valid.
    for (size_t i = asciiRunEnd(bytes, 0); i < bytes.size(); i = asciiRunEnd(bytes, i)) {
        uint32_t cp;
        size_t len = decodeUtf8(bytes, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// Outside 0x80..0x9F, Windows-1252 and Latin-1 agree, so the byte is its own code point.
uint32_t windows1252Char(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte; }

std::string windows1252ToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t ascii = asciiRunEnd(bytes, i);
        // ASCII bytes are copied as they are, a whole run at a time.
        out.append(bytes, i, ascii - i);
        if (ascii == bytes.size())
            break;
        const auto c = static_cast<unsigned char>(bytes[ascii]);
        const uint32_t cp = windows1252Char(c);
        // A byte without a character is kept as its own code point, a C1 control. A byte such as
        // 0xE9 becomes C3 A9.
        appendUtf8(out, cp ? cp : c);
        i = ascii + 1;
    }
    return out;
}

std::string reportTextToUtf8(const std::string& bytes)
{
    // Pure ASCII passes unchanged, and a Windows-1252 report that happens to be valid UTF-8 is
    // taken as UTF-8.
    return isValidUtf8(bytes) ? bytes : windows1252ToUtf8(bytes);
}

std::string utf8ToWindows1252(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(utf8, i, cp);
        i += len ? len : 1;
        char byte = '?';
        // Code points 0x80..0x9F (C1 controls) fall to '?'. Those from 0x100 up are looked up in
        // the table, whose zero entries can never match them.
        if (len && (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)))
            byte = static_cast<char>(cp);
        else if (len && cp >= 0x100)
            for (size_t k = 0; k < 32; ++k)
                if (kCp1252High[k] == cp)
                    byte = static_cast<char>(0x80 + k);
        out += byte;
    }
    return out;
}

size_t blanksForWidth(int px, const std::function<int(size_t)>& measured, size_t maxBlanks)
{
    const int have = measured(0);
    // Text already at least px wide, or no blanks allowed, needs no blanks.
    if (have >= px || maxBlanks == 0)
        return 0;
    const int blank = measured(1) - have;
    // A blank that adds no width could never reach px.
    if (blank <= 0)
        return 0;
    // The estimate is ceil((px - have) / blank), worked out in 64 bits and clipped to maxBlanks.
    // With have = 40, px = 100 and blank = 7 it is 66/7 = 9; if 8 blanks measure 96 and 9 measure
    // 103, the result stays 9.
    size_t n = std::min<size_t>(maxBlanks, static_cast<size_t>((int64_t{px} - have + blank - 1) / blank));
    // A font need not add the same width per blank, so the count moves down while one fewer
    // already reaches px, then up while it falls short. maxBlanks is returned even when that is
    // still too narrow.
    while (n > 1 && measured(n - 1) >= px)
        --n;
    while (n < maxBlanks && measured(n) < px)
        ++n;
    return n;
}
