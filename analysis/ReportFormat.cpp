/*
 * Text helpers that the table reports build their lines with. They cover hex digits written
 * straight into a string, decimal-plus-hex pairs, hex byte lists, and a title block with a dashed
 * channel line added to a line list.
 */
#include "ReportFormat.h"

#include <cstring>

void AppendHex(std::string& out, uint64_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Sixteen characters hold every hex digit of a uint64_t. Digits are filled from the end
    // backwards, least significant first.
    char buf[16];
    int n = 0;
    // A do-while loop, so a value of 0 still yields the single digit "0".
    do {
        buf[15 - n++] = kDigits[value & 0x0F];
        value >>= 4;
    } while (value != 0);
    // Example: value 0x1F with digits 4 gives n = 2, so two '0's are added and then "1F", making
    // "001F". When digits is not above n, no padding is added and the value is never cut.
    if (digits > n)
        out.append(static_cast<size_t>(digits - n), '0');
    out.append(buf + 16 - n, static_cast<size_t>(n));
}

std::string DecHex(uint64_t value, int digits)
{
    std::string s = std::to_string(value);
    s += "\t 0x";
    AppendHex(s, value, digits);
    return s;
}

std::string HexBytes(std::span<const uint8_t> bytes, const char* separator)
{
    std::string s;
    // Reserves the exact length: two hex digits plus the separator for each byte.
    s.reserve(bytes.size() * (2 + std::strlen(separator)));
    for (uint8_t b : bytes) {
        AppendHex(s, b, 2);
        s += separator;
    }
    return s;
}

std::string ChannelText(int channel) { return (channel < 10 ? "Channel   " : "Channel ") + std::to_string(channel); }

// Adds three lines: the title, the channel line wrapped in the given dashes, and a one-space
// separator line.
void AddTitleBlock(ReportLineList& lines, const std::string& title, const std::string& leftDashes,
                   const std::string& rightDashes, int channel)
{
    lines.push_back(title);
    lines.push_back(leftDashes + ChannelText(channel) + rightDashes);
    lines.emplace_back(" ");
}

void AppendIndented(ReportLineList& lines, const ReportLineList& more, const std::string& prefix)
{
    for (const auto& l : more)
        lines.push_back(prefix + l);
}
