#pragma once
// Hand-built sections, transport packets and PSI captures for the analysis
// tests, written from the MPEG-2 systems and DVB SI layouts with a CRC of
// their own, so no byte of them comes from the program's code.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/PsiConfig.h"
#include "device/KXmainR.h"

namespace build {

using Bytes = std::vector<uint8_t>;
using Packet = std::array<uint8_t, 188>;

// CRC-32/MPEG-2 through a 256-entry table.
inline uint32_t crc32(const Bytes& data)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int b = 0; b < 8; ++b)
                c = (c << 1) ^ ((c & 0x80000000u) ? 0x04C11DB7u : 0u);
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data)
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    return crc;
}

inline void appendCrc(Bytes& s)
{
    const uint32_t c = crc32(s);
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<uint8_t>(c >> shift));
}

inline Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A long-form section: syntax 1, zero bit 0, reserved bits 11, version and
// current_next as given, the body between last_section_number and CRC_32.
struct LongSection {
    uint8_t tableId = 0;
    uint16_t extension = 0;
    uint8_t version = 0;
    bool current = true;
    uint8_t number = 0;
    uint8_t last = 0;
    Bytes body;

    Bytes bytes() const
    {
        const size_t length = 5 + body.size() + 4;
        const uint8_t head[8] = {tableId, static_cast<uint8_t>(0xB0 | (length >> 8)), static_cast<uint8_t>(length),
                                 static_cast<uint8_t>(extension >> 8), static_cast<uint8_t>(extension),
                                 static_cast<uint8_t>(0xC0 | (version << 1) | (current ? 1 : 0)), number, last};
        Bytes s(sizeof head + body.size());
        std::copy(head, head + sizeof head, s.begin());
        std::copy(body.begin(), body.end(), s.begin() + sizeof head);
        appendCrc(s);
        return s;
    }
};

inline Bytes u16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

// PAT body entries: program_number, reserved 111, PID.
inline Bytes patEntry(uint16_t program, uint16_t pid)
{
    return cat(u16(program), u16(static_cast<uint16_t>(0xE000 | pid)));
}

inline Bytes descriptor(uint8_t tag, const Bytes& body)
{
    Bytes d{tag, static_cast<uint8_t>(body.size())};
    return cat(d, body);
}

// A PMT body: PCR PID, program info, then (stream_type, PID, ES info) entries.
inline Bytes pmtBody(uint16_t pcrPid, const Bytes& programInfo) {
    return cat(
        cat(u16(static_cast<uint16_t>(0xE000 | pcrPid)), u16(static_cast<uint16_t>(0xF000 | programInfo.size()))),
        programInfo);
}
inline Bytes pmtStream(uint8_t type, uint16_t pid, const Bytes& esInfo)
{
    Bytes e{type};
    return cat(
        cat(cat(e, u16(static_cast<uint16_t>(0xE000 | pid))), u16(static_cast<uint16_t>(0xF000 | esInfo.size()))),
        esInfo);
}

inline Packet packetHeader(uint16_t pid, bool unitStart, uint8_t cc, uint8_t afc = 1)
{
    Packet p;
    p.fill(0xFF);
    p[0] = 0x47;
    p[1] = static_cast<uint8_t>((unitStart ? 0x40 : 0) | (pid >> 8));
    p[2] = static_cast<uint8_t>(pid);
    p[3] = static_cast<uint8_t>(afc << 4 | (cc & 0x0F));
    return p;
}

// Sections one after the other in packets of one PID: a packet that starts a
// section carries the pointer field; the continuity counter runs from cc.
inline std::vector<Packet> packetize(uint16_t pid, const std::vector<Bytes>& sections, uint8_t cc = 0)
{
    Bytes data;
    std::vector<size_t> starts;
    for (const auto& s : sections) {
        starts.push_back(data.size());
        data.insert(data.end(), s.begin(), s.end());
    }
    std::vector<Packet> packets;
    size_t at = 0;
    while (at < data.size()) {
        size_t nextStart = data.size();
        for (size_t s : starts)
            if (s >= at) {
                nextStart = s;
                break;
            }
        // The packet that carries a section's first byte sets payload_unit_start_indicator;
        // behind the pointer_field 183 payload bytes remain.
        const bool unitStart = nextStart < at + 183;
        Packet p = packetHeader(pid, unitStart, cc++);
        size_t pos = 4;
        if (unitStart)
            p[pos++] = static_cast<uint8_t>(nextStart - at);
        while (pos < 188 && at < data.size())
            p[pos++] = data[at++];
        packets.push_back(p);
    }
    return packets;
}

// A PSI capture in device layout: each slot a ring of 32 records whose oldest
// record is `oldest`; record byte 0 carries the input number - 1, the trailer
// the stamp (5 ns ticks) at record byte 192.
class Capture {
public:
    static constexpr int64_t kSlotRecords = 32;

    explicit Capture(int input = 1) : input_(input) {}

    // Packets of a slot in time order (missing ones are zero records with later stamps).
    void setSlot(int slot, const std::vector<Packet>& packets, int oldest = 0, int64_t firstStamp = 1000000,
                 int64_t step = 200000)
    {
        ensure(slot);
        for (int n = 0; n < kSlotRecords; ++n) {
            const int record = (oldest + n) % kSlotRecords;
            uint8_t* r = image_.data() + slot * 8192 + record * 256;
            std::fill(r, r + 256, 0);
            if (n < static_cast<int>(packets.size()))
                std::copy(packets[static_cast<size_t>(n)].begin(), packets[static_cast<size_t>(n)].end(), r);
            r[0] = static_cast<uint8_t>(input_ - 1);
            const uint64_t stamp = static_cast<uint64_t>(firstStamp + n * step);
            for (int b = 0; b < 8; ++b)
                r[192 + b] = static_cast<uint8_t>(stamp >> (56 - 8 * b));
            r[188] = static_cast<uint8_t>(n); // a trailer mark to follow the records
        }
    }

    // Makes the capture the one the pages show, its data length that of `pages` pages.
    void load(TKXnet& k, int64_t pages = -1) const
    {
        const int64_t bytes = pages < 0 ? static_cast<int64_t>(image_.size()) : pages * 1024;
        k.PsiCapture.seek(0);
        k.PsiCapture.write(image_.data(), std::min<int64_t>(bytes, static_cast<int64_t>(image_.size())));
        k.PsiCapture.seek(bytes);
    }

    const Bytes& image() const { return image_; }
    // The input's capture words as the configuration download derives them from this PAT.
    void configure(TKXnet& k, bool extended) const
    {
        BuildPmtPidList(PsiConfRowOf(k, input_), std::span(image_.data(), std::min<size_t>(image_.size(), 8192)),
                        extended);
    }

private:
    void ensure(int slot)
    {
        if (image_.size() < static_cast<size_t>((slot + 1) * 8192))
            image_.resize(static_cast<size_t>((slot + 1) * 8192), 0);
    }

    int input_;
    Bytes image_;
};

// A sample stream holding the packets from position 0.
inline MemStream sampleOf(const std::vector<Packet>& packets)
{
    MemStream s;
    for (const auto& p : packets)
        s.write(p.data(), 188);
    return s;
}

// The sections sent again and again, as a slot of 32 packets captures them.
inline std::vector<Packet> repeated(uint16_t pid, const std::vector<Bytes>& sections, size_t count = 32)
{
    std::vector<Packet> packets;
    uint8_t cc = 0;
    while (packets.size() < count) {
        auto round = packetize(pid, sections, cc);
        cc = static_cast<uint8_t>(cc + round.size());
        packets.insert(packets.end(), round.begin(), round.end());
    }
    packets.resize(count);
    return packets;
}

constexpr int kFirstPmtSlot = 8;

inline Bytes pmtSectionOf(int program)
{
    const uint16_t base = static_cast<uint16_t>(0x100 + 4 * program);
    const Bytes esInfo = cat(descriptor(0x52, {static_cast<uint8_t>(program)}), descriptor(0x0A, text("deu\x01")));
    const Bytes body = cat(cat(pmtBody(base, descriptor(0x09, {0x0B, 0x00, 0xE0, 0x40})),
                               pmtStream(0x02, base, descriptor(0x52, {0x01}))),
                           pmtStream(0x03, static_cast<uint16_t>(base + 1), esInfo));
    return LongSection{0x02, static_cast<uint16_t>(0x100 + program), 2, true, 0, 0, body}.bytes();
}

// A whole 1 MB capture: the PAT of `programs` programs in slot 0, a CAT in
// slot 1, a three-section table of long sections in slot 3 and the PMTs from
// slot 8 on; each slot's ring begins at another record.
inline Capture fullCapture(int programs = 110)
{
    Capture c(3);
    Bytes patBody = patEntry(0, 0x10);
    for (int i = 0; i < programs; ++i)
        patBody = cat(patBody, patEntry(static_cast<uint16_t>(0x100 + i), static_cast<uint16_t>(0x1000 + i)));
    const Bytes pat = LongSection{0x00, 0x0203, 1, true, 0, 0, patBody}.bytes();
    const Bytes catSection =
        LongSection{0x01, 0xFFFF, 0, true, 0, 0, descriptor(0x09, {0x0B, 0x00, 0xE1, 0x23})}.bytes();
    std::vector<Bytes> sdt;
    for (uint8_t n = 0; n < 3; ++n)
        sdt.push_back(
            LongSection{0x42, 0x0203, 5, true, n, 2, Bytes(300 + 50 * n, static_cast<uint8_t>(0x30 + n))}.bytes());
    const int64_t day = int64_t{45000} * 86400000 * 200000;
    auto place = [&](int slot, const std::vector<Packet>& packets) {
        c.setSlot(slot, packets, (slot * 7) % 32, day + slot * 1000000, 3 * 200000);
    };
    place(0, repeated(0x0000, {pat}));
    place(1, repeated(0x0001, {catSection}));
    place(3, repeated(0x0011, sdt));
    for (int i = 0; i < programs && kFirstPmtSlot + i < 128; ++i)
        place(kFirstPmtSlot + i, repeated(static_cast<uint16_t>(0x1000 + i), {pmtSectionOf(i)}));
    for (int slot = 0; slot < 128; ++slot)
        if (c.image().size() < static_cast<size_t>((slot + 1) * 8192))
            place(slot, {});
    return c;
}

inline Bytes fromHex(const std::string& hex)
{
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// ---- NIT, BAT and SDT bodies (EN 300 468 layouts) ----

// Four reserved bits (1111) and a 12-bit length.
inline Bytes length12(size_t n) { return u16(static_cast<uint16_t>(0xF000 | (n & 0x0FFF))); }

// A NIT or BAT transport stream entry: transport_stream_id, original_network_id, descriptors.
inline Bytes nitStream(uint16_t tsid, uint16_t onid, const Bytes& descriptors)
{
    return cat(cat(cat(u16(tsid), u16(onid)), length12(descriptors.size())), descriptors);
}

// A NIT or BAT body: network (bouquet) descriptors, then the transport stream loop.
inline Bytes nitBody(const Bytes& firstLoop, const std::vector<Bytes>& streams)
{
    Bytes loop;
    for (const auto& s : streams)
        loop = cat(loop, s);
    return cat(cat(cat(length12(firstLoop.size()), firstLoop), length12(loop.size())), loop);
}

// An SDT service entry: reserved 111111, EIT flags, running status, free CA mode, descriptors.
inline Bytes sdtService(uint16_t serviceId, bool schedule, bool presentFollowing, uint8_t running, bool freeCa,
                        const Bytes& descriptors)
{
    const size_t n = descriptors.size();
    Bytes e = u16(serviceId);
    e.push_back(static_cast<uint8_t>(0xFC | (schedule ? 2 : 0) | (presentFollowing ? 1 : 0)));
    e.push_back(static_cast<uint8_t>(running << 5 | (freeCa ? 0x10 : 0) | ((n >> 8) & 0x0F)));
    e.push_back(static_cast<uint8_t>(n));
    return cat(e, descriptors);
}

// An SDT body: original_network_id, reserved byte 0xFF, the services.
inline Bytes sdtBody(uint16_t onid, const std::vector<Bytes>& services)
{
    Bytes b = u16(onid);
    b.push_back(0xFF);
    for (const auto& s : services)
        b = cat(b, s);
    return b;
}

// service_descriptor: service type, provider name, service name.
inline Bytes serviceDescriptor(uint8_t type, const std::string& provider, const std::string& name)
{
    Bytes body{type, static_cast<uint8_t>(provider.size())};
    body = cat(body, text(provider));
    body.push_back(static_cast<uint8_t>(name.size()));
    return descriptor(0x48, cat(body, text(name)));
}

// EIT, TDT and TOT: the DVB SI layouts of events, time tables and the packets
// that carry one section with a chosen pointer and adaptation fields.

// An event: event_id, start_time (MJD + BCD), duration (BCD), running_status,
// free_CA_mode and the descriptor loop with its 12-bit length.
inline Bytes eitEvent(uint16_t eventId, const Bytes& start, const Bytes& duration, uint8_t running, bool freeCa,
                      const Bytes& descriptors)
{
    const uint16_t flags = static_cast<uint16_t>(running << 13 | (freeCa ? 0x1000 : 0) | descriptors.size());
    return cat(cat(cat(cat(u16(eventId), start), duration), u16(flags)), descriptors);
}

// What follows last_section_number in an EIT section: transport_stream_id,
// original_network_id, segment_last_section_number, last_table_id, events.
inline Bytes eitBody(uint16_t tsId, uint16_t networkId, uint8_t segmentLast, uint8_t lastTable, const Bytes& events)
{
    return cat(cat(cat(u16(tsId), u16(networkId)), Bytes{segmentLast, lastTable}), events);
}

// A TDT: short form, syntax 0, reserved bits 111, section_length 5, UTC_time.
inline Bytes tdtSection(const Bytes& utc) { return cat(Bytes{0x70, 0x70, 0x05}, utc); }

// A TOT: UTC_time, reserved 1111 and descriptors_loop_length, the loop, CRC_32.
inline Bytes totSection(const Bytes& utc, const Bytes& descriptors)
{
    const size_t length = 5 + 2 + descriptors.size() + 4;
    Bytes s{0x73, static_cast<uint8_t>(0x70 | (length >> 8)), static_cast<uint8_t>(length)};
    s = cat(cat(cat(s, utc), u16(static_cast<uint16_t>(0xF000 | descriptors.size()))), descriptors);
    appendCrc(s);
    return s;
}

// One region of a local_time_offset descriptor: country code, region id, reserved 1,
// polarity, offset (BCD hhmm), time_of_change (MJD + BCD), next offset.
inline Bytes localTimeRegion(const std::string& country, uint8_t region, bool negative, uint16_t offset,
                             const Bytes& change, uint16_t next)
{
    Bytes r = cat(text(country), Bytes{static_cast<uint8_t>(region << 2 | 0x02 | (negative ? 1 : 0))});
    return cat(cat(cat(r, u16(offset)), change), u16(next));
}

// One section in packets of one PID: the first packet starts it behind a pointer
// field of `pointer` (the bytes before it are stuffing); packet n begins its payload
// behind an adaptation field of adaptation[n] bytes, length byte included (0: none).
inline std::vector<Packet> sectionPackets(uint16_t pid, const Bytes& section, uint8_t pointer = 0,
                                          const std::vector<size_t>& adaptation = {}, uint8_t cc = 0)
{
    std::vector<Packet> packets;
    size_t at = 0;
    for (size_t n = 0; at < section.size(); ++n) {
        const size_t af = n < adaptation.size() ? adaptation[n] : 0;
        Packet p = packetHeader(pid, n == 0, cc++, af ? 3 : 1);
        size_t pos = 4;
        if (af) {
            p[4] = static_cast<uint8_t>(af - 1);
            if (af > 1)
                p[5] = 0x00;
            pos += af;
        }
        if (n == 0) {
            p[pos++] = pointer;
            pos += pointer;
        }
        while (pos < 188 && at < section.size())
            p[pos++] = section[at++];
        packets.push_back(p);
    }
    return packets;
}

inline std::vector<uint8_t> slotBytes(const std::vector<Packet>& packets)
{
    std::vector<uint8_t> b;
    for (const auto& p : packets)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

} // namespace build
