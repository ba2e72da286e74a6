// "Load Collected TS Packets from ... (*.ts)" with files of an ordinary sample
// (see TsSampleLoad.h), many more of them a second than at the longest: up to
// a sample of 1024 packets with their stamps.
// max_len: 200707
#include <cstddef>
#include <cstdint>

#include "TsSampleLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return tsSampleLoadInput(data, size); }
