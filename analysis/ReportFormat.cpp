#include "ReportFormat.h"

#include <algorithm>

void AppendHex(std::string& out, uint64_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int n = 1;
    while (n < 16 && (value >> (4 * n)) != 0)
        ++n;
    const int width = std::max(n, digits);
    out.append(static_cast<size_t>(width), '0');
    char* end = out.data() + out.size();
    for (int i = 0; i < n; ++i)
        end[-1 - i] = kDigits[(value >> (4 * i)) & 0x0F];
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
    for (uint8_t b : bytes) {
        AppendHex(s, b, 2);
        s += separator;
    }
    return s;
}

std::string ChannelText(int channel) { return (channel < 10 ? "Channel   " : "Channel ") + std::to_string(channel); }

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
