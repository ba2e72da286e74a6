/*
 * Builds the built-in transport stream of one input as a pass of kPassPackets packets that repeats
 * without end. The constructor sets up three services for the input and three for its neighbour,
 * then adds one emitter per table, one for the MIP and one per elementary stream. schedule() gives
 * every position of the pass to an emitter: tables first, at their due positions, then streams
 * into the gaps, then PES starts and PCRs among each stream's packets. The PID and flags of each
 * position go to the TsSource base. fillPacket later builds the bytes of any packet from its slot
 * alone, so tables that follow the clock (EIT, TDT, TOT) change from pass to pass.
 */
#include "sim/TsGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <tuple>

namespace sim {

namespace {

using Kind = GeneratedStream::Kind;

constexpr uint16_t kPatPid = 0x0000, kCatPid = 0x0001, kNitPid = 0x0010, kSdtPid = 0x0011, kEitPid = 0x0012,
                   kTdtPid = 0x0014;
// Named both in the CAT, whose CA descriptor points to kEmmPid, and in the program info of the
// scrambled second service.
constexpr uint16_t kCaSystemId = 0x0B00;
constexpr uint16_t kEmmPid = 0x0050;
// The version_number of every table whose content does not follow the clock; the EIT sections take
// theirs from the hour or the day instead.
constexpr uint8_t kVersion = 1;
constexpr uint32_t kMaximumDelay = 5'000'000; // 0.5 s in units of 100 ns
constexpr uint32_t kPtsDelay90k = 18'000;     // 200 ms

// Copies the characters' bytes as they are, with no character table conversion, so selector and
// control bytes written into a literal reach the descriptors unchanged.
Bytes dvbText(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

uint64_t secondsOf(uint64_t ticks) { return ticks / kTicksPerSecond; }

// Clock conversions that stay within 64 bits for any device time.
uint64_t scaleTicks(uint64_t ticks, uint64_t mul, uint64_t div)
{
    // Dividing first keeps the product within 64 bits when the result fits. Example: 45,000 ticks
    // to 90 kHz (×9 / 20,000) gives 2 × 9 + 5,000 × 9 / 20,000 = 18 + 2 = 20, the exact 20.25
    // rounded down.
    return (ticks / div) * mul + (ticks % div) * mul / div;
}

std::vector<ServiceListEntry> serviceList(const std::vector<GeneratedService>& services)
{
    std::vector<ServiceListEntry> list;
    for (const auto& s : services)
        list.push_back({s.serviceId, s.serviceType});
    return list;
}

// Arguments in the aggregate order of GeneratedStream: kind, stream_type, PID, packets per pass,
// PES interval, whether it carries the PCR, ES descriptors.
GeneratedStream stream(Kind kind, uint8_t type, uint16_t pid, uint32_t perPass, uint32_t pesInterval, bool pcr,
                       Bytes descriptors)
{
    return {kind, type, pid, perPass, pesInterval, pcr, std::move(descriptors)};
}

// ---- Events ------------------------------------------------------------------

EitEvent eventOf(const GeneratedService& s, uint64_t hour, uint8_t runningStatus)
{
    // A title too long for the 64-byte buffer is cut by snprintf; the hour is printed modulo 24,
    // so an hour count since day zero reads as a clock hour.
    char name[64];
    std::snprintf(name, sizeof name, "%s %02u:00", s.eventTitle.c_str(), static_cast<unsigned>(hour % 24));
    std::string text = "Shown on service " + std::to_string(s.serviceId);
    Bytes desc = concat({shortEventDescriptor("eng", dvbText(name), dvbText(text)), contentDescriptor({s.content}),
                         parentalRatingDescriptor("DEU", s.rating)});
    // The hour, cut to 16 bits, serves as event id; the event starts at hour × 3600 device seconds
    // and lasts one hour.
    return {static_cast<uint16_t>(hour & 0xFFFF), hour * 3600, 3600, runningStatus, s.scrambled, desc};
}

std::vector<Bytes> eitPresentFollowing(uint8_t tableId, uint16_t tsid, const std::vector<GeneratedService>& services,
                                       uint64_t seconds)
{
    uint64_t hour = seconds / 3600;
    std::vector<Bytes> out;
    for (const auto& s : services) {
        for (uint8_t n = 0; n < 2; ++n) {
            // Section 0 holds the present event (running status 4, running), section 1 the
            // following one (1, not running). version_number is the hour modulo 32, so the table
            // takes a new version every hour.
            EitHeader h{{tableId, s.serviceId, static_cast<uint8_t>(hour & 31), n, 1},
                        tsid, TsGenerator::kOriginalNetworkId, 1, tableId};
            out.push_back(buildEit(h, {eventOf(s, hour + n, n == 0 ? 4 : 1)}));
        }
    }
    return out;
}

// The current day's schedule: one section of three one-hour events for each
// of the eight three-hour segments of the day.
std::vector<Bytes> eitSchedule(uint16_t tsid, const std::vector<GeneratedService>& services, uint64_t seconds)
{
    // EIT schedule actual, first table; version_number is the day modulo 32.
    constexpr uint8_t kTable = 0x50;
    uint64_t day = seconds / 86400;
    std::vector<Bytes> out;
    for (const auto& s : services) {
        for (uint8_t seg = 0; seg < 8; ++seg) {
            std::vector<EitEvent> events;
            for (int i = 0; i < 3; ++i)
                events.push_back(eventOf(s, day * 24 + seg * 3u + static_cast<unsigned>(i), 0));
            // Section numbers 0, 8, …, 56: the first section of each segment, with 56 as
            // last_section_number and the segment's own number in the header's segment field, so
            // each segment holds exactly one section.
            uint8_t number = static_cast<uint8_t>(seg * 8);
            EitHeader h{{kTable, s.serviceId, static_cast<uint8_t>(day & 31), number, 56},
                        tsid, TsGenerator::kOriginalNetworkId, number, kTable};
            out.push_back(buildEit(h, events));
        }
    }
    return out;
}

// ---- Service, network and time tables --------------------------------------

std::vector<Bytes> sdtSections(bool actual, uint16_t tsid, const std::vector<GeneratedService>& services)
{
    // Two services to a section, so the table has several sections.
    size_t count = (services.size() + 1) / 2;
    std::vector<Bytes> out;
    for (size_t i = 0; i < count; ++i) {
        std::vector<SdtService> part;
        for (size_t k = i * 2; k < std::min(services.size(), i * 2 + 2); ++k) {
            const auto& s = services[k];
            part.push_back({s.serviceId, actual, true, 4, s.scrambled, serviceDescriptor(s.serviceType, s.provider, s.name)});
        }
        // With three services count is 2: services 0 and 1 go into section 0, service 2 into
        // section 1, and last_section_number is 1.
        SectionHeader h{0, tsid, kVersion, static_cast<uint8_t>(i), static_cast<uint8_t>(count - 1)};
        out.push_back(buildSdt(actual, h, TsGenerator::kOriginalNetworkId, part));
    }
    return out;
}

TerrestrialDelivery terrestrialOf(int input)
{
    // 474 MHz plus 8 MHz per input, repeating after 40 inputs: input 1 gives 474 MHz, input 40
    // gives 786 MHz, input 41 gives 474 MHz again.
    uint32_t mhz = 474 + 8 * static_cast<uint32_t>((input - 1) % 40);
    return {mhz * 1'000'000, 0, true, 2, 0, 1, 0, 3, 1, false};
}

Bytes nitActual(int input, const std::vector<GeneratedService>& own, const std::vector<GeneratedService>& neighbour)
{
    int other = TsGenerator::neighbourOf(input);
    auto entry = [](int in, const std::vector<GeneratedService>& services) {
        return TsLoopEntry{TsGenerator::transportStreamIdOf(in), TsGenerator::kOriginalNetworkId,
                           concat({serviceListDescriptor(serviceList(services)),
                                   terrestrialDeliveryDescriptor(terrestrialOf(in))})};
    };
    // NIT actual (table 0x40) with two transport stream loops: this input's multiplex and its
    // neighbour's, each with its service list and terrestrial delivery.
    return buildNit(true, {0x40, TsGenerator::kNetworkId, kVersion}, networkNameDescriptor("Sim Terrestrial"),
                    {entry(input, own), entry(other, neighbour)});
}

// Two other networks: a satellite and a cable network.
std::vector<Bytes> nitOther()
{
    SatelliteDelivery s2{"01175375", "0192", true, 0, 0, true, 2, "0275000", 2};
    SatelliteDelivery s1{"01221400", "0192", true, 1, 0, false, 1, "0275000", 3};
    CableDelivery c{"03460000", 2, 3, "0069000", 0x0F};
    // NIT other (table 0x41): one section per network, with fixed contents independent of the
    // input.
    Bytes satellite = buildNit(
        false, {0x41, 0x3002, kVersion}, networkNameDescriptor("Sim Satellite"),
        {{0x0101, 0x2002, concat({serviceListDescriptor({{0x0101, 0x01}, {0x0102, 0x01}}), satelliteDeliveryDescriptor(s2)})},
         {0x0102, 0x2002, concat({serviceListDescriptor({{0x0111, 0x02}}), satelliteDeliveryDescriptor(s1)})}});
    Bytes cable = buildNit(false, {0x41, 0x3003, kVersion}, networkNameDescriptor("Sim Cable"),
                           {{0x0201, 0x2003, concat({serviceListDescriptor({{0x0201, 0x01}}), cableDeliveryDescriptor(c)})}});
    return {satellite, cable};
}

Bytes bat(int input, const std::vector<GeneratedService>& own, const std::vector<GeneratedService>& neighbour)
{
    auto entry = [](int in, const std::vector<GeneratedService>& services) {
        return TsLoopEntry{TsGenerator::transportStreamIdOf(in), TsGenerator::kOriginalNetworkId,
                           serviceListDescriptor(serviceList(services))};
    };
    // BAT (table 0x4A) listing the same two multiplexes as the NIT actual; it is sent on the SDT
    // PID.
    return buildBat({0x4A, 0x0001, kVersion}, bouquetNameDescriptor("Sim Bouquet"),
                    {entry(input, own), entry(TsGenerator::neighbourOf(input), neighbour)});
}

// Central European time: summer time from the last Sunday of March to the
// last Sunday of October, changing at 01:00 UTC.
LocalTimeOffset localTimeOffset(uint64_t seconds)
{
    using namespace std::chrono;
    // Device seconds count from this day zero, so the UTC calendar date is this day plus the
    // seconds.
    const sys_seconds dayZero{sys_days{year{1899} / December / 30}};
    sys_seconds now = dayZero + std::chrono::seconds{static_cast<int64_t>(seconds)};
    year y = year_month_day{floor<days>(now)}.year();
    // The last Sunday of the month at 01:00 UTC, in the year given.
    auto change = [](year yr, month m) { return sys_seconds{sys_days{yr / m / Sunday[last]}} + hours{1}; };
    sys_seconds spring = change(y, March), autumn = change(y, October);
    auto deviceSeconds = [&](sys_seconds t) { return static_cast<uint64_t>((t - dayZero).count()); };
    // Offsets are in minutes. Before spring: +60 now, changing to +120 at spring. Between spring
    // and autumn: +120, changing to +60. After autumn: +60, with the change taken from next year's
    // March.
    if (now < spring)
        return {"DEU", 0, false, 60, deviceSeconds(spring), 120};
    if (now < autumn)
        return {"DEU", 0, false, 120, deviceSeconds(autumn), 60};
    return {"DEU", 0, false, 60, deviceSeconds(change(y + years{1}, March)), 120};
}

MipFields mipAt(uint64_t ticks)
{
    // Time stamp: where the mega-frame falls within the second, in 100 ns.
    uint32_t stamp = static_cast<uint32_t>((ticks % kTicksPerSecond) / 20);
    // 20 ticks of 5 ns make 100 ns. Example: 0.5 s into a second (100,000,000 ticks) gives a stamp
    // of 5,000,000.
    return {1000, false, stamp, kMaximumDelay, mipTps(2, 0, 1, 3, 1, 1, true)};
}

void writePcr(uint8_t* at, uint64_t ticks)
{
    // Split into a 33-bit base of 90 kHz periods and a 9-bit extension (0..299). Example:
    // 27,000,000 periods (1 s) give base 90,000 and extension 0.
    uint64_t pcr27 = periods27MHz(ticks);
    uint64_t base = (pcr27 / 300) & ((uint64_t{1} << 33) - 1);
    unsigned ext = static_cast<unsigned>(pcr27 % 300);
    at[0] = static_cast<uint8_t>(base >> 25);
    at[1] = static_cast<uint8_t>(base >> 17);
    at[2] = static_cast<uint8_t>(base >> 9);
    at[3] = static_cast<uint8_t>(base >> 1);
    // The low base bit, the six reserved bits set (0x7E) and the extension's top bit share this
    // byte.
    at[4] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (ext >> 8));
    at[5] = static_cast<uint8_t>(ext);
}

void writePts(uint8_t* at, uint64_t ticks)
{
    // Ticks to 90 kHz (×9 / 20,000) plus the 200 ms delay, wrapped to 33 bits; at tick 0 the PTS
    // is 18,000.
    uint64_t pts = (scaleTicks(ticks, 9, 20'000) + kPtsDelay90k) & ((uint64_t{1} << 33) - 1);
    // A PTS-only header: prefix '0010', then the 33 bits in pieces of 3, 15 and 15, each followed
    // by a marker bit set to 1.
    at[0] = static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E));
    at[1] = static_cast<uint8_t>(pts >> 22);
    at[2] = static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1);
    at[3] = static_cast<uint8_t>(pts >> 7);
    at[4] = static_cast<uint8_t>(((pts << 1) & 0xFE) | 1);
}

} // namespace

std::vector<GeneratedService> TsGenerator::servicesOf(int input)
{
    const std::string n = std::to_string(input);
    // Service ids are input × 10 + 1..3, so input 64 gives 641..643; the PIDs are the same on
    // every input.
    const uint16_t base = static_cast<uint16_t>(input * 10);
    // Provider names lead with the selector of character table 5 (ISO/IEC
    // 8859-9); the first service name holds the emphasis on/off control codes.
    const Bytes provider = dvbText("\x05" "Simulator");
    std::vector<GeneratedService> s(3);

    s[0] = {static_cast<uint16_t>(base + 1), 0x0100, 0x0101, 0x01, false, provider, dvbText("\x86" "Sim" "\x87" " TV " + n),
            "Sim News", 0x2000, 0x09, maximumBitrateDescriptor(4'000'000), {}};
    s[0].streams = {
        stream(Kind::Video, 0x02, 0x0101, 20000, 160, true, streamIdentifierDescriptor(1)),
        stream(Kind::Audio, 0x04, 0x0102, 1250, 80, false,
               concat({iso639LanguageDescriptor("eng", 0), streamIdentifierDescriptor(2)})),
        stream(Kind::Audio, 0x04, 0x0103, 750, 80, false,
               concat({iso639LanguageDescriptor("deu", 0), streamIdentifierDescriptor(3)})),
        stream(Kind::Teletext, 0x06, 0x0104, 500, 160, false,
               concat({teletextDescriptor({{"eng", 1, 1, 0x00}, {"eng", 2, 0, 0x88}}), streamIdentifierDescriptor(4)})),
        stream(Kind::Subtitles, 0x06, 0x0105, 100, 400, false,
               concat({subtitlingDescriptor({{"eng", 0x10, 1, 1}}), streamIdentifierDescriptor(5)})),
    };

    // The only scrambled service; its program info holds a CA descriptor of kCaSystemId.
    s[1] = {static_cast<uint16_t>(base + 2), 0x0200, 0x0201, 0x01, true, provider, dvbText("\x05" "Sim Caf\xE9 " + n),
            "Sim Movie", 0x1000, 0x0F, concat({caDescriptor(kCaSystemId, 0x0210), maximumBitrateDescriptor(2'500'000)}), {}};
    s[1].streams = {
        stream(Kind::Video, 0x02, 0x0201, 10000, 160, true, streamIdentifierDescriptor(1)),
        stream(Kind::Audio, 0x03, 0x0202, 750, 80, false,
               concat({iso639LanguageDescriptor("fra", 0), streamIdentifierDescriptor(2)})),
    };

    s[2] = {static_cast<uint16_t>(base + 3), 0x0300, 0x0301, 0x02, false, dvbText("Simulator"), dvbText("Sim Radio " + n),
            "Sim Music", 0x6000, 0x00, {}, {}};
    s[2].streams = {
        stream(Kind::Audio, 0x03, 0x0301, 1250, 80, true,
               concat({iso639LanguageDescriptor("eng", 0), streamIdentifierDescriptor(1)})),
    };
    return s;
}

// servicesOf runs in the member initializers, before the input number is checked.
TsGenerator::TsGenerator(int input)
    : input_(input), services_(servicesOf(input)), neighbourServices_(servicesOf(neighbourOf(input)))
{
    // The lambdas and e.es pointers made by addEmitters refer into services_ and this generator,
    // so services_ must not change afterwards.
    if (input < 1 || input > 64)
        throw std::invalid_argument("input number outside 1..64");
    addEmitters();
    schedule();
}

std::vector<PatEntry> TsGenerator::programs() const
{
    // Program 0 in the PAT points to the NIT PID; each service follows with its PMT PID.
    std::vector<PatEntry> p{{0, kNitPid}};
    for (const auto& s : services_)
        p.push_back({s.serviceId, s.pmtPid});
    return p;
}

void TsGenerator::addTable(uint16_t pid, uint32_t perPass, uint32_t phase,
                           std::function<std::vector<Bytes>(uint64_t)> sections)
{
    Emitter e(EmitterKind::Table, pid, perPass);
    e.phase = phase;
    // Positions are reserved for as many packets as the sections make at time 0; fillPacket sends
    // payload-less packets of the PID in the positions a later, shorter table leaves over.
    e.packets = static_cast<uint32_t>(packetizeSections(pid, sections(0)).size());
    e.sections = std::move(sections);
    emitters_.push_back(std::move(e));
}

void TsGenerator::addEmitters()
{
    const uint16_t tsid = transportStreamIdOf(input_);
    const uint16_t otherTsid = transportStreamIdOf(neighbourOf(input_));
    // Repetitions per 10 s pass: PAT and PMT 100 ms, CAT 500 ms, NIT actual
    // 2 s, SDT actual, EIT p/f actual and TDT 1 s, the rest 5 or 10 s. Every
    // repetition is a multiple of 100 ms (400 packets), so giving each table
    // its own place within those 400 packets keeps the tables from delaying
    // one another.
    addTable(kPatPid, 100, 0, [this, tsid](uint64_t) { return std::vector<Bytes>{buildPat(tsid, kVersion, programs())}; });
    // PMTs at phases 10, 20 and 30 within each 400-packet window, after the PAT at 0.
    uint32_t pmtPhase = 10;
    for (const auto& s : services_) {
        addTable(s.pmtPid, 100, pmtPhase, [&s](uint64_t) {
            std::vector<EsEntry> es;
            for (const auto& st : s.streams)
                es.push_back({st.streamType, st.pid, st.descriptors});
            return std::vector<Bytes>{buildPmt(s.serviceId, kVersion, s.pcrPid, s.programInfo, es)};
        });
        pmtPhase += 10;
    }
    addTable(kCatPid, 20, 40, [](uint64_t) { return std::vector<Bytes>{buildCat(kVersion, caDescriptor(kCaSystemId, kEmmPid))}; });
    addTable(kNitPid, 5, 60, [this](uint64_t) { return std::vector<Bytes>{nitActual(input_, services_, neighbourServices_)}; });
    // Both other networks' sections go out together, once per pass.
    addTable(kNitPid, 1, 70, [](uint64_t) { return nitOther(); });
    addTable(kSdtPid, 10, 80, [this, tsid](uint64_t) { return sdtSections(true, tsid, services_); });
    addTable(kSdtPid, 2, 100, [this, otherTsid](uint64_t) { return sdtSections(false, otherTsid, neighbourServices_); });
    addTable(kSdtPid, 2, 120, [this](uint64_t) { return std::vector<Bytes>{bat(input_, services_, neighbourServices_)}; });
    addTable(kEitPid, 10, 140, [this, tsid](uint64_t t) { return eitPresentFollowing(0x4E, tsid, services_, secondsOf(t)); });
    addTable(kEitPid, 2, 160, [this, otherTsid](uint64_t t) {
        return eitPresentFollowing(0x4F, otherTsid, neighbourServices_, secondsOf(t));
    });
    addTable(kEitPid, 1, 200, [this, tsid](uint64_t t) { return eitSchedule(tsid, services_, secondsOf(t)); });
    addTable(kTdtPid, 10, 250, [](uint64_t t) { return std::vector<Bytes>{buildTdt(secondsOf(t))}; });
    addTable(kTdtPid, 2, 260, [](uint64_t t) {
        uint64_t s = secondsOf(t);
        return std::vector<Bytes>{buildTot(s, localTimeOffsetDescriptor({localTimeOffset(s)}))};
    });
    // 20 MIPs per pass, one every 2000 packets at phase 300; the MIP has no sections, so it
    // reserves no packet count.
    Emitter mip(EmitterKind::Mip, kMipPid, 20);
    mip.phase = 300;
    emitters_.push_back(std::move(mip));
    for (const auto& s : services_)
        for (const auto& st : s.streams) {
            Emitter e(EmitterKind::Es, st.pid, st.packetsPerPass);
            // Points into services_; fillEsPacket reads the stream's kind, PID and PES layout
            // through it.
            e.es = &st;
            emitters_.push_back(std::move(e));
        }
}

std::vector<uint64_t> TsGenerator::emitterTerms() const
{
    std::vector<uint64_t> terms;
    for (const Emitter& e : emitters_) {
        // Each emitter's kind, PID, rate, phase and packet count (and for a stream its PES
        // interval and PCR flag) form the key. Inputs whose tables packetize to the same counts
        // share one schedule.
        terms.push_back(uint64_t{static_cast<uint8_t>(e.kind)} << 48 | uint64_t{e.pid} << 32 | e.perPass);
        terms.push_back(uint64_t{e.phase} << 32 | e.packets);
        if (e.es)
            terms.push_back(uint64_t{e.es->pesInterval} << 1 | (e.es->carriesPcr ? 1 : 0));
    }
    return terms;
}

// The schedule of a pass follows from its emitters alone, which are alike
// on every input: it is made once in the process for each kind of emitters,
// and the generators of the other inputs take a copy.
void TsGenerator::schedule()
{
    // A copy of everything schedule() derives, so another generator with the same key can take it
    // without recomputing.
    struct Schedule {
        std::vector<Slot> slots;
        std::vector<uint16_t> pids;
        std::vector<uint8_t> flags;
        std::vector<std::vector<uint32_t>> starts; // of each emitter
    };
    static std::mutex mutex;
    // Never freed, so the cache stays valid until the process ends.
    static auto* made = new std::map<std::vector<uint64_t>, Schedule>; // kept while the process runs
    const std::vector<uint64_t> terms = emitterTerms();
    Schedule s;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The lock covers only the lookup and the insertion; two generators may compute the same
        // schedule at once, and try_emplace keeps whichever is stored first.
        if (auto it = made->find(terms); it != made->end())
            s = it->second;
    }
    if (s.slots.empty()) {
        s.pids.assign(kPassPackets, kNullPid);
        // Every position starts as a null packet; the two passes below overwrite the positions
        // they use.
        slots_.assign(kPassPackets, {kNullEmitter, 0, 0});
        scheduleTables(s.pids);
        scheduleStreams(s.pids);
        // The loops over the pass go through local names: a checked build
        // checks every access to a member of the generator on its own.
        const std::vector<Slot>& slots = slots_;
        const std::vector<Emitter>& emitters = emitters_;
        s.flags.assign(kPassPackets, 0);
        for (uint32_t pos = 0; pos < kPassPackets; ++pos) {
            const Slot& slot = slots[pos];
            if (slot.emitter == kNullEmitter)
                continue;
            const EmitterKind kind = emitters[slot.emitter].kind;
            // PCR packets and the MIP are the only flagged positions.
            if (kind == EmitterKind::Es && (slot.packet & kPcr))
                s.flags[pos] = kFlagPcr;
            if (kind == EmitterKind::Mip)
                s.flags[pos] = kFlagPriority; // the MIP goes out with transport_priority 1
        }
        s.slots = slots_;
        for (const Emitter& e : emitters_)
            s.starts.push_back(e.starts);
        std::lock_guard<std::mutex> lock(mutex);
        made->try_emplace(terms, s);
    } else {
        slots_ = std::move(s.slots);
        for (size_t e = 0; e < emitters_.size(); ++e)
            emitters_[e].starts = std::move(s.starts[e]);
    }
    // Every position is marked as carrying a payload, null packets included.
    setPass(std::move(s.pids), std::vector<uint8_t>(kPassPackets, 1), {}, kPacketTicks);
    setPacketFlags(s.flags);
}

void TsGenerator::scheduleTables(std::vector<uint16_t>& pids)
{
    // Earliest due first; on a tie the table added first goes first.
    using Pending = std::tuple<uint32_t, uint16_t, uint32_t, uint16_t>; // due, emitter, emission, packet
    std::vector<Pending> due;
    for (uint16_t e = 0; e < emitters_.size(); ++e) {
        Emitter& em = emitters_[e];
        if (em.kind == EmitterKind::Es)
            continue;
        em.starts.assign(em.perPass, 0);
        for (uint32_t j = 0; j < em.perPass; ++j)
            due.emplace_back(em.phase + static_cast<uint32_t>(uint64_t{j} * kPassPackets / em.perPass), e, j, 0);
    }
    std::sort(due.begin(), due.end());
    // Pops by (due, emitter, emission, packet): the earliest-due emission's packets go out in
    // order, and a later table waits behind them.
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending;
    std::vector<Emitter>& emitters = emitters_;
    std::vector<Slot>& slots = slots_;
    size_t next = 0;
    for (uint32_t pos = 0; pos < kPassPackets && (next < due.size() || !pending.empty()); ++pos) {
        for (; next < due.size() && std::get<0>(due[next]) <= pos; ++next) {
            auto [d, e, j, p] = due[next];
            // All packets of an emission are queued at once, so a multi-packet table fills
            // consecutive free positions.
            for (uint16_t k = 0; k < emitters[e].packets; ++k)
                pending.emplace(d, e, j, k);
        }
        if (pending.empty())
            continue;
        auto [d, e, j, k] = pending.top();
        pending.pop();
        slots[pos] = {e, k, j};
        pids[pos] = emitters[e].pid;
        // Packet 0's position is where fillPacket takes the emission's time from.
        if (k == 0)
            emitters[e].starts[j] = pos;
    }
    // Tables never wrap past the end of the pass; any packet left over is an error.
    if (!pending.empty() || next < due.size())
        throw std::logic_error("generated tables do not fit their pass");
}

void TsGenerator::scheduleStreams(std::vector<uint16_t>& pids)
{
    // The packets the tables left go to the stream furthest behind its rate.
    std::vector<uint16_t> streams;
    for (uint16_t e = 0; e < emitters_.size(); ++e)
        if (emitters_[e].kind == EmitterKind::Es)
            streams.push_back(e);
    std::vector<uint32_t> sent(streams.size(), 0);
    std::vector<std::vector<uint32_t>> positions(streams.size());
    std::vector<uint64_t> perPass;
    for (uint16_t e : streams)
        perPass.push_back(emitters_[e].perPass);
    std::vector<Slot>& slots = slots_;
    const std::vector<Emitter>& emitters = emitters_;
    for (uint32_t pos = 0; pos < kPassPackets; ++pos) {
        if (slots[pos].emitter != kNullEmitter)
            continue;
        int64_t bestLag = 0;
        size_t best = streams.size();
        for (size_t i = 0; i < streams.size(); ++i) {
            // Packets the stream should have sent by the end of this position, rounded up.
            // Example: 20,000 per pass of 40,000 gives due 1 at position 0 and due 2 at position
            // 2.
            uint64_t due = (perPass[i] * (pos + 1) + kPassPackets - 1) / kPassPackets;
            int64_t lag = static_cast<int64_t>(due) - sent[i];
            // Strictly greater: on equal lag the stream added first wins; a position where no
            // stream is behind stays a null packet.
            if (lag > bestLag) {
                bestLag = lag;
                best = i;
            }
        }
        if (best == streams.size())
            continue;
        ++sent[best];
        positions[best].push_back(pos);
        slots[pos].emitter = streams[best];
        pids[pos] = emitters[streams[best]].pid;
    }
    for (size_t i = 0; i < streams.size(); ++i) {
        // Fails if tables left too few positions for a stream's rate.
        if (sent[i] != emitters_[streams[i]].perPass)
            throw std::logic_error("generated streams do not fit the packet rate");
        markPesAndPcr(streams[i], positions[i]);
    }
}

void TsGenerator::markPesAndPcr(uint16_t emitter, const std::vector<uint32_t>& positions)
{
    // The first packet of a stream at or after each PES (and PCR) boundary of
    // the multiplex starts a PES packet (carries a PCR). The pass length is a
    // multiple of both intervals, so the pattern repeats from pass to pass.
    const GeneratedStream& s = *emitters_[emitter].es;
    std::vector<Slot>& slots = slots_;
    const size_t n = positions.size();
    auto crosses = [&](size_t i, uint32_t interval) {
        // The stream's previous packet, shifted back a pass for i ≥ 1 and taken from the end of
        // the previous pass for i = 0, so the first packet of a pass is compared across the wrap.
        uint64_t prev = i == 0 ? positions[n - 1] : positions[i - 1] + uint64_t{kPassPackets};
        // True when the two packets fall in different interval blocks. Example: interval 160,
        // previous packet at 150, this one at 170: blocks 0 and 1 differ, so 170 starts a new PES.
        return (positions[i] + uint64_t{kPassPackets}) / interval != prev / interval;
    };
    std::vector<size_t> starts;
    for (size_t i = 0; i < n; ++i) {
        Slot& slot = slots[positions[i]];
        // The low two bits hold the PES-start and PCR marks; bits 2 and up hold the packet's index
        // within its PES.
        slot.packet = 0;
        if (s.carriesPcr && crosses(i, kPcrInterval))
            slot.packet |= kPcr;
        if (crosses(i, s.pesInterval)) {
            slot.packet |= kPesStart;
            starts.push_back(i);
        }
    }
    // Each PES runs to the next start, over the end of the pass if need be.
    for (size_t k = 0; k < starts.size(); ++k) {
        // The last PES runs to the first start again, n positions on, so it wraps into the next
        // pass.
        size_t first = starts[k], end = k + 1 < starts.size() ? starts[k + 1] : starts[0] + n;
        uint32_t bytes = 0;
        for (size_t i = first; i < end; ++i) {
            Slot& slot = slots[positions[i % n]];
            if (i > first)
                slot.packet = static_cast<uint16_t>(slot.packet | ((i - first) << 2));
            // 184 payload bytes a packet, 176 in a PCR packet with its 8-byte adaptation field.
            bytes += (slot.packet & kPcr) ? 176 : 184;
        }
        // PES_packet_length excludes the 6 bytes up to and including the length field. Example:
        // three packets, one with a PCR, give 176 + 184 + 184 − 6 = 538.
        slots[positions[first]].emission = bytes - 6;
    }
}

void TsGenerator::fillPacket(uint64_t index, uint64_t pos, uint8_t cc, uint8_t* out) const
{
    const Slot& slot = slots_[pos];
    // Untouched bytes stay 0xFF, which serves as stuffing in tables and subtitle payloads.
    std::fill_n(out, kTsPacketSize, uint8_t{0xFF});
    if (slot.emitter == kNullEmitter) {
        writePacketHeader(out, kNullPid, false, cc);
        return;
    }
    const Emitter& e = emitters_[slot.emitter];
    if (e.kind == EmitterKind::Es) {
        fillEsPacket(*e.es, slot, index, cc, out);
        return;
    }
    // A table or MIP carries the time at which its first packet goes out.
    uint64_t pass = index / kPassPackets;
    // Every packet of an emission uses the arrival time of the emission's first packet in this
    // pass, so all of them come from the same sections even when the clock moves on in between.
    uint64_t ticks = arrivalTicks(pass * kPassPackets + e.starts[slot.emission]);
    if (e.kind == EmitterKind::Mip) {
        TsPacket p = buildMipPacket(mipAt(ticks), cc);
        std::copy(p.begin(), p.end(), out);
        return;
    }
    // Packetizes the whole table for each packet and keeps only this slot's packet.
    std::vector<TsPacket> packets = packetizeSections(e.pid, e.sections(ticks));
    if (slot.packet < packets.size())
        std::copy(packets[slot.packet].begin(), packets[slot.packet].end(), out);
    else
        writePacketHeader(out, e.pid, false, 0);
    setPacketCc(out, cc);
}

void TsGenerator::fillEsPacket(const GeneratedStream& s, const Slot& slot, uint64_t index, uint8_t cc,
                               uint8_t* out) const
{
    const uint64_t ticks = arrivalTicks(index);
    const bool pesStart = (slot.packet & kPesStart) != 0;
    const bool pcr = (slot.packet & kPcr) != 0;
    writePacketHeader(out, s.pid, pesStart, cc);
    size_t at = 4;
    if (pcr) {
        // Adaptation field of 7 bytes: flags with PCR_flag (0x10), plus random_access_indicator
        // (0x40) at a video PES start, then the 6 PCR bytes, leaving payload from byte 12.
        out[3] |= 0x20;
        out[4] = 7;
        out[5] = static_cast<uint8_t>(0x10 | (pesStart && s.kind == Kind::Video ? 0x40 : 0x00));
        writePcr(out + 6, ticks);
        at = 12;
    }
    const bool data = s.kind == Kind::Teletext || s.kind == Kind::Subtitles;
    if (pesStart) {
        // Video 0xE0, audio 0xC0, teletext and subtitles private_stream_1 (0xBD).
        uint8_t streamId = s.kind == Kind::Video ? 0xE0 : s.kind == Kind::Audio ? 0xC0 : 0xBD;
        // Video PES packets are left unbounded.
        uint32_t length = s.kind == Kind::Video ? 0 : slot.emission;
        // Teletext takes a 36-byte PES header (5 for the PTS, the rest stuffing), so with
        // data_identifier its data units begin 46 bytes into the PES.
        uint8_t headerLength = s.kind == Kind::Teletext ? 0x24 : 5;
        const uint8_t head[] = {0x00, 0x00, 0x01, streamId, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                                static_cast<uint8_t>(data ? 0x84 : 0x80), 0x80, headerLength};
        std::copy(std::begin(head), std::end(head), out + at);
        writePts(out + at + 9, ticks);
        at += 9 + headerLength;
        if (s.kind == Kind::Teletext)
            out[at++] = 0x10; // data_identifier: EBU teletext
        if (s.kind == Kind::Subtitles) {
            out[at++] = 0x20; // data_identifier: DVB subtitles
            out[at++] = 0x00; // subtitle_stream_id
        }
    }
    if (s.kind == Kind::Teletext) {
        // After the 46-byte head, stuffing data units of 46 bytes: id 0xFF, length 0x2C.
        uint64_t payloadAt = static_cast<uint64_t>(slot.packet >> 2) * 184;
        for (size_t i = at; i < kTsPacketSize; ++i) {
            uint64_t o = payloadAt + (i - 4);
            // Offsets 46, 92, … keep the 0xFF fill as data_unit_id; the next byte of each unit
            // gets the length 44, making 46-byte units.
            if (o >= 46 && (o - 46) % 46 == 1)
                out[i] = 0x2C;
        }
    } else if (!data) {
        // Audio and video payload bytes vary with the packet index, so successive packets differ.
        for (size_t i = at; i < kTsPacketSize; ++i)
            out[i] = static_cast<uint8_t>(index + i);
    }
}

} // namespace sim
