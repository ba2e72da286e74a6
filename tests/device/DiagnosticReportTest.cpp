#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "device/DiagnosticReport.h"
#include "device/Routines.h"

namespace {

// Bytes laid out by hand at their datagram positions; a status answer head unless told otherwise.
struct Answer {
    std::vector<uint8_t> b;
    explicit Answer(size_t size = 344) : b(size, 0)
    {
        const char head[] = "RUDiRE_Norvatelix-Net";
        std::copy(head, head + 21, b.begin());
        b[21] = 0x02;
        b[22] = 0x0F;
        b[24] = 0x02;
    }
    void u16(size_t pos, uint16_t v)
    {
        b[pos] = static_cast<uint8_t>(v >> 8);
        b[pos + 1] = static_cast<uint8_t>(v);
    }
    void u64(size_t pos, uint64_t v)
    {
        for (size_t i = 0; i < 8; ++i)
            b[pos + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    }
};

// The text after the head of the line that starts with it; "-" when there is none.
std::string valueOf(const diag::Lines& lines, const std::string& head)
{
    for (const std::string& l : lines)
        if (l.starts_with(head))
            return l.substr(head.size());
    return "-";
}

diag::Lines statusLines(const Answer& a, diag::Meters& meters)
{
    diag::Lines lines;
    EXPECT_TRUE(diag::addStatusLines(a.b, DeviceNames(), DateParts{}, lines, meters));
    return lines;
}

constexpr uint64_t kTicksPerDay = 200000ULL * 86400000ULL;

} // namespace

TEST(DiagnosticReport, LinkTextsOfByte43)
{
    struct Case {
        const char* name;
        uint8_t links;
        const char* control;
        const char* analyzer;
    } cases[] = {
        {"control fiber", 0x26, "100Base-T   Fiber", "100Base-T"},
        {"both off", 0x00, "Switched Off", "Switched Off"},
        {"10 and 1000", 0x31, "10Base-T", "1000Base-T"},
        {"analyzer fiber", 0x43, "1000Base-T", "Switched Off   Fiber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a;
        a.b[43] = c.links;
        diag::Meters m;
        const diag::Lines lines = statusLines(a, m);
        EXPECT_EQ(valueOf(lines, " Device Control Input Link \t"), c.control);
        EXPECT_EQ(valueOf(lines, " Analyzer Input Link \t"), c.analyzer);
    }
}

TEST(DiagnosticReport, SupplyMeterLevelsAndCaptions)
{
    struct Case {
        const char* name;
        uint16_t mV18, mV25, mV33;
        int level18, level25, level33;
        const char* caption18;
    } cases[] = {
        {"nominal", 1800, 2500, 3300, 50, 50, 50, "+1 800 mV"},
        {"high 1.8 V clamped", 2000, 2525, 3333, 100, 55, 55, "+2 000 mV"},
        {"low, clamped to 5", 1600, 2200, 3000, 5, 5, 5, "+1 600 mV"},
        {"zero", 0, 0, 0, 5, 5, 5, "+0 mV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a;
        a.u16(50, c.mV18);
        a.u16(52, c.mV25);
        a.u16(54, c.mV33);
        a.u16(56, 61);
        diag::Meters m;
        const diag::Lines lines = statusLines(a, m);
        EXPECT_EQ(m[0].level, c.level18);
        EXPECT_EQ(m[1].level, c.level25);
        EXPECT_EQ(m[2].level, c.level33);
        EXPECT_EQ(m[0].caption, c.caption18);
        EXPECT_EQ(valueOf(lines, " Measured Power Supply +1.8 V \t"), std::string(c.caption18).substr(1));
        EXPECT_EQ(m[3].caption, "61 C");
        EXPECT_EQ(m[3].level, 61);
    }
}

TEST(DiagnosticReport, StatusFieldsAtTheirPositions)
{
    struct Case {
        const char* name;
        size_t pos;
        std::vector<uint8_t> bytes;
        const char* head;
        const char* value;
    } cases[] = {
        {"up time at its maximum", 46, {0xFF, 0xFF}, " System Up Time (hour:min)\t", "1 092:15   (max 1092 h)"},
        {"up time one hour five", 46, {0x00, 65}, " System Up Time (hour:min)\t", "1:5   (max 1092 h)"},
        {"instruction counter", 30, {0x01, 0x02}, " Instruction Counter \t\t", "258"},
        {"software version below 10", 26, {3, 7}, " Software Version: \t\t", "3.07"},
        {"ARP report time capped", 264, {0x01, 0x00}, " C-Input ARP Report Time \t", "255 s"},
        {"IGMP report time off", 342, {0, 0}, " Analyzer IGMP Report Time \t", "Switched Off"},
        {"SDRAM stop address", 288, {0x81, 0x23, 0x45, 0x67}, " SDRAM area Stop Address \th", "01234567"},
        {"analyzer-side switch", 324, {0x01}, " Network Multicast Switch \tP", "resent at Analyzer Input"},
        {"user text control byte", 164, {'A', 0x07, 'B'}, " User Text \t\t>", "A B            <"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a;
        std::copy(c.bytes.begin(), c.bytes.end(), a.b.begin() + static_cast<ptrdiff_t>(c.pos));
        diag::Meters m;
        EXPECT_EQ(valueOf(statusLines(a, m), c.head), c.value);
    }
}

TEST(DiagnosticReport, OnlyAWholeStatusAnswerIsReported)
{
    struct Case {
        const char* name;
        size_t size;
        size_t spoilAt;
        bool whole;
    } cases[] = {
        {"whole", 344, 0, true},
        {"one byte short", 343, 0, false},
        {"frame type", 344, 21, false},
        {"answer page", 344, 23, false},
        {"empty", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a(std::max<size_t>(c.size, 25));
        a.b.resize(c.size);
        if (c.spoilAt)
            a.b[c.spoilAt] ^= 0x40;
        diag::Lines lines;
        diag::Meters m;
        EXPECT_EQ(diag::addStatusLines(a.b, DeviceNames(), DateParts{}, lines, m), c.whole);
        EXPECT_EQ(lines.back() == " False Answer received !    -  Exit!", !c.whole);
    }
}

TEST(DiagnosticReport, StartAndStopTimesOfTheCounterPage)
{
    struct Case {
        const char* name;
        uint64_t ticks;
        const char* start;
    } cases[] = {
        {"zero is erased", 0, "1899-12-30  00:00:00  (Erased Data)"},
        {"all ones is erased", ~0ULL, "1899-12-30  00:00:00  (Erased Data)"},
        {"one day", kTicksPerDay, "1899-12-31  00:00:00  (Erased Data)"},
        {"at the bound", 0x07FFFFFFFFFFFFFFULL, "1991-05-01  23:56:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a(1072);
        a.u64(26, 3 * kTicksPerDay);
        a.u64(34, c.ticks);
        a.u64(42, 0x0800000000000000ULL);
        diag::Lines lines;
        diag::addTimeLines(a.b, lines);
        EXPECT_EQ(valueOf(lines, " Device Time \t"), "1900-01-02  00:00:00");
        EXPECT_EQ(valueOf(lines, " Start Time \t"), c.start);
        EXPECT_EQ(valueOf(lines, " Stop Time \t").find("Erased"), std::string::npos);
    }
}

TEST(DiagnosticReport, InformationTableAndWordDumpReadNoFurtherThanTheAnswer)
{
    struct Case {
        const char* name;
        size_t size;
        const char* board;
        const char* firstWord;
        const char* lastWord;
    } cases[] = {
        {"whole table", 162, "RQ", " W1\th0001\t0F F1\tdec: 4081", " W70\th0046\t12 34\tdec: 4660"},
        {"cut in the board name", 89, "R", " W1\th0001\t0F F1\tdec: 4081", " W70\th0046\t00 00\tdec: 0"},
        {"head only", 22, "", " W1\th0001\t00 00\tdec: 0", " W70\th0046\t00 00\tdec: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a(162);
        a.b[23] = 0xF1;
        a.b[88] = 'R';
        a.b[89] = 'Q';
        a.b[160] = 0x12;
        a.b[161] = 0x34;
        a.b.resize(c.size);
        diag::Lines lines;
        diag::addInfoTableLines(a.b, lines);
        const std::string board = c.board;
        EXPECT_EQ(valueOf(lines, " Board Name: \t"), board + std::string(48 - board.size(), ' '));
        diag::addWordDump(a.b, diag::kInfoTableWords, lines);
        EXPECT_EQ(lines[lines.size() - 70], c.firstWord);
        EXPECT_EQ(lines.back(), c.lastWord);
    }
}
