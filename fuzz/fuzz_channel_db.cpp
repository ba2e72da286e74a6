// A channel data base image as read from a file: the damage check, every
// record, the stored sections, the PMT record lookup and, when the image
// passes the check, a record edit that must leave it passing.
// A channel data base file the program builds from the simulator's multiplex
// (PAT, three PMTs, SDT, NIT, CAT, TDT, TOT, BAT, EIT).
// max_len: 87040
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/ChannelDb.h"
#include "analysis/ChannelDbBuilder.h"

namespace {

void readRecords(const MemStream& db)
{
    unsigned sum = 0;
    for (int slot = chdb::kPointersAt; slot < chdb::kPointerTableEnd; slot += 4)
        for (uint8_t b : RecordOf(db, slot))
            sum += b;
    for (int slot : {chdb::kPatSlot, chdb::kSdtSlot, chdb::kNitSlot, chdb::kCatSlot, chdb::kBatSlot, chdb::kEitSlot}) {
        const int count = TableRecordSectionCount(db, slot);
        for (int s = 0; s <= count; ++s) {
            const AssembledSection a = TableRecordSection(db, slot, s);
            if (a.found && a.bytes.size() != 3 + static_cast<size_t>(a.sectionLength))
                __builtin_trap();
        }
    }
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemStream db;
    db.write(data, static_cast<int64_t>(size));
    const bool readable = CheckChannelDatabase(db).empty();
    readRecords(db);
    int64_t pmtStart = 0;
    const int id = size >= 2 ? data[0] << 8 | data[1] : 0;
    for (int wanted : {0, id})
        FindDatabaseRecord(db, wanted, pmtStart);

    const std::vector<uint8_t> record(100, 0x5A);
    const int64_t before = db.size();
    const bool replaced = ReplaceSection(db, record, chdb::kCatSlot);
    if (replaced && readable) {
        // An edit of a readable image leaves it readable, with the record in place.
        const auto stored = RecordOf(db, chdb::kCatSlot);
        if (!CheckChannelDatabase(db).empty() || stored.size() != record.size() || db.u32le(0) > db.size())
            __builtin_trap();
        readRecords(db);
    } else if (!replaced && db.size() != before) {
        __builtin_trap();
    }
    return 0;
}
