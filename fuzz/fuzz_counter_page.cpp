// Counter page answers of any length and content, two in a row as the
// traffic page takes them.
// An answer datagram as long as the link takes: a counter page answer and
// what follows it.
// max_len: 8192
#include <cstddef>
#include <cstdint>
#include <span>

#include "measure/CounterPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> answer(data, size);
    uint64_t ticks = 0;
    counters::deviceTimeOf(answer, ticks);
    for (int n = 0; n <= 65; ++n)
        counters::inputPackets(answer, n);
    if (!counters::isCounterPage(answer))
        return 0;
    counters::Previous previous{};
    int64_t max = 0;
    counters::Counts kept;
    // The second answer follows a reset: a new base.
    for (uint32_t i = 0; i < 2; ++i) {
        const counters::Traffic t = counters::trafficRates(answer, previous, max, kept, i);
        if (t.dtMs < 1 || t.packetsMax < max)
            __builtin_trap();
        max = t.packetsMax;
    }
    return 0;
}
