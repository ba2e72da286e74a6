// Time of one PCR page refresh on a full ring: copying 8192 records out of
// the ring image, the PID list, the analysis of one PID and the report, as
// every two-second real-time read does on the main thread.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "measure/PcrAnalysis.h"

namespace {

constexpr int kRuns = 50;
constexpr double kGoalMs = 20.0;

void put64(std::vector<uint8_t>& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// A full ring of two programs' PCRs, one every 20 ms each, the write index
// having moved by 3 during the read.
std::vector<uint8_t> fullRingImage(int channel)
{
    std::vector<uint8_t> image(pcr::kRingImageSize, 0);
    const size_t index = 258 + 2 * static_cast<size_t>(channel);
    image[index] = 0x10;
    image[pcr::kStatusPageSize + pcr::kDataBaseSize + index] = 0x10;
    image[pcr::kStatusPageSize + pcr::kDataBaseSize + index + 1] = 3;
    for (uint64_t i = 0; i < 8192; ++i) {
        const uint64_t ticks = i * 2'000'000;
        const uint64_t pcr27 = ticks * 27 / 200;
        const uint64_t pid = 0x100 + (i % 2);
        const size_t at = pcr::kStatusPageSize + 16 * ((i + 4096) % 8192);
        put64(image, at, (i * 2000 & 0xFFFFFF) << 40 | ticks);
        put64(image, at + 8, pid << 48 | (pcr27 / 300) << 9 | pcr27 % 300);
    }
    return image;
}

} // namespace

int main()
{
    const std::vector<uint8_t> image = fullRingImage(7);
    pcr::ReportContext context;
    context.channel = 7;
    context.selectedPid = 0x100;
    context.timeCorrection = true;
    double best = 1e9, total = 0;
    size_t lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto db = pcr::copyPcrRing(image, 7);
        if (!db)
            return 2;
        const pcr::PcrReport report = pcr::buildPcrReport(*db, context);
        const pcr::ChartView view = pcr::pcrChart(report.analysis, 0x100, 4, false);
        lines = report.lines.size() + view.points.size();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        total += took.count();
    }
    std::printf("pcr: full ring (8192 records) copied, listed, analyzed and charted in %.2f ms "
                "(best of %d, mean %.2f ms, %zu lines and points; goal < %.0f ms: %s)\n",
                best, kRuns, total / kRuns, lines, kGoalMs, best < kGoalMs ? "met" : "missed");
    return best < kGoalMs ? 0 : 1;
}
