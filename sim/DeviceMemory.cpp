// Memory pages of the device: PID data, PSI capture, PCR and arrival time
// rings and the packet collector rings, each built on demand from the
// inputs' streams and the time since the area was last erased.

#include <algorithm>
#include <cstring>

#include "sim/Clock.h"
#include "sim/Device.h"
#include "sim/InputProfile.h"
#include "sim/PlainStream.h"

namespace sim {

namespace {

constexpr size_t kMemoryAnswerSize = 1062;
constexpr size_t kPageDataOffset = 38;
constexpr int kPageSize = 1024;
constexpr int kRingSlots = 8192;
constexpr int kTimeRecordSize = 16;
constexpr int kCollectorCapacity = 8192 * 4;
// An erased PSI capture page stays empty this long while the inputs are measured.
constexpr int64_t kCaptureRefillTicks = kTicksPerSecond;

// The move of a PCR record's arrival stamp: whole ticks within +-jitterNs,
// drawn from the input and the record number alone, so that every read of
// a record gives the same stamp.
int64_t jitterTicks(int input, uint64_t record, int jitterNs)
{
    const int64_t reach = jitterNs / 5;
    if (reach <= 0)
        return 0;
    uint64_t h = (static_cast<uint64_t>(input) << 48 ^ record) + 0x9E3779B97F4A7C15ULL;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    h ^= h >> 31;
    return static_cast<int64_t>(h % static_cast<uint64_t>(2 * reach + 1)) - reach;
}

// The newest record index that lies in ring slot `slot` after `written` records, or -1.
int64_t recordInSlot(int64_t slot, int64_t written, int64_t slots)
{
    if (slot >= written)
        return -1;
    return slot + slots * ((written - 1 - slot) / slots);
}

} // namespace

Device::Place Device::locate(uint32_t page)
{
    struct Layout {
        Area area;
        uint32_t first;
        uint32_t pagesPerUnit;
        uint32_t units;
    };
    static const Layout layouts[] = {
        {Area::PidData, 0x0000, 256, 64},       {Area::PsiCapture, 0x4000, 1024, 64},
        {Area::PcrRing, kPcrRingFirstPage, kRingPages, 64}, {Area::ArrivalRing, kArrivalRingFirstPage, kRingPages, 64},
        {Area::CollectorRing, 0x18000, 8192, 4},
    };
    for (const Layout& l : layouts) {
        if (page < l.first || page >= l.first + l.pagesPerUnit * l.units)
            continue;
        const uint32_t unit = (page - l.first) / l.pagesPerUnit;
        return {l.area, static_cast<int>(unit + 1), l.first + unit * l.pagesPerUnit, (page - l.first) % l.pagesPerUnit};
    }
    return {};
}

// Head, a 16-byte page header (page number, zero, the device clock) and the 1024 data bytes.
Bytes Device::memoryAnswer(uint32_t page)
{
    Bytes a = answerHead(kMemoryAnswerSize, 0, 0, 0, 0);
    put32(a.data() + 22, page);
    put64(a.data() + 30, deviceClock(now_));
    uint8_t* out = a.data() + kPageDataOffset;
    const Place at = locate(page);
    switch (at.area) {
    case Area::PidData:
        fillPidPage(at, page, out);
        break;
    case Area::PsiCapture:
        fillPsiPage(at, page, out);
        break;
    case Area::PcrRing:
        fillPcrPage(at, out);
        break;
    case Area::ArrivalRing:
        fillArrivalPage(at, out);
        break;
    case Area::CollectorRing:
        fillCollectorPage(at, out);
        break;
    case Area::Outside:
        break;
    }
    return a;
}

// Page b of an input holds the 32-byte entries of PIDs 32b .. 32b + 31,
// counted from the page's erase; a PID not seen since has a zero entry.
void Device::fillPidPage(const Place& at, uint32_t page, uint8_t* out) const
{
    // Times keep bits 16..47 of the device clock.
    auto timeBits = [](uint64_t ticks) { return (ticks >> 16) & 0xFFFFFFFF; };
    for (int e = 0; e < 32; ++e) {
        const auto pid = static_cast<uint16_t>(at.offset * 32 + static_cast<uint32_t>(e));
        const PidCounts c = pidCountsSince(at.unit, pid, pageErasedAt(page));
        if (c.packets == 0)
            continue;
        uint8_t* entry = out + 32 * e;
        put64(entry, c.packets);
        put64(entry + 8, uint64_t{c.lastCc & 0x0Fu} << 60 | (c.ccErrors & 0x0FFFFFFF) << 32 |
                             (c.teiPackets & 0xFFFF) << 16);
        put64(entry + 16, (c.lastErrorAt ? timeBits(c.lastErrorAt) : 0) << 32 |
                              ((c.largestDistance >> 16) & 0xFFFFFFFF));
        put64(entry + 24, (c.scrambledSeen ? uint64_t{1} << 63 : 0) | (c.pcrSeen ? uint64_t{1} << 62 : 0) |
                              (c.scrambledNow ? uint64_t{1} << 61 : 0) | (c.priority ? uint64_t{1} << 60 : 0) |
                              (c.crcErrors & 0xFFFFFF) << 32 | timeBits(c.lastPacketAt));
    }
}

// One time record per PCR-carrying packet of the input since the ring's
// erase: the arrival stamp with the input's packet number, and PID, PCR
// base and extension.
void Device::fillPcrPage(const Place& at, uint8_t* out) const
{
    const PartCounts records = pcrRecords(at.unit, ringErasedAt(at.first));
    const auto written = static_cast<int64_t>(records.total);
    for (int j = 0; j < kPageSize / kTimeRecordSize; ++j) {
        const int64_t i = recordInSlot(at.offset * 64 + j, written, kRingSlots);
        if (i < 0)
            continue;
        auto k = static_cast<uint64_t>(i);
        const Part& part = records.parts[records.find(k)];
        const PcrPacket p = model_->pcrPacketAfter(at.unit, clockAt(part.from), k);
        const int64_t jitter = jitterTicks(at.unit, static_cast<uint64_t>(i), config_.pcrJitterNs);
        const uint64_t stamp = p.arrival + static_cast<uint64_t>(jitter);
        uint8_t* rec = out + kTimeRecordSize * j;
        put64(rec, (p.packetNumber & 0xFFFFFF) << 40 | (stamp & 0xFFFFFFFFFFULL));
        put64(rec + 8, uint64_t{p.pid} << 48 | (p.pcr / 300 & 0x1FFFFFFFFULL) << 9 | p.pcr % 300);
    }
}

// One time record per packet of the input, as the PCR ring's: the arrival
// stamp with the input's packet number. An IP input's packets come seven to
// a datagram: the device stamps them 1 us apart from the datagram's first.
// With a pause set, each second's packets arrive packed into its start and
// the input is silent for the pause at its end (no stamp ever lies ahead of
// the packet counts); the jitter then moves every stamp on its own.
void Device::fillArrivalPage(const Place& at, uint8_t* out) const
{
    const PartCounts records = arrivalRecords(at.unit, ringErasedAt(at.first));
    const auto written = static_cast<int64_t>(records.total);
    const bool ip = at.unit < kFirstAsiInput;
    const auto second = static_cast<uint64_t>(kTicksPerSecond);
    const uint64_t gap = static_cast<uint64_t>(config_.arrivalGapMs) * static_cast<uint64_t>(kTicksPerMs);
    for (int j = 0; j < kPageSize / kTimeRecordSize; ++j) {
        const int64_t r = recordInSlot(at.offset * 64 + j, written, kRingSlots);
        if (r < 0)
            continue;
        uint64_t k = static_cast<uint64_t>(r);
        const uint64_t from = clockAt(records.parts[records.find(k)].from);
        const uint64_t inDatagram = ip ? k % kPacketsPerDatagram : 0;
        const ArrivingPacket p = model_->packetAfter(at.unit, from, k);
        uint64_t t = model_->packetAfter(at.unit, from, k - inDatagram).arrival + inDatagram * 200;
        if (gap > 0) {
            const uint64_t start = t - t % second;
            t = start + static_cast<uint64_t>(static_cast<unsigned __int128>(t - start) * (second - gap) / second);
        }
        t += static_cast<uint64_t>(jitterTicks(at.unit + kInputs, static_cast<uint64_t>(r), config_.arrivalJitterNs));
        put64(out + kTimeRecordSize * j, (p.packetNumber & 0xFFFFFF) << 40 | (t & 0xFFFFFFFFFFULL));
    }
}

// Four packet records per page: the packets of the collector's PID (or of
// all PIDs) from its start, up to the ring's end, or round it in ring mode.
void Device::fillCollectorPage(const Place& at, uint8_t* out) const
{
    const Collector& c = st_.collectors[static_cast<size_t>(at.unit - 1)];
    if (!c.everStarted)
        return;
    const int input = (c.channelByte & 0x3F) + 1;
    const InputProfile& prof = inputProfile(input);
    const bool allPids = c.pidHigh & 0x80;
    const bool ring = c.pidHigh & 0x40;
    const auto pid = static_cast<uint16_t>((c.pidHigh & 0x1F) << 8 | c.pidLow);
    const PidStream* single = prof.find(pid);
    const int64_t rate = allPids ? prof.packetsPerSecond : single ? single->packetsPerSecond : 0;
    const int64_t since = std::max(c.startedAt, ringErasedAt(at.first));
    const int64_t until = c.running ? measuredUntil() : std::min(c.stoppedAt, measuredUntil());
    // A model that keeps the input's packets gives the collector those packets themselves.
    const int wanted = allPids ? -1 : pid;
    if (const auto kept = model_->collectedBetween(input, wanted, clockAt(since), clockAt(std::max(since, until)))) {
        int64_t count = static_cast<int64_t>(*kept);
        if (!ring)
            count = std::min<int64_t>(count, kCollectorCapacity);
        for (int j = 0; j < kPageSize / kPacketRecordSize; ++j) {
            const int64_t i = recordInSlot(at.offset * 4 + j, count, kCollectorCapacity);
            uint8_t* rec = out + kPacketRecordSize * j;
            uint64_t arrival = 0;
            if (i < 0 || !model_->collectedPacket(input, wanted, clockAt(since), static_cast<uint64_t>(i), rec, arrival))
                continue;
            // The device keeps the input number where the sync byte was, and the arrival stamp.
            rec[0] = static_cast<uint8_t>((input - 1) & 0x3F);
            put64(rec + kRecordStampOffset, arrival);
        }
        return;
    }
    const PartCounts records = countAtRate(streamParts(input, since, until), rate);
    auto written = static_cast<int64_t>(records.total);
    if (!ring)
        written = std::min<int64_t>(written, kCollectorCapacity);
    for (int j = 0; j < kPageSize / kPacketRecordSize; ++j) {
        const int64_t i = recordInSlot(at.offset * 4 + j, written, kCollectorCapacity);
        if (i < 0)
            continue;
        uint16_t recordPid = pid;
        int64_t occurrence = i;
        if (allPids) {
            const auto pos = static_cast<size_t>(i % rate);
            recordPid = prof.schedulePid[pos];
            occurrence = (i / rate) * prof.find(recordPid)->packetsPerSecond + prof.scheduleOccurrence[pos];
        }
        auto k = static_cast<uint64_t>(i);
        const int64_t partFrom = records.parts[records.find(k)].from;
        const int64_t t = partFrom + static_cast<int64_t>(k) * kTicksPerSecond / rate;
        const int64_t lost = ccDamaged(input) ? occurrence / 500 : 0;
        bool unitStart = false;
        const Bytes payload = plainPayload(input, recordPid, static_cast<uint64_t>(occurrence), clockAt(t), unitStart);
        const PacketHead head{input, recordPid, unitStart, static_cast<uint8_t>((occurrence + lost) & 0x0F)};
        uint8_t* rec = out + kPacketRecordSize * j;
        writePacketRecord(rec, head, payload, clockAt(t));
        damagePlainHeader(rec, input, recordPid, static_cast<uint64_t>(occurrence), damage(input));
    }
}

// The 1 MB capture of an input comes from the stream model; it is built
// once and kept while a read runs (pages asked within a second of each
// other, capture words unchanged, nothing erased).
void Device::fillPsiPage(const Place& at, uint32_t page, uint8_t* out)
{
    const int64_t erasedAt = pageErasedAt(page);
    if (erasedAt > poweredAt_ && measuredUntil() - erasedAt < kCaptureRefillTicks)
        return;
    // The capture holds what the input's stream brought up to its last part since the erase.
    const std::vector<Part> parts = streamParts(at.unit, erasedAt);
    if (parts.empty())
        return;
    auto& cache = psiCache_[static_cast<size_t>(at.unit - 1)];
    const auto& words = st_.psiConfig[static_cast<size_t>(at.unit - 1)];
    if (!cache || cache->words != words || now_ - cache->lastUse > kTicksPerSecond) {
        cache = std::make_unique<PsiCache>();
        cache->words = words;
        cache->data.assign(kPsiCaptureSize, 0);
        model_->fillPsiCapture(at.unit, words, clockAt(parts.back().until), cache->data.data());
    }
    cache->lastUse = now_;
    std::memcpy(out, cache->data.data() + size_t{at.offset} * kPageSize, kPageSize);
}

} // namespace sim
