// "Load PID Analyzer Report from ... (*.txt)" (see PidReportFile.h) with the
// report the program saves of an input carrying all 8192 PIDs (about 3.4 MB)
// with the operator's comment below it.
// max_len: 3600000
#include <cstddef>
#include <cstdint>

#include "PidReportFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return pidReportFileInput(data, size); }
