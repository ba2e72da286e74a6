/*
 * Turns the device's ring of packet records into a data base of arrival times in microseconds and
 * draws them. takeRing copies the records between two ring write indexes. accumulate turns each
 * record's first 8 bytes, a big-endian stamp, into microseconds from a reference stamp kept in the
 * head, and appends newer ones as 32-bit little-endian entries. The little-endian end position at
 * offset 0 marks where entries stop. arrivalWindow pages through the entries,
 * drawArrivalTimeDiagram maps one page onto pixel columns, and loadDataBaseFile accepts only files
 * with the same head layout.
 */
#include "measure/ArrivalTime.h"

#include <algorithm>
#include <array>

#include "device/CounterWrap.h"
#include "device/Routines.h"
#include "platform/FileBytes.h"

namespace arrival {

namespace {

// The image holds a status page, the ring, then a second status page read after the ring; this is
// where the second page starts.
constexpr size_t kStatusAfterStart = kStatusPageSize + kRingSize;
constexpr int64_t kReferenceAt = 8;
constexpr int64_t kStoredReferenceAt = 16;
constexpr int64_t kEndMask = 0x7FFFFFFF;

uint64_t bigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

uint64_t littleEndian64(const MemStream& s, int64_t pos)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | s.byteAt(pos + i);
    return v;
}

void putLittleEndian64(MemStream& s, int64_t pos, uint64_t v)
{
    uint8_t b[8];
    for (uint8_t& byte : b) {
        byte = static_cast<uint8_t>(v);
        v >>= 8;
    }
    s.seek(pos);
    s.write(b, 8);
}

void putBigEndian64(MemStream& s, int64_t pos, uint64_t v)
{
    uint8_t b[8];
    for (int i = 7; i >= 0; --i) {
        b[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
    s.seek(pos);
    s.write(b, 8);
}

// End 0 means empty. Otherwise the end must lie between the head and the length and be a multiple
// of kEntrySize.
bool onEntryGrid(int64_t end, int64_t length)
{
    return end == 0 || (end >= kHeadSize && end <= length && end % kEntrySize == 0);
}

// The last entry stored; 0 for an empty data base.
uint32_t lastEntry(const MemStream& dataBase)
{
    const int64_t end = endPosition(dataBase);
    // The entry just before the end; an end at kHeadSize or 0 gives 0.
    return end > kHeadSize ? dataBase.u32le(end - kEntrySize) : 0;
}

std::string timeText(int64_t us, bool inMs)
{
    // For example, 12345 us gives "12 ms" when inMs, since the division truncates.
    return inMs ? FormatThousands(us / 1000) + " ms" : FormatThousands(us) + " us";
}

} // namespace

int ringWriteIndex(std::span<const uint8_t> statusPage, int channel)
{
    if (channel < 1)
        return 0;
    // Two bytes per channel from offset 388, big-endian, low 13 bits: channel 3 reads 392–393. A
    // channel below 1 or a page too short gives 0.
    const size_t pos = 388 + 2 * static_cast<size_t>(channel - 1);
    if (pos + 2 > statusPage.size())
        return 0;
    return ((statusPage[pos] << 8) | statusPage[pos + 1]) & 0x1FFF;
}

std::optional<std::vector<uint8_t>> takeRing(std::span<const uint8_t> image, int channel)
{
    if (image.size() < kRingImageSize || channel < 1 || channel > 64)
        return std::nullopt;
    // The slot at the index before the read and the one behind the index
    // after it may be written while the ring is read: both are left out.
    const int s = (ringWriteIndex(image.first(kStatusPageSize), channel) - 1) & 0x1FFF;
    const int t = (ringWriteIndex(image.subspan(kStatusAfterStart, kStatusPageSize), channel) + 1) & 0x1FFF;
    const std::span<const uint8_t> ring = image.subspan(kStatusPageSize, kRingSize);
    std::vector<uint8_t> taken;
    auto takeSlots = [&](int first, int last) {
        for (int k = first; k <= last; ++k) {
            const auto slot = ring.subspan(static_cast<size_t>(k) * kRecordSize, kRecordSize);
            // Slots that are all zero are skipped.
            if (std::any_of(slot.begin(), slot.end(), [](uint8_t b) { return b != 0; }))
                taken.insert(taken.end(), slot.begin(), slot.end());
        }
    };
    // With s ≥ t, slots t..s−1 come in one run, and s = t takes nothing. Otherwise the run wraps:
    // t = 8000 and s = 100 take 8000 to the last slot, then 0..99.
    if (s >= t) {
        takeSlots(t, s - 1);
    } else {
        takeSlots(t, kRingSlots - 1);
        takeSlots(0, s - 1);
    }
    return taken;
}

uint64_t firstPacketTime(uint64_t deviceTime, uint64_t stampWord)
{
    // Steps back from the device time by the stamp's forward distance, modulo kStampModulus; a
    // step that would not go below the device time gives 0.
    const uint64_t back = wrap::forward(deviceTime, stampWord, wrap::kStampModulus);
    return back < deviceTime ? deviceTime - back : 0;
}

int64_t endPosition(const MemStream& dataBase)
{
    // An end beyond the data base or off the entry grid counts as empty, 0.
    const uint64_t end = littleEndian64(dataBase, 0);
    if (end > static_cast<uint64_t>(dataBase.size()))
        return 0;
    const auto e = static_cast<int64_t>(end);
    return onEntryGrid(e, dataBase.size()) ? e : 0;
}

Accumulation accumulate(std::span<const uint8_t> records, MemStream& dataBase)
{
    Accumulation a;
    a.taken = static_cast<int64_t>(records.size() / kRecordSize);
    int64_t end = endPosition(dataBase);
    const uint32_t last = lastEntry(dataBase);
    // A data base that is full already (a loaded file) takes nothing more.
    if (end >= kFullEnd || last > kLastEntryLimit) {
        // Size −1 tells the caller the data base is full.
        a.size = -1;
        return a;
    }
    if (a.taken == 0) {
        // Nothing taken: the data base is untouched, and its size is the current end.
        a.size = end;
        return a;
    }
    uint64_t reference = littleEndian64(dataBase, kReferenceAt);
    uint32_t newest = last;
    // First data: the data base is grown to at least kDataBaseSize and zeroed. The first record's
    // stamp becomes the reference, stored big-endian at 16 and little-endian at 8, and entries
    // start at kHeadSize.
    if (end == 0) {
        dataBase.setSize(std::max(dataBase.size(), kDataBaseSize));
        dataBase.zeroFill();
        reference = bigEndian64(records.data());
        putBigEndian64(dataBase, kStoredReferenceAt, reference);
        putLittleEndian64(dataBase, kReferenceAt, reference);
        newest = 0;
        end = kHeadSize;
    }
    bool full = false;
    for (size_t i = 0; i + kRecordSize <= records.size(); i += kRecordSize) {
        const uint64_t stamp = bigEndian64(records.data() + i);
        // The nearest signed distance to the reference, modulo the stamp's wrap, in microseconds;
        // its absolute value is kept, so stamps before the reference count as after it.
        const int64_t d = wrap::nearest(stamp, reference, wrap::kStampModulus) / kTicksPerUs;
        const auto us = static_cast<uint64_t>(d < 0 ? -d : d);
        // A distance beyond kLastEntryLimit ends the call as full; entries already appended in it
        // remain.
        if (us > kLastEntryLimit) {
            full = true;
            break;
        }
        const auto v = static_cast<uint32_t>(us);
        // Entries stored by an earlier read are skipped: only newer arrivals are appended.
        if (v > newest) {
            dataBase.putU32le(end, v);
            end += kEntrySize;
            ++a.appended;
        }
    }
    // The new end is stored before returning; the size is masked with kEndMask.
    putLittleEndian64(dataBase, 0, static_cast<uint64_t>(end));
    a.size = full || end >= kFullEnd ? -1 : (end & kEndMask);
    return a;
}

bool isArrivalDataBase(std::span<const uint8_t> file)
{
    // A file outside the head and data base sizes, or with a stored end that endPosition would
    // refuse, is no data base.
    if (file.size() < static_cast<size_t>(kHeadSize) || file.size() > static_cast<size_t>(kDataBaseSize))
        return false;
    uint64_t end = 0;
    for (int i = 7; i >= 0; --i)
        end = (end << 8) | file[static_cast<size_t>(i)];
    return end <= file.size() && onEntryGrid(static_cast<int64_t>(end), static_cast<int64_t>(file.size()));
}

Load loadDataBaseFile(const std::string& path, MemStream& dataBase)
{
    std::vector<uint8_t> bytes;
    switch (readFileBytes(path, bytes, kDataBaseSize)) {
    case FileRead::Read:
        break;
    case FileRead::TooLarge:
        return Load::TooLarge;
    case FileRead::Missing:
    case FileRead::Failed:
        return Load::CannotOpen;
    }
    if (!isArrivalDataBase(bytes))
        return Load::NotADataBase;
    // Only a valid file replaces the data base; any failure leaves it as it was.
    dataBase.clear();
    dataBase.write(bytes);
    dataBase.rewind();
    return Load::Loaded;
}

Window arrivalWindow(const MemStream& dataBase, int64_t spanUs, int64_t position)
{
    Window w;
    // half is at least 1 so the divisions below can't divide by zero; a span of 1000 gives 500.
    w.half = std::max<int64_t>(spanUs / 2, 1);
    const int64_t last = lastEntry(dataBase);
    // With half 500 and last entry 10000, t = 9500 and there are 20 pages. With last entry 300, t
    // = 1000 and there are 3. The window is [position·half, +2·half).
    const int64_t t = 2 * w.half > last ? 2 * w.half : last - w.half;
    w.pages = t / w.half + 1;
    w.position = std::clamp<int64_t>(position, 0, w.pages);
    w.start = w.position * w.half;
    w.end = w.start + 2 * w.half;
    return w;
}

Diagram drawArrivalTimeDiagram(const MemStream& dataBase, int64_t position, int64_t stepBytes, int64_t spanUs,
                               bool viewList, uint64_t startTicks)
{
    Diagram d;
    const Window w = arrivalWindow(dataBase, spanUs, position);
    d.window = w;
    // The stamp word is no date: a packet counter over 40 bits of the device
    // time. No date is shown rather than a false one.
    std::string date;
    // The stamp is masked to 63 bits for formatting; zero or a failed format leaves the date
    // empty.
    if (startTicks == 0 || !FormatTicksDateTime(date, static_cast<int64_t>(startTicks & INT64_MAX)))
        date.clear();
    d.startTime = "Start Time: " + date;
    // Milliseconds from a half span of 500 µs up; the span text is 2·half/1000, so half 5000 gives
    // "Span: 10 ms".
    const bool inMs = w.half >= 500;
    d.spanText = inMs ? "Span: " + FormatThousands(w.half / 500) + " ms" : "Span: " + std::to_string(2 * w.half) + " us";
    d.startText = timeText(w.start, inMs);
    d.endText = timeText(w.end, inMs);
    d.lines = {" TS Packet Arrival Time", " ", " " + d.startTime, " "};

    const int64_t end = endPosition(dataBase);
    const int64_t step = std::max<int64_t>(stepBytes, kEntrySize);
    int64_t pos = kHeadSize;
    // Entries before the window start are skipped one at a time; drawing then moves by step bytes.
    while (pos < end && dataBase.u32le(pos) < w.start)
        pos += kEntrySize;

    int64_t previousColumn = -1;
    int level = 0;
    int64_t previousListed = 0;
    int64_t previous = 0;
    for (; pos < end; pos += step) {
        const int64_t e = dataBase.u32le(pos);
        ++d.count;
        // The window maps onto 500 pixels from x = 50. With start 0 and half 500, entry 250 gives
        // 50 + 250·500/1000 = 175.
        const int64_t x = 50 + (e - w.start) * 500 / (2 * w.half);
        // Entries in the same column stack upward, up to kMaxLevel; a new column starts again at
        // level 0.
        level = x == previousColumn ? std::min(level + 1, kMaxLevel) : 0;
        previousColumn = x;
        d.ticks.push_back({static_cast<int>(std::clamp<int64_t>(x, 0, kImageWidth - 1)), level});
        if (viewList) {
            d.lines.push_back("  Packet " + std::to_string(d.count) + "\t" + FormatThousands(e) +
                              " us      d = " + FormatThousands(e - previousListed));
            // The list's d is the distance from the previous listed entry; the first one is
            // measured from 0.
            previousListed = e;
        }
        if (d.count > 1)
            d.distances.push_back(e - previous);
        previous = e;
        // The first entry at or beyond the window end is still drawn and counted, then drawing
        // stops.
        if (e >= w.end)
            break;
    }
    return d;
}

int64_t spanOfItem(int index)
{
    static constexpr std::array<int64_t, 6> kSpans = {500, 1000, 10000, 100000, 1000000, 10000000};
    // An index outside the table falls back to the first span.
    return kSpans[index >= 0 && index < 6 ? static_cast<size_t>(index) : 0];
}

int64_t stepOfItem(int index)
{
    // Every 1st, 7th, 9th, 99th and 1249th entry.
    static constexpr std::array<int64_t, 5> kSteps = {4, 28, 36, 396, 4996};
    // An index outside the table falls back to the first step.
    return kSteps[index >= 0 && index < 5 ? static_cast<size_t>(index) : 0];
}

// Numbers outside 1..999999 become 1. The next number wraps from 999999 to 1, and an invalid 0
// gives 2.
int32_t validFileNumber(int32_t n) { return n >= 1 && n <= 999999 ? n : 1; }

int32_t nextFileNumber(int32_t n) { return validFileNumber(n) == 999999 ? 1 : validFileNumber(n) + 1; }

} // namespace arrival
