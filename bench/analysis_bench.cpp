// Decode time of a full 1 MB PSI capture: unpacking, the PAT, CAT and every
// PMT report, and the section assembly of every slot.

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "analysis/Cat.h"
#include "analysis/Pat.h"
#include "analysis/Pmt.h"
#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"
#include "tests/analysis/PsiBuilders.h"

namespace {

constexpr int kPrograms = 110;
constexpr int kRuns = 50;
constexpr double kGoalMs = 1.0;

// Runs the unpacking, then the PAT, CAT and PMT reports over their byte ranges of the sample.
// After each report it adds the size of k.ReportLines, so the total is read before the next report
// runs.
size_t decodeCapture(TKXnet& k)
{
    UnpackPsiSample(k);
    size_t lines = 0;
    PatReport(k, k.ReportLines, 0, psi::kSlotBytes);
    lines += k.ReportLines.size();
    CatReport(k, k.ReportLines, psi::kSlotBytes, 2 * psi::kSlotBytes);
    lines += k.ReportLines.size();
    // The PMT range covers kPrograms slots from build::kFirstPmtSlot onward, so 110 PMT slots.
    PmtReport(k, k.ReportLines, build::kFirstPmtSlot * psi::kSlotBytes,
              (build::kFirstPmtSlot + kPrograms) * psi::kSlotBytes);
    lines += k.ReportLines.size();
    // Each slot's sections are assembled from its own byte range, slot * kSlotBytes up to (slot +
    // 1) * kSlotBytes.
    for (int slot = 0; slot < psi::kSlots; ++slot)
        AssembleSections(k.PsiSample, k.SectionImage, slot * psi::kSlotBytes, k.Channel, (slot + 1) * psi::kSlotBytes);
    return lines;
}

} // namespace

int main()
{
    TKXnet k;
    CreateKXnetBuffers(k);
    k.Channel = 3;
    const build::Capture capture = build::fullCapture(kPrograms);

    // This starts far above any run, so the first run's time always replaces it.
    double best = 1e9;
    double total = 0;
    size_t lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The capture is reloaded before each run, outside the timed span, so every decode starts
        // from the same input.
        capture.load(k, 1024);
        const auto start = std::chrono::steady_clock::now();
        lines = decodeCapture(k);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        total += took.count();
    }
    std::printf("analysis: full 1 MB PSI capture (128 slots, %d PMTs, %zu report lines) decoded in %.2f ms "
                "(best of %d, mean %.2f ms; goal < %.0f ms: %s)\n",
                kPrograms, lines, best, kRuns, total / kRuns, kGoalMs, best < kGoalMs ? "met" : "missed");
    // The exit code follows only the best run; the mean is just printed.
    return best < kGoalMs ? 0 : 1;
}
