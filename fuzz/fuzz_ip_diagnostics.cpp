// The two answers of the IP diagnostics module, the input split in two, as
// the page takes them into the image and writes the report.
// Two answers of the device, one after the other, each as long as the link
// takes.
// max_len: 16384
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ReportLinesCheck.h"
#include "measure/IpDiagReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    const size_t half = size / 2;
    const std::span<const uint8_t> answers[] = {input.first(half), input.subspan(half)};
    MemStream image(64 * 1024);
    for (int part = 1; part <= 2; ++part) {
        const std::span<const uint8_t> answer = answers[part - 1];
        if (ipdiag::isDiagAnswer(answer, part))
            ipdiag::takePart(answer, part, image);
    }
    if (image.size() != 64 * 1024)
        __builtin_trap();
    // The connection comments come from the input too, control bytes and all.
    std::vector<std::string> lines;
    IpDiagnosticsReport(image, ipConnTableOf(answers[0]), lines);
    if (lines.size() < 3 + 64 * 7)
        __builtin_trap();
    checkLines(lines);
    return 0;
}
