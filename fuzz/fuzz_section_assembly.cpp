// A packet sample, any bytes: every 32-packet slot of it assembled into a
// section image, its repetition time measured and its sections reported. An
// image used before must come out byte for byte like a fresh one.
// The packet sample of a whole capture: 128 slots of 32 packets.
// max_len: 770048
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <utility>

#include "analysis/Pat.h"
#include "analysis/PsiCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemStream sample;
    sample.write(data, static_cast<int64_t>(size));
    // The image held other bytes before (a loaded data base, another input).
    MemStream reused(320 * 1024);
    reused.write(std::vector<uint8_t>(16 * 1024, 0xEE));
    static MemStream work, fresh;
    const int64_t length = static_cast<int64_t>(size);
    for (int64_t first = 0; first < length || first == 0; first += psi::kSlotBytes) {
        const int64_t last = first + psi::kSlotBytes;
        AssembleSections(sample, reused, first, 5, last);
        fresh.clear(); // as a stream never used
        AssembleSections(sample, fresh, first, 5, last);
        if (reused.size() != fresh.size() ||
            !std::equal(std::as_const(reused).data(), std::as_const(reused).data() + reused.size(),
                        std::as_const(fresh).data()))
            __builtin_trap();
        const uint32_t status = ImageStatus(fresh);
        if (status != image::kAllFound && status != image::kSectionMissing && status != image::kNoSectionStart)
            __builtin_trap();
        if (fresh.u32le(image::kSizeAt) != static_cast<uint32_t>(fresh.size()))
            __builtin_trap();

        // The sample's own bytes stand in for the arrival stamps: any tick value must format.
        std::string date;
        int64_t ms = 0;
        MeasureRepetitionTime(sample, sample, first, date, ms, last);

        ReportLineList lines;
        for (int s = 0; s < SectionCountOfImage(fresh); ++s) {
            SectionCrcReport(fresh, work, s, lines);
            PatSectionReport(SectionOfImage(fresh, s), s, lines);
        }
    }
    return 0;
}
