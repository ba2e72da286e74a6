// The packet records of a collector's ring as the device answers a sample
// read, any bytes: they are unpacked into the sample and its stamps and
// coloured row by row as the sample grid shows them; the same bytes loaded as
// a TS file from disk are taken up to the load's cut.
// A sample of 4096 packets: 1024 ring pages of four 256-byte records.
// max_len: 1048576
#include <cstddef>
#include <cstdint>

#include "TempFolder.h"
#include "analysis/PacketGrid.h"
#include "analysis/TsSample.h"

using namespace packetgrid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemStream image, sample, times;
    image.setSize(static_cast<int64_t>(size));
    image.rewind();
    image.write(data, static_cast<int64_t>(size));
    const int64_t n = tssample::UnpackTsSample(image, sample, times);
    if (n != static_cast<int64_t>(size) / tssample::kRecordSize || sample.size() != n * tssample::kPacketSize)
        __builtin_trap();
    RowRules rules;
    rules.marksStartAndError = false;
    rules.defaultColour = 0xCFE2E7;
    rules.selectedColour = 0x5CADFF;
    for (int64_t j = 0; j < n; ++j) {
        const std::vector<uint8_t> p = sample.bytes(j * tssample::kPacketSize, tssample::kPacketSize);
        if (p.size() != tssample::kPacketSize || p[0] != 0x47)
            __builtin_trap();
        rules.selectedPid = static_cast<int>(j % 8192);
        if (markRow(p, tssample::kPacketSize | 0x100000, rules).error)
            __builtin_trap();
    }

    const std::string file = harnessFolder() + "/sample.ts";
    if (!writeFile(file, data, size))
        return 0;
    const int64_t limit = 65536;
    const tssample::Loaded l = tssample::loadTsFile(file, sample, limit);
    if (!l.ok || l.fileSize != static_cast<int64_t>(size) || l.taken != std::min<int64_t>(l.fileSize, limit) ||
        sample.size() != l.taken)
        __builtin_trap();
    return 0;
}
