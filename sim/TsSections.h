#pragma once
// PSI/SI sections and transport packets as the simulated device's inputs
// carry them: tables, descriptors, the SFN mega-frame initialization packet,
// and the packetization of sections into 188-byte transport packets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Clock.h"

namespace sim {

using Bytes = std::vector<uint8_t>;

constexpr int kTsPacketSize = 188;
using TsPacket = std::array<uint8_t, kTsPacketSize>;

constexpr uint8_t kSyncByte = 0x47;
constexpr uint16_t kNullPid = 0x1FFF;

// CRC-32 of MPEG-2 sections: polynomial 0x04C11DB7, register preset to all
// ones, most significant bit first, no final inversion. Over a whole section
// including its CRC_32 field it yields 0.
uint32_t crc32Mpeg2(const uint8_t* data, size_t size);
inline uint32_t crc32Mpeg2(const Bytes& b) { return crc32Mpeg2(b.data(), b.size()); }

// Big-endian byte builder with length fields that are patched once the
// bytes they count are written.
class ByteWriter {
public:
    void u8(unsigned v) { b_.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v);
    void u24(uint32_t v);
    void u32(uint32_t v);
    void bytes(const Bytes& v) { b_.insert(b_.end(), v.begin(), v.end()); }
    void text(std::string_view s) { b_.insert(b_.end(), s.begin(), s.end()); }
    // A 12-bit loop length below four high bits (usually the reserved 1111).
    size_t openLength12(uint8_t highNibble = 0xF);
    void closeLength12(size_t at);
    size_t size() const { return b_.size(); }
    const Bytes& data() const { return b_; }
    Bytes take() { return std::move(b_); }

private:
    Bytes b_;
};

// ---- Descriptors -----------------------------------------------------------

Bytes descriptor(uint8_t tag, const Bytes& body);
Bytes caDescriptor(uint16_t caSystemId, uint16_t caPid);
Bytes iso639LanguageDescriptor(std::string_view language, uint8_t audioType);
// maximum_bitrate counts units of 50 bytes per second.
Bytes maximumBitrateDescriptor(uint32_t bitsPerSecond);
Bytes streamIdentifierDescriptor(uint8_t componentTag);

struct TeletextPage {
    std::string language; // three letters
    uint8_t type;         // 1 initial page, 2 subtitle page ...
    uint8_t magazine;     // 1..8 (8 is sent as 0)
    uint8_t page;         // BCD page number within the magazine
};
Bytes teletextDescriptor(const std::vector<TeletextPage>& pages);

struct SubtitlingEntry {
    std::string language;
    uint8_t type;
    uint16_t compositionPage;
    uint16_t ancillaryPage;
};
Bytes subtitlingDescriptor(const std::vector<SubtitlingEntry>& entries);

Bytes networkNameDescriptor(std::string_view name);
Bytes bouquetNameDescriptor(std::string_view name);
struct ServiceListEntry {
    uint16_t serviceId;
    uint8_t serviceType;
};
Bytes serviceListDescriptor(const std::vector<ServiceListEntry>& services);
// Provider and service names are DVB text: raw bytes, optionally led by a
// character table selector and holding control codes.
Bytes serviceDescriptor(uint8_t serviceType, const Bytes& provider, const Bytes& name);

// Frequencies and symbol rates of the satellite and cable descriptors are
// given as the decimal digit strings that are sent in BCD (8 and 7 digits).
struct SatelliteDelivery {
    std::string frequencyDigits;  // GHz with 3 integer digits, "01175375"
    std::string orbitDigits;      // degrees with 3 integer digits, "0192"
    bool east;
    uint8_t polarization;         // 0 horizontal, 1 vertical, 2 left, 3 right
    uint8_t rollOff;              // 2 bits
    bool dvbS2;
    uint8_t modulation;           // 2 bits: 1 QPSK, 2 8PSK
    std::string symbolRateDigits; // Msym/s with 3 integer digits, "0275000"
    uint8_t fecInner;             // 4 bits
};
Bytes satelliteDeliveryDescriptor(const SatelliteDelivery& d);

struct CableDelivery {
    std::string frequencyDigits;  // MHz with 4 integer digits, "03460000"
    uint8_t fecOuter;             // 4 bits: 2 RS(204/188)
    uint8_t modulation;           // 3 = 64-QAM
    std::string symbolRateDigits; // "0069000"
    uint8_t fecInner;
};
Bytes cableDeliveryDescriptor(const CableDelivery& d);

struct TerrestrialDelivery {
    uint32_t centreFrequencyHz;   // sent in units of 10 Hz
    uint8_t bandwidth;            // 0 = 8 MHz
    bool highPriority;
    uint8_t constellation;        // 2 = 64-QAM
    uint8_t hierarchy;
    uint8_t codeRateHp;
    uint8_t codeRateLp;
    uint8_t guardInterval;        // 3 = 1/4
    uint8_t transmissionMode;     // 1 = 8k
    bool otherFrequency;
};
Bytes terrestrialDeliveryDescriptor(const TerrestrialDelivery& d);

Bytes shortEventDescriptor(std::string_view language, const Bytes& name, const Bytes& text);
// Each entry is content_nibble_level_1/2 in the high byte, user byte in the low byte.
Bytes contentDescriptor(const std::vector<uint16_t>& entries);
Bytes parentalRatingDescriptor(std::string_view country, uint8_t rating);

struct LocalTimeOffset {
    std::string country;
    uint8_t regionId;
    bool negative;
    uint16_t offsetMinutes;
    uint64_t timeOfChangeSeconds; // device seconds (since 30 Dec 1899)
    uint16_t nextOffsetMinutes;
};
Bytes localTimeOffsetDescriptor(const std::vector<LocalTimeOffset>& entries);

// ---- Time ------------------------------------------------------------------

// The day of the device clock's zero date
// (30 December 1899) as a Modified Julian Date.
constexpr uint32_t kMjdOfDeviceDayZero = 15018;

// The 40-bit UTC_time field: 16-bit MJD and hour, minute, second in BCD.
std::array<uint8_t, 5> mjdUtc(uint64_t deviceSeconds);
// A duration as 24-bit BCD hhmmss.
uint32_t bcdDuration(uint32_t seconds);

// ---- Sections --------------------------------------------------------------

struct SectionHeader {
    uint8_t tableId;
    uint16_t extension;
    uint8_t version;
    uint8_t number = 0;
    uint8_t last = 0;
};

// A long-form section with its CRC. MPEG tables (PAT, PMT, CAT) carry a 0
// after section_syntax_indicator, DVB SI tables a 1.
Bytes longSection(const SectionHeader& h, const Bytes& body, bool dvbTable);

struct PatEntry {
    uint16_t programNumber;
    uint16_t pid;
};
Bytes buildPat(uint16_t transportStreamId, uint8_t version, const std::vector<PatEntry>& programs);

struct EsEntry {
    uint8_t streamType;
    uint16_t pid;
    Bytes descriptors;
};
Bytes buildPmt(uint16_t programNumber, uint8_t version, uint16_t pcrPid, const Bytes& programInfo,
               const std::vector<EsEntry>& streams);
Bytes buildCat(uint8_t version, const Bytes& descriptors);

struct TsLoopEntry {
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    Bytes descriptors;
};
// NIT actual (0x40) or other (0x41) and BAT (0x4A) share one layout.
Bytes buildNit(bool actual, const SectionHeader& h, const Bytes& networkDescriptors,
               const std::vector<TsLoopEntry>& streams);
Bytes buildBat(const SectionHeader& h, const Bytes& bouquetDescriptors, const std::vector<TsLoopEntry>& streams);

struct SdtService {
    uint16_t serviceId;
    bool eitSchedule;
    bool eitPresentFollowing;
    uint8_t runningStatus;
    bool freeCaMode;
    Bytes descriptors;
};
// h.extension is the transport_stream_id.
Bytes buildSdt(bool actual, const SectionHeader& h, uint16_t originalNetworkId, const std::vector<SdtService>& services);

struct EitEvent {
    uint16_t eventId;
    uint64_t startSeconds; // device seconds
    uint32_t durationSeconds;
    uint8_t runningStatus;
    bool freeCaMode;
    Bytes descriptors;
};
struct EitHeader {
    SectionHeader section; // table_id 0x4E..0x6F, extension = service_id
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    uint8_t segmentLastSectionNumber;
    uint8_t lastTableId;
};
Bytes buildEit(const EitHeader& h, const std::vector<EitEvent>& events);

Bytes buildTdt(uint64_t deviceSeconds);
Bytes buildTot(uint64_t deviceSeconds, const Bytes& descriptors);

// ---- Transport packets -----------------------------------------------------

// One packet header: sync byte, PUSI, PID, payload-only, continuity counter.
void writePacketHeader(uint8_t* packet, uint16_t pid, bool unitStart, uint8_t cc);
uint16_t packetPid(const uint8_t* packet);
bool packetUnitStart(const uint8_t* packet);
bool packetHasPayload(const uint8_t* packet);
bool packetHasAdaptation(const uint8_t* packet);
uint8_t packetCc(const uint8_t* packet);
void setPacketCc(uint8_t* packet, uint8_t cc);
// Offset of the payload in the packet (4 + adaptation field), 188 when none.
int payloadOffset(const uint8_t* packet);
// Whether the packet's adaptation field carries discontinuity_indicator 1.
// Only a field whose length fits the packet counts: a damaged length makes
// its flags byte meaningless, so it excuses no continuity error.
bool packetDiscontinuity(const uint8_t* packet);
// The PCR of the packet's adaptation field in 27 MHz periods (base x 300 + extension), if it carries one.
std::optional<uint64_t> packetPcr(const uint8_t* packet);

// Sections into packets of one PID, one after another. A section starts in a
// packet that already carries the tail of the one before when its first 8
// header bytes still fit there and no other section starts in that packet, so
// that the pointer_field names every section start; the rest of the last
// packet is stuffed with 0xFF. Counters run on from firstCc.
std::vector<TsPacket> packetizeSections(uint16_t pid, const std::vector<Bytes>& sections, uint8_t firstCc = 0);

// The SFN mega-frame initialization packet on PID 0x0015 (no individual
// addressing); its CRC_32 covers the packet from its header to the byte
// before the CRC.
struct MipFields {
    uint16_t pointer;           // packets to the start of the next mega-frame
    bool periodic;
    uint32_t syncTimeStamp;     // 24 bits, units of 100 ns
    uint32_t maximumDelay;      // 24 bits, units of 100 ns
    uint32_t tps;               // tps_mip word
};
constexpr uint16_t kMipPid = 0x0015;
TsPacket buildMipPacket(const MipFields& f, uint8_t cc);
// tps_mip from its fields, most significant first: constellation (2 bits),
// hierarchy (3), code rate (3), guard interval (2), transmission mode (2),
// bandwidth (2), priority (1), DVB-H signalling (2), 15 reserved bits set to 1.
uint32_t mipTps(uint8_t constellation, uint8_t hierarchy, uint8_t codeRate, uint8_t guard, uint8_t mode,
                uint8_t bandwidth, bool priority);

// A section met in the packets of one PID: the first and last packet that
// carry its bytes, and its bytes as far as they came.
struct SectionSpan {
    size_t firstPacket;
    size_t lastPacket;
    Bytes bytes;
    bool complete;
};
std::vector<SectionSpan> sectionSpans(const std::vector<const uint8_t*>& packets);
// The complete sections among them, in order; a section whose packets are
// missing or cut off is dropped.
std::vector<Bytes> sectionsOfPackets(const std::vector<const uint8_t*>& packets);

} // namespace sim
