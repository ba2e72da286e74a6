#include "ReportFormat.h"

#include "device/Routines.h"

std::string DecHex(uint64_t value, int digits) { return std::to_string(value) + "\t 0x" + HexDigits(value, digits); }

std::string HexBytes(std::span<const uint8_t> bytes, const char* separator)
{
    std::string s;
    for (uint8_t b : bytes)
        s += HexDigits(b, 2) + separator;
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
