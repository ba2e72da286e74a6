/*
 * Keeps, plays back and reports the input data rate history: each counter page answer becomes a
 * fixed-size record of table A and the inputs' packet counters, with the device time in its own
 * word. In real time, takeReading turns an answer into per-input rates through the shared Previous
 * array. appendToHistory collects records in a MemStream and appends them to an existing file a
 * block at a time. For playback, HistoryFile opens a file only after checking every block for
 * plausible device times and reads ranges of records, with missing ones as zeros. playBack turns
 * consecutive record pairs into chart points, and pointsAround, pointAt and addPoint rely on those
 * points staying sorted by record number. inputTrafficReport builds the report text and bars from
 * a window of two records, and viewFile runs all of this over a whole file.
 */
#include "DataRate.h"

#include <algorithm>

#include "device/Routines.h"
#include "platform/FileBytes.h"

namespace datarate {

namespace {

uint64_t be64(std::span<const uint8_t> b, size_t at)
{
    // Written as size − at so that a huge `at` cannot overflow the bounds test; a word past the
    // end reads 0.
    if (at > b.size() || b.size() - at < 8)
        return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = v << 8 | b[at + i];
    return v;
}

int64_t signedOf(uint64_t v) { return static_cast<int64_t>(v); }

// A difference of two 64-bit counts as the device's signed arithmetic takes it.
int64_t diff(uint64_t now, uint64_t before) { return signedOf(now - before); }

// Keeps intervals and divisors from being 0.
int64_t atLeastOne(int64_t v) { return v == 0 ? 1 : v; }

// Only the low 31 bits are kept, so the result is always in 0..2147483647.
int32_t low31(int64_t v) { return static_cast<int32_t>(static_cast<uint64_t>(v) & 0x7FFFFFFF); }

std::string dateTime(uint64_t ticks)
{
    std::string text;
    FormatTicksDateTime(text, signedOf(ticks));
    return text;
}

std::string groups(int64_t v) { return FormatThousands(v); }

// The bytes of record r of a stream of records; fewer (or none) past its end.
std::span<const uint8_t> recordAt(std::span<const uint8_t> records, int64_t r)
{
    const auto at = static_cast<size_t>(r * kRecordBytes);
    if (at >= records.size())
        return {};
    // A last record that is cut short yields only its own bytes; wordOf then reads its missing
    // words as 0.
    return records.subspan(at, std::min(records.size() - at, static_cast<size_t>(kRecordBytes)));
}

// Whether record r + 1 starts a new base against record r: no difference is taken.
bool pairStartsNewBase(std::span<const uint8_t> records, int64_t r)
{
    // When record r + 1 is absent it decodes as all zeros, and its device time 0 is behind any
    // nonzero one, so the pair counts as a new base.
    return counters::startsNewBase(counters::countsOfRecord(recordAt(records, r)),
                                   counters::countsOfRecord(recordAt(records, r + 1)));
}

// word is the table A entry whose difference the row shows; text and unit frame the value in the
// report.
struct TrafficRow {
    int word;
    const char* label;
    uint32_t colour; // 0xBBGGRR
    const char* text;
    const char* unit;
};
// These are the colours of counters::kTrafficBars with the red and blue bytes swapped, e.g.
// 0xF0A080 here for 0x80A0F0 there.
constexpr TrafficRow kTrafficRows[] = {
    {14, "IPTV/RTP", 0xF0A080, " Number of IPTV/RTP Packets \t", " packet/sec"},
    {13, "IPTV/UDP", 0xA0B0A0, " Number of IPTV/UDP Packets \t", " packet/sec"},
    {12, "IGMP", 0xF0B0F0, " Number of IGMP Packets \t\t", " packet/sec"},
    {11, "ICMP", 0xE0E0F0, " Number of ICMP Packets \t\t", " packet/sec"},
    {10, "TCP", 0x80A0FF, " Number of TCP Packets \t\t", " packet/sec"},
    {9, "UDP", 0xD0D0D0, " Number of UDP Packets \t\t", " packet/sec"},
    {8, "ARP", 0x20C060, " Number of ARP Packets \t\t", " packet/sec"},
    {7, "IPv6", 0xB080FF, " Number of IPv6 Packets \t\t", " packet/sec"},
    {6, "IPv4", 0xC0C0C0, " Number of IPv4 Packets \t\t", " packet/sec"},
    {5, "Unicast", 0x10B040, " Number of Unicast Packets \t\t", " pcs/sec"},
    {4, "Multicast", 0x90A090, " Number of Multicast Packets \t\t", " packet/sec"},
    {3, "Broadcast", 0x20F0F0, " Number of Broadcast Packets \t", " packet/sec"},
    {2, "Input Packets", 0xF0A080, " Number of IP Input Packets \t\t", " packet/sec"},
};
constexpr uint32_t kPacketsMaxColour = 0xD0A080;

struct HexRow {
    int word;
    const char* text;
};
// These rows list the raw 64-bit value in hex and in decimal; words 16 and 18 are the IP input
// data and ASI data counters.
constexpr HexRow kHexRows[] = {
    {14, " Number of IPTV/RTP Packets \th"},     {13, " Number of IPTV/UDP Packets \th"},
    {12, " Number of IGMP Packets \t\th"},       {11, " Number of ICMP Packets \t\th"},
    {10, " Number of TCP Packets \t\th"},        {9, " Number of UDP Packets \t\th"},
    {8, " Number of ARP Packets \t\th"},         {7, " Number of IPv6 Packets \t\th"},
    {6, " Number of IPv4 Packets \t\th"},        {5, " Number of Unicast Packets \t\th"},
    {4, " Number of Multicast Packets \t\th"},   {3, " Number of Broadcast Packets \th"},
    {2, " Number of IP Input Packets \t\th"},    {16, " Number of IP Input Bytes \t\th"},
    {18, " Number of ASI TS Packets \t\th"},
};

// Readings are taken one after the other: within a block of sixteen, the
// device time of a reading is never more than a day from the one before.
constexpr uint64_t kTicksPerDay = 86400 * 200000000ULL;

// Why the records of a history are not readings: the first record of a block
// (16 records from `first`) whose device time is 0 or, within the block, the
// same as the one before or more than a day from it; empty when every record
// may be a reading. A file of one repeated byte (blanks, 0xFF) has one time throughout.
std::string notReadings(std::span<const uint8_t> block, int64_t first)
{
    // A block cut short at the end of the file checks only its whole records.
    const int64_t n = std::min(recordCount(static_cast<int64_t>(block.size())), kBlockRecords);
    for (int64_t r = 0; r < n; ++r) {
        const uint64_t now = wordOf(block, r, kTimeWord);
        // Readings are numbered from 1 in the reason: with first 32, record r 0 is reading 33.
        const std::string reading = "reading " + std::to_string(first + r + 1);
        if (now == 0)
            return reading + " has no device time";
        if (r == 0)
            continue;
        // The device time may be set back a little while a history is kept
        // (a start of the analyses sets it from the PC clock): only a day is too far.
        const uint64_t before = wordOf(block, r - 1, kTimeWord);
        if (now == before)
            return reading + " has the device time of the reading before";
        // The absolute difference is taken as the larger time minus the smaller one, so the
        // unsigned subtraction cannot wrap.
        if ((now > before ? now - before : before - now) > kTicksPerDay)
            return reading + " has a device time more than a day from the reading before";
    }
    return {};
}

} // namespace

Record recordOf(std::span<const uint8_t> answer)
{
    // Bytes past the answer's end are 0, so a short answer still gives a whole record.
    Record r{};
    for (size_t i = 0; i < r.size(); ++i) {
        // Byte i of the record is answer byte 34 + i, so word k of the record is table A entry k,
        // and the input counters at answer byte 546 on land at record byte 512 on.
        const size_t at = counters::kTableAAt + i;
        r[i] = at < answer.size() ? answer[at] : 0;
    }
    for (size_t i = 0; i < 8; ++i) {
        const size_t at = counters::kDeviceTimeAt + i;
        // The device time then overwrites word kTimeWord, replacing the answer bytes copied there.
        r[8 * kTimeWord + i] = at < answer.size() ? answer[at] : 0;
    }
    return r;
}

uint64_t wordOf(std::span<const uint8_t> records, int64_t r, int w)
{
    // The last test keeps r × kRecordBytes from overflowing; a word outside the record or a record
    // outside the span reads 0.
    if (r < 0 || w < 0 || w >= kRecordBytes / 8 || r > INT64_MAX / kRecordBytes - 1)
        return 0;
    return be64(records, static_cast<size_t>(r * kRecordBytes + 8 * w));
}

// A trailing part record is not counted; HistoryFile::open keeps its bytes as leftOver_.
int64_t recordCount(int64_t bytes) { return bytes > 0 ? bytes / kRecordBytes : 0; }

// Multiplies in unsigned arithmetic, so an overflow wraps instead of being undefined.
int64_t mulWrap(int64_t a, int64_t b) { return signedOf(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

int64_t divWrap(int64_t a, int64_t b)
{
    if (b == 0)
        return 0;
    // INT64_MIN / −1 would overflow; negating in unsigned arithmetic wraps it to INT64_MIN
    // instead. A division by 0 gives 0.
    if (b == -1)
        return signedOf(0 - static_cast<uint64_t>(a));
    return a / b;
}

// Readings less than a millisecond apart count as 1 ms.
int64_t elapsedMs(uint64_t before, uint64_t now) { return atLeastOne(diff(now, before) / kTicksPerMs); }

int32_t rateOf(uint64_t before, uint64_t now, int64_t dtMs)
{
    // The packet difference times kPacketBits, per millisecond of the interval.
    return low31(divWrap(mulWrap(diff(now, before), kPacketBits), atLeastOne(dtMs)));
}

Reading takeReading(std::span<const uint8_t> answer, counters::Previous& previous, RateBase& base, uint32_t resets)
{
    Reading r;
    const counters::Counts now = counters::countsOf(answer, resets);
    r.deviceTime = now.time;
    previous[1] = signedOf(r.deviceTime);
    // A first reading, with no valid base yet, only becomes the base.
    r.newBase = !base.valid || counters::startsNewBase(base.kept, now, previous);
    // dt is taken and previous[0] moves on even on a new base, so previous always ends holding
    // this answer's time.
    r.dtMs = elapsedMs(static_cast<uint64_t>(previous[0]), r.deviceTime);
    previous[0] = previous[1];
    for (int i = 1; i <= 64; ++i) {
        // Inputs 1..64 use previous slots 64..127, leaving 2..18 to the traffic page's table A
        // values.
        const auto slot = static_cast<size_t>(63 + i);
        const uint64_t now = counters::inputPackets(answer, i);
        r.packets[static_cast<size_t>(i - 1)] = now;
        // On a new base no rate is computed, but previous still takes the count read now.
        if (!r.newBase)
            r.rates[static_cast<size_t>(i - 1)] = rateOf(static_cast<uint64_t>(previous[slot]), now, r.dtMs);
        previous[slot] = signedOf(now);
    }
    // This reading becomes the base for the next call.
    base = {true, now};
    return r;
}

FileWrite appendBlock(const std::string& file, const MemStream& history)
{
    // A file that is not there is not made, and a FIFO or a device in its
    // place is refused; a short write (a full disk) leaves the old blocks alone.
    std::vector<uint8_t> block = history.bytes(0, kBlockBytes);
    // When the stream holds less than a block, the block is padded with zeros to kBlockBytes.
    block.resize(kBlockBytes, 0);
    return appendWhole(file, block);
}

std::string blockNotSavedText(const std::string& file)
{
    return cannotWriteText(file) + ": " + std::to_string(kBlockRecords) + " readings not saved";
}

std::string historyMissingText(const std::string& file)
{
    return file + " not found: the readings are not saved (the file must exist to be written)";
}

std::optional<FileWrite> appendToHistory(MemStream& history, const Record& record, const std::string& file)
{
    history.write(record.data(), kRecordBytes);
    // Records pile up until the stream passes kFlushAbove bytes; until then nothing is written and
    // nullopt is returned.
    if (history.position() <= kFlushAbove)
        return std::nullopt;
    history.rewind();
    const FileWrite written = appendBlock(file, history);
    // After the append, the stream is rewound again, so the next records overwrite it from its
    // start whether or not the write succeeded.
    history.rewind();
    return written;
}

HistoryFile::HistoryFile() = default;
HistoryFile::~HistoryFile() = default;
HistoryFile::HistoryFile(HistoryFile&&) noexcept = default;
HistoryFile& HistoryFile::operator=(HistoryFile&&) noexcept = default;

bool HistoryFile::open(const std::string& file)
{
    // close() clears the state of any file opened before; name_ is set after it so that refusal()
    // can name this file.
    close();
    name_ = file;
    in_ = std::make_unique<InputFile>();
    const bool opened = in_->open(file) == FileRead::Read;
    const int64_t size = opened ? in_->size() : 0;
    records_ = recordCount(size);
    // These are the bytes past the last whole record, which truncatedText reports.
    leftOver_ = size - records_ * kRecordBytes;
    tooLarge_ = records_ > kMostRecords;
    // Every block is checked before the file is shown; a block at a time keeps the memory small.
    constexpr int64_t kChunkBlocks = 16;
    // The loop stops at the first block that has a reason; each pass reads up to 16 blocks of
    // records.
    for (int64_t r = 0; opened && !tooLarge_ && notReadings_.empty() && r < records_; r += kChunkBlocks * kBlockRecords) {
        const std::vector<uint8_t> chunk = read(r, std::min(kChunkBlocks * kBlockRecords, records_ - r));
        // Each block of the chunk is checked on its own, and its readings are numbered from r + b
        // × kBlockRecords.
        for (int64_t b = 0; b < kChunkBlocks && notReadings_.empty(); ++b) {
            const auto at = static_cast<size_t>(b * kBlockBytes);
            if (at < chunk.size())
                notReadings_ = notReadings(std::span(chunk).subspan(at), r + b * kBlockRecords);
        }
    }
    // On refusal the reader and the counts are dropped, but tooLarge_ and notReadings_ stay, so
    // refusal() can tell why.
    if (!opened || tooLarge_ || !notReadings_.empty()) {
        in_.reset();
        records_ = leftOver_ = 0;
        return false;
    }
    return true;
}

void HistoryFile::close()
{
    in_.reset();
    notReadings_.clear();
    tooLarge_ = false;
    records_ = leftOver_ = 0;
}

bool HistoryFile::isOpen() const { return in_ && in_->isOpen(); }

std::string HistoryFile::refusal(const std::string& cannot) const
{
    // Empty while a file is open; otherwise it gives the reason open() failed, or else the
    // caller's text followed by the file name.
    if (isOpen())
        return {};
    if (tooLarge_)
        return tooLargeText(name_, "an input data rate history");
    if (!notReadings_.empty())
        return name_ + " is not an input data rate history: " + notReadings_;
    return cannot + name_;
}

std::vector<uint8_t> HistoryFile::read(int64_t first, int64_t count) const
{
    std::vector<uint8_t> bytes;
    const int64_t from = std::max<int64_t>(first, 0);
    // All or nothing: if fewer whole records came than the file holds in the range, the whole
    // buffer is zeroed.
    if (read(first, count, bytes) < std::min(first + count, records_) - from)
        std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

int64_t HistoryFile::read(int64_t first, int64_t count, std::vector<uint8_t>& bytes) const
{
    // The buffer always holds count records, and slots before record 0 or past the last record
    // stay zero. Example: first −1 and count 2 put record 0 in the second slot and leave the first
    // slot zero.
    bytes.assign(static_cast<size_t>(std::max<int64_t>(count, 0) * kRecordBytes), 0);
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min(first + count, records_);
    if (!isOpen() || from >= to)
        return 0;
    // Record `from` lands in slot from − first, so slot i always holds record first + i.
    uint8_t* at = bytes.data() + (from - first) * kRecordBytes;
    const auto wanted = static_cast<size_t>((to - from) * kRecordBytes);
    size_t got = 0;
    // readSome may return fewer bytes than asked; the loop carries on from where it stopped until
    // it has them all or gets nothing.
    while (got < wanted) {
        const long n = in_->readSome(from * kRecordBytes + static_cast<int64_t>(got), at + got, wanted - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // A record read in part is no record.
    const int64_t whole = static_cast<int64_t>(got) / kRecordBytes;
    // The bytes of a part-read record and everything after it are zeroed, and the return counts
    // whole records only.
    std::fill(at + whole * kRecordBytes, at + wanted, uint8_t{0});
    return whole;
}

std::string unreadableText(const std::string& file, int64_t record)
{
    // record is 0-based, and readings are shown from 1.
    return "Cannot read  " + file + ": reading " + std::to_string(record + 1) +
           " is not in the file any more, the playback ends";
}

std::string truncatedText(const std::string& file, const LoadedFile& loaded)
{
    if (!loaded.ok || loaded.leftOver == 0)
        return {};
    return file + " loaded, " + std::to_string(loaded.records) + " whole records, the last " +
           std::to_string(loaded.leftOver) + " bytes are not a whole record";
}

// Rounds down to a hundred and adds 110: 1234 records give 1310, and no records give 110.
int64_t scrollMaximum(int64_t records) { return records / 100 * 100 + 110; }

PlaybackStep playBack(const HistoryFile& history, int64_t pos, int input, Extremes& extremes, int most)
{
    PlaybackStep step;
    const int64_t records = history.records();
    // An input outside 1..64 is clamped to that range; input i is word kFirstInputWord − 1 + i.
    const int word = kFirstInputWord - 1 + std::clamp(input, 1, 64);
    const int64_t first = std::max<int64_t>(pos, 0);
    // The records of this step only: the pairs from first on and the record after the last pair.
    std::vector<uint8_t> read;
    // most pairs need most + 1 records.
    const int64_t got = history.read(first, std::max(most, 0) + 1, read);
    const std::span<const uint8_t> bytes(read);
    // Records of the file that cannot be read are no readings of 0: the step ends before them.
    const int64_t readable = first + got;
    // Example: first 0, most 100 and a file of 50 records ask for 101 records and expect 50; if
    // only 40 came, unreadable is 40.
    if (readable < std::min<int64_t>(first + std::max(most, 0) + 1, records))
        step.unreadable = readable;
    int64_t p = first;
    // A pair is taken only when both of its records are in the file and, once a record was
    // unreadable, both were read.
    for (int n = 0; n < most && p < records - 1 && (step.unreadable < 0 || p + 1 < readable); ++n, ++p) {
        const int64_t r = p - first;
        // A pair across a restart or a counter reset gives no point, but p still moves on.
        if (pairStartsNewBase(bytes, r))
            continue;
        const int64_t dt = elapsedMs(wordOf(bytes, r, kTimeWord), wordOf(bytes, r + 1, kTimeWord));
        const int32_t rate = rateOf(wordOf(bytes, r, word), wordOf(bytes, r + 1, word), dt);
        if (rate > extremes.maximum) {
            extremes.maximum = rate;
            // axisRaised tells the caller that the maximum grew during this step.
            step.axisRaised = true;
        }
        extremes.minimum = std::min<int64_t>(extremes.minimum, rate);
        // x is the later record of the pair; the minimum is given clamped at 0.
        step.rates.push_back({p + 1, rate, extremes.maximum, std::max<int64_t>(extremes.minimum, 0)});
    }
    // nextPos is the first record whose pair was not taken; nextTime is that record's device time,
    // or 0 when it was not read.
    step.nextPos = p;
    step.nextTime = wordOf(bytes, p - first, kTimeWord);
    return step;
}

std::span<const PlayedRate> pointsAround(const std::vector<PlayedRate>& points, double from, double to)
{
    // The points must be sorted by x, as addPoint keeps them; lo is the first point at or after
    // from, and hi the first point after to.
    auto lo = std::lower_bound(points.begin(), points.end(), from,
                               [](const PlayedRate& p, double x) { return static_cast<double>(p.x) < x; });
    auto hi = std::upper_bound(lo, points.end(), to,
                               [](double x, const PlayedRate& p) { return x < static_cast<double>(p.x); });
    // One more point is taken on each side, so the lines crossing the window's edges are drawn.
    // Example: x 1..10 with from 3.5 and to 6.2 give points 3..7.
    if (lo != points.begin())
        --lo;
    if (hi != points.end())
        ++hi;
    return {lo, hi};
}

const PlayedRate* pointAt(const std::vector<PlayedRate>& points, int64_t x)
{
    auto it = std::lower_bound(points.begin(), points.end(), x, [](const PlayedRate& p, int64_t v) { return p.x < v; });
    // A binary search for a point with exactly this x; nullptr when there is none.
    return it != points.end() && it->x == x ? &*it : nullptr;
}

void addPoint(std::vector<PlayedRate>& points, const PlayedRate& point)
{
    // Drops every point at or past the new x, so a step played again replaces its points and x
    // stays strictly increasing.
    while (!points.empty() && points.back().x >= point.x)
        points.pop_back();
    points.push_back(point);
}

// Clamps to the last record; with no records it gives 0.
int64_t markerRecord(int64_t position, int64_t records) { return std::max<int64_t>(0, std::min(position, records - 1)); }

// The low digit 1 marks a file; 0x100 marks a marker before the last record, which
// inputTrafficReport shows as the marker position.
int markerMode(int64_t position, int64_t records) { return position < records - 1 ? 0x101 : 0x001; }

std::vector<uint8_t> markerWindow(const HistoryFile& history, int64_t position)
{
    // The window is the marker record and the one before it; at record 0 the first slot is zeros,
    // as read() leaves it.
    return history.read(markerRecord(position, history.records()) - 1, 2);
}

TrafficReport inputTrafficReport(std::span<const uint8_t> window, const ReportContext& c)
{
    TrafficReport t;
    std::vector<std::string>& L = t.lines;
    // Slot 0 is the earlier record, and slot 1 the later one whose values the report shows.
    auto prev = [&](int w) { return wordOf(window, 0, w); };
    auto last = [&](int w) { return wordOf(window, 1, w); };
    const bool fromFile = (c.mode & 0x0F) == 1;
    const bool markerGiven = (c.mode & 0xF00) == 0x100;

    L = {" Data Rate of Input Streams", " "};
    std::string positionText = "   (last position)";
    if (fromFile) {
        L.push_back(" Analyzer Mode \tData from File");
        L.push_back(" File Name: \t" + c.file);
        t.marker = std::min(c.position, c.records - 1);
        if (markerGiven)
            positionText = "   (marker position: " + std::to_string(t.marker) + ")";
    } else {
        L.push_back(" Analyzer Mode \tReal-Time");
    }
    L.push_back(" ");
    t.latestTime = dateTime(last(kTimeWord));
    L.push_back(" Time (now) \t" + t.latestTime + positionText);
    L.push_back(" Start Time \t" + dateTime(last(kStartWord)));
    L.push_back(" ");

    // T is the seconds since the measurement start, at least 1, used for the averages; the gate is
    // the microseconds between the two records.
    const int64_t T = atLeastOne(diff(last(kTimeWord), last(kStartWord)) / kTicksPerSecond);
    const int64_t gateUs = atLeastOne(diff(last(kTimeWord), prev(kTimeWord)) / kTicksPerUs);
    L.push_back(" Start-Now Time Interval \t" + groups(T) + " sec " + "\t" + "(to compute Data Rate awerage)");
    L.push_back(" Time Gate \t\t" + groups(gateUs) + " us  " + "\t" + "(to compute Data Rate)");
    L.push_back(" ");
    // Records less than a millisecond apart give a gate of 0 ms, and records
    // across a restart or a counter reset no difference: no rate is taken, 0 is shown.
    t.gateMs = gateUs / 1000;
    t.newBase = pairStartsNewBase(window, 0);
    auto perGate = [&](uint64_t now, uint64_t before, int64_t scale) {
        // Example: 1,000,000 IP input bytes over a 500 ms gate at scale 8000 give 16,000,000
        // bit/s.
        return t.gateMs == 0 || t.newBase ? 0 : divWrap(mulWrap(diff(now, before), scale), t.gateMs);
    };

    for (int i = 1; i <= 64; ++i) {
        const int w = kFirstInputWord - 1 + i;
        // Packets × kPacketBits per millisecond, hence shown as kbit/s; the average divides the
        // total by T seconds first, hence bit/s.
        const int64_t dr = perGate(last(w), prev(w), kPacketBits);
        const int64_t average = mulWrap(divWrap(signedOf(last(w)), T), kPacketBits);
        std::string line = " Input" + std::to_string(i) + "\t" + "   DR: " + groups(dr) + " kbit/s " + "\t" +
                           "Number of Packets   " + groups(signedOf(last(w))) + "\t\t" + " DRawg: " +
                           groups(average) + " bit/s ";
        // The selected input's line is kept as well, so it can be shown on its own.
        if (i == c.selected)
            t.selectedLine = line;
        L.push_back(std::move(line));
    }
    L.insert(L.end(), {" ", " Input Trafic Analyzer Report", " "});

    for (const TrafficRow& row : kTrafficRows) {
        const int64_t rate = perGate(last(row.word), prev(row.word), 1000);
        t.bars.push_back({row.label, row.colour, rate});
        // Packets max here is the largest of the thirteen row rates in this window, not a maximum
        // kept over time.
        t.packetsMax = std::max(t.packetsMax, rate);
        if (row.word == counters::kInputPackets)
            t.inputPacketsRate = rate;
        L.push_back(row.text + groups(rate) + row.unit);
    }
    t.bars.push_back({"Packets max", kPacketsMaxColour, t.packetsMax});

    // The error counters are reported as totals, not differences.
    t.rxErrors = last(counters::kRxErrors);
    t.crcErrors = last(counters::kCrcErrors);
    t.ipBitRate = perGate(last(counters::kIpInputData), prev(counters::kIpInputData), 8000);
    t.asiBitRate = perGate(last(counters::kAsiInputsData), prev(counters::kAsiInputsData), 8000 * 188);
    L.push_back(" ");
    L.push_back(" Number of RX Errors: \t\t" + groups(signedOf(t.rxErrors)));
    L.push_back(" Number of CRC Errors: \t\t" + groups(signedOf(t.crcErrors)));
    L.push_back(" IP Input Data Rate: \t\t" + groups(t.ipBitRate) + " bit/s");
    L.push_back(" ASI Inputs Data Rate: \t\t" + groups(t.asiBitRate) + " bit/s");
    L.push_back(" ");
    for (const HexRow& row : kHexRows)
        L.push_back(row.text + HexDigits(last(row.word), 16) + "\t" + groups(signedOf(last(row.word))));
    return t;
}

FileView viewFile(const std::string& file, int input, int64_t position)
{
    FileView v;
    HistoryFile history;
    // On failure only the refusal text is filled.
    if (!history.open(file)) {
        v.refusal = history.refusal("Cannot read  ");
        return v;
    }
    v.file = {true, history.records(), history.leftOver()};
    Extremes extremes;
    // Plays the whole file from its first record, one step after another, with extremes fresh for
    // this view.
    for (int64_t pos = 0; pos < history.records() - 1;) {
        PlaybackStep step = playBack(history, pos, input, extremes);
        v.rates.insert(v.rates.end(), step.rates.begin(), step.rates.end());
        pos = step.nextPos;
    }
    // The report needs at least three records; a shorter file gives the rates only.
    if (v.file.records < 3)
        return v;
    ReportContext c;
    c.records = v.file.records;
    c.position = position;
    c.file = file;
    c.selected = input;
    c.mode = markerMode(position, v.file.records);
    v.report = inputTrafficReport(markerWindow(history, position), c);
    v.reported = true;
    return v;
}

} // namespace datarate
