#include "sim/PlainStream.h"

#include <algorithm>
#include <memory>

#include "sim/Clock.h"
#include "sim/StreamModel.h"

namespace sim {

Bytes plainSection(int input, uint16_t pid, uint64_t deviceTicks)
{
    const InputProfile& prof = inputProfile(input);
    if (pid == 0x0000)
        return patSection(prof.transportStreamId, prof.programs);
    if (pid == 0x0014)
        return tdtSection(deviceTicks);
    for (size_t p = 0; p < prof.programs.size(); ++p)
        if (prof.programs[p].pid == pid)
            return pmtSection(prof.programs[p].programNumber, prof.pcrPidOf(p), prof.streamsOf(p));
    return {};
}

Bytes plainPayload(int input, uint16_t pid, uint64_t index, uint64_t deviceTicks, bool& unitStart)
{
    unitStart = false;
    if (pid == 0x1FFF)
        return {};
    Bytes section = plainSection(input, pid, deviceTicks);
    if (!section.empty()) {
        unitStart = true;
        return sectionPayload(section);
    }
    Bytes payload(184);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(index + i);
    return payload;
}

namespace {

constexpr int64_t kPcrPerSecondPerProgram = 25;

// Events at a steady rate counted over [from, until), for spans of any length.
uint64_t countOver(int64_t perSecond, uint64_t from, uint64_t until)
{
    const uint64_t span = until > from ? until - from : 0;
    const auto rate = static_cast<uint64_t>(perSecond);
    const auto second = static_cast<uint64_t>(kTicksPerSecond);
    return span / second * rate + span % second * rate / second;
}

// The moment of the n-th (from 0) of events at a steady rate from `from`.
uint64_t eventAt(uint64_t from, uint64_t n, int64_t perSecond)
{
    const auto rate = static_cast<uint64_t>(perSecond);
    const auto second = static_cast<uint64_t>(kTicksPerSecond);
    return from + n / rate * second + n % rate * second / rate;
}

int64_t pcrPerSecond(const InputProfile& prof)
{
    return kPcrPerSecondPerProgram * static_cast<int64_t>(prof.programs.size());
}

} // namespace

uint64_t StreamModel::packetsBetween(int input, uint64_t from, uint64_t until) const
{
    return countOver(inputProfile(input).packetsPerSecond, from, until);
}

ArrivingPacket StreamModel::packetAfter(int input, uint64_t from, uint64_t k) const
{
    const int64_t rate = inputProfile(input).packetsPerSecond;
    return {eventAt(from, k, rate), countOver(rate, 0, from) + k};
}

uint64_t StreamModel::pcrPacketsBetween(int input, uint64_t from, uint64_t until) const
{
    return countOver(pcrPerSecond(inputProfile(input)), from, until);
}

// The programs take turns; each program clock runs at 27 MHz with its own offset.
PcrPacket StreamModel::pcrPacketAfter(int input, uint64_t from, uint64_t k) const
{
    const InputProfile& prof = inputProfile(input);
    const auto perSecond = static_cast<uint64_t>(pcrPerSecond(prof));
    const uint64_t program = k % prof.programs.size();
    const uint64_t t = from + k * kTicksPerSecond / perSecond;
    return {t, countOver(prof.packetsPerSecond, from, t), prof.pcrPidOf(program),
            (periods27MHz(t) + program * 1000000) % kPcrWrap};
}

namespace {

// The plain stream's elementary streams: neither PAT, TDT, a PMT nor stuffing.
bool elementaryStreamPid(const InputProfile& prof, uint16_t pid)
{
    if (pid == 0x0000 || pid == 0x0014 || pid == 0x1FFF)
        return false;
    for (const auto& p : prof.programs)
        if (p.pid == pid)
            return false;
    return true;
}

} // namespace

// The plain stream's PIDs at their steady rates. A damaged input loses
// continuity twice a second on the first program's PCR PID.
PidCounts StreamModel::pidCounts(int input, uint16_t pid, uint64_t from, uint64_t until) const
{
    PidCounts c;
    if (input < 1 || input > 64 || until <= from)
        return c;
    const InputProfile& prof = inputProfile(input);
    const PidStream* s = prof.find(pid);
    if (!s)
        return c;
    c.packets = countOver(s->packetsPerSecond, from, until);
    if (c.packets == 0)
        return c;
    const Damage d = damage(input);
    constexpr uint64_t kHalfSecond = kTicksPerSecond / 2;
    if (d.cc && pid == prof.pcrPidOf(0)) {
        c.ccErrors = (until - from) / kHalfSecond;
        c.lastErrorAt = c.ccErrors ? from + c.ccErrors * kHalfSecond : 0;
    }
    if (d.tei) {
        c.teiPackets = c.packets / 64;
        if (c.teiPackets)
            c.lastErrorAt = std::max(c.lastErrorAt, eventAt(from, c.teiPackets * 64 - 1, s->packetsPerSecond));
    }
    c.lastCc = static_cast<uint8_t>((c.packets - 1 + c.ccErrors) & 0x0F);
    c.lastPacketAt = eventAt(from, c.packets - 1, s->packetsPerSecond);
    const uint64_t interval = kTicksPerSecond / s->packetsPerSecond;
    c.largestDistance = std::max<uint64_t>(65536, interval * 3 / 2);
    c.pcrSeen = s->carriesPcr;
    c.scrambledSeen = c.scrambledNow = d.scrambled && elementaryStreamPid(prof, pid);
    return c;
}

void damagePlainHeader(uint8_t* packet, int input, uint16_t pid, uint64_t index, Damage d)
{
    if (d.tei && (index + 1) % 64 == 0)
        packet[1] |= 0x80;
    if (d.scrambled && elementaryStreamPid(inputProfile(input), pid))
        packet[3] = static_cast<uint8_t>((packet[3] & 0x3F) | 0x80);
}

std::optional<uint64_t> StreamModel::collectedBetween(int, int, uint64_t, uint64_t) const { return std::nullopt; }

bool StreamModel::collectedPacket(int, int, uint64_t, uint64_t, uint8_t*, uint64_t&) const { return false; }

InputErrors StreamModel::inputErrors(int input, uint64_t from, uint64_t until) const
{
    InputErrors e;
    if (input < 1 || input > 64)
        return e;
    for (const PidStream& s : inputProfile(input).pids) {
        const PidCounts c = pidCounts(input, s.pid, from, until);
        e.ccErrors += c.ccErrors;
        e.teiPackets += c.teiPackets;
    }
    return e;
}

void StreamModel::setDamage(int input, Damage d)
{
    if (input >= 1 && input <= 64)
        damage_[static_cast<size_t>(input - 1)] = d;
}

Damage StreamModel::damage(int input) const
{
    return input >= 1 && input <= 64 ? damage_[static_cast<size_t>(input - 1)] : Damage{};
}

namespace {

constexpr int kSlotSize = kRecordsPerSlot * kRecordSize;
constexpr uint32_t kSlotEnabled = 0x40000000;

// Whether the table id or service id filter of a capture word lets the section through.
bool filterPasses(uint32_t word, const Bytes& section)
{
    if (!(word & 0x20000000))
        return true;
    if (word & 0x80000000)
        return section[0] == (word & 0xFF);
    return section.size() >= 5 && section[0] == 0x02 && getBE(&section[3], 2) == (word & 0xFFFF);
}

// The PSI capture of the plain stream: each enabled slot holds the last 32
// packets of its table, written as a ring whose oldest record moves on with
// the device clock.
class PatternModel : public StreamModel {
public:
    void fillPsiCapture(int input, const std::array<uint32_t, kPsiSlots>& captureWords, uint64_t deviceTicks,
                        uint8_t* out) override
    {
        for (int k = 0; k < kPsiSlots; ++k)
            fillSlot(input, captureWords[static_cast<size_t>(k)], deviceTicks, out + k * kSlotSize);
    }

private:
    static void fillSlot(int input, uint32_t word, uint64_t deviceTicks, uint8_t* slot)
    {
        std::fill(slot, slot + kSlotSize, uint8_t{0});
        const uint16_t pid = static_cast<uint16_t>((word >> 16) & 0x1FFF);
        if (!(word & kSlotEnabled) || plainSection(input, pid, deviceTicks).empty())
            return;
        const uint64_t period = pid == 0x0014 ? 200000000 : 20000000; // 1 s for the TDT, 100 ms for the others
        // The newest packet arrived 1 ms ago; packet n arrived at n periods.
        const uint64_t newest = (deviceTicks > 200000 ? deviceTicks - 200000 : 0) / period;
        for (uint64_t age = 0; age < kRecordsPerSlot && age <= newest; ++age) {
            const uint64_t n = newest - age;
            const uint64_t stamp = n * period;
            Bytes section = plainSection(input, pid, stamp);
            if (!filterPasses(word, section))
                return;
            const PacketHead head{input, pid, true, static_cast<uint8_t>(n & 0x0F)};
            writePacketRecord(slot + (n % kRecordsPerSlot) * kRecordSize, head, sectionPayload(section), stamp);
        }
    }
};

} // namespace

std::unique_ptr<StreamModel> makePatternModel() { return std::make_unique<PatternModel>(); }

} // namespace sim
