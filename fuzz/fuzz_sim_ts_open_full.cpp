// The simulator's opening of a .ts file as its command line gives it, for
// files up to the 8 MB the program saves a loaded .ts at, each told by the
// harness's bytes (FileDescription.h) so that the corpus stays short; the
// checks are those of sim_ts_open (TsOpenCheck.h).
// An 8 MB file told in 64 KB: the built-in stream with its first 64 KB
// written over with themselves.
// max_len: 65536
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FileDescription.h"
#include "TsOpenCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> stream = filedesc::builtInStream(filedesc::kMaxFileBytes);
    static std::vector<uint8_t> bytes;
    filedesc::fileOf(std::span<const uint8_t>(data, size), stream, bytes);
    tsopen::checkOpening(bytes);
    return 0;
}
