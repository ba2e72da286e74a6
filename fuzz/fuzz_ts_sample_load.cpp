// "Load Collected TS Packets from ... (*.ts)" with files at their longest (see
// TsSampleLoad.h): the stamps of the longest sample shown, and a .ts a packet
// longer than the cut.
// max_len: 8745759
#include <cstddef>
#include <cstdint>

#include "TsSampleLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return tsSampleLoadInput(data, size); }
