#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes a text report for people: UTF-8, one line per entry, LF line ends.
bool writeTextLines(const std::string& path, const std::vector<std::string>& lines);

// A text report read back, as the page that saved it shows it again.
// Read: text holds it as UTF-8 (a report written on Windows is
// Windows-1252), without the line end of its last line. Refused, text
// untouched: CannotOpen for a file that is missing, not a regular file or
// unreadable; TooLarge for one longer than maxBytes; OtherKind for one whose
// first line, a byte-order mark and blanks at its start aside, does not begin
// with the report's title (an empty file, a binary file, another report).
enum class ReportRead { Read, CannotOpen, TooLarge, OtherKind };
ReportRead readTextReport(const std::string& path, uint64_t maxBytes, const std::string& title, std::string& text);
// The status text of a refused report, kind naming what it should have been
// ("a PID Analyzer Report"): "Cannot open  " + file, the too-large text, or
// "Not " + kind + ":  " + file.
std::string refusedReportText(ReportRead refused, const std::string& file, const std::string& kind);
