#include "DvbText.h"

#include "platform/Text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <vector>

namespace {

constexpr char32_t kUndefined = 0xFFFD;
constexpr char32_t kLineBreak = 0x8A;

// Upper half (0xA0..0xFF) of the default Latin table; 0 marks a non-spacing
// diacritical mark, kUndefined a position the table leaves empty.
constexpr std::array<char32_t, 96> kLatinUpper{{
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, kUndefined, 0x00A7, // A0
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,     // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,     // B0
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,     // B8
    kUndefined, 0, 0, 0, 0, 0, 0, 0,                                    // C0
    0, kUndefined, 0, 0, kUndefined, 0, 0, 0,                           // C8
    0x2015, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,     // D0
    kUndefined, kUndefined, kUndefined, kUndefined, 0x215B, 0x215C, 0x215D, 0x215E, // D8
    0x2126, 0x00C6, 0x0110, 0x00AA, 0x0126, kUndefined, 0x0132, 0x013F, // E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,     // E8
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,     // F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD,     // F8
}};

// The Unicode combining mark of each diacritical mark 0xC1..0xCF (0 = none).
constexpr std::array<char32_t, 15> kCombiningMarks{{
    0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0, 0x030A, 0x0327, 0, 0x030B, 0x0328, 0x030C,
}};

using CodePoints = std::vector<char32_t>;

// One conversion descriptor per character set, opened on first use and
// closed when the thread ends.
class Converters {
public:
    ~Converters()
    {
        for (auto& [name, cd] : open_)
            if (cd != invalid())
                iconv_close(cd);
    }
    iconv_t forCharset(const char* charset)
    {
        auto it = open_.find(charset);
        if (it == open_.end())
            it = open_.emplace(charset, iconv_open("UTF-32LE", charset)).first;
        return it->second;
    }
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    std::map<std::string, iconv_t> open_;
};

iconv_t converterFor(const char* charset)
{
    thread_local Converters converters;
    return converters.forCharset(charset);
}

// Bytes of a character set to code points; an invalid sequence gives one
// replacement character and the conversion goes on behind its first byte.
CodePoints viaIconv(const char* charset, std::span<const uint8_t> bytes)
{
    CodePoints out;
    iconv_t cd = converterFor(charset);
    if (cd == Converters::invalid()) {
        out.assign(bytes.size(), kUndefined);
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> in(bytes.begin(), bytes.end());
    std::vector<char32_t> buf(bytes.size() + 4);
    char* src = in.data();
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = reinterpret_cast<char*>(buf.data());
        size_t dstLeft = buf.size() * sizeof(char32_t);
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const size_t produced = (buf.size() * sizeof(char32_t) - dstLeft) / sizeof(char32_t);
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(produced));
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        out.push_back(kUndefined);
        if (errno == EINVAL)
            break;
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// A diacritical mark with its letter as one precomposed character where one exists.
void appendCombined(uint8_t mark, uint8_t letter, CodePoints& out)
{
    const uint8_t pair[2] = {mark, letter};
    CodePoints c = viaIconv("ISO_6937", pair);
    if (c.size() == 1 && c[0] != kUndefined) {
        out.push_back(c[0]);
        return;
    }
    out.push_back(letter);
    out.push_back(kCombiningMarks[mark - 0xC1]);
}

CodePoints fromLatinTable(std::span<const uint8_t> bytes)
{
    CodePoints out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        if (b < 0xA0) {
            out.push_back(b);
            continue;
        }
        const char32_t c = kLatinUpper[b - 0xA0];
        if (c != 0) {
            out.push_back(c);
            continue;
        }
        // A mark stands before its letter; one without a letter is dropped.
        if (i + 1 < bytes.size() && bytes[i + 1] >= 0x20 && bytes[i + 1] < 0x7F) {
            appendCombined(b, bytes[i + 1], out);
            ++i;
        }
    }
    return out;
}

const char* isoTableOfSelector(uint8_t selector)
{
    static constexpr std::array<const char*, 12> tables{{nullptr, "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
                                                         "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-11",
                                                         nullptr, "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"}};
    return selector < tables.size() ? tables[selector] : nullptr;
}

const char* isoTablePart(unsigned part)
{
    static constexpr std::array<const char*, 16> parts{
        {nullptr, "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
         "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-11", nullptr, "ISO-8859-13", "ISO-8859-14",
         "ISO-8859-15"}};
    return part < parts.size() ? parts[part] : nullptr;
}

// 0x14 is the Big5 subset of ISO/IEC 10646, coded in two bytes like 0x11, not Big5 bytes.
bool isTwoByte10646(uint8_t selector) { return selector == 0x11 || selector == 0x14; }

const char* multiByteTable(uint8_t selector)
{
    if (isTwoByte10646(selector))
        return "UCS-2BE";
    switch (selector) {
    case 0x12: return "EUC-KR";
    case 0x13: return "GB2312";
    case 0x15: return "UTF-8";
    default: return nullptr;
    }
}

// Splits off the character table selector and converts the text behind it.
CodePoints decode(std::span<const uint8_t> text)
{
    const uint8_t selector = text[0];
    if (selector >= 0x20)
        return fromLatinTable(text);
    if (const char* table = isoTableOfSelector(selector))
        return viaIconv(table, text.subspan(1));
    if (selector == 0x10) {
        if (text.size() < 3)
            return {};
        const unsigned part = static_cast<unsigned>(text[1] << 8 | text[2]);
        if (const char* table = isoTablePart(part))
            return viaIconv(table, text.subspan(3));
        return fromLatinTable(text.subspan(3));
    }
    if (const char* table = multiByteTable(selector)) {
        auto body = text.subspan(1);
        if (isTwoByte10646(selector))
            body = body.first(body.size() & ~size_t{1});
        return viaIconv(table, body);
    }
    // Reserved selectors: the text behind them is read with the default table
    // (0x1F carries one more byte, the encoding type).
    const size_t skip = selector == 0x1F ? 2 : 1;
    return text.size() > skip ? fromLatinTable(text.subspan(skip)) : CodePoints{};
}

// Control code of a one-byte table (0x80..0x9F) or of a two-byte one (0xE080..0xE09F), else 0.
char32_t controlCode(char32_t c)
{
    if (c >= 0x80 && c <= 0x9F)
        return c;
    if (c >= 0xE080 && c <= 0xE09F)
        return c - 0xE000;
    return 0;
}

} // namespace

std::string ConvertDvbText(std::span<const uint8_t> text)
{
    std::string out;
    if (text.empty())
        return out;
    for (char32_t c : decode(text)) {
        if (const char32_t control = controlCode(c)) {
            // Emphasis on/off and the other codes have no form in plain text.
            if (control == kLineBreak)
                out += '\n';
            continue;
        }
        if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        appendUtf8(out, static_cast<uint32_t>(c));
    }
    return out;
}

void ConvertDvbText(const std::string& text, std::string& display)
{
    display = ConvertDvbText(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string CodeText(std::span<const uint8_t> code)
{
    std::string out;
    for (uint8_t b : code)
        out += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
    return out;
}
