// The IP diagnostics report and its answers, from images built by hand.
#include <gtest/gtest.h>
#include <algorithm>

#include "measure/IpDiagReport.h"

// Input n's block, source line to last line (n = 0: the report's head), in the report of an image holding one value.
static std::vector<std::string> blockOf(int n, int64_t at, uint64_t v)
{
    // A 64 KB image holding one value, most significant byte first, at byte at.
    MemStream image(64 * 1024);
    for (int i = 0; i < 8; ++i)
        image.data()[at + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    std::vector<std::string> lines;
    IpDiagnosticsReport(image, IpConnTable{}, lines);
    const std::string head = n == 0 ? " IP Network Diagnostics \t" : " Channel " + std::to_string(n) + "\t";
    // When no line starts with the head, from is the end and the block is empty, which fails the
    // size assertion.
    const auto from =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); });
    // The block runs up to, not including, the first line " ".
    return {from, std::find(from, lines.end(), " ")};
}

TEST(IpDiagReport, LinesOfAnInputAtTheEdges)
{
    // Input 1's word is at 8, its arrival word at 512 + 8 and its second-page words at 2048 + 8
    // and 2560 + 8. 0x3C40 << 48 puts 0x40 (64) in bits 48..55 and 0x3C (60) in 56..63. Arrival
    // counts 5 ns units: 0xFFFFFFFE is 4 294 967 294 × 5 = 21 474 836 470 ns, while 0xFFFFFFFF
    // means no data. 246 913 400 ticks at 200 a microsecond is 1 234 567 us. The three days of
    // ticks at 2048 print three days after the zero date 1899-12-30.
    struct Case { const char* name; int input; int64_t at; uint64_t value; size_t row; const char* line; } cases[] = {
        {"TTL minimum in bits 48..55", 1, 8, 0x3C40ULL << 48, 2, " Time to Live min  \t\t\th40   64"},
        {"TTL maximum in bits 56..63", 1, 8, 0x3C40ULL << 48, 3, " Time to Live max  \t\t\th3C   60"},
        {"PAT bit 46, null packets bit 47", 1, 8, 1ULL << 46, 5, " Null packets   \t\t\tNot found"},
        {"format 0", 1, 8, 0, 6, " UDP Packet Format \t\t"},
        {"format with two bits", 1, 8, 3ULL << 32, 6, " UDP Packet Format \t\t"},
        {"format 128", 1, 8, 128ULL << 32, 6, " UDP Packet Format \t\t1 \xC3\x97 204 Byte/Packet"},
        {"CRC count unsigned", 1, 8, 0xFFFFFFFF, 7, " Number of CRC Errors\t\t4 294 967 295"},
        {"no arrival data: min", 1, 520, 0xFFFFFFFF, 8, " Arrival Time min \t\t\tNo data"},
        {"no arrival data: max", 1, 520, 0xFFFFFFFF, 9, " Arrival Time max \t\t\tNo data"},
        {"largest minimum", 1, 520, 0xFFFFFFFE, 8, " Arrival Time min \t\t\t21 474 836 470 ns"},
        {"no UDP packet", 1, 2056, 0, 10, " Last UDP Packet Arrival Time   \tNo data\th0000000000000000\t0 us"},
        {"last UDP packet in microseconds", 1, 2056, 246913400, 10,
         " Last UDP Packet Arrival Time   \t1899-12-30  00:00:01\th000000000EB79978\t1 234 567 us"},
        {"head time of the second page", 0, 2048, 3 * 200000ULL * 86400000, 0,
         " IP Network Diagnostics \t\t\tTime   \t1900-01-02  00:00:00"},
        {"no error", 1, 2568, 0, 11, " Last Error Time Stamp  \t\tSync, CC and TSP Error not found"},
        {"last IP input has 12 lines", 60, 0, 0, 11, " Last Error Time Stamp  \t\tSync, CC and TSP Error not found"},
        {"first ASI input: no TTL", 61, 8 * 61, 1ULL << 32, 4, " ASI Packet Format \t\t1 \xC3\x97 188 Byte/Packet"},
        {"ASI input has 6 lines", 64, 0, 0, 5, " Last Error Time Stamp  \t\tSync, CC and TSP Error not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> block = blockOf(c.input, c.at, c.value);
        // The head is one line; IP inputs 1..60 have 12 lines and ASI inputs 61..64 have 6.
        ASSERT_EQ(block.size(), c.input == 0 ? 1u : c.input <= 60 ? 12u : 6u);
        EXPECT_EQ(block[c.row], c.line);
    }
}

TEST(IpDiagReport, AnAnswerIsTakenOnlyWholeAndOfItsPage)
{
    struct Case { const char* name; size_t size; uint8_t page; int part; bool taken; } cases[] = {
        {"0x11", 1058, 0x11, 1, true}, {"0x12", 1058, 0x12, 2, true}, {"one byte short", 1057, 0x11, 1, false},
        {"page 0x12 for 0x11", 1058, 0x12, 1, false}, {"counter page", 1072, 0x10, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling with 0x5A makes the copied bytes stand out against the zeroed image.
        std::vector<uint8_t> answer(c.size, 0x5A);
        answer[22] = 0x0F;
        answer[23] = c.page;
        EXPECT_EQ(ipdiag::isDiagAnswer(answer, c.part), c.taken);
    }
    // Data from byte 26 lands at 0 and 2048; page 0x11 clears what an earlier reading left.
    MemStream image(64 * 1024);
    image.data()[4000] = 1;
    // 1058 − 26 = 1032 bytes land at 0..1031 for part 1 and 2048..3079 for part 2. Byte 4000 was
    // set before the reading and must read 0 afterwards.
    for (int part : {1, 2})
        ipdiag::takePart(std::vector<uint8_t>(1058, 0x5A), part, image);
    for (int64_t at : {0, 1031, 1032, 2047, 2048, 3079, 3080, 4000})
        EXPECT_EQ(image.byteAt(at), (at % 2048) < 1032 && at < 3080 ? 0x5A : 0) << at;
}

// The widest report (every field at its longest, comments of two UTF-8 bytes a character) fits a saved report's bound.
TEST(IpDiagReport, WidestReportFitsTheSavedReportBound)
{
    MemStream image(64 * 1024);
    std::fill_n(image.data(), image.size(), 0xFF);
    std::vector<std::string> lines;
    // With every byte 0xFF in the image and the connection table, each field prints at its widest.
    IpDiagnosticsReport(image, [] { IpConnTable t; t.fill(0xFF); return t; }(), lines);
    ASSERT_EQ(lines.size(), ipdiag::kReportLines);
    for (const std::string& line : lines)
        ASSERT_LT(line.size() + 2, ipdiag::kReportLineBytes) << line; // with CRLF
}
