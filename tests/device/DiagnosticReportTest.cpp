/*
 * Checks the diagnostic report builders against answer datagrams built in the test. A helper fills
 * a zeroed buffer with the status answer head and chosen bytes, then cuts it to a chosen size. The
 * builders append text lines to a diag::Lines, and a second helper pulls out the value text that
 * follows a given line head. Status fields are probed one position at a time, supply levels
 * through the meter functions and counter-page times through tick counts. Cut answers are tried at
 * the exact size each builder needs.
 */
#include <gtest/gtest.h>

#include "device/DiagnosticReport.h"
#include "device/Routines.h"

namespace {

using Fields = std::vector<std::pair<size_t, std::vector<uint8_t>>>;

// A datagram of `size` bytes with the status answer head and the given bytes at their positions.
std::vector<uint8_t> answer(size_t size, Fields fields)
{
    // 1072 bytes is the largest size any test asks for, so every position is in range before the
    // resize. The head fields are put first in the list, so a caller's field at the same position
    // overwrites them, as the frame type case does at 21.
    std::vector<uint8_t> b(1072, 0);
    fields.insert(fields.begin(), {{0, {'R', 'U', 'D', 'i', 'R', 'E'}}, {21, {0x02, 0x0F, 0x00, 0x02}}});
    for (const auto& [pos, bytes] : fields)
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<ptrdiff_t>(pos));
    b.resize(size);
    return b;
}

// The text after the head of the line that starts with it; "-" when there is none.
std::string valueOf(const diag::Lines& lines, const std::string& head)
{
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); });
    // A head may run into the value text, as the trailing 'h' or 'P' of some heads do, so the
    // expected value is whatever follows the head's exact characters.
    return it == lines.end() ? "-" : it->substr(head.size());
}

std::vector<uint8_t> be64(uint64_t v)
{
    std::vector<uint8_t> b;
    // Shifts 56, 48, ... 0 give eight bytes, most significant first: be64(0x0102030405060708)
    // yields 01 02 ... 08.
    for (int i = 56; i >= 0; i -= 8)
        b.push_back(static_cast<uint8_t>(v >> i));
    return b;
}

} // namespace

TEST(DiagnosticReport, StatusFieldsAtTheirPositionsOfAWholeAnswer)
{
    struct Case {
        const char* name;
        size_t pos;
        std::vector<uint8_t> bytes;
        const char* head;
        const char* value;
        // Cases expect a 344-byte answer unless they name another size; 343 and 0 bytes must both
        // be reported as a false answer.
        size_t size = 344;
    } cases[] = {
        {"one byte short", 0, {}, " False Answer", " received !    -  Exit!", 343},
        {"frame type", 21, {0x03}, " False Answer", " received !    -  Exit!"},
        {"empty", 0, {}, " False Answer", " received !    -  Exit!", 0},
        {"control link fiber", 43, {0x26}, " Device Control Input Link \t", "100Base-T   Fiber"},
        {"analyzer link without fiber", 43, {0x26}, " Analyzer Input Link \t", "100Base-T"},
        {"analyzer link fiber", 43, {0x43}, " Analyzer Input Link \t", "Switched Off   Fiber"},
        {"up time at its maximum", 46, {0xFF, 0xFF}, " System Up Time (hour:min)\t", "1 092:15   (max 1092 h)"},
        {"supply +1.8 V", 50, {0x07, 0x08}, " Measured Power Supply +1.8 V \t", "1 800 mV"},
        {"ARP report time capped", 264, {0x01, 0x00}, " C-Input ARP Report Time \t", "255 s"},
        {"control gateway known", 218, {0x01}, " C-Input Gateway Status \t", "Known"},
        {"analyzer gateway searching", 234, {0x02}, " A-Input Gateway Status \t", "Searching MAC"},
        {"control gateway address", 226, {10, 0, 0, 1}, " C-Gateway IP Address \t", "10.0.0.1"},
        {"control network mask", 230, {255, 255, 255, 0}, " C-Input Network Mask \t", "255.255.255.0"},
        {"analyzer gateway address", 242, {10, 9, 0, 1}, " A-Gateway IP Address \t", "10.9.0.1"},
        // Control port 0x04D2 at 262..263, analyzer port 0xFDE8 at 278..279, zeros between.
        {"control port beside the analyzer's", 262, {0x04, 0xD2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD, 0xE8},
         " Control Input Port Number \t", "1 234"},
        {"analyzer port beside the control's", 262, {0x04, 0xD2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD, 0xE8},
         " Analyzer Input Port Number \t", "65 000"},
        {"SDRAM stop address", 288, {0x81, 0x23, 0x45, 0x67}, " SDRAM area Stop Address \th", "01234567"},
        {"analyzer-side switch", 324, {0x01}, " Network Multicast Switch \tP", "resent at Analyzer Input"},
        {"user text control byte", 164, {'A', 0x07, 'B'}, " User Text \t\t>", "A B            <"},
        {"user text in Windows-1252", 164, {0x80, 0x81, 0xE9}, " User Text \t\t>",
         "\xE2\x82\xAC \xC3\xA9            <"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diag::Lines lines;
        diag::Meters m;
        const bool whole = diag::addStatusLines(answer(c.size, {{c.pos, c.bytes}}), DeviceNames(), {}, lines, m);
        // The result must be true exactly when no False Answer line was written, so the return
        // value and the lines agree in every case.
        EXPECT_EQ(whole, valueOf(lines, " False Answer") == "-");
        EXPECT_EQ(valueOf(lines, c.head), c.value);
    }
}

TEST(DiagnosticReport, MeterLevelsOfTheSupplies)
{
    struct Case {
        int (*meter)(int);
        int mV, level;
    } cases[] = {{diag::level18, 1800, 50}, {diag::level25, 2500, 50}, {diag::level33, 3300, 50},
                 {diag::level18, 2000, 100}, {diag::level25, 2525, 55}, {diag::level33, 3000, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(c.meter(c.mV), c.level) << c.mV;
}

TEST(DiagnosticReport, StartTimeOfTheCounterPage)
{
    struct Case {
        const char* name;
        uint64_t ticks;
        const char* start;
    } cases[] = {{"zero is erased", 0, "1899-12-30  00:00:00  (Erased Data)"},
                 {"all ones is erased", ~0ULL, "1899-12-30  00:00:00  (Erased Data)"},
                 {"at the bound", 0x07FFFFFFFFFFFFFFULL, "1991-05-01  23:56:01"}};
    for (const Case& c : cases) {
        diag::Lines lines;
        // Device time at 26 is 3 days of ticks (200000 per ms, 86400000 ms per day), three days
        // past the day shown for erased start times, which is what tick 0 and all-ones both print.
        diag::addTimeLines(answer(1072, {{26, be64(3 * 200000ULL * 86400000)}, {34, be64(c.ticks)}}), lines);
        EXPECT_EQ(valueOf(lines, " Device Time \t"), "1900-01-02  00:00:00") << c.name;
        EXPECT_EQ(valueOf(lines, " Start Time \t"), c.start) << c.name;
    }
}

TEST(DiagnosticReport, ACutAnswerEndsTheReportInsteadOfItsLines)
{
    // 49/50 and 135/136 sit on both sides of the least length each builder accepts, 50 bytes for
    // the time lines and 136 for the information table; a shorter answer makes the call return
    // false.
    for (size_t size : {49, 50, 135, 136}) {
        diag::Lines lines;
        EXPECT_EQ(diag::addTimeLines(answer(size, {}), lines), size >= 50) << size;
        EXPECT_EQ(diag::addInfoTableLines(answer(size, {}), lines), size >= 136) << size;
    }
}
