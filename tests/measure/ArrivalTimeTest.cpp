/*
 * Tests the arrival-time chain: synthetic ring images of big-endian 8-byte stamp words go through
 * takeRing, which cuts out the records between the write indices on the two status pages, and then
 * through accumulate, which appends them to a MemStream data base as little-endian microsecond
 * entries behind a 32-byte head. Later tests build bases directly with baseOf to check file
 * loading, window paging and the diagram. The ring helpers put the input's 2-byte write index at
 * 388 on each status page, the second page 132096 bytes on, and the records in 16-byte slots from
 * 1024.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "TestUtil.h"
#include "measure/ArrivalTime.h"

using namespace arrival;

namespace {

using Bytes = std::vector<uint8_t>;
// Index tables hold two bytes per input, so this input's index sits 2 * (kInput - 1) = 4 bytes
// into each table.
constexpr int kInput = 3;
constexpr uint64_t kStep = 40000; // ticks between packets: 200 us

// Writes the low `bytes` bytes of v, most significant first, by filling from the last position
// backwards while shifting v down.
void putBigEndian(Bytes& b, size_t pos, uint64_t v, int bytes)
{
    for (int k = bytes - 1; k >= 0; --k, v >>= 8)
        b[pos + static_cast<size_t>(k)] = static_cast<uint8_t>(v);
}

// The stamp word of the packet `age` after the oldest: its 40-bit stamp, the packet count above.
uint64_t word(uint64_t age, uint64_t oldestStamp)
{
    // The mask wraps the stamp at 2^40, as the hardware counter does. For example, age 1 over
    // oldest 7000 gives (1 << 40) | 47000.
    return age << 40 | ((oldestStamp + age * kStep) & ((uint64_t{1} << 40) - 1));
}

// A whole ring whose oldest record sits at the write index, both status pages
// showing it; the stamp of the record five after the oldest moved by `fifthMove` ticks.
Bytes ringImage(int index, uint64_t oldestStamp, bool erased = false, int64_t fifthMove = 0)
{
    Bytes image(kRingImageSize, 0);
    // Both status pages get the same index, so the ring reads as full; a test that wants a partial
    // ring overwrites the second page.
    putBigEndian(image, 388 + 2 * (kInput - 1), static_cast<uint64_t>(index), 2);
    putBigEndian(image, 132096 + 388 + 2 * (kInput - 1), static_cast<uint64_t>(index), 2);
    // An erased ring leaves every slot zero.
    for (int k = 0; k < kRingSlots && !erased; ++k) {
        // Age counts from the slot at the index. With index 100 and the 8192 slots the cases
        // assume, slot 100 is the oldest (age 0) and slot 99 is the newest (age 8191).
        const auto age = static_cast<uint64_t>((k - index + kRingSlots) % kRingSlots);
        const uint64_t move = age == 5 ? static_cast<uint64_t>(fifthMove) : 0;
        // Only the first 8 bytes of each 16-byte slot carry data.
        putBigEndian(image, 1024 + 16 * static_cast<size_t>(k), word(age, oldestStamp) + move, 8);
    }
    return image;
}

// Assembles a 64-bit value from two little-endian 32-bit halves, the upper half at pos + 4.
uint64_t littleEndian64(const MemStream& s, int64_t pos)
{
    return static_cast<uint64_t>(s.u32le(pos + 4)) << 32 | s.u32le(pos);
}

} // namespace

TEST(ArrivalTime, RingReadsTakeTheSlotsBetweenTheIndices)
{
    Bytes twoIndices = ringImage(100, 7000);
    // Lowers the second page's index to 50, so the read covers only the slots between the two
    // indices.
    putBigEndian(twoIndices, 132096 + 388 + 2 * (kInput - 1), 50, 2);
    struct Case {
        const char* name;
        Bytes image;
        int channel;
        bool taken;
        size_t records;
        uint64_t firstStamp;
    } cases[] = {
        {"indices 100/100: slots 101..8191, 0..98", ringImage(100, 7000), kInput, true, 8190, word(1, 7000)},
        {"before 100, after 50: slots 51..98", twoIndices, kInput, true, 48, word(51 + 8192 - 100, 7000)},
        {"erased ring", ringImage(100, 7000, true), kInput, true, 0, 0},
        {"image one byte short", Bytes(kRingImageSize - 1, 1), kInput, false, 0, 0},
        {"input 65", ringImage(100, 7000), 65, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A short image or an input beyond 64 gives no value. An erased ring still gives a value,
        // just with no records.
        const auto records = takeRing(c.image, c.channel);
        ASSERT_EQ(records.has_value(), c.taken);
        if (!records)
            continue;
        ASSERT_EQ(records->size(), c.records * kRecordSize);
        if (c.records > 0) {
            MemStream first;
            // The first 8 bytes of a record are its stamp word, compared big-endian.
            first.write(records->data(), 8);
            EXPECT_EQ(first.u64be(0), c.firstStamp);
        }
    }
}

TEST(ArrivalTime, ReadsAppendTheNewerArrivalsToTheDataBase)
{
    // The oldest stamp sits 100 steps below 2^40, so the stamps in the ring wrap past the 40-bit
    // limit.
    constexpr uint64_t kNearWrap = (uint64_t{1} << 40) - 100 * kStep;
    // A gap of 2^31 microseconds in ticks, too large for a data base entry.
    constexpr uint64_t kPause = (uint64_t{1} << 31) * kTicksPerUs;
    struct Read {
        int index;
        uint64_t oldest;
        bool erased;
        int64_t fifthMove = 0;
    };
    struct Case {
        const char* name;
        std::vector<Read> reads;
        int64_t size, appended, lastEntry;
        uint64_t reference;
    } cases[] = {
        {"a new base skips its first record", {{100, 7000, false}}, 32 + 4 * 8189, 8189, 8189 * 200, word(1, 7000)},
        {"a repeated read appends nothing", {{100, 7000, false}, {100, 7000, false}}, 32 + 4 * 8189, 0, 8189 * 200,
         word(1, 7000)},
        {"a later read appends what is new", {{100, 7000, false}, {110, 7000 + 10 * kStep, false}},
         32 + 4 * 8199, 10, 8199 * 200, word(1, 7000)},
        {"stamps across 2^40 run on", {{100, kNearWrap, false}}, 32 + 4 * 8189, 8189, 8189 * 200, word(1, kNearWrap)},
        {"a pause past 2^31 us fills the base", {{100, 7000, false}, {100, 7000 + kPause, false}}, -1, 0,
         8189 * 200, word(1, 7000)},
        {"an erased ring keeps the base empty", {{100, 0, true}}, 0, 0, 0, 0},
        {"a record stamped before the reference is skipped", {{100, 7000, false, -4 * int64_t{kStep} - 100}},
         32 + 4 * 8188, 8188, 8189 * 200, word(1, 7000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream db(kDataBaseSize);
        Accumulation a;
        for (const Read& r : c.reads)
            a = accumulate(*takeRing(ringImage(r.index, r.oldest, r.erased, r.fifthMove), kInput), db);
        EXPECT_EQ(a.size, c.size);
        EXPECT_EQ(a.appended, c.appended);
        const int64_t end = endPosition(db);
        // With entries present, the newest entry is the 4 bytes just below the end position.
        EXPECT_EQ(end > 32 ? db.u32le(end - 4) : 0u, static_cast<uint32_t>(c.lastEntry));
        // The reference stamp is stored twice, little-endian at 8 and big-endian at 16.
        EXPECT_EQ(littleEndian64(db, 8), c.reference);
        EXPECT_EQ(db.u64be(16), c.reference);
        // The first entry is one 200 us step after the reference.
        EXPECT_EQ(db.u32le(32), end > 32 ? 200u : 0u);
    }
}

TEST(ArrivalTime, BaseCountsAsFullFromItsEndPosition)
{
    // Nine records newer than the last entry: the end moves by 36 bytes.
    const std::pair<int64_t, int64_t> rows[] = {{2063964, 2064000}, {2063968, -1}};
    // An end of 2063964 plus 36 bytes lands on 2064000 and is reported as the new size. Starting 4
    // bytes later would pass that size, so the base counts as full and -1 is returned.
    for (auto [presetEnd, size] : rows) {
        SCOPED_TRACE(presetEnd);
        MemStream db(kDataBaseSize);
        db.putU32le(0, static_cast<uint32_t>(presetEnd));
        // The last entry is 5 us, and every record in the ring image is newer than that.
        db.putU32le(presetEnd - 4, 5);
        const Bytes image = ringImage(100, 0);
        const auto records = takeRing(image, kInput);
        const std::span<const uint8_t> nine(records->data(), 9 * kRecordSize);
        EXPECT_EQ(accumulate(nine, db).size, size);
    }
}

TEST(ArrivalTime, FileLoadTakesOnlyAWholeDataBase)
{
    testutil::TempDir folder;
    // Writes end as an 8-byte little-endian value at the start of a zeroed buffer of the given
    // length.
    auto header = [](uint64_t end, size_t length) {
        Bytes b(length, 0);
        for (int i = 0; i < 8; ++i)
            b[static_cast<size_t>(i)] = static_cast<uint8_t>(end >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        Load result;
    } cases[] = {
        {"a 10-byte file", Bytes(10, 0), Load::NotADataBase},
        {"end offset past the file", header(44, 40), Load::NotADataBase},
        {"end offset off the 4-byte grid", header(38, 40), Load::NotADataBase},
        {"end offset inside the head", header(16, 40), Load::NotADataBase},
        {"longer than a data base", header(40, kDataBaseSize + 1), Load::TooLarge},
        {"an empty data base", header(0, 32), Load::Loaded},
        {"two entries", header(40, 40), Load::Loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder.path() / "AT1.dat").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()),
                                                    static_cast<std::streamsize>(c.file.size()));
        MemStream db(kDataBaseSize);
        // The preset end of 36 shows whether a refused load left the base untouched.
        db.putU32le(0, 36);
        EXPECT_EQ(loadDataBaseFile(path, db), c.result);
        // On success the base takes the file's length and end; otherwise both keep their earlier
        // values.
        EXPECT_EQ(db.size(), c.result == Load::Loaded ? static_cast<int64_t>(c.file.size()) : kDataBaseSize);
        EXPECT_EQ(endPosition(db), c.result == Load::Loaded ? static_cast<int64_t>(c.file[0]) : 36);
    }
    MemStream db;
    EXPECT_EQ(loadDataBaseFile((folder.path() / "none.dat").string(), db), Load::CannotOpen);
    // A directory path fails the same way a missing file does.
    EXPECT_EQ(loadDataBaseFile(folder.path().string(), db), Load::CannotOpen);
}

namespace {

// Stores entries from offset 32 and the end position at offset 0. An empty base gets end 0 rather
// than 32.
MemStream baseOf(const std::vector<uint32_t>& entries)
{
    MemStream db(kDataBaseSize);
    for (size_t i = 0; i < entries.size(); ++i)
        db.putU32le(32 + 4 * static_cast<int64_t>(i), entries[i]);
    db.putU32le(0, entries.empty() ? 0 : static_cast<uint32_t>(32 + 4 * entries.size()));
    return db;
}

} // namespace

TEST(ArrivalTime, WindowPagesFollowTheLastEntry)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> entries;
        int64_t span, position, pages, start;
    } cases[] = {
        {"span 10 ms, last entry 25000 us", {100, 25000}, 10000, 2, 5, 10000},
        {"a position beyond is pulled back", {100, 25000}, 10000, 9, 5, 25000},
        {"an empty base", {}, 10000, 4, 3, 15000},
        {"span 500 us", {100, 25000}, 500, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window w = arrivalWindow(baseOf(c.entries), c.span, c.position);
        EXPECT_EQ(w.pages, c.pages);
        EXPECT_EQ(w.start, c.start);
        EXPECT_EQ(w.end, c.start + c.span);
    }
}

TEST(ArrivalTime, DiagramStacksTicksAndMeasuresDistances)
{
    const std::vector<uint32_t> same(10, 300);
    struct Case {
        const char* name;
        std::vector<uint32_t> entries;
        int64_t position, step;
        std::vector<int> columns, levels;
        std::vector<int64_t> distances;
    } cases[] = {
        {"every packet up to the window end", {100, 110, 2000, 10000, 12000}, 0, 4, {55, 55, 150, 550},
         {0, 1, 0, 0}, {10, 1890, 8000}},
        {"every 3rd entry", {100, 110, 2000, 10000, 12000}, 0, 12, {55, 550}, {0, 0}, {9900}},
        {"second page skips the older entries", {100, 4000, 6000, 22000}, 1, 4, {100, 599}, {0, 0}, {16000}},
        {"an entry at the window start is inside", {4000, 5000, 22000}, 1, 4, {50, 599}, {0, 0}, {17000}},
        {"\"# 10 packet\" draws every 9th entry", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 0,
         stepOfItem(2), {55, 100}, {0, 0}, {900}},
        {"ten on one column stack to 8", same, 0, 4, {65, 65, 65, 65, 65, 65, 65, 65, 65, 65},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an empty base", {}, 0, 4, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Diagram d = drawArrivalTimeDiagram(baseOf(c.entries), c.position, c.step, 10000, true, 0);
        std::vector<int> columns, levels;
        for (const Tick& t : d.ticks) {
            columns.push_back(t.x);
            levels.push_back(t.level);
        }
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(d.distances, c.distances);
        // The diagram has four lines before the tick lines, then one line per drawn tick.
        EXPECT_EQ(d.lines.size(), 4 + c.columns.size());
    }
    const Diagram d = drawArrivalTimeDiagram(baseOf({100, 1110}), 0, 4, 10000, true, 0);
    // Times and distances are grouped in thousands with spaces, and d is the gap to the previous
    // drawn packet: 1110 - 100 = 1010.
    EXPECT_EQ(d.lines[5], "  Packet 2\t1 110 us      d = 1 010");
    EXPECT_EQ(d.spanText, "Span: 10 ms");
}
