/*
 * Builds MPEG-2 and DVB PSI/SI sections (PAT, PMT, CAT, NIT, BAT, SDT, EIT, TDT, TOT), their
 * descriptors and transport packets, and reads sections back out of packets. Descriptor builders
 * write a body with ByteWriter and wrap it in descriptor(), which adds tag and length; table
 * builders write a body and pass it to longSection, which prepends the 8-byte header, sets
 * section_length and appends the CRC-32. packetizeSections splits a list of sections into packets
 * with pointer fields, and sectionSpans reverses this, recording which packets each section
 * covered. Times are MJD plus BCD, counted from kMjdOfDeviceDayZero. Oversized lengths and
 * malformed codes throw.
 */
#include "sim/TsSections.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

namespace {

// Lookup table for the MSB-first MPEG-2 CRC-32 with polynomial 0x04C11DB7, filled at compile time;
// entry i is the register after shifting byte i through eight steps.
struct CrcTable {
    std::array<uint32_t, 256> v{};
    constexpr CrcTable()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            // The byte goes into the top eight bits because this CRC shifts left.
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            v[i] = r;
        }
    }
};
constexpr CrcTable kCrcTable;

// Decimal digits packed two to a byte, as the delivery descriptors send them.
uint32_t bcdDigits(std::string_view digits, size_t count)
{
    // The digit count must match the field exactly: "1234" with count 4 gives 0x1234, and "123"
    // throws.
    if (digits.size() != count)
        throw std::invalid_argument("BCD field needs " + std::to_string(count) + " digits");
    uint32_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            throw std::invalid_argument("BCD field holds a non-digit");
        // Each digit takes one nibble, so "12" becomes 0x12.
        v = (v << 4) | static_cast<uint32_t>(c - '0');
    }
    return v;
}

// Only meaningful for 0 to 99: 45 gives 0x45.
uint8_t bcd2(unsigned v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

void languageCode(ByteWriter& w, std::string_view code)
{
    // The three characters are written as raw bytes with no terminator.
    if (code.size() != 3)
        throw std::invalid_argument("language and country codes have three letters");
    w.text(code);
}

// A descriptor of one language or country code and one byte.
Bytes codeAndByte(uint8_t tag, std::string_view code, uint8_t value)
{
    ByteWriter w;
    languageCode(w, code);
    w.u8(value);
    return descriptor(tag, w.data());
}

// Writes a 12-bit length into the low nibble of b[at] and all of b[at + 1], keeping the flags in
// the high nibble of b[at]; throws before writing if the length exceeds limit.
void putLength(Bytes& b, size_t at, size_t length, size_t limit)
{
    if (length > limit)
        throw std::length_error("section longer than its table allows");
    b[at] = static_cast<uint8_t>((b[at] & 0xF0) | ((length >> 8) & 0x0F));
    b[at + 1] = static_cast<uint8_t>(length & 0xFF);
}

// PSI and SI sections are limited to 1021 and 4093 bytes after section_length.
constexpr size_t kMaxPsiSectionLength = 1021;
constexpr size_t kMaxSiSectionLength = 4093;

// Appends the CRC big-endian; running the same CRC over the section including these four bytes
// then yields zero.
void appendCrc(Bytes& section)
{
    uint32_t crc = crc32Mpeg2(section);
    for (int shift = 24; shift >= 0; shift -= 8)
        section.push_back(static_cast<uint8_t>(crc >> shift));
}

// Shared layout of NIT and BAT: a first descriptor loop with its 12-bit length, then a transport
// stream loop length over entries of TSID, ONID and their own descriptor loop. Each openLength12
// reserves two bytes that the matching closeLength12 fills.
Bytes tsLoopTable(const SectionHeader& h, const Bytes& firstLoop, const std::vector<TsLoopEntry>& streams)
{
    ByteWriter w;
    size_t l1 = w.openLength12();
    w.bytes(firstLoop);
    w.closeLength12(l1);
    size_t l2 = w.openLength12();
    for (const auto& ts : streams) {
        w.u16(ts.transportStreamId);
        w.u16(ts.originalNetworkId);
        size_t d = w.openLength12();
        w.bytes(ts.descriptors);
        w.closeLength12(d);
    }
    w.closeLength12(l2);
    // true selects the 4093-byte SI limit and the DVB second header byte.
    return longSection(h, w.data(), true);
}

// A short-form section (TDT, TOT): no syntax, reserved_future_use 1, reserved 11.
Bytes shortSectionHead(uint8_t tableId, uint64_t deviceSeconds)
{
    auto t = mjdUtc(deviceSeconds);
    // The length bytes stay zero here; each caller sets them through putLength.
    return {tableId, 0x70, 0x00, t[0], t[1], t[2], t[3], t[4]};
}

} // namespace

uint32_t crc32Mpeg2(const uint8_t* data, size_t size)
{
    // Register starts at all ones, with no bit reflection and no final inversion. Each step
    // indexes the table with the register's top byte XORed with the next data byte.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ kCrcTable.v[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

void ByteWriter::u16(unsigned v)
{
    // Big-endian: 0x1234 is written as 0x12, 0x34.
    u8(v >> 8);
    u8(v);
}

void ByteWriter::u24(uint32_t v)
{
    u8(v >> 16);
    u16(v & 0xFFFF);
}

void ByteWriter::u32(uint32_t v)
{
    u16(v >> 16);
    u16(v & 0xFFFF);
}

size_t ByteWriter::openLength12(uint8_t highNibble)
{
    // Returns the offset of two placeholder bytes; highNibble goes in their top four bits, and the
    // 12-bit length stays zero until closeLength12.
    size_t at = b_.size();
    u16(static_cast<unsigned>(highNibble & 0x0F) << 12);
    return at;
}

// The length counts only bytes after the two length bytes: opened at offset 10 with size now 17
// gives 5. The cap 0x0FFF is the largest 12-bit value.
void ByteWriter::closeLength12(size_t at) { putLength(b_, at, b_.size() - at - 2, 0x0FFF); }

// ---- Descriptors -----------------------------------------------------------

Bytes descriptor(uint8_t tag, const Bytes& body)
{
    // descriptor_length is one byte. The result is tag, length, body.
    if (body.size() > 255)
        throw std::length_error("descriptor body longer than 255 bytes");
    Bytes d(2 + body.size());
    d[0] = tag;
    d[1] = static_cast<uint8_t>(body.size());
    std::copy(body.begin(), body.end(), d.begin() + 2);
    return d;
}

Bytes caDescriptor(uint16_t caSystemId, uint16_t caPid)
{
    ByteWriter w;
    w.u16(caSystemId);
    // Three reserved bits set to one above the 13-bit CA PID.
    w.u16(0xE000u | (caPid & 0x1FFFu));
    return descriptor(0x09, w.data());
}

Bytes iso639LanguageDescriptor(std::string_view language, uint8_t audioType)
{
    return codeAndByte(0x0A, language, audioType);
}

Bytes maximumBitrateDescriptor(uint32_t bitsPerSecond)
{
    // Units of 400 bit/s, rounded up: 1,000,000 bit/s gives 2500 and 1,000,001 gives 2501. Two
    // reserved bits are set above the 22-bit value.
    uint32_t units = (bitsPerSecond + 399) / 400;
    ByteWriter w;
    w.u24(0xC00000u | (units & 0x3FFFFFu));
    return descriptor(0x0E, w.data());
}

Bytes streamIdentifierDescriptor(uint8_t componentTag) { return descriptor(0x52, {componentTag}); }

Bytes teletextDescriptor(const std::vector<TeletextPage>& pages)
{
    ByteWriter w;
    for (const auto& p : pages) {
        languageCode(w, p.language);
        // teletext_type (5 bits) and magazine number (3 bits) share one byte.
        w.u8(static_cast<unsigned>((p.type & 0x1F) << 3) | (p.magazine & 0x07));
        w.u8(p.page);
    }
    return descriptor(0x56, w.data());
}

Bytes subtitlingDescriptor(const std::vector<SubtitlingEntry>& entries)
{
    ByteWriter w;
    for (const auto& e : entries) {
        languageCode(w, e.language);
        w.u8(e.type);
        w.u16(e.compositionPage);
        w.u16(e.ancillaryPage);
    }
    return descriptor(0x59, w.data());
}

// Name bytes are copied unchanged, without any character-table prefix.
Bytes networkNameDescriptor(std::string_view name) { return descriptor(0x40, Bytes(name.begin(), name.end())); }

Bytes bouquetNameDescriptor(std::string_view name) { return descriptor(0x47, Bytes(name.begin(), name.end())); }

Bytes serviceListDescriptor(const std::vector<ServiceListEntry>& services)
{
    ByteWriter w;
    for (const auto& s : services) {
        w.u16(s.serviceId);
        w.u8(s.serviceType);
    }
    return descriptor(0x41, w.data());
}

Bytes serviceDescriptor(uint8_t serviceType, const Bytes& provider, const Bytes& name)
{
    // Each name has a one-byte length field; descriptor() separately caps the whole body at 255
    // bytes.
    if (provider.size() > 255 || name.size() > 255)
        throw std::length_error("service descriptor name too long");
    ByteWriter w;
    w.u8(serviceType);
    w.u8(static_cast<unsigned>(provider.size()));
    w.bytes(provider);
    w.u8(static_cast<unsigned>(name.size()));
    w.bytes(name);
    return descriptor(0x48, w.data());
}

Bytes satelliteDeliveryDescriptor(const SatelliteDelivery& d)
{
    ByteWriter w;
    // Frequency is 8 BCD digits in 32 bits and orbital position 4 digits in 16 bits.
    w.u32(bcdDigits(d.frequencyDigits, 8));
    w.u16(bcdDigits(d.orbitDigits, 4));
    // Bit 7 east, bits 6-5 polarization, bits 4-3 roll-off (zero unless DVB-S2), bit 2 modulation
    // system, bits 1-0 modulation type.
    w.u8((d.east ? 0x80u : 0u) | ((d.polarization & 3u) << 5) | ((d.dvbS2 ? d.rollOff & 3u : 0u) << 3) |
         (d.dvbS2 ? 0x04u : 0u) | (d.modulation & 3u));
    // Seven symbol-rate digits fill the top 28 bits, and FEC inner takes the last nibble.
    w.u32((bcdDigits(d.symbolRateDigits, 7) << 4) | (d.fecInner & 0x0Fu));
    return descriptor(0x43, w.data());
}

Bytes cableDeliveryDescriptor(const CableDelivery& d)
{
    ByteWriter w;
    w.u32(bcdDigits(d.frequencyDigits, 8));
    // Twelve reserved bits set to one, then the 4-bit outer FEC.
    w.u16(0xFFF0u | (d.fecOuter & 0x0Fu));
    w.u8(d.modulation);
    w.u32((bcdDigits(d.symbolRateDigits, 7) << 4) | (d.fecInner & 0x0Fu));
    return descriptor(0x44, w.data());
}

Bytes terrestrialDeliveryDescriptor(const TerrestrialDelivery& d)
{
    ByteWriter w;
    // Centre frequency is sent in units of 10 Hz: 474,000,000 Hz becomes 47,400,000.
    w.u32(d.centreFrequencyHz / 10);
    // Time slicing and MPE-FEC indicators at 1 say "not used"; two reserved bits.
    w.u8(((d.bandwidth & 7u) << 5) | (d.highPriority ? 0x10u : 0u) | 0x08u | 0x04u | 0x03u);
    w.u8(((d.constellation & 3u) << 6) | ((d.hierarchy & 7u) << 3) | (d.codeRateHp & 7u));
    w.u8(((d.codeRateLp & 7u) << 5) | ((d.guardInterval & 3u) << 3) | ((d.transmissionMode & 3u) << 1) |
         (d.otherFrequency ? 1u : 0u));
    // Four reserved bytes, all ones.
    w.u32(0xFFFFFFFFu);
    return descriptor(0x5A, w.data());
}

Bytes shortEventDescriptor(std::string_view language, const Bytes& name, const Bytes& text)
{
    ByteWriter w;
    languageCode(w, language);
    // Name and text lengths are single bytes and are not checked here; descriptor() throws if the
    // whole body passes 255 bytes.
    w.u8(static_cast<unsigned>(name.size()));
    w.bytes(name);
    w.u8(static_cast<unsigned>(text.size()));
    w.bytes(text);
    return descriptor(0x4D, w.data());
}

Bytes contentDescriptor(const std::vector<uint16_t>& entries)
{
    ByteWriter w;
    for (uint16_t e : entries)
        w.u16(e);
    return descriptor(0x54, w.data());
}

Bytes parentalRatingDescriptor(std::string_view country, uint8_t rating) { return codeAndByte(0x55, country, rating); }

Bytes localTimeOffsetDescriptor(const std::vector<LocalTimeOffset>& entries)
{
    ByteWriter w;
    // Splits minutes into BCD hours and minutes: 90 becomes 0x01, 0x30.
    auto hhmm = [&](uint16_t minutes) {
        w.u8(bcd2(minutes / 60));
        w.u8(bcd2(minutes % 60));
    };
    for (const auto& e : entries) {
        languageCode(w, e.country);
        // Six-bit region id, a reserved bit set to one, then the polarity bit.
        w.u8(static_cast<unsigned>((e.regionId & 0x3F) << 2) | 0x02u | (e.negative ? 1u : 0u));
        hhmm(e.offsetMinutes);
        auto t = mjdUtc(e.timeOfChangeSeconds);
        w.bytes(Bytes(t.begin(), t.end()));
        hhmm(e.nextOffsetMinutes);
    }
    return descriptor(0x58, w.data());
}

// ---- Time ------------------------------------------------------------------

std::array<uint8_t, 5> mjdUtc(uint64_t deviceSeconds)
{
    // Whole days are added to the MJD base, and the remaining seconds become BCD hh:mm:ss. For
    // example, 90,061 s is base + 1 day with 3661 s left, giving 01:01:01.
    uint64_t mjd = kMjdOfDeviceDayZero + deviceSeconds / 86400;
    uint32_t sod = static_cast<uint32_t>(deviceSeconds % 86400);
    // The MJD is sent as 16 bits, high byte first.
    return {static_cast<uint8_t>(mjd >> 8), static_cast<uint8_t>(mjd), bcd2(sod / 3600), bcd2(sod / 60 % 60),
            bcd2(sod % 60)};
}

uint32_t bcdDuration(uint32_t seconds)
{
    // Hours are clamped to 99 because only two BCD digits fit: 7384 s gives 0x020304.
    uint32_t h = std::min<uint32_t>(seconds / 3600, 99);
    return (uint32_t{bcd2(h)} << 16) | (uint32_t{bcd2(seconds / 60 % 60)} << 8) | bcd2(seconds % 60);
}

// ---- Sections --------------------------------------------------------------

Bytes longSection(const SectionHeader& h, const Bytes& body, bool dvbTable)
{
    // Header bytes: table_id; syntax indicator 1 with the private bit set for DVB tables (0xF0) or
    // clear for PSI (0xB0); a length placeholder; the extension; 0xC1 (reserved bits, current_next
    // 1) with the 5-bit version in bits 5-1; section number; last section number.
    const uint8_t head[8] = {h.tableId, static_cast<uint8_t>(dvbTable ? 0xF0 : 0xB0), 0x00,
                             static_cast<uint8_t>(h.extension >> 8), static_cast<uint8_t>(h.extension),
                             static_cast<uint8_t>(0xC1 | ((h.version & 0x1F) << 1)), h.number, h.last};
    Bytes s(sizeof head + body.size());
    std::copy(head, head + sizeof head, s.begin());
    std::copy(body.begin(), body.end(), s.begin() + sizeof head);
    // section_length counts from after the length field through the CRC still to be appended: an
    // 8-byte header plus a 10-byte body gives 18 - 3 + 4 = 19.
    putLength(s, 1, s.size() - 3 + 4, dvbTable ? kMaxSiSectionLength : kMaxPsiSectionLength);
    appendCrc(s);
    return s;
}

Bytes buildPat(uint16_t transportStreamId, uint8_t version, const std::vector<PatEntry>& programs)
{
    ByteWriter w;
    for (const auto& p : programs) {
        w.u16(p.programNumber);
        // Three reserved bits set above each 13-bit PID.
        w.u16(0xE000u | (p.pid & 0x1FFFu));
    }
    return longSection({0x00, transportStreamId, version}, w.data(), false);
}

Bytes buildPmt(uint16_t programNumber, uint8_t version, uint16_t pcrPid, const Bytes& programInfo,
               const std::vector<EsEntry>& streams)
{
    ByteWriter w;
    // The PCR PID comes first, followed by program_info_length and the program descriptors.
    w.u16(0xE000u | (pcrPid & 0x1FFFu));
    size_t pi = w.openLength12();
    w.bytes(programInfo);
    w.closeLength12(pi);
    for (const auto& es : streams) {
        w.u8(es.streamType);
        w.u16(0xE000u | (es.pid & 0x1FFFu));
        size_t ei = w.openLength12();
        w.bytes(es.descriptors);
        w.closeLength12(ei);
    }
    return longSection({0x02, programNumber, version}, w.data(), false);
}

// The CAT has no meaningful extension, so it is set to all ones.
Bytes buildCat(uint8_t version, const Bytes& descriptors) { return longSection({0x01, 0xFFFF, version}, descriptors, false); }

Bytes buildNit(bool actual, const SectionHeader& h, const Bytes& networkDescriptors,
               const std::vector<TsLoopEntry>& streams)
{
    SectionHeader nh = h;
    // 0x40 marks the actual network and 0x41 another network.
    nh.tableId = actual ? 0x40 : 0x41;
    return tsLoopTable(nh, networkDescriptors, streams);
}

Bytes buildBat(const SectionHeader& h, const Bytes& bouquetDescriptors, const std::vector<TsLoopEntry>& streams)
{
    SectionHeader bh = h;
    bh.tableId = 0x4A;
    return tsLoopTable(bh, bouquetDescriptors, streams);
}

Bytes buildSdt(bool actual, const SectionHeader& h, uint16_t originalNetworkId, const std::vector<SdtService>& services)
{
    ByteWriter w;
    w.u16(originalNetworkId);
    // A reserved byte follows original_network_id before the service loop.
    w.u8(0xFF);
    for (const auto& s : services) {
        w.u16(s.serviceId);
        // Six reserved bits set, EIT schedule flag in bit 1 and present/following flag in bit 0.
        w.u8(0xFCu | (s.eitSchedule ? 2u : 0u) | (s.eitPresentFollowing ? 1u : 0u));
        // running_status and free_CA_mode share the top nibble of the descriptor loop length.
        size_t d = w.openLength12(static_cast<uint8_t>(((s.runningStatus & 7u) << 1) | (s.freeCaMode ? 1u : 0u)));
        w.bytes(s.descriptors);
        w.closeLength12(d);
    }
    SectionHeader sh = h;
    sh.tableId = actual ? 0x42 : 0x46;
    return longSection(sh, w.data(), true);
}

Bytes buildEit(const EitHeader& h, const std::vector<EitEvent>& events)
{
    ByteWriter w;
    w.u16(h.transportStreamId);
    w.u16(h.originalNetworkId);
    w.u8(h.segmentLastSectionNumber);
    w.u8(h.lastTableId);
    for (const auto& e : events) {
        w.u16(e.eventId);
        auto t = mjdUtc(e.startSeconds);
        w.bytes(Bytes(t.begin(), t.end()));
        w.u24(bcdDuration(e.durationSeconds));
        // Same top-nibble packing as the SDT service loop.
        size_t d = w.openLength12(static_cast<uint8_t>(((e.runningStatus & 7u) << 1) | (e.freeCaMode ? 1u : 0u)));
        w.bytes(e.descriptors);
        w.closeLength12(d);
    }
    return longSection(h.section, w.data(), true);
}

Bytes buildTdt(uint64_t deviceSeconds)
{
    Bytes s = shortSectionHead(0x70, deviceSeconds);
    // The TDT's section_length is always 5: the UTC time and no CRC.
    putLength(s, 1, 5, 5);
    return s;
}

Bytes buildTot(uint64_t deviceSeconds, const Bytes& descriptors)
{
    ByteWriter w;
    w.bytes(shortSectionHead(0x73, deviceSeconds));
    size_t d = w.openLength12();
    w.bytes(descriptors);
    w.closeLength12(d);
    Bytes s = w.take();
    // The length includes the CRC appended next: 8 header bytes, 2 loop length bytes and 13
    // descriptor bytes give 23 - 3 + 4 = 24.
    putLength(s, 1, s.size() - 3 + 4, kMaxSiSectionLength);
    appendCrc(s);
    return s;
}

// ---- Transport packets -----------------------------------------------------

void writePacketHeader(uint8_t* packet, uint16_t pid, bool unitStart, uint8_t cc)
{
    packet[0] = kSyncByte;
    // payload_unit_start is bit 6, followed by the top five PID bits; the error and priority bits
    // stay zero.
    packet[1] = static_cast<uint8_t>((unitStart ? 0x40 : 0x00) | ((pid >> 8) & 0x1F));
    packet[2] = static_cast<uint8_t>(pid);
    // 0x10 means payload only, not scrambled; the continuity counter wraps in four bits.
    packet[3] = static_cast<uint8_t>(0x10 | (cc & 0x0F));
}

uint16_t packetPid(const uint8_t* packet) { return static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]); }
bool packetUnitStart(const uint8_t* packet) { return (packet[1] & 0x40) != 0; }
bool packetHasPayload(const uint8_t* packet) { return (packet[3] & 0x10) != 0; }
bool packetHasAdaptation(const uint8_t* packet) { return (packet[3] & 0x20) != 0; }
uint8_t packetCc(const uint8_t* packet) { return packet[3] & 0x0F; }
void setPacketCc(uint8_t* packet, uint8_t cc) { packet[3] = static_cast<uint8_t>((packet[3] & 0xF0) | (cc & 0x0F)); }

int payloadOffset(const uint8_t* packet)
{
    // Returning the packet size means the packet has no payload bytes to read.
    if (!packetHasPayload(packet))
        return kTsPacketSize;
    int off = 4;
    // Skips the adaptation_field_length byte and the field it announces.
    if (packetHasAdaptation(packet))
        off += 1 + packet[4];
    // Clamped so that a bad length cannot point past the packet.
    return std::min(off, kTsPacketSize);
}

bool packetDiscontinuity(const uint8_t* p)
{
    // adaptation_field_length is 183 without payload, at most 182 with it (ISO/IEC 13818-1).
    const int length = p[4];
    const bool fits = packetHasPayload(p) ? length <= kTsPacketSize - 6 : length == kTsPacketSize - 5;
    return packetHasAdaptation(p) && length > 0 && fits && (p[5] & 0x80) != 0;
}

std::optional<uint64_t> packetPcr(const uint8_t* p)
{
    // Requires the PCR flag and at least 7 adaptation bytes (flags plus six PCR bytes).
    if (!packetHasAdaptation(p) || p[4] < 7 || (p[5] & 0x10) == 0)
        return std::nullopt;
    // A 33-bit base spans bytes 6 to 10; six reserved bits are skipped before the 9-bit extension,
    // and the result is in 27 MHz ticks.
    const uint64_t base = (uint64_t{p[6]} << 25) | (uint64_t{p[7]} << 17) | (uint64_t{p[8]} << 9) |
                          (uint64_t{p[9]} << 1) | (p[10] >> 7);
    const uint64_t ext = ((p[10] & 0x01u) << 8) | p[11];
    return base * 300 + ext;
}

// Each packet is stuffed with 0xFF. A packet sets payload_unit_start and a pointer field only if a
// new section can begin in it after the rest of the current one; otherwise it carries continuation
// bytes only. The continuity counter advances once per packet from firstCc.
std::vector<TsPacket> packetizeSections(uint16_t pid, const std::vector<Bytes>& sections, uint8_t firstCc)
{
    // A new section's pointer_field, table_id ... last_section_number must fit.
    constexpr size_t kStartRoom = 1 + 8;
    constexpr size_t kPayload = kTsPacketSize - 4;
    std::vector<TsPacket> packets;
    size_t si = 0, off = 0;
    uint8_t cc = firstCc;
    while (si < sections.size()) {
        // tail is the number of bytes of the section in progress still to send; next is the
        // section that would start in this packet.
        size_t tail = off > 0 ? sections[si].size() - off : 0;
        size_t next = off > 0 ? si + 1 : si;
        // Example: a tail of 170 plus 9 is 179, which is within 184, so a new section starts; a
        // tail of 180 does not, and the packet carries only the rest of the section, padded with
        // 0xFF.
        bool start = next < sections.size() && tail + kStartRoom <= kPayload;
        TsPacket p;
        p.fill(0xFF);
        writePacketHeader(p.data(), pid, start, cc++);
        size_t at = 4;
        if (start)
            p[at++] = static_cast<uint8_t>(tail);
        auto copy = [&](size_t sectionIndex, size_t from) {
            const Bytes& s = sections[sectionIndex];
            // Copies as much as fits before the end of the packet.
            size_t n = std::min(s.size() - from, kTsPacketSize - at);
            std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(from), n, p.begin() + static_cast<std::ptrdiff_t>(at));
            at += n;
            return from + n;
        };
        if (tail > 0) {
            off = copy(si, off);
            if (off == sections[si].size()) {
                ++si;
                off = 0;
            }
        }
        // At most one section starts per packet; any room left after a short section stays stuffed
        // with 0xFF.
        if (start) {
            off = copy(si, 0);
            if (off == sections[si].size()) {
                ++si;
                off = 0;
            }
        }
        packets.push_back(p);
    }
    return packets;
}

uint32_t mipTps(uint8_t constellation, uint8_t hierarchy, uint8_t codeRate, uint8_t guard, uint8_t mode,
                uint8_t bandwidth, bool priority)
{
    return (uint32_t{constellation & 3u} << 30) | (uint32_t{hierarchy & 7u} << 27) | (uint32_t{codeRate & 7u} << 24) |
           (uint32_t{guard & 3u} << 22) | (uint32_t{mode & 3u} << 20) | (uint32_t{bandwidth & 3u} << 18) |
           (priority ? 1u << 17 : 0u) | 0x7FFFu;
}

TsPacket buildMipPacket(const MipFields& f, uint8_t cc)
{
    TsPacket p;
    p.fill(0xFF);
    writePacketHeader(p.data(), kMipPid, true, cc);
    p[1] |= 0x20; // transport_priority 1, as SFN adapters send it
    ByteWriter w;
    w.u8(0x00); // synchronization_id: SFN synchronization
    w.u8(0);    // section_length, set below
    w.u16(f.pointer);
    w.u16((f.periodic ? 0x8000u : 0u) | 0x7FFFu);
    w.u24(f.syncTimeStamp & 0xFFFFFFu);
    w.u24(f.maximumDelay & 0xFFFFFFu);
    w.u32(f.tps);
    w.u8(0); // individual_addressing_length
    Bytes body = w.take();
    body[1] = static_cast<uint8_t>(body.size() - 2 + 4);
    std::copy(body.begin(), body.end(), p.begin() + 4);
    size_t end = 4 + body.size();
    uint32_t crc = crc32Mpeg2(p.data(), end);
    for (int i = 0; i < 4; ++i)
        p[end + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return p;
}

// Reassembles sections from packets of one PID in order, recording the first and last packet index
// of each. A section cut short by a unit start or by the end of the list stays incomplete.
std::vector<SectionSpan> sectionSpans(const std::vector<const uint8_t*>& packets)
{
    std::vector<SectionSpan> spans;
    bool open = false;
    // Total size is 3 plus the 12-bit section_length.
    auto totalOf = [](const Bytes& b) { return 3 + (((b[1] & 0x0Fu) << 8) | b[2]); };
    // Appends payload bytes to the open section, closes it once complete,
    // and returns how many bytes it took.
    auto take = [&](size_t i, const uint8_t* data, size_t n) {
        size_t used = 0;
        while (open && used < n) {
            SectionSpan& s = spans.back();
            s.lastPacket = i;
            // First gathers the three bytes that hold the length, then up to the section's end.
            size_t want = s.bytes.size() < 3 ? 3 - s.bytes.size() : totalOf(s.bytes) - s.bytes.size();
            size_t k = std::min(n - used, want);
            s.bytes.insert(s.bytes.end(), data + used, data + used + k);
            used += k;
            if (s.bytes.size() >= 3 && s.bytes.size() == totalOf(s.bytes)) {
                s.complete = true;
                open = false;
            }
        }
        return used;
    };
    for (size_t i = 0; i < packets.size(); ++i) {
        const uint8_t* p = packets[i];
        int off = payloadOffset(p);
        // Packets without payload are skipped.
        if (off >= kTsPacketSize)
            continue;
        const uint8_t* payload = p + off;
        size_t n = static_cast<size_t>(kTsPacketSize - off);
        if (!packetUnitStart(p)) {
            // A continuation packet feeds the open section and is ignored if none is open.
            take(i, payload, n);
            continue;
        }
        size_t pointer = payload[0];
        // A pointer beyond the payload abandons the open section and skips the packet.
        if (1 + pointer > n) {
            open = false;
            continue;
        }
        // Bytes before the pointer finish the previous section; if it is still open after them, it
        // is left incomplete.
        take(i, payload + 1, pointer);
        open = false;
        size_t pos = 1 + pointer;
        // 0xFF where a table_id would be marks stuffing; new sections start until it is reached.
        while (pos < n && payload[pos] != 0xFF) {
            spans.push_back({i, i, {}, false});
            open = true;
            pos += take(i, payload + pos, n - pos);
        }
    }
    return spans;
}

std::vector<Bytes> sectionsOfPackets(const std::vector<const uint8_t*>& packets)
{
    std::vector<Bytes> out;
    // Incomplete spans are dropped.
    for (auto& s : sectionSpans(packets))
        if (s.complete)
            out.push_back(std::move(s.bytes));
    return out;
}

} // namespace sim
