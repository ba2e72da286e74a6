// An input data rate history file of any length and content, as a user picks
// it with the load menu: checked, played back to its end for an input a step
// at a time and reported at the marker.
// Four blocks of sixteen counter records.
// max_len: 65536
#include <cstddef>
#include <cstdint>

#include "TempFolder.h"
#include "measure/DataRate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = harnessFolder() + "/Input_DR.dat";
    if (!writeFile(file, data, size))
        return 0;
    const int input = size > 0 ? data[0] % 66 : 1;
    const int64_t marker = size > 1 ? static_cast<int64_t>(data[size - 1]) - 2 : 1;
    const datarate::FileView v = datarate::viewFile(file, input, marker);
    const int64_t records = v.file.ok ? static_cast<int64_t>(size) / 1024 : 0;
    // A refused file shows nothing and says why; a pair of records across a
    // restart or a counter reset charts nothing.
    if (v.file.ok != v.refusal.empty() || v.file.records != records ||
        static_cast<int64_t>(v.rates.size()) > std::max<int64_t>(0, records - 1) || v.reported != (records >= 3))
        __builtin_trap();
    for (const datarate::PlayedRate& p : v.rates)
        if (p.rate < 0 || p.minimum < 0 || p.maximum < p.rate)
            __builtin_trap();
    return 0;
}
