// PCR analyzer: any bytes as a ring image of the device and as a PCR data
// base file, through the ring copy, the file check, the PID list, the
// figures, the report and the chart.
// A whole ring image: the index page, the 128 ring pages, the index page.
// max_len: 133120
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "measure/PcrAnalysis.h"
#include "ReportLinesCheck.h"

namespace {

std::vector<uint8_t> paddedTo(const uint8_t* data, size_t size, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    std::copy_n(data, std::min(size, length), bytes.begin());
    return bytes;
}

void checkFigures(const pcr::PcrAnalysis& a, uint16_t pid, int mode)
{
    const size_t values = a.count < 2 ? 0 : static_cast<size_t>(a.count) - 1;
    if (a.repetitionMs.size() != values || a.accuracyNs.size() != values || a.jitterNs.size() != values)
        __builtin_trap();
    for (int64_t r : a.repetitionMs)
        if (r < 0 || r < a.repetition.min || r > a.repetition.max)
            __builtin_trap();
    for (int what : {1, 2, 4, mode & 0xFF}) {
        const pcr::ChartView view = pcr::pcrChart(a, pid, (mode & 0xFF00) | what, (mode & 0x40) != 0);
        if (view.what != 0 && view.what != 1 && view.what != 2 && view.what != 4)
            __builtin_trap();
        if (!view.leftAutomatic && view.leftMin > view.leftMax)
            __builtin_trap();
    }
}

// The report of the PID the input names, and the figures of the first PID the list shows.
void analyzeDataBase(std::span<const uint8_t> dataBase, uint16_t namedPid, int mode)
{
    pcr::ReportContext context;
    context.selectedPid = namedPid;
    context.timeCorrection = (mode & 0x10) != 0;
    context.fromFile = (mode & 0x20) != 0;
    const pcr::PcrReport report = pcr::buildPcrReport(dataBase, context);
    checkLines(report.lines);
    const std::vector<uint16_t>& pids = report.pids;
    if (report.analyzed == pids.empty() || !std::is_sorted(pids.begin(), pids.end()) ||
        std::count(pids.begin(), pids.end(), 0) != 0)
        __builtin_trap();
    checkFigures(report.analysis, namedPid, mode);
    if (!pids.empty())
        checkFigures(pcr::analyzePcr(dataBase, pids.front(), !context.timeCorrection), pids.front(), mode);
}

} // namespace

// Bytes 0..1 name a PID and the input, bytes 2..3 the mode word and the
// switches; the whole input is the ring image and, at its start, the data base.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const auto namedPid = static_cast<uint16_t>(((data[0] << 8) | data[1]) & 0x1FFF);
    const int channel = data[0] % 66; // 0 and 65 are refused
    const int mode = (data[2] << 8) | data[3];

    const std::vector<uint8_t> image = paddedTo(data, size, pcr::kRingImageSize);
    const auto copied = pcr::copyPcrRing(image, channel);
    if (copied.has_value() != (channel >= 1 && channel <= 64) ||
        (copied && copied->size() != pcr::kDataBaseSize))
        __builtin_trap();
    if (copied)
        analyzeDataBase(*copied, namedPid, mode);
    if (pcr::copyPcrRing(std::span(image).first(pcr::kRingImageSize - 1), 1))
        __builtin_trap();

    // A file loaded as a data base is analyzed only when it is one: whole,
    // and no record setting a bit the device leaves zero.
    const std::span<const uint8_t> file(data, size);
    if (!pcr::isPcrDataBase(file))
        return 0;
    if (size != pcr::kDataBaseSize)
        __builtin_trap();
    for (size_t i = 0; i < size; i += pcr::kRecordSize)
        if ((data[i + 8] & 0xE0) != 0 || (data[i + 10] & 0xFC) != 0)
            __builtin_trap();
    analyzeDataBase(file, namedPid, mode);
    return 0;
}
