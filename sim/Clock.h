#pragma once
// Time of the simulated device. The device clock counts 5 ns ticks since
// midnight of 30 December 1899, local time; the simulator itself measures
// intervals on a monotonic clock in the same unit.

#include <cstdint>

namespace sim {

constexpr int64_t kTicksPerMs = 200000;
constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMs;

// Monotonic time in ticks; only differences mean anything.
int64_t monotonicTicks();

// The PC's local date and time as a device clock value.
uint64_t pcClockTicks();

} // namespace sim
