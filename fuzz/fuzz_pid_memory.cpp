// PID analyzer: any bytes as the two reads of an input's PID memory, the
// counter page answer and a channel data base, through the report and the
// insertion of the PID records.
// Both reads of all 256 PID pages, the counter page answer as long as the
// link takes and a channel data base of the simulator's multiplex, with
// their length fields.
// max_len: 627731
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ReportLinesCheck.h"
#include "measure/PidAnalysis.h"
#include "platform/MemStream.h"

namespace {

// The next slice of the input, its length taken from three bytes in front of
// it: an entry image of 256 pages is longer than two bytes count.
std::span<const uint8_t> take(std::span<const uint8_t>& in)
{
    if (in.size() < 3)
        return {};
    const size_t n = std::min<size_t>(static_cast<size_t>(in[0] << 16 | in[1] << 8 | in[2]), in.size() - 3);
    const std::span<const uint8_t> out = in.subspan(3, n);
    in = in.subspan(3 + n);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> in(data, size);
    if (in.size() < 4)
        return 0;
    pidmem::InputSource source;
    source.channel = 1 + in[0] % 64;
    const int pages = static_cast<int8_t>(in[1]) * 3;
    std::copy_n(in.begin() + 2, 2, source.conn.begin());
    in = in.subspan(4);
    pidmem::Reads reads;
    reads.headsPrev = take(in);
    reads.entriesPrev = take(in);
    reads.headsLast = take(in);
    reads.entriesLast = take(in);
    reads.pages = pages;
    const std::span<const uint8_t> counter = take(in);

    const pidmem::TextWidth width = [](const std::string& s) { return static_cast<int>(s.size()) * 7; };
    const auto lines = pidmem::PidAnalyzerReport(reads, source, counter, width);
    checkLines(lines);
    if (lines.empty() || lines.back() != " My comment:")
        __builtin_trap();

    MemStream db;
    db.write(in.data(), static_cast<int64_t>(in.size()));
    const int64_t before = db.size();
    const pidmem::InsertResult added = pidmem::BuildPidDatabase(reads, source, db);
    if (added.ok && (db.u32le(0) > static_cast<uint64_t>(db.size()) ||
                     db.size() != before + int64_t{added.records} * pidmem::kRecordSize))
        __builtin_trap();
    if (!added.ok && db.size() != before)
        __builtin_trap();
    return 0;
}
