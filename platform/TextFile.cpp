/*
 * Writes lines as a text file and reads a report back only when it starts with the expected title.
 * It turns file outcomes into report outcomes and into texts for the operator.
 */
#include "TextFile.h"

#include <string_view>

#include "FileBytes.h"
#include "Text.h"

bool writeTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text.append(line).push_back('\n');
    return replaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ==
           FileWrite::Written;
}

ReportRead readTextReport(const std::string& path, uint64_t maxBytes, const std::string& title, std::string& text)
{
    std::vector<uint8_t> bytes;
    switch (readFileBytes(path, bytes, maxBytes)) {
    case FileRead::Read:
        break;
    case FileRead::TooLarge:
        return ReportRead::TooLarge;
    case FileRead::Missing:
    case FileRead::Failed:
        return ReportRead::CannotOpen;
    }
    std::string report = reportTextToUtf8(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string_view bom = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark and leading blanks or tabs are skipped before the title must match.
    // An empty or all-blank file counts as OtherKind.
    const size_t start = report.find_first_not_of(" \t", report.starts_with(bom) ? bom.size() : 0);
    if (start == std::string::npos || report.compare(start, title.size(), title) != 0)
        return ReportRead::OtherKind;
    // Drops the final newline that writeTextLines puts after the last line.
    if (report.ends_with('\n'))
        report.pop_back();
    text = std::move(report);
    return ReportRead::Read;
}

std::string refusedReportText(ReportRead refused, const std::string& file, const std::string& kind)
{
    switch (refused) {
    case ReportRead::TooLarge:
        return tooLargeText(file, kind);
    case ReportRead::OtherKind:
        return "Not " + kind + ":  " + file;
    case ReportRead::Read:
    case ReportRead::CannotOpen:
        break;
    }
    // Read and CannotOpen both get the cannot-open text.
    return "Cannot open  " + file;
}
