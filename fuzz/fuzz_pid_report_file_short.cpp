// "Load PID Analyzer Report from ... (*.txt)" (see PidReportFile.h) with
// reports of an ordinary input, many more of them a second than at the
// longest: the report of an input carrying 128 PIDs with the operator's
// comment below it.
// max_len: 65536
#include <cstddef>
#include <cstdint>

#include "PidReportFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return pidReportFileInput(data, size); }
