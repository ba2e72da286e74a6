#pragma once
// Looking up lines of a report in the analysis tests.
#include <algorithm>
#include <string>

#include "analysis/ReportFormat.h"

inline bool has(const ReportLineList& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lines that hold `part` somewhere.
inline size_t countOf(const ReportLineList& lines, const std::string& part)
{
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The lines from the first one equal to `first` on, `n` of them; empty when they are not all there.
inline ReportLineList blockFrom(const ReportLineList& lines, const std::string& first, size_t n)
{
    auto it = std::find(lines.begin(), lines.end(), first);
    if (it == lines.end() || static_cast<size_t>(lines.end() - it) < n)
        return {};
    return ReportLineList(it, it + static_cast<std::ptrdiff_t>(n));
}
