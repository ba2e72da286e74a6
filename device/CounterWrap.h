#pragma once
// Differences of the device's finite counters. Every counter the device keeps
// runs on and wraps: the PCR (33-bit base × 300 + extension, 27 MHz), the
// 24-bit packet counter and the 40-bit arrival stamp of the time records, the
// 32-bit event counters, the 28-bit continuity and 24-bit CRC error counts of
// a PID entry. A difference taken modulo the counter's width reads
// the same across a wrap as beside it. A counter that went back because it was
// reset is no wrap; the caller that knows of the reset starts a new base.

#include <cstdint>

namespace wrap {

constexpr uint64_t kPcrModulus = (uint64_t{1} << 33) * 300; // 27 MHz periods
constexpr uint64_t kStampModulus = uint64_t{1} << 40;       // 5 ns ticks
constexpr uint64_t kPacketCounterModulus = uint64_t{1} << 24;
constexpr uint64_t kEventCounterModulus = uint64_t{1} << 32;
// The error counts of a PID entry in the device's PID memory.
constexpr uint64_t kPidCcModulus = uint64_t{1} << 28;
constexpr uint64_t kPidCrcModulus = uint64_t{1} << 24;

// now − before on a counter that counts modulo `modulus`: 0 .. modulus − 1.
// Both values are taken modulo `modulus` first.
constexpr uint64_t forward(uint64_t now, uint64_t before, uint64_t modulus)
{
    now %= modulus;
    before %= modulus;
    return now >= before ? now - before : modulus - before + now;
}

// The difference nearest to zero: −modulus/2 .. modulus/2 − 1. For values
// that may step back a little, such as a PCR against its predecessor.
constexpr int64_t nearest(uint64_t now, uint64_t before, uint64_t modulus)
{
    const uint64_t d = forward(now, before, modulus);
    return d < modulus / 2 ? static_cast<int64_t>(d) : static_cast<int64_t>(d) - static_cast<int64_t>(modulus);
}

} // namespace wrap
