// Command frames as the simulated device receives them: any datagram is
// split into its records and then taken by the device.
// The longest frame the program sends: the IP connection list upload.
// max_len: 1314
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sim/Clock.h"
#include "sim/Device.h"
#include "sim/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sim::Frame frame;
    if (sim::parseFrame(data, size, frame)) {
        size_t bytes = sim::kHeadSize;
        for (const auto& r : frame.records)
            bytes += 4 + r.data.size();
        if (bytes != size) // the records fill the datagram exactly
            __builtin_trap();
    }
    // One device for every input, as the simulator keeps one while it runs.
    static sim::Device device(sim::DeviceConfig{}, 0, 631169280000000000ULL);
    static int64_t now = 0;
    now += 10 * sim::kTicksPerMs;
    device.handle(data, size, now);
    return 0;
}
