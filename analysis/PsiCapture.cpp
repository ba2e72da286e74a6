#include "PsiCapture.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "analysis/TsPacket.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

namespace {

using namespace psi;

// ---- unpacking -------------------------------------------------------------

int64_t readStampBE(const uint8_t* at)
{
    uint64_t v = 0;
    for (int b = 0; b < 8; ++b)
        v = v << 8 | at[b];
    return static_cast<int64_t>(v);
}

// The ring's oldest record of a slot's 32 records: the smallest stamp, the lower record on a tie.
int oldestRecord(const uint8_t* slot)
{
    int oldest = 0;
    int64_t best = readStampBE(slot + kStampInRecord);
    for (int r = 1; r < kSlotPackets; ++r) {
        const int64_t t = readStampBE(slot + r * kRecordSize + kStampInRecord);
        if (t < best) {
            best = t;
            oldest = r;
        }
    }
    return oldest;
}

void unpackSlot(std::span<const uint8_t> capture, int slot, MemStream& sample, MemStream& info)
{
    const uint8_t* records = capture.data() + slot * kSlotRecordBytes;
    const int oldest = oldestRecord(records);
    int64_t packetPos = slot * kSlotBytes;
    int64_t infoPos = static_cast<int64_t>(slot) * kSlotPackets * kTrailerSize;
    for (int n = 0; n < kSlotPackets; ++n) {
        const uint8_t* record = records + ((oldest + n) % kSlotPackets) * kRecordSize;
        std::copy_n(record, kPacketSize, sample.data() + packetPos);
        std::copy_n(record + kPacketSize, kTrailerSize, info.data() + infoPos);
        sample.data()[packetPos] = kSyncByte;
        packetPos += kPacketSize;
        infoPos += kTrailerSize;
    }
}

void clearSlot(int slot, MemStream& sample, MemStream& info)
{
    std::fill_n(sample.data() + slot * kSlotBytes, kSlotBytes, uint8_t{0});
    std::fill_n(info.data() + static_cast<int64_t>(slot) * kSlotPackets * kTrailerSize, kSlotPackets * kTrailerSize, uint8_t{0});
}

void ensureSize(MemStream& s, int64_t n)
{
    if (s.size() < n)
        s.setSize(n);
}

// Stamps of each slot relative to the slot's first packet, signed 64-bit little-endian.
void writeArrivalTimes(const MemStream& info, MemStream& times)
{
    ensureSize(times, kCapturePackets * 8);
    for (int slot = 0; slot < kSlots; ++slot) {
        const int first = slot * kSlotPackets;
        const uint64_t t0 = info.u64be(first * kTrailerSize + kStampInTrailer);
        for (int j = 0; j < kSlotPackets; ++j) {
            const uint64_t t = info.u64be((first + j) * kTrailerSize + kStampInTrailer);
            const uint64_t delta = t - t0;
            uint8_t* dst = times.data() + (first + j) * 8;
            for (int b = 0; b < 8; ++b)
                dst[b] = static_cast<uint8_t>(delta >> (8 * b));
        }
    }
}

// ---- section assembly ------------------------------------------------------

// Packets at first, first+188, ... below last; a packet outside the stream reads as zeros.
class SlotPackets {
public:
    SlotPackets(const MemStream& sample, int64_t first, int64_t last)
        : sample_(sample), first_(first),
          count_(last > first ? static_cast<size_t>((last - first + kPacketSize - 1) / kPacketSize) : 0)
    {
    }
    size_t count() const { return count_; }
    int64_t offset(size_t i) const { return first_ + static_cast<int64_t>(i) * kPacketSize; }
    TsPacket packet(size_t i) const { return TsPacket::at(sample_, offset(i)); }

private:
    const MemStream& sample_;
    int64_t first_;
    size_t count_;
};

// A section that begins in packet `packet` of the slot, with its first 8 bytes
// gathered from that packet and, when they run on, from the packets behind it.
struct SectionStart {
    size_t packet = 0;
    int pointerField = 0;
    std::span<const uint8_t> inPacket; // from table_id to the end of the start packet
    std::array<uint8_t, TsPacket::kSectionHeadSize> head{};
};

// A section whose section_syntax_indicator is 0 (TDT, TOT) carries no version,
// current_next_indicator or section numbers behind its length (a TDT has its UTC
// time there): it is always current and the only section of its table.
bool isLongForm(const SectionStart& s) { return (s.head[1] & 0x80) != 0; }
uint8_t sectionNumberOf(const SectionStart& s) { return isLongForm(s) ? s.head[6] : 0; }
bool isCurrent(const SectionStart& s) { return !isLongForm(s) || (s.head[5] & 0x01) != 0; }
int sectionLengthOf(const SectionStart& s) { return (s.head[1] & 0x0F) << 8 | s.head[2]; }
uint8_t lastSectionNumberOf(const SectionStart& s) { return isLongForm(s) ? s.head[7] : 0; }

// Fills `out` with the bytes of a section from table_id on: the rest of its start
// packet, then the payloads of the packets that follow it in the slot, never
// from behind the slot. Returns how many bytes the slot held.
size_t readSection(const SlotPackets& packets, size_t packet, std::span<const uint8_t> inPacket,
                   std::span<uint8_t> out)
{
    size_t n = std::min(out.size(), inPacket.size());
    std::copy_n(inPacket.begin(), n, out.begin());
    for (size_t i = packet + 1; n < out.size() && i < packets.count(); ++i) {
        const TsPacket p = packets.packet(i);
        const auto data = p.continuationData();
        const size_t take = std::min(out.size() - n, data.size());
        std::copy_n(data.begin(), take, out.begin() + static_cast<std::ptrdiff_t>(n));
        n += take;
    }
    return n;
}

// The start of a section whose head the slot holds in full.
std::optional<SectionStart> startOf(const SlotPackets& packets, size_t packet, const TsPacket::SectionHead& at)
{
    SectionStart s{packet, at.pointerField, at.section, {}};
    if (readSection(packets, packet, at.section, s.head) < s.head.size())
        return std::nullopt;
    return s;
}

// The first section start of the slot, in stream order, that `wanted` accepts.
template <class Wanted> std::optional<SectionStart> findStart(const SlotPackets& packets, Wanted wanted)
{
    for (size_t i = 0; i < packets.count(); ++i) {
        const TsPacket p = packets.packet(i);
        for (auto at = p.sectionStart(); at; at = p.sectionAfter(*at)) {
            const auto start = startOf(packets, i, *at);
            if (start && wanted(*start))
                return start;
        }
    }
    return std::nullopt;
}

struct Assembly {
    SectionStart start;
    int length = 0;
    std::vector<uint8_t> bytes; // from table_id on, as far as the slot holds the section
};

// The first start of section s; a section cut off by the slot end keeps what the slot holds.
std::optional<Assembly> assembleSection(const SlotPackets& packets, int s)
{
    const auto start = findStart(packets, [s](const SectionStart& st) {
        return sectionNumberOf(st) == s && isCurrent(st) && sectionLengthOf(st) <= image::kMaxSectionLength;
    });
    if (!start)
        return std::nullopt;
    Assembly a{*start, sectionLengthOf(*start), {}};
    a.bytes.resize(3 + static_cast<size_t>(a.length));
    a.bytes.resize(readSection(packets, start->packet, start->inPacket, a.bytes));
    return a;
}

void writeSection(MemStream& img, int s, const Assembly& a)
{
    const uint32_t word = image::kFound | static_cast<uint32_t>(a.start.pointerField) << 16 |
                          static_cast<uint32_t>(a.length);
    img.putU32le(image::kSectionWordsAt + 4 * s, word);
    img.seek(image::kSectionHeadsAt + 4 * s);
    img.write(a.start.head.data(), 4);
    img.seek(image::kPlacesAt + image::kPlaceSize * s);
    img.write(a.bytes.data() + 3, static_cast<int64_t>(a.bytes.size()) - 3);
}

} // namespace

void UnpackPsiSample(std::span<const uint8_t> capture, const PsiSampleStreams& out)
{
    const int slots = static_cast<int>(std::min<size_t>(capture.size() / kSlotRecordBytes, kSlots));
    ensureSize(out.sample, kCaptureSampleBytes);
    ensureSize(out.info, kCapturePackets * kTrailerSize);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (slot < slots)
            unpackSlot(capture, slot, out.sample, out.info);
        else
            clearSlot(slot, out.sample, out.info);
    }
    out.sample.seek(slots * kSlotBytes);
    out.info.seek(static_cast<int64_t>(slots) * kSlotPackets * kTrailerSize);

    out.copy.seek(0);
    out.copy.write(std::as_const(out.sample).data(), kCaptureSampleBytes);
    writeArrivalTimes(out.info, out.arrivalTimes);
}

void UnpackPsiSample(TKXnet& k)
{
    const int64_t length = std::clamp<int64_t>(k.PsiCapture.position(), 0, k.PsiCapture.size());
    const std::span<const uint8_t> capture(std::as_const(k.PsiCapture).data(), static_cast<size_t>(length));
    UnpackPsiSample(capture, {k.PsiSample, k.PsiSampleInfo, k.PsiSampleCopy, k.PsiArrivalTimes});
}

int CaptureInput(const TKXnet& k) { return isDeviceInput(k.PsiCaptureInput) ? k.PsiCaptureInput : k.Channel; }

void ResetSectionImage(MemStream& img, int32_t value)
{
    img.setSize(image::kResetSize);
    StreamZeroFill(img);
    StreamWriteInt(image::kSizeAt, static_cast<int32_t>(image::kResetSize), img);
    StreamWriteInt(image::kValueAt, value, img);
    StreamWriteInt(image::kBodySizeAt, static_cast<int32_t>(image::kResetBodySize), img);
}

void AssembleSections(const MemStream& sample, MemStream& img, int64_t first, int32_t value, int64_t last)
{
    ResetSectionImage(img, value);
    const SlotPackets packets(sample, first, last);

    const auto firstCurrent = findStart(packets, isCurrent);
    if (!firstCurrent) {
        img.putU32le(image::kStatusAt, image::kNoSectionStart);
        return;
    }
    img.putU32le(image::kLastSectionAt, image::kFound | lastSectionNumberOf(*firstCurrent));
    img.seek(image::kPacketHeaderAt);
    img.write(packets.packet(firstCurrent->packet).bytes().data(), 4);

    const int last_section = lastSectionNumberOf(*firstCurrent);
    int found = 0;
    int highest = -1;
    for (int s = 0; s <= last_section; ++s) {
        if (auto a = assembleSection(packets, s)) {
            writeSection(img, s, *a);
            ++found;
            highest = s;
        }
    }
    img.putU32le(image::kStatusAt, found == last_section + 1 ? image::kAllFound : image::kSectionMissing);
    // The size reaches the highest section found, so a missing middle section hides none behind it.
    const int64_t size = image::kEmptySize + image::kPlaceSize * (highest + 1);
    img.setSize(size);
    img.putU32le(image::kSizeAt, static_cast<uint32_t>(size));
    img.putU32le(image::kBodySizeAt, static_cast<uint32_t>(size - 4096));
}

void MeasureRepetitionTime(const MemStream& sample, const MemStream& info, int64_t first, std::string& dateText,
                           int64_t& ms, int64_t last)
{
    dateText.clear();
    ms = -1;
    const SlotPackets packets(sample, first, last);
    // Only the first section start of each packet counts, with the head it gathers.
    auto headInPacket = [&packets](size_t i) -> std::optional<SectionStart> {
        const TsPacket p = packets.packet(i);
        const auto at = p.sectionStart();
        return at ? startOf(packets, i, *at) : std::nullopt;
    };
    std::optional<SectionStart> reference;
    for (size_t i = 0; i < packets.count() && !reference; ++i)
        reference = headInPacket(i);
    if (!reference)
        return;
    for (size_t i = reference->packet + 1; i < packets.count(); ++i) {
        const auto start = headInPacket(i);
        if (!start || start->head != reference->head)
            continue;
        const int64_t i1 = packets.offset(reference->packet) / kPacketSize;
        const int64_t i2 = packets.offset(i) / kPacketSize;
        const int64_t t1 = static_cast<int64_t>(info.u64be(i1 * kTrailerSize + kStampInTrailer));
        const int64_t t2 = static_cast<int64_t>(info.u64be(i2 * kTrailerSize + kStampInTrailer));
        FormatCounterDateTime(0, i1 * kTrailerSize + kStampInTrailer, dateText, info);
        ms = static_cast<int64_t>(static_cast<uint64_t>(t2) - static_cast<uint64_t>(t1)) / kTicksPerMs;
        return;
    }
}

AssembledSection SectionOfImage(const MemStream& img, int s)
{
    AssembledSection a;
    if (s < 0 || s >= image::kMaxSections)
        return a;
    const uint32_t word = img.u32le(image::kSectionWordsAt + 4 * s);
    a.found = (word & image::kFound) != 0;
    a.pointerField = static_cast<int>((word >> 16) & 0xFF);
    a.sectionLength = static_cast<int>(word & 0x3FF);
    a.bytes = img.bytes(image::kSectionHeadsAt + 4 * s, 3);
    a.bytes.resize(3);
    auto body = img.bytes(image::kPlacesAt + image::kPlaceSize * s, a.sectionLength);
    a.bytes.insert(a.bytes.end(), body.begin(), body.end());
    a.bytes.resize(3 + static_cast<size_t>(a.sectionLength));
    return a;
}

int SectionCountOfImage(const MemStream& img)
{
    const uint32_t word = img.u32le(image::kLastSectionAt);
    return (word & image::kFound) ? static_cast<int>(word & 0xFF) + 1 : 0;
}

uint32_t ImageStatus(const MemStream& img) { return img.u32le(image::kStatusAt); }

bool ImageHoldsPmt(const MemStream& img)
{
    constexpr uint8_t kPmtTableId = 0x02;
    for (int s = 0; s < SectionCountOfImage(img); ++s)
        if (img.u32le(image::kSectionWordsAt + 4 * s) & image::kFound)
            return img.byteAt(image::kSectionHeadsAt + 4 * s) == kPmtTableId;
    return false;
}
