// The device diagnostics report: one answer datagram, read as the status
// answer, the counter page and the Device Information Table in turn.
// An answer datagram as long as the link takes: a full status answer and
// what follows it.
// max_len: 8192
#include <cstddef>
#include <cstdint>
#include <span>

#include "ReportLinesCheck.h"
#include "device/DiagnosticReport.h"
#include "device/Routines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> answer(data, size);
    static const DeviceNames names;
    diag::Lines lines;
    diag::Meters meters;
    const bool whole = diag::addStatusLines(answer, names, DateParts{2026, 12, 9, 10, 30, 0, 0}, lines, meters);
    for (size_t i = 0; whole && i < 3; ++i)
        if (meters[i].level < 5 || meters[i].level > 100)
            __builtin_trap();
    diag::addWordDump(answer, diag::kAnswerWords, lines);
    diag::addTimeLines(answer, lines);
    diag::addInfoTableLines(answer, lines);
    diag::addWordDump(answer, diag::kInfoTableWords, lines);
    checkLines(lines);
    return 0;
}
