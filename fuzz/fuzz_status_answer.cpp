// Status answers of the device: any datagram.
// An answer datagram as long as the link takes: a full status answer and
// what follows it.
// max_len: 8192
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/StatusAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StatusAnswer s;
    if (!readStatusAnswer(std::span<const uint8_t>(data, size), s))
        return 0;
    versionText(s.swMajor, s.swMinor);
    reportSeconds(s.controlArpTime);
    for (const auto& c : s.collectors)
        if (c.channel() < 1 || c.channel() > 64 || c.pid() > 0x1FFF || c.mode() < 1 || c.mode() > 3)
            __builtin_trap();
    return 0;
}
