#pragma once
// Packet contents of the plain stream of an input (see InputProfile.h).

#include <cstdint>

#include "sim/InputProfile.h"

namespace sim {

// The table a PID of the plain stream carries (PAT, a PMT or the TDT), or
// nothing for a PID without tables.
Bytes plainSection(int input, uint16_t pid, uint64_t deviceTicks);

// The payload of packet number `index` of a PID: a section start for the
// table PIDs, stuffing for the null PID, a counting pattern otherwise.
// unitStart tells whether the payload begins a section.
Bytes plainPayload(int input, uint16_t pid, uint64_t index, uint64_t deviceTicks, bool& unitStart);

} // namespace sim
