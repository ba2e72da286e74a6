// A PSI capture in device layout, any bytes: unpacked into the packet, trailer,
// copy and arrival-time streams, then each slot it holds assembled and measured.
// A whole 1 MB capture: 128 slots of 32 records of 256 bytes.
// max_len: 1048576
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/PsiCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The streams live on from input to input, as the record's do; the unpacking rewrites them whole.
    static MemStream sample, info, copy, times;
    UnpackPsiSample(std::span<const uint8_t>(data, size), {sample, info, copy, times});
    const int64_t held = sample.position() / psi::kSlotBytes;
    if (sample.size() != psi::kCaptureSampleBytes || held > psi::kSlots)
        __builtin_trap();
    for (int64_t p = 0; p < held * psi::kSlotPackets; ++p)
        if (sample.byteAt(p * psi::kPacketSize) != psi::kSyncByte)
            __builtin_trap();

    static MemStream img, work;
    for (int64_t slot = 0; slot < held; ++slot) {
        const int64_t first = slot * psi::kSlotBytes;
        AssembleSections(sample, img, first, 1, first + psi::kSlotBytes);
        std::string date;
        int64_t ms = 0;
        MeasureRepetitionTime(sample, info, first, date, ms, first + psi::kSlotBytes);
        std::vector<std::string> lines;
        for (int s = 0; s < SectionCountOfImage(img); ++s)
            SectionCrcReport(img, work, s, lines);
    }
    return 0;
}
