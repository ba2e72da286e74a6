// The IP diagnostics report and the answers it is read from, from images built by hand.

#include <gtest/gtest.h>

#include <algorithm>

#include "measure/IpDiagReport.h"

namespace {

struct Image {
    MemStream bytes{64 * 1024};
    Image& put(int64_t at, uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.data()[at + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
        return *this;
    }
    std::vector<std::string> report() const
    {
        std::vector<std::string> lines;
        IpDiagnosticsReport(bytes, IpConnTable{}, lines);
        return lines;
    }
};

// The line of input n's block that starts with head; empty when there is none.
std::string lineOf(const std::vector<std::string>& lines, int n, const std::string& head)
{
    const auto block = std::find_if(lines.begin(), lines.end(), [n](const std::string& l) {
        return l.starts_with(" Channel " + std::to_string(n) + "\t");
    });
    const auto end = std::find(block, lines.end(), " ");
    const auto line = std::find_if(block, end, [&head](const std::string& l) { return l.starts_with(head); });
    return line == end ? std::string() : *line;
}

constexpr int64_t kWordB = 512, kLastUdp = 2048, kLastError = 2560;

} // namespace

TEST(IpDiagReport, LinesOfAnInputAtTheEdges)
{
    struct Case {
        const char* name;
        int64_t at; // position of the word for input 1
        uint64_t value;
        const char* head;
        const char* line;
    } cases[] = {
        {"TTL minimum in bits 48..55", 8, 0x3C40ULL << 48, " Time to Live min", " Time to Live min  \t\t\th40   64"},
        {"TTL maximum in bits 56..63", 8, 0x3C40ULL << 48, " Time to Live max", " Time to Live max  \t\t\th3C   60"},
        {"no arrival data: max 0", 8 + kWordB, 0x00000000FFFFFFFF, " Arrival Time max",
         " Arrival Time max \t\t\tNo data"},
        {"no arrival data: min all ones", 8 + kWordB, 0x00000000FFFFFFFF, " Arrival Time min",
         " Arrival Time min \t\t\tNo data"},
        {"largest minimum, five times", 8 + kWordB, 0xFFFFFFFE, " Arrival Time min",
         " Arrival Time min \t\t\t21 474 836 470 ns"},
        {"format 0", 8, 0, " UDP Packet Format", " UDP Packet Format \t\t"},
        {"format with two bits", 8, 3ULL << 32, " UDP Packet Format", " UDP Packet Format \t\t"},
        {"format 128", 8, 128ULL << 32, " UDP Packet Format", " UDP Packet Format \t\t1 \xC3\x97 204 Byte/Packet"},
        {"format 8192", 8, 8192ULL << 32, " UDP Packet Format", " UDP Packet Format \t\t7 \xC3\x97 204 Byte/Packet"},
        {"PAT bit 46", 8, 1ULL << 46, " Progran", " Progran Association Table - PAT \tPresent"},
        {"null packets not bit 46", 8, 1ULL << 46, " Null", " Null packets   \t\t\tNot found"},
        {"CRC count unsigned", 8, 0xFFFFFFFF, " Number of CRC", " Number of CRC Errors\t\t4 294 967 295"},
        {"no UDP packet", 8 + kLastUdp, 0, " Last UDP",
         " Last UDP Packet Arrival Time   \tNo data\th0000000000000000\t0 us"},
        {"no error", 8 + kLastError, 0, " Last Error", " Last Error Time Stamp  \t\tSync, CC and TSP Error not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineOf(Image().put(c.at, c.value).report(), 1, c.head), c.line);
    }
}

TEST(IpDiagReport, AsiInputsCarryTheirShorterBlock)
{
    struct Case {
        const char* name;
        int input;
        size_t lines;
        const char* source;
    } cases[] = {{"last IP input", 60, 13, " Channel 60\t\t\tIP Address/Port \t0.0.0.0 / 0\tUser Name: "},
                 {"first ASI input", 61, 7, " Channel 61\t\t\tASI 1\t\t\t\tUser Name: "},
                 {"last ASI input", 64, 7, " Channel 64\t\t\tASI 4\t\t\t\tUser Name: "}};
    const std::vector<std::string> lines = Image().put(8 * 61, 1ULL << 32).report();
    EXPECT_EQ(lines.size(), 3 + 60 * 13 + 4 * 7 + 3u);
    EXPECT_EQ(lineOf(lines, 61, " ASI Packet Format"), " ASI Packet Format \t\t1 \xC3\x97 188 Byte/Packet");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at =
            std::find_if(lines.begin(), lines.end(), [&c](const std::string& l) { return l.starts_with(c.source); });
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(static_cast<size_t>(std::find(at, lines.end(), " ") - at) + 1, c.lines);
    }
}

TEST(IpDiagReport, AnAnswerIsTakenOnlyWholeAndOfItsPage)
{
    struct Case {
        const char* name;
        size_t size;
        uint8_t page;
        int part;
        bool taken;
    } cases[] = {{"part 1", 1058, 0x11, 1, true},       {"part 2", 1058, 0x12, 2, true},
                 {"one byte short", 1057, 0x11, 1, false}, {"page of the other part", 1058, 0x12, 1, false},
                 {"counter page", 1072, 0x10, 2, false},   {"empty", 0, 0x11, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> answer(c.size, 0xAB);
        if (c.size > 24) {
            answer[22] = 0x0F;
            answer[23] = c.page;
        }
        EXPECT_EQ(ipdiag::isDiagAnswer(answer, c.part), c.taken);
    }
    // The data from byte 26 lands at 0 and 2048; part 1 clears what an earlier reading left.
    std::vector<uint8_t> answer(1058, 0x5A);
    Image image;
    image.put(4000, 1);
    ipdiag::takePart(answer, 1, image.bytes);
    ipdiag::takePart(answer, 2, image.bytes);
    for (int64_t at : {0, 1031, 2048, 3079})
        EXPECT_EQ(image.bytes.byteAt(at), 0x5A) << at;
    for (int64_t at : {1032, 2047, 3080, 4007})
        EXPECT_EQ(image.bytes.byteAt(at), 0) << at;
}
