// Arrival time analyzer: any bytes as the packet arrival time data base file
// the operator chooses to load, through the file check and, when it is taken,
// the window and diagram at every span and step, and one more ring read.
// A whole data base file.
// max_len: 2097152
#include <cstddef>
#include <cstdint>
#include <string>

#include "TempFolder.h"
#include "measure/ArrivalTime.h"

namespace {

void checkDiagram(const arrival::Diagram& d, bool viewList)
{
    if (d.window.position < 0 || d.window.position > d.window.pages || d.window.end <= d.window.start)
        __builtin_trap();
    if (d.count != static_cast<int64_t>(d.ticks.size()) ||
        static_cast<int64_t>(d.distances.size()) != (d.count > 0 ? d.count - 1 : 0))
        __builtin_trap();
    if (d.lines.size() != 4 + (viewList ? d.ticks.size() : 0))
        __builtin_trap();
    for (const arrival::Tick& t : d.ticks)
        if (t.x < 0 || t.x >= arrival::kImageWidth || t.level < 0 || t.level > arrival::kMaxLevel)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = harnessFolder() + "/AT1.dat";
    if (!writeFile(path, data, size))
        return 0;
    MemStream db(arrival::kDataBaseSize);
    db.putU32le(0, 36);
    db.putU32le(32, 77);
    const arrival::Load result = arrival::loadDataBaseFile(path, db);
    if (result != arrival::Load::Loaded) {
        if (db.size() != arrival::kDataBaseSize || arrival::endPosition(db) != 36 || db.u32le(32) != 77)
            __builtin_trap();
        return 0;
    }
    if (db.size() != static_cast<int64_t>(size) || size < 32)
        __builtin_trap();
    // Any device time and stamp, from the file's own bytes: the first packet lies
    // on the stamp's low 40 bits, less than one stamp wrap before the device time.
    const uint64_t now = static_cast<uint64_t>(db.u32le(12)) << 32 | db.u32le(8), stamp = db.u32le(16);
    const uint64_t start = arrival::firstPacketTime(now, stamp), low40 = (uint64_t{1} << 40) - 1;
    if (start != 0 && (start > now || now - start > low40 || ((start ^ stamp) & low40) != 0))
        __builtin_trap();
    for (int span = 0; span < 6; ++span) {
        const int64_t pages = arrival::arrivalWindow(db, arrival::spanOfItem(span), 0).pages;
        const bool viewList = span < 2;
        checkDiagram(arrival::drawArrivalTimeDiagram(db, pages / 2 + span, arrival::stepOfItem(span % 5),
                                                     arrival::spanOfItem(span), viewList, start),
                     viewList);
    }
    // Continuing after the load: records from the file's first bytes.
    const arrival::Accumulation a = arrival::accumulate({data, std::min<size_t>(size, 160)}, db);
    if (a.size != -1 && a.size != arrival::endPosition(db))
        __builtin_trap();
    return 0;
}
