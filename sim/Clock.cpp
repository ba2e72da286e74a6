#include "sim/Clock.h"

#include <chrono>
#include <ctime>

namespace sim {

int64_t monotonicTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 5;
}

uint64_t pcClockTicks()
{
    using namespace std::chrono;
    const int64_t unixMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(unixMs / 1000);
    std::tm local{};
    ::localtime_r(&secs, &local);
    // 25569 days lie between 30 Dec 1899 and 1 Jan 1970.
    const int64_t localMs = unixMs + static_cast<int64_t>(local.tm_gmtoff) * 1000 + 25569LL * 86400000LL;
    return static_cast<uint64_t>(localMs) * static_cast<uint64_t>(kTicksPerMs);
}

} // namespace sim
