/*
 * Turns the diagnostics module's two answer pages into one memory image and then into report text.
 * isDiagAnswer accepts an answer only when it is long enough and carries the code of the expected
 * part. takePart copies the data bytes into the image, at offset 0 for part 1 and at kSecondPartAt
 * for part 2. IpDiagnosticsReport then reads big-endian 64-bit words for each input at 8·n inside
 * fixed blocks and writes a header, one section per input and a trailer.
 */
#include "IpDiagReport.h"

#include <algorithm>
#include <bit>

#include "device/Frames.h"
#include "device/Routines.h"
#include "platform/Text.h"

namespace ipdiag {

bool isDiagAnswer(std::span<const uint8_t> answer, int part)
{
    // Any part other than 1 is checked against the second-part code.
    const uint16_t code = part == 1 ? kFirstPartCode : kSecondPartCode;
    return answer.size() >= kAnswerSize && AnswerCode(answer.data(), answer.size()) == code;
}

void takePart(std::span<const uint8_t> answer, int part, MemStream& image)
{
    if (part == 1)
        image.zeroFill();
    // At most kPartBytes are copied; a shorter answer copies what it has. An answer with nothing
    // after kDataAt leaves the image untouched.
    const size_t end = std::min(answer.size(), static_cast<size_t>(kDataAt + kPartBytes));
    if (end <= static_cast<size_t>(kDataAt))
        return;
    image.seek(part == 1 ? 0 : kSecondPartAt);
    image.write(answer.data() + kDataAt, static_cast<int64_t>(end) - kDataAt);
}

std::string packetFormatText(uint32_t code)
{
    // Only single-bit codes from bit 0 to bit 13 are accepted; zero, several bits or anything
    // above 0x2000 gives empty text.
    if (code == 0 || code > 0x2000 || !std::has_single_bit(code))
        return {};
    const int bit = std::countr_zero(code);
    // Bits 0–6 mean 188-byte packets and bits 7–13 mean 204-byte packets, with 1 to 7 packets. For
    // example, 0x0004 (bit 2) gives 3 × 188, 0x0100 (bit 8) gives 2 × 204, and 0x2000 (bit 13)
    // gives 7 × 204.
    const int packets = bit % 7 + 1;
    // The multiplication sign, U+00D7.
    return std::to_string(packets) + " \xC3\x97 " + (bit < 7 ? "188" : "204") + " Byte/Packet";
}

} // namespace ipdiag

namespace {

using namespace ipdiag;

constexpr int64_t kWordBAt = 512;
constexpr int64_t kLastErrorAt = 2560;
// An all-ones minimum arrival time means that no minimum was recorded.
constexpr uint32_t kNoMinimum = 0xFFFFFFFF;

std::string dateTimeOf(uint64_t ticks)
{
    std::string text;
    FormatTicksDateTime(text, static_cast<int64_t>(ticks));
    return text;
}

std::string presence(bool present) { return present ? "Present" : "Not found"; }

std::string timeToLive(const char* which, unsigned value)
{
    return std::string(" Time to Live ") + which + "  \t\t\th" + HexDigits(value, 2) + "   " + std::to_string(value);
}

std::string arrivalDistance(const char* which, uint32_t ticks, bool noData)
{
    const std::string head = std::string(" Arrival Time ") + which + " \t\t\t";
    // Each tick is 5 ns, so 200 ticks print as 1000 ns before digit grouping.
    return noData ? head + "No data" : head + FormatThousands(int64_t{ticks} * 5) + " ns";
}

std::string sourceLine(const IpConnTable& connections, int n)
{
    const IpConnEntryText e = ipConnEntryOf(connections, n);
    const std::string user = "User Name: " + latin1ToUtf8(e.comment);
    const std::string head = " Channel " + std::to_string(n) + "\t\t\t";
    if (n >= ipconn::kFirstAsiInput)
        return head + "ASI " + std::to_string(n - ipconn::kLastIpInput) + "\t\t\t\t" + user;
    return head + "IP Address/Port \t" + DottedText(e.address) + " / " + std::to_string(e.port) + "\t" + user;
}

void addInput(const MemStream& image, const IpConnTable& connections, int n, std::vector<std::string>& lines)
{
    const bool ip = n <= ipconn::kLastIpInput;
    // Word a sits at 8·n in the first block; word b, the last UDP time and the last error time sit
    // at the same offset in blocks starting at 512, kSecondPartAt and 2560.
    const int64_t at = 8 * int64_t{n};
    const uint64_t a = image.u64be(at);
    const uint64_t b = image.u64be(kWordBAt + at);
    const uint64_t lastUdp = image.u64be(kSecondPartAt + at);
    const uint64_t lastError = image.u64be(kLastErrorAt + at);

    lines.push_back(sourceLine(connections, n));
    lines.push_back(" ------------------");
    if (ip) {
        // Word a holds the maximum TTL in bits 56–63, the minimum TTL in 48–55, null packets in
        // bit 47, PAT in bit 46, the packet format in bits 32–45 and the CRC error count in bits
        // 0–31.
        lines.push_back(timeToLive("min", static_cast<unsigned>(a >> 48 & 0xFF)));
        lines.push_back(timeToLive("max", static_cast<unsigned>(a >> 56)));
    }
    lines.push_back(" Progran Association Table - PAT \t" + presence(a >> 46 & 1));
    lines.push_back(" Null packets   \t\t\t" + presence(a >> 47 & 1));
    lines.push_back(std::string(ip ? " UDP" : " ASI") + " Packet Format \t\t" +
                    packetFormatText(static_cast<uint32_t>(a >> 32 & 0x3FFF)));
    if (ip) {
        lines.push_back(" Number of CRC Errors\t\t" + FormatThousands(static_cast<int64_t>(a & 0xFFFFFFFF)));
        // The low half of b is the shortest arrival distance and the high half the longest. A
        // maximum of 0 means no data.
        const auto smallest = static_cast<uint32_t>(b);
        const auto largest = static_cast<uint32_t>(b >> 32);
        lines.push_back(arrivalDistance("min", smallest, smallest == kNoMinimum));
        lines.push_back(arrivalDistance("max", largest, largest == 0));
        const std::string when = lastUdp == 0 ? std::string("No data") : dateTimeOf(lastUdp);
        // At 5 ns per tick, dividing by 200 converts the ticks to microseconds.
        lines.push_back(" Last UDP Packet Arrival Time   \t" + when + "\th" + HexDigits(lastUdp, 16) + "\t" +
                        FormatThousands(static_cast<int64_t>(lastUdp / 200)) + " us");
    }
    lines.push_back(lastError == 0 ? std::string(" Last Error Time Stamp  \t\tSync, CC and TSP Error not found")
                                   : " Last Error Time Stamp  \t\t" + dateTimeOf(lastError) + "\t" +
                                         "Sync or CC or TSP Error found");
    lines.push_back(" ");
}

} // namespace

void IpDiagnosticsReport(const MemStream& image, const IpConnTable& connections, std::vector<std::string>& lines)
{
    lines.clear();
    // Inputs start at 1, so word 0 of the second block is free and holds the report time.
    lines.push_back(" IP Network Diagnostics \t\t\tTime   \t" + dateTimeOf(image.u64be(kSecondPartAt)));
    lines.push_back(" ");
    lines.push_back(" ");
    for (int n = 1; n <= ipconn::kInputs; ++n)
        addInput(image, connections, n, lines);
    // A blank "User Comment:" section closes the report.
    for (const char* line : {" ", " User Comment:", " "})
        lines.push_back(line);
}
