/*
 * Turns two reads of the device's PID memory into the PID analyzer report and into records of the
 * channel data base. splitBlocks splits each read's image into page heads, whose second word is
 * the page's device time, and per-PID entries that entryOf unpacks; a Reads value carries both
 * reads' heads and entries. PidAnalyzerReport lists only the PIDs the earlier read counted. It
 * takes each rate from the packet growth between the reads over that PID's page time gate, and
 * ends with the counter page's times. BuildPidDatabase packs the same PIDs into fixed-size records
 * and inserts them into the data base image.
 */
#include "PidAnalysis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "analysis/ChannelDb.h"
#include "device/IpConnectionList.h"
#include "device/Routines.h"
#include "measure/CounterPage.h"
#include "platform/MemStream.h"
#include "platform/Text.h"

namespace pidmem {

namespace {

// Reads the 8 bytes at at as one big-endian number; bytes past the span's end count as zero, so a
// short image yields a partial value rather than a read beyond the span.
uint64_t be64(std::span<const uint8_t> s, size_t at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = v << 8 | (at + i < s.size() ? s[at + i] : 0);
    return v;
}

// Writes the low bytes of v little-endian and drops the higher ones, so putLe(p, v, 4) keeps only
// v mod 2^32.
void putLe(uint8_t* p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A PID counts as seen when its packet counter is nonzero.
bool present(const PidEntry& first) { return first.packets != 0; }

// The PID in decimal and as four hex digits, e.g. 256 gives " PID\t256\t0x0100".
std::string pidColumns(int pid)
{
    char hex[12];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(pid) & 0xFFFFu);
    return " PID\t" + FormatThousands(pid) + "\t" + "0x" + hex;
}

// Blanks in front until the main window's font shows the text at least px wide.
std::string padFront(const std::string& text, int px, const TextWidth& width)
{
    // Without a measuring function the text is returned unpadded.
    if (!width)
        return text;
    // blanksForWidth gets the target width and a measure of the text behind a given number of
    // blanks, and returns the blank count that is used.
    const size_t n = blanksForWidth(px, [&](size_t blanks) { return width(std::string(blanks, ' ') + text); }, 400);
    return std::string(n, ' ') + text;
}

std::string dateTimeOf(uint64_t ticks)
{
    std::string text;
    FormatTicksDateTime(text, static_cast<int64_t>(ticks));
    return text;
}

// Ticks between two device times in ns, saturated.
int64_t ticksToNs(int64_t from, int64_t to)
{
    // Each tick counts as 5 ns; the difference is taken in 128 bits so neither the subtraction nor
    // the multiplication overflows before clamping. E.g. from 1000 to 1200 gives 1,000 ns.
    const __int128 ns = (static_cast<__int128>(to) - from) * 5;
    if (ns > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (ns < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ns);
}

std::string commentOf(const InputSource& in)
{
    // Bytes 8 to 15 of the connection record hold the user name text.
    return latin1ToUtf8(shownComment(std::span<const uint8_t>(in.conn).subspan(8, 8)));
}

uint32_t addressOf(const InputSource& in)
{
    // Bytes 0 to 3 of the connection record, most significant first.
    return uint32_t{in.conn[0]} << 24 | uint32_t{in.conn[1]} << 16 | uint32_t{in.conn[2]} << 8 | in.conn[3];
}

std::string sourceText(const InputSource& in)
{
    // Channels above 60 are ASI inputs numbered from 1, e.g. channel 62 shows as ASI 2; the rest
    // are IP inputs whose port is bytes 4 and 5, big-endian.
    if (in.channel > 60)
        return "ASI " + std::to_string(in.channel - 60) + "\t\t\t\t" + "User Name: " + commentOf(in);
    const int port = in.conn[4] << 8 | in.conn[5];
    return "IP Address/Port \t" + DottedText(addressOf(in)) + " / " + std::to_string(port) + "\t" + "User Name: " +
           commentOf(in);
}

// A PID with its entry from the earlier read (first) and from the later one (last).
struct Seen {
    int pid;
    PidEntry first, last;
};

// The PIDs of the pages both reads delivered that the first read counted.
std::vector<Seen> presentPids(const Reads& r)
{
    std::vector<Seen> out;
    // Limited to the pages both reads delivered and to the entries the earlier image holds, so
    // PIDs beyond that image are never listed.
    const int pids = std::clamp(r.pages, 0, kPages) * kEntriesPerPage;
    const auto inImage = static_cast<int>(std::min<size_t>(r.entriesPrev.size() / kEntrySize, kPids));
    for (int pid = 0; pid < std::min(pids, inImage); ++pid) {
        const PidEntry first = entryOf(r.entriesPrev, pid);
        if (present(first))
            out.push_back({pid, first, entryOf(r.entriesLast, pid)});
    }
    return out;
}

void counterTimes(std::span<const uint8_t> answer, std::vector<std::string>& out)
{
    // Without a counter page every time line still appears, reading No Data, so the report keeps
    // its shape.
    if (!counters::isCounterPage(answer)) {
        for (const char* head : {" Device Time \t\t\t\t", " Measurement Start Time \t\t\t", " Measurement Stop Time \t\t\t",
                                 " Measurement Start to Device Time Interval \t",
                                 " Measurement Start to Stop Time Interval \t"})
            out.push_back(std::string(head) + "No Data");
        return;
    }
    uint64_t device = 0;
    counters::deviceTimeOf(answer, device);
    // Start and stop are counter table entries 0 and 1; zero means the measurement was erased.
    const uint64_t start = counters::tableA(answer, 0);
    const uint64_t stop = counters::tableA(answer, 1);
    out.push_back(" Device Time \t\t\t\t" + dateTimeOf(device));
    out.push_back(" Measurement Start Time \t\t\t" + (start ? dateTimeOf(start) : std::string("No Data (erased)")));
    out.push_back(" Measurement Stop Time \t\t\t" + (stop ? dateTimeOf(stop) : std::string("No Data (erased)")));
    const auto d = static_cast<int64_t>(device), s = static_cast<int64_t>(start), e = static_cast<int64_t>(stop);
    // Computed even when start is zero, in which case the interval runs from device time zero.
    out.push_back(" Measurement Start to Device Time Interval \t" + FormatThousands(ticksToNs(s, d)) + " ns");
    // A stop earlier than the start has no interval to show.
    if (e - s < 0)
        out.push_back(" Measurement Start to Stop Time Interval \tNo Data");
    else
        out.push_back(" Measurement Start to Stop Time Interval \t" + FormatThousands(ticksToNs(s, e)) + " ns");
}

} // namespace

int splitBlocks(const MemStream& image, int blocks, MemStream& heads, MemStream& entries)
{
    // Both outputs are sized for all kPages pages and zeroed first, so pages the image lacks read
    // as zero entries and zero times.
    heads.setSize(kPages * kHeadSize);
    heads.zeroFill();
    entries.setSize(kPages * kPageSize);
    entries.zeroFill();
    // Copies the smallest of the requested blocks, the whole blocks in the image and kPages. Each
    // block is a head of kHeadSize bytes followed by one page of entries. A negative count copies
    // nothing and returns 0.
    const int n = static_cast<int>(std::min<int64_t>({blocks, image.size() / kBlockSize, kPages}));
    for (int b = 0; b < std::max(n, 0); ++b) {
        std::memcpy(heads.data() + b * kHeadSize, image.data() + b * kBlockSize, kHeadSize);
        std::memcpy(entries.data() + b * kPageSize, image.data() + b * kBlockSize + kHeadSize, kPageSize);
    }
    return std::max(n, 0);
}

PidEntry entryOf(std::span<const uint8_t> entries, int pid)
{
    PidEntry e;
    // An out-of-range PID yields a default-constructed entry.
    if (pid < 0 || pid >= kPids)
        return e;
    const size_t at = static_cast<size_t>(pid) * kEntrySize;
    // Four big-endian words per entry; bytes missing from the span read as zero through be64.
    const uint64_t w0 = be64(entries, at), w1 = be64(entries, at + 8), w2 = be64(entries, at + 16),
                   w3 = be64(entries, at + 24);
    e.packets = w0;
    // Word 1: the top 4 bits are the last continuity counter, bits 32 to 59 the CC errors, 16 to
    // 31 the TS errors and 0 to 15 the sync errors.
    e.lastCc = static_cast<uint8_t>(w1 >> 60);
    e.ccErrors = static_cast<uint32_t>(w1 >> 32) & 0x0FFFFFFF;
    e.tsErrors = static_cast<uint32_t>(w1 >> 16) & 0xFFFF;
    e.syncErrors = static_cast<uint32_t>(w1) & 0xFFFF;
    // Word 2: last error time in the high half, max packet distance in the low half.
    e.lastError = static_cast<uint32_t>(w2 >> 32);
    e.maxDistance = static_cast<uint32_t>(w2);
    // Word 3: four flag bits from bit 63 down, CRC errors in bits 32 to 55 and the last packet
    // time in the low 32 bits.
    e.scrambled = (w3 >> 63) & 1;
    e.pcr = (w3 >> 62) & 1;
    e.scrambledNow = (w3 >> 61) & 1;
    e.priority = (w3 >> 60) & 1;
    e.crcErrors = static_cast<uint32_t>(w3 >> 32) & 0xFFFFFF;
    e.lastPacket = static_cast<uint32_t>(w3);
    return e;
}

uint64_t pageTime(std::span<const uint8_t> heads, int page)
{
    if (page < 0 || page >= kPages)
        return 0;
    // A page's time is the second word of its head.
    return be64(heads, static_cast<size_t>(page) * kHeadSize + 8);
}

// Puts a 32-bit field holding bits 16 to 47 of a device time back into a full time, using t as a
// later reference. The high and low bits come from t; if the result lies after t, the field
// belongs to the previous turn of bit 48, so 2^48 is taken off. E.g. t=0x0001000000100000 with
// field 0x20 gives 0x0001000000200000 > t, hence 0x0000000000200000; field 0x08 stays
// 0x0001000000080000.
uint64_t rebuildTime(uint32_t bits16to47, uint64_t t)
{
    const uint64_t mid = uint64_t{0xFFFFFFFF} << 16;
    uint64_t v = (t & ~mid) | (uint64_t{bits16to47} << 16);
    if (v > t)
        v -= uint64_t{1} << 48;
    return v;
}

int64_t pageDtMs(const Reads& r, int page)
{
    // A page's gate in ms between the two reads' page times; zero, negative or sub-millisecond
    // gates become 1, so the result can always serve as a divisor.
    const auto dt = static_cast<int64_t>(pageTime(r.headsLast, page) - pageTime(r.headsPrev, page)) / kTicksPerMs;
    return dt < 1 ? 1 : dt;
}

int64_t rateOf(uint64_t first, uint64_t last, int64_t dtMs, int64_t factor)
{
    // No growth, or a counter that went back, gives rate 0.
    if (last <= first)
        return 0;
    // With factor 1504, the bits in a 188-byte transport packet, packets per ms become kbit/s:
    // 1000 packets in 1000 ms give 1,504 kbit/s. The 128-bit product is clamped to int64.
    const __int128 rate = static_cast<__int128>(last - first) * factor / std::max<int64_t>(dtMs, 1);
    return rate > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                      : static_cast<int64_t>(rate);
}

std::vector<std::string> PidAnalyzerReport(const Reads& r, const InputSource& in,
                                           std::span<const uint8_t> counterAnswer, const TextWidth& width)
{
    std::vector<std::string> out;
    out.push_back(" Transport Stream Packet Identifier - PID Analyzer Report");
    out.push_back(" ");
    out.push_back(" Channel " + std::to_string(in.channel) + "\t\t\t" + sourceText(in));
    // The report time and gate come from page 0 of the later read.
    const uint64_t base = pageTime(r.headsLast, 0);
    out.push_back(" Time \t\t\t\t" + (base ? dateTimeOf(base) : std::string("No Data")));
    out.push_back(" Time Gate \t\t\t" + FormatThousands(pageDtMs(r, 0)) + " ms");
    out.push_back(" ");

    out.push_back(" PID Analyzer - Data Rate and Error Report");
    out.push_back(" ");
    const std::vector<Seen> seen = presentPids(r);
    for (const auto& [pid, first, last] : seen) {
        // Each PID's rate uses the gate of its own page.
        const int64_t kbit = rateOf(first.packets, last.packets, pageDtMs(r, pid / kEntriesPerPage), 1504);
        char cc[12];
        std::snprintf(cc, sizeof cc, "%X", static_cast<unsigned>(last.lastCc));
        // padFront aligns the columns by pixel width in the main window font, not by character
        // count.
        out.push_back(pidColumns(pid) + "\t" + padFront(FormatThousands(kbit) + " kbit/s", 70, width) + "\t" +
                      "CC Error: " + padFront(FormatThousands(last.ccErrors), 34, width) + "\t" + "TSP Error: " +
                      padFront(FormatThousands(last.tsErrors), 30, width) + "\t" + "  Sync Error: " +
                      padFront(FormatThousands(last.syncErrors), 34, width) + "\t" + "CRC Error: " +
                      padFront(std::to_string(last.crcErrors), 36, width) + "\t" + "  CC: 0x" + cc);
    }

    out.push_back(" ");
    out.push_back(" PID Analyzer - Packet Header Analyzer Report");
    out.push_back(" ");
    for (const auto& [pid, first, last] : seen) {
        // The header flags come from the later read only.
        out.push_back(pidColumns(pid) + "\t" + (last.scrambled ? "       Scrambled \t" : " Not scrambled \t") +
                      (last.pcr ? "PCR detected " : "----------------------") + "\t" +
                      (last.scrambledNow ? "Now: scrambled" : "Now: ----------------") + "\t" +
                      "Transport Priority: " + (last.priority ? "1" : "0"));
    }

    // Unlike the Time line, the time base shows base even when it is zero.
    const std::string timeBase = " Time Base: \t" + dateTimeOf(base);
    out.push_back(" ");
    out.push_back(" PID Analyzer - Packet Transport Time Analyzer Report");
    out.push_back(timeBase);
    out.push_back(" ");
    for (const auto& [pid, first, last] : seen) {
        // The last packet's 32-bit time is rebuilt against its page's time in the later read; the
        // seconds column is how long before that page time the packet came.
        const uint64_t t = pageTime(r.headsLast, pid / kEntriesPerPage);
        const uint64_t at = rebuildTime(last.lastPacket, t);
        char hex[20];
        // The packet count is from the earlier read, shown in hex and in decimal with the top bit
        // masked so it prints as a non-negative int64.
        std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(first.packets));
        out.push_back(pidColumns(pid) + "\t" + "Number of packets   0x" + hex +
                      padFront(FormatThousands(static_cast<int64_t>(first.packets & INT64_MAX)), 140, width) + "\t" +
                      "Last Packet:   " + dateTimeOf(at) + "\t" +
                      FormatThousands(static_cast<int64_t>((t - at) / (1000 * kTicksPerMs))) + " sec     ");
    }

    out.push_back(" ");
    out.push_back(" PID Analyzer - Packet Error and Packet Distance Analyzer Report");
    out.push_back(timeBase);
    out.push_back(" ");
    for (const auto& [pid, first, last] : seen) {
        std::string line = pidColumns(pid) + "\t";
        // A zero last error time means no error is recorded; otherwise it is rebuilt against the
        // earlier read's page time.
        if (first.lastError == 0)
            line += "Last Error     --------- No data ---------\t";
        else
            line += "Last Error " +
                    padFront(dateTimeOf(rebuildTime(first.lastError, pageTime(r.headsPrev, pid / kEntriesPerPage))),
                             110, width) +
                    "\t";
        // Widened to 64 bits before multiplying so large distances don't overflow; e.g. 1 gives
        // 65536/200 = 327 us after integer division.
        const int64_t us = static_cast<int64_t>(uint64_t{first.maxDistance} * 65536 / 200);
        out.push_back(line + "Max Packet Distance " + padFront(FormatThousands(us), 120, width) + " us");
    }

    out.push_back(" ");
    counterTimes(counterAnswer, out);
    out.push_back(" ");
    out.push_back(" ");
    out.push_back(" My comment:");
    return out;
}

// ASI inputs give their number ORed with 0x20000000, e.g. channel 63 gives 0x20000003. IP inputs
// give the port ORed with 0x10000 when the first address byte is 224 or more, where IPv4 multicast
// begins, and with 0x20000 otherwise.
uint32_t sourceWord(const InputSource& in)
{
    if (in.channel > 60)
        return static_cast<uint32_t>(in.channel - 60) | 0x20000000u;
    const uint32_t port = uint32_t{in.conn[4]} << 8 | in.conn[5];
    return port | (in.conn[0] >= 224 ? 0x10000u : 0x20000u);
}

InsertResult BuildPidDatabase(const Reads& r, const InputSource& in, MemStream& db)
{
    InsertResult result;
    const uint32_t address = addressOf(in);
    const uint32_t source = sourceWord(in);
    std::vector<uint8_t> records;
    // lastDt ends as the gate of the last page handled and is written into the data base header.
    int64_t lastDt = 1;
    const int pages = std::clamp(r.pages, 0, kPages);
    // The pages the earlier entry image holds, plus one; reaching it ends the loop with the gate
    // of the final requested page.
    const auto pagesInImage = static_cast<int>(r.entriesPrev.size() / kPageSize) + 1;
    for (int page = 0; page < pages; ++page) {
        if (page >= pagesInImage) {
            lastDt = pageDtMs(r, pages - 1);
            break;
        }
        lastDt = pageDtMs(r, page);
        for (int e = 0; e < kEntriesPerPage; ++e) {
            const int pid = page * kEntriesPerPage + e;
            const PidEntry first = entryOf(r.entriesPrev, pid);
            // Skips PIDs with no packets and, since the test is signed, also counts with the top
            // bit set.
            if (static_cast<int64_t>(first.packets) <= 0)
                continue;
            const PidEntry last = entryOf(r.entriesLast, pid);
            // k is the record's zero-based index; new records are zero-filled, so fields not
            // written stay zero.
            const size_t k = records.size() / kRecordSize;
            records.resize(records.size() + kRecordSize, 0);
            uint8_t* rec = records.data() + k * kRecordSize;
            // Record layout, all little-endian: the 1-based record number, the PID with 0x4000 set
            // (twice), the source word, and the packet growth and rate in bit/s truncated to 4
            // bytes. Then come the later read's raw entry, both page times and the gate, and
            // finally the address, source and user name bytes.
            putLe(rec + 8, k + 1, 4);
            putLe(rec + 12, static_cast<uint32_t>(pid) | 0x4000, 4);
            putLe(rec + 16, static_cast<uint32_t>(pid) | 0x4000, 4);
            putLe(rec + 20, source, 4);
            putLe(rec + 60, last.packets > first.packets ? last.packets - first.packets : 0, 4);
            putLe(rec + 64, static_cast<uint64_t>(rateOf(first.packets, last.packets, lastDt, 1504000)), 4);
            const size_t at = static_cast<size_t>(pid) * kEntrySize;
            // The raw entry is copied only when the later image holds it whole.
            if (at + kEntrySize <= r.entriesLast.size())
                std::memcpy(rec + 500, r.entriesLast.data() + at, kEntrySize);
            putLe(rec + 532, pageTime(r.headsPrev, page), 8);
            putLe(rec + 540, pageTime(r.headsLast, page), 8);
            putLe(rec + 548, static_cast<uint64_t>(lastDt), 8);
            putLe(rec + 1000, address, 4);
            putLe(rec + 1004, source, 4);
            std::memcpy(rec + 1008, in.conn.data() + 8, 8);
        }
    }
    const auto added = static_cast<int64_t>(records.size());
    // All records go in one insert at a fixed body offset. On failure the data base check's
    // message is returned, or a size message when the check finds nothing, and the header words
    // below are not written.
    if (!InsertIntoBody(db, kRecordsAt - chdb::kFullHeaderSize, records)) {
        const std::string damaged = CheckChannelDatabase(db);
        result.error = damaged.empty() ? "Channel data base size " + std::to_string(db.u32le(0)) + " out of range"
                                       : damaged;
        return result;
    }
    const auto count = static_cast<uint32_t>(added / kRecordSize);
    // The record count, the gate, the address, the source and the address again go to fixed header
    // offsets.
    db.putU32le(5184, count);
    db.putU32le(5156, static_cast<uint32_t>(lastDt));
    db.putU32le(5832, address);
    db.putU32le(5836, source);
    db.putU32le(5860, address);
    result.ok = true;
    result.records = static_cast<int>(count);
    return result;
}

} // namespace pidmem
