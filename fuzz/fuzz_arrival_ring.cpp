// Arrival time analyzer: any bytes as a ring image of the device, taken into
// an empty data base twice (a repeated read), then drawn.
// A whole ring image: the index page, the 128 ring pages, the index page.
// max_len: 133120
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "measure/ArrivalTime.h"

namespace {

void checkAppended(const MemStream& db, int64_t from, int64_t to, uint32_t last)
{
    if (to < from || (to - from) % arrival::kEntrySize != 0)
        __builtin_trap();
    for (int64_t pos = from; pos < to; pos += arrival::kEntrySize) {
        const uint32_t v = db.u32le(pos);
        if (v <= last || v > arrival::kLastEntryLimit)
            __builtin_trap();
    }
}

} // namespace

// Byte 0 names the input (the index page's marker 15 in a real read).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int channel = data[0] % 66; // 0 and 65 are refused
    std::vector<uint8_t> image(arrival::kRingImageSize, 0);
    std::copy_n(data, std::min(size, image.size()), image.begin());
    const auto records = arrival::takeRing(image, channel);
    if (records.has_value() != (channel >= 1 && channel <= 64))
        __builtin_trap();
    if (!records)
        return 0;
    if (records->size() % arrival::kRecordSize != 0 || records->size() > 8191 * arrival::kRecordSize)
        __builtin_trap();
    MemStream db(arrival::kDataBaseSize);
    const arrival::Accumulation first = arrival::accumulate(*records, db);
    const int64_t end = arrival::endPosition(db);
    if (records->empty() != (end == 0) || (first.size != -1 && first.size != end))
        __builtin_trap();
    if (end > 0)
        checkAppended(db, arrival::kHeadSize, end, 0);
    // A repeated read appends only what lies past the last entry stored.
    const uint32_t last = end > arrival::kHeadSize ? db.u32le(end - arrival::kEntrySize) : 0;
    const arrival::Accumulation again = arrival::accumulate(*records, db);
    if (first.size != -1 && end > 0)
        checkAppended(db, end, arrival::endPosition(db), last);
    if (again.size != -1 && again.size != arrival::endPosition(db))
        __builtin_trap();
    const arrival::Diagram d = arrival::drawArrivalTimeDiagram(db, data[0], 4, 10000, true, 0);
    if (d.count != static_cast<int64_t>(d.ticks.size()))
        __builtin_trap();
    return 0;
}
