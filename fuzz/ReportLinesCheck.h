#pragma once
// What every report harness checks of the lines a report wrote.
#include <string>

#include "analysis/ReportFormat.h"

// No control byte but the tab of the line layout and the line break of DVB text
// may reach a report.
inline void checkLines(const ReportLineList& lines)
{
    for (const std::string& line : lines)
        for (unsigned char c : line)
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
                __builtin_trap();
}
