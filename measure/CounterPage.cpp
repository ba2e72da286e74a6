/*
 * Decodes the device's counter page answers and counter records into Counts, decides when a
 * reading cannot be differenced against the kept one, and turns two traffic answers into
 * per-second rates for the traffic chart. trafficRates is the path the traffic page takes. It
 * decodes the answer with countsOf and asks startsNewBase, giving it the shared Previous array. It
 * then takes each bar's rate from the table A value read now and the one held in Previous, writing
 * the new value back. Previous[0] must still hold the last traffic answer's device time when the
 * call starts. The kept Counts and the packet maximum are carried by the caller from one call to
 * the next.
 */
#include "CounterPage.h"

#include <algorithm>

namespace counters {

namespace {

// Reads 8 bytes big-endian at `at`; a word that does not fit in the span reads 0, so a short
// answer or record gives 0 for its missing counters.
uint64_t be64(std::span<const uint8_t> a, size_t at)
{
    if (at + 8 > a.size())
        return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = v << 8 | a[at + i];
    return v;
}

// A difference of two 64-bit counts that did not go back (the caller checked).
uint64_t delta(uint64_t now, int64_t before) { return now - static_cast<uint64_t>(before); }

// The counts of a reading whose table A starts at tableAt.
Counts countsAt(std::span<const uint8_t> bytes, size_t timeAt, size_t tableAt)
{
    Counts c;
    c.time = be64(bytes, timeAt);
    c.start = be64(bytes, tableAt + 8 * kStartTime);
    // counts[0..16] take table A entries 2..18, since kTrafficCounts is 18 − 2 + 1 = 17.
    for (size_t i = 0; i < kTrafficCounts; ++i)
        c.counts[i] = be64(bytes, tableAt + 8 * (kInputPackets + i));
    // Input counters start 546 − 34 = 512 bytes after table A, so for a record (tableAt 0) they
    // are words 64..127 and for an answer bytes 546 on.
    for (size_t i = 0; i < 64; ++i)
        c.counts[kTrafficCounts + i] = be64(bytes, tableAt + (kInputPacketsAt - kTableAAt) + 8 * i);
    return c;
}

// Clamps a 128-bit value to the int64 range.
int64_t saturated(__int128 v)
{
    if (v > INT64_MAX)
        return INT64_MAX;
    if (v < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// rate = difference × scale div dt, kept in 64 bits (a counter that jumped
// by a huge amount saturates instead of overflowing).
int64_t rateOf(uint64_t difference, int64_t scale, int64_t dtMs)
{
    // Example: 5000 packets over 500 ms with scale 1000 give 5000 × 1000 / 500 = 10000 per second;
    // dtMs is never below 1 here, as trafficRates makes sure.
    return saturated(static_cast<__int128>(difference) * scale / dtMs);
}

} // namespace

// Thirteen table A entries from 14 down to 2, then the maximum; trafficRates fills the last bar
// from the kept maximum instead of a counter.
const std::array<TrafficBar, 14> kTrafficBars = {{
    {"IPTV/RTP", 14, 0x80A0F0},
    {"IPTV/UDP", 13, 0xA0B0A0},
    {"IGMP", 12, 0xF0B0F0},
    {"ICMP", 11, 0xF0E0E0},
    {"TCP", 10, 0xFFA080},
    {"UDP", 9, 0xD0D0D0},
    {"ARP", 8, 0x60C020},
    {"IPv6", 7, 0xFF80B0},
    {"IPv4", 6, 0xC0C0C0},
    {"Unicast", 5, 0x40B010},
    {"Multicast", 4, 0x90A090},
    {"Broadcast", 3, 0xF0F020},
    {"Input Packets", 2, 0x80A0F0},
    {"Packets max", -1, 0x80A0D0},
}};

bool isCounterPage(std::span<const uint8_t> answer, uint8_t page)
{
    // kPageSize is 546 + 8 × 64 = 1058 bytes.
    return answer.size() >= kPageSize && answer[22] == 0x0F && answer[23] == page;
}

bool deviceTimeOf(std::span<const uint8_t> answer, uint64_t& ticks)
{
    if (answer.size() < kDeviceTimeAt + 8)
        return false;
    ticks = be64(answer, kDeviceTimeAt);
    return true;
}

uint64_t tableA(std::span<const uint8_t> answer, int k) { return be64(answer, kTableAAt + 8 * static_cast<size_t>(k)); }

uint64_t inputPackets(std::span<const uint8_t> answer, int input)
{
    if (input < 1 || input > 64)
        return 0;
    return be64(answer, kInputPacketsAt + 8 * static_cast<size_t>(input - 1));
}

Counts countsOf(std::span<const uint8_t> answer, uint32_t resets)
{
    Counts c = countsAt(answer, kDeviceTimeAt, kTableAAt);
    c.resets = resets;
    return c;
}

Counts countsOfRecord(std::span<const uint8_t> record) { return countsAt(record, 8, 0); }

bool startsNewBase(const Counts& kept, const Counts& now)
{
    if (now.resets != kept.resets || now.start != kept.start || now.time < kept.time)
        return true;
    // Counts that a shorter reading left at 0 compare equal on both sides, so they never start a
    // new base.
    for (size_t i = 0; i < kCounts; ++i)
        if (now.counts[i] < kept.counts[i])
            return true;
    return false;
}

bool startsNewBase(const Counts& kept, const Counts& now, const Previous& previous)
{
    // previous[0] holds the device time of the last traffic answer; when it is not the kept
    // reading's time, the values in previous belong to another reading.
    return static_cast<uint64_t>(previous[0]) != kept.time || startsNewBase(kept, now);
}

Traffic trafficRates(std::span<const uint8_t> answer, Previous& previous, int64_t packetsMaxBefore, Counts& kept,
                     uint32_t resets)
{
    Traffic t;
    const Counts now = countsOf(answer, resets);
    previous[1] = static_cast<int64_t>(now.time);
    t.newBase = startsNewBase(kept, now, previous);
    kept = now;
    // Equal times count as 1 ms.
    const auto ms = static_cast<int64_t>(delta(static_cast<uint64_t>(previous[1]), previous[0]) / 200000);
    // ms is the tick difference divided by 200000: times 100,000,000 ticks apart give 500 ms. A
    // new base takes 1 ms, because no rate is computed from it.
    t.dtMs = t.newBase ? 1 : std::max<int64_t>(1, ms);
    // From here previous[0] holds this answer's time, which the next call checks against the kept
    // reading.
    previous[0] = previous[1];
    t.packetsMax = packetsMaxBefore;
    t.rxErrors = tableA(answer, kRxErrors);
    t.crcErrors = tableA(answer, kCrcErrors);
    // The rate of counter k since the kept value, which the value read now replaces.
    auto rateSince = [&](int k, int64_t scale) {
        const uint64_t now = tableA(answer, k);
        // On a new base the rate is 0, but previous[k] still takes the value read now, so the next
        // answer is differenced against this one.
        const int64_t rate = t.newBase ? 0 : rateOf(delta(now, previous[static_cast<size_t>(k)]), scale, t.dtMs);
        previous[static_cast<size_t>(k)] = static_cast<int64_t>(now);
        return rate;
    };

    int64_t inputRate = 0;
    // b + 1 stops before Packets max, which has no counter.
    for (size_t b = 0; b + 1 < kTrafficBars.size(); ++b) {
        const int k = kTrafficBars[b].k;
        const int64_t rate = rateSince(k, 1000);
        // The chart takes the low 32 bits of the rate, as a signed value.
        t.bars[b] = static_cast<int32_t>(static_cast<uint32_t>(rate));
        if (k == kInputPackets)
            inputRate = rate;
    }
    // The error entries are shown as totals, not rates; storing them keeps previous holding this
    // whole reading.
    previous[kRxErrors] = static_cast<int64_t>(t.rxErrors);
    previous[kCrcErrors] = static_cast<int64_t>(t.crcErrors);
    // Bytes times 8000 over a millisecond interval give bit/s; 188 × 8000 turns counts of 188-byte
    // transport packets into bit/s.
    t.ipBitRate = rateSince(kIpInputData, 8000);
    t.asiBitRate = rateSince(kAsiInputsData, 188 * 8000);
    // A new base keeps the maximum and leaves axisMax at 0. Example: an input rate of 1000 raises
    // a maximum of 800 to 1000 and sets the axis to 1100.
    if (!t.newBase) {
        t.packetsMax = std::max(packetsMaxBefore, inputRate);
        t.axisMax = saturated(static_cast<__int128>(inputRate) + inputRate / 10);
    }
    t.bars.back() = static_cast<int32_t>(static_cast<uint32_t>(t.packetsMax));
    return t;
}

} // namespace counters
