#pragma once
// Time of the simulated device. The device clock counts 5 ns ticks since
// midnight of 30 December 1899, local time; the simulator itself measures
// intervals on a monotonic clock in the same unit.

#include <cstdint>

namespace sim {

constexpr int64_t kTicksPerMs = 200000;
constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMs;

// A PCR counts 27 MHz periods, 27 per 200 device ticks; its 33-bit base
// (units of 300 periods) wraps, and the PCR with it.
constexpr uint64_t kPcrWrap = (uint64_t{1} << 33) * 300;

// The 27 MHz periods in a span of device ticks, without overflow for any device time.
constexpr uint64_t periods27MHz(uint64_t ticks) { return ticks / 200 * 27 + ticks % 200 * 27 / 200; }

// Monotonic time in ticks; only differences mean anything.
int64_t monotonicTicks();

// The PC's local date and time as a device clock value.
uint64_t pcClockTicks();

} // namespace sim
