// The simulator's opening of a .ts file as its command line gives it
// ("--input N=FILE.ts", N by the file's length): any bytes as the file,
// through the command line and the stream model its start makes
// (TsOpenCheck.h). Files of ordinary length here; sim_ts_open_full takes
// them up to the 8 MB the program saves a loaded .ts at.
// A tenth of a second of the built-in stream (400 packets): its PAT and PMTs.
// max_len: 75200
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TsOpenCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> bytes;
    bytes.assign(data, data + size);
    tsopen::checkOpening(bytes);
    return 0;
}
