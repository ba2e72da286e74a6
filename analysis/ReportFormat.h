#pragma once
// Building blocks of the table report lines: value forms, the title block
// and byte lists, shared by every table and descriptor report.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using ReportLineList = std::vector<std::string>;

// Upper-case hex zero-padded to at least `digits` digits (more when the value needs
// them), appended without a formatted print: the reports of one capture hold tens
// of thousands of hex values.
void AppendHex(std::string& out, uint64_t value, int digits);
// "decimal<TAB> 0xHEX", the hex part zero-padded to at least `digits` digits.
std::string DecHex(uint64_t value, int digits);
// Bytes as two-digit upper-case hex, each followed by `separator`.
std::string HexBytes(std::span<const uint8_t> bytes, const char* separator = " ");
// "Channel   9" below 10, "Channel 10" from 10 on.
std::string ChannelText(int channel);
// Title line, dashed channel line and a blank separator.
void AddTitleBlock(ReportLineList& lines, const std::string& title, const std::string& leftDashes,
                   const std::string& rightDashes, int channel);
// The lines of `more`, each with `prefix` in front, appended to lines.
void AppendIndented(ReportLineList& lines, const ReportLineList& more, const std::string& prefix);
