// A TS report file (.srp) as the report viewer loads it: the loader and its
// damage check, and, for a sound report with bodies, the check of the first
// channel body. A sound report is loaded whole; a damaged one changes nothing.
// The report of all 64 inputs of the shipped simulator, each body with its
// input's PID records.
// max_len: 6557696
#include <cstddef>
#include <cstdint>

#include "TempFolder.h"
#include "analysis/ChannelDb.h"
#include "analysis/TsReportFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemStream image;
    image.write(data, static_cast<int64_t>(size));
    const bool sound = CheckTsReport(image).empty();
    if (sound) {
        // Every listed body lies inside the image with its size word.
        for (int64_t start : TsReportBodyStarts(image))
            if (start + image.u32le(start) > image.size())
                __builtin_trap();
        if (image.size() > chdb::kFullHeaderSize)
            (void)CheckChannelDatabase(image);
    }

    const std::string file = harnessFolder() + "/report.srp";
    if (!writeFile(file, data, size))
        return 0;
    MemStream out(1);
    const bool loaded = LoadTsReportFile(file, out).empty();
    if (loaded != sound || out.size() != (loaded ? static_cast<int64_t>(size) : 1))
        __builtin_trap();
    return 0;
}
