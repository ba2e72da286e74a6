#include <gtest/gtest.h>

#include <iconv.h>

#include <random>

#include "analysis/DvbText.h"

namespace {

std::string convert(const std::vector<uint8_t>& b) { return ConvertDvbText(b); }

std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// glibc's ISO 6937 converter: the standard the default table extends.
std::string viaGlibc6937(const std::vector<uint8_t>& in)
{
    iconv_t cd = iconv_open("UTF-8", "ISO_6937");
    std::vector<char> src(in.begin(), in.end());
    std::string out(16, '\0');
    char* s = src.data();
    size_t sl = src.size();
    char* d = out.data();
    size_t dl = out.size();
    const size_t r = iconv(cd, &s, &sl, &d, &dl);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return "<invalid>";
    out.resize(out.size() - dl);
    return out;
}

// No C0 control but the line break, no DEL, no C1 control in the UTF-8 output.
bool hasNoRawControls(const std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return false;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

} // namespace

TEST(DvbText, SelectorsAndTables)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> in;
        std::string out;
    } cases[] = {
        {"empty", {}, ""},
        {"plain default table", {'B', 'B', 'C', ' ', '1'}, "BBC 1"},
        {"acute before e", {'C', 'a', 'f', 0xC2, 'e'}, utf8(u8"Café")},
        {"diaeresis before A", {0xC8, 'A', 'B'}, utf8(u8"ÄB")},
        {"caron before s", {0xCF, 's'}, utf8(u8"š")},
        {"cedilla before c", {0xCB, 'c'}, utf8(u8"ç")},
        {"mark without precomposed form", {0xC2, 'q'}, utf8(u8"q\u0301")},
        {"dangling mark dropped", {'a', 0xC2}, "a"},
        {"euro sign", {0xA4, '5'}, utf8(u8"€5")},
        {"ae ligature and sharp s", {0xF1, 0xFB}, utf8(u8"æß")},
        {"ISO 8859-5 Cyrillic", {0x01, 0xB0, 0xD0}, utf8(u8"Аа")},
        {"ISO 8859-7 Greek", {0x03, 0xC1}, utf8(u8"Α")},
        {"ISO 8859-9 dotless i", {0x05, 0xFD}, utf8(u8"ı")},
        {"ISO 8859-15 euro", {0x0B, 0xA4}, utf8(u8"€")},
        {"ISO 8859-2 by three-byte selector", {0x10, 0x00, 0x02, 0xB1}, utf8(u8"ą")},
        {"ISO 8859-1 by three-byte selector", {0x10, 0x00, 0x01, 0xE9}, utf8(u8"é")},
        {"three-byte selector cut short", {0x10, 0x00}, ""},
        {"UCS-2", {0x11, 0x04, 0x10, 0x00, 0x41}, utf8(u8"АA")},
        {"UCS-2 odd byte left", {0x11, 0x00, 0x41, 0x00}, "A"},
        {"KS X 1001", {0x12, 0xC7, 0xD1}, utf8(u8"한")},
        {"GB-2312", {0x13, 0xD6, 0xD0}, utf8(u8"中")},
        {"Big5 subset of ISO 10646 in two bytes", {0x14, 0x4E, 0x2D, 0x65, 0x87}, utf8(u8"中文")},
        {"Big5 subset is no Big5 byte code", {0x14, 0xA4, 0xA4}, utf8(u8"\uA4A4")},
        {"Big5 subset odd byte left", {0x14, 0x00, 0x41, 0xA4}, "A"},
        {"UTF-8", {0x15, 'c', 'a', 'f', 0xC3, 0xA9}, utf8(u8"café")},
        {"invalid UTF-8 replaced", {0x15, 'a', 0xFF, 'b'}, utf8(u8"a\uFFFDb")},
        {"reserved selector read with default table", {0x0C, 'a', 'b'}, "ab"},
        {"encoding type selector skips its byte", {0x1F, 0x05, 'x'}, "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.in), c.out) << c.name;
}

TEST(DvbText, ControlCodesAreMappedNeverPassedRaw)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> in;
        std::string out;
    } cases[] = {
        {"emphasis on and off dropped", {'A', 0x86, 'B', 0x87, 'C'}, "ABC"},
        {"line break", {'A', 0x8A, 'B'}, "A\nB"},
        {"other one-byte controls dropped", {'A', 0x80, 0x9F, 'B'}, "AB"},
        {"C0 bytes dropped", {'A', 0x00, 0x1B, 0x7F, 'B'}, "AB"},
        {"controls in ISO 8859 tables", {0x05, 'A', 0x86, 0x8A, 'B'}, "A\nB"},
        {"two-byte controls in UCS-2", {0x11, 0x00, 0x41, 0xE0, 0x86, 0xE0, 0x8A, 0x00, 0x42}, "A\nB"},
        {"two-byte controls in the Big5 subset", {0x14, 0x00, 0x41, 0xE0, 0x8A, 0x4E, 0x2D}, utf8(u8"A\n中")},
        {"two-byte controls in UTF-8", {0x15, 'A', 0xEE, 0x82, 0x86, 0xEE, 0x82, 0x8A, 'B'}, "A\nB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.in), c.out) << c.name;
}

TEST(DvbText, DefaultTableAgreesWithIso6937)
{
    // The default table is ISO 6937 with the euro sign added at 0xA4.
    for (int b = 0xA0; b <= 0xFF; ++b) {
        if (b == 0xA4 || (b >= 0xC1 && b <= 0xCF))
            continue;
        const std::string reference = viaGlibc6937({static_cast<uint8_t>(b)});
        if (reference == "<invalid>" || b == 0xD0 || b == 0xE2)
            continue; // positions the table leaves empty; two look-alike glyphs glibc maps otherwise
        EXPECT_EQ(convert({static_cast<uint8_t>(b)}), reference) << std::hex << b;
    }
    for (int mark = 0xC1; mark <= 0xCF; ++mark) {
        for (char letter : std::string("AaEeIiOoUuCcNnSsZzYyGgRr")) {
            const std::string reference = viaGlibc6937({static_cast<uint8_t>(mark), static_cast<uint8_t>(letter)});
            if (reference == "<invalid>")
                continue;
            EXPECT_EQ(convert({static_cast<uint8_t>(mark), static_cast<uint8_t>(letter)}), reference)
                << std::hex << mark << " " << letter;
        }
    }
}

TEST(DvbText, RandomBytesNeverYieldRawControlsInAnyTable)
{
    std::mt19937 rng(7);
    const uint8_t selectors[] = {0x20, 0x01, 0x05, 0x08, 0x0B, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x1F, 0x00};
    for (uint8_t selector : selectors) {
        for (int round = 0; round < 200; ++round) {
            std::vector<uint8_t> in{selector};
            const int n = static_cast<int>(rng() % 40);
            for (int i = 0; i < n; ++i)
                in.push_back(static_cast<uint8_t>(rng()));
            const std::string out = convert(in);
            EXPECT_TRUE(hasNoRawControls(out)) << int(selector);
        }
    }
}

TEST(DvbText, LanguageCodesKeepPrintableAscii)
{
    const std::vector<uint8_t> code{'d', 'e', 0x01};
    EXPECT_EQ(CodeText(code), "de.");
}
