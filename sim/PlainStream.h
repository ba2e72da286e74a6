#pragma once
// Packet contents of the plain stream of an input (see InputProfile.h).

#include <cstdint>

#include "sim/InputProfile.h"
#include "sim/StreamModel.h"

namespace sim {

// The table a PID of the plain stream carries (PAT, a PMT or the TDT), or
// nothing for a PID without tables.
Bytes plainSection(int input, uint16_t pid, uint64_t deviceTicks);

// The payload of packet number `index` of a PID: a section start for the
// table PIDs, stuffing for the null PID, a counting pattern otherwise.
// unitStart tells whether the payload begins a section.
Bytes plainPayload(int input, uint16_t pid, uint64_t index, uint64_t deviceTicks, bool& unitStart);

// The damage of packet number `index` of a PID in its header: every 64th
// with transport_error_indicator 1, the elementary streams scrambled ('10').
void damagePlainHeader(uint8_t* packet, int input, uint16_t pid, uint64_t index, Damage d);

} // namespace sim
