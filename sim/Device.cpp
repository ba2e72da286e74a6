#include "sim/Device.h"
#include "sim/PsiCaptureModel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "sim/Clock.h"
#include "sim/InputProfile.h"

namespace sim {

namespace {

// The device has been measuring for a while when the simulator starts, so
// counters, rings and PID data are filled from the first answer on. After a
// restart it has measured for a shorter while: every counter reads less than
// it did before the restart.
constexpr int64_t kWarmUpTicks = 10 * 60 * kTicksPerSecond;
constexpr int64_t kRestartWarmUpTicks = 60 * kTicksPerSecond;

// Switches of an input's stream that the device keeps apart.
constexpr size_t kMaxSwitches = 64;

// Fewest data bytes a record of each register must carry to be taken.
size_t minimumDataSize(uint16_t reg)
{
    switch (reg) {
    case kRegLock:
    case kRegUnlock:
    case kRegIpConnEntry:
        return 16;
    case kRegUserText:
        return 15;
    case kRegGateway:
    case kRegNetMask:
    case kRegIpAddress:
        return 6;
    case kRegMacAddress:
    case kRegDeviceTime:
        return 8;
    case kRegArpReportTime:
    case kRegIgmpReportTime:
    case kRegMemoryRead:
    case kRegMemoryErase:
    case kRegPsiConfigRead:
    case kRegCollectorStart:
    case kRegDeviceReset:
        return 4;
    case kRegPsiConfig:
        return 2 + 4 * kPsiSlots;
    default:
        return 2;
    }
}

std::array<uint8_t, 6> macOf(uint32_t high24, uint32_t low24)
{
    std::array<uint8_t, 6> mac{};
    putBE(mac.data(), (uint64_t{high24} << 24) | (low24 & 0xFFFFFF), 6);
    return mac;
}

} // namespace

std::array<uint32_t, kPsiSlots> defaultPsiConfig()
{
    std::array<uint32_t, kPsiSlots> w{};
    const uint32_t head[] = {0xE0000000, 0xE0010001, 0xE0100040, 0xE0110042,
                             0xE011004A, 0x40140000, 0xE012004E, 0x40150000};
    const uint32_t tail[] = {0x40020000, 0x40130000, 0x401C0000, 0x401D0000, 0x401E0000,
                             0x401F0000, 0xE0100041, 0xE0110046, 0xE012004F, 0x40160000};
    std::copy(std::begin(head), std::end(head), w.begin());
    std::copy(std::begin(tail), std::end(tail), w.begin() + 118);
    return w;
}

Device::Device(const DeviceConfig& config, int64_t now, uint64_t pcClock)
    : config_(config), model_(makePatternModel())
{
    setPcrJitterNs(config.pcrJitterNs);
    setArrivalTiming(config.arrivalJitterNs, config.arrivalGapMs);
    auto switchOn = [this](const std::vector<int>& inputs, bool Damage::*kind) {
        for (int input : inputs) {
            Damage d = damage(input);
            d.*kind = true;
            model_->setDamage(input, d);
        }
    };
    switchOn(config.ccDamageInputs, &Damage::cc);
    switchOn(config.teiDamageInputs, &Damage::tei);
    switchOn(config.scrambleInputs, &Damage::scrambled);
    poweredAt_ = now - (config.restarted ? kRestartWarmUpTicks : kWarmUpTicks);
    now_ = now;
    stoppedAt_ = poweredAt_;
    clockOffset_ = pcClock - static_cast<uint64_t>(now);
    counterResetAt_.fill(poweredAt_);
    memoryErasedAt_ = poweredAt_;

    for (NetInput* n : {&st_.control, &st_.analyzer}) {
        n->ip = config.address;
        n->port = config.port;
    }
    // Locally administered addresses made from the serial number.
    st_.control.autoMac = macOf(0x024E58, kSerialNumber);
    st_.analyzer.autoMac = macOf(0x024E58, kSerialNumber + 1);
    const char userText[] = "Norvatelix Net_";
    std::memcpy(st_.userText.data(), userText, st_.userText.size());
    // The device leaves the factory with every IP input set to a multicast stream.
    for (int n = 1; n < kFirstAsiInput; ++n) {
        auto& e = st_.ipConnList[static_cast<size_t>(n - 1)];
        put32(e.data(), uint64_t{0xEFC00100} + static_cast<uint64_t>(n)); // 239.192.1.n
        put16(&e[4], 1234);
        e[7] = 1;
        const std::string comment = "Prog " + std::to_string(n) + "   ";
        std::memcpy(e.data() + 8, comment.data(), 8);
    }
    for (int asi = 0; asi < 4; ++asi) {
        auto& e = st_.ipConnList[static_cast<size_t>(60 + asi)];
        put16(&e[4], static_cast<uint64_t>(asi + 1));
        e[7] = 3;
        std::fill(e.begin() + 8, e.end(), ' ');
    }
    st_.psiConfig.fill(defaultPsiConfig());
    st_.measStartTime = clockAt(poweredAt_);
    // The inputs' profiles are built once for all devices: here, by whoever
    // powers the device on, rather than by the first answer.
    inputProfile(1);
}

Device::~Device() = default;

void Device::setPcrJitterNs(int ns) { config_.pcrJitterNs = std::clamp(ns, 0, kMaxPcrJitterNs); }

void Device::setArrivalTiming(int jitterNs, int gapMs)
{
    config_.arrivalJitterNs = std::clamp(jitterNs, 0, kMaxArrivalJitterNs);
    config_.arrivalGapMs = std::clamp(gapMs, 0, kMaxArrivalGapMs);
}

void Device::setStreamModel(std::unique_ptr<StreamModel> model)
{
    if (!model)
        model = makePatternModel();
    for (int input = 1; input <= kInputs; ++input) {
        const Damage was = model_->damage(input), wanted = model->damage(input);
        model->setDamage(input, {was.cc || wanted.cc, was.tei || wanted.tei, was.scrambled || wanted.scrambled});
    }
    model_ = std::move(model);
    for (auto& c : psiCache_)
        c.reset();
    // Inputs the program has not configured capture their stream's PMTs too,
    // as the device's own default configuration from the input's PAT does.
    const auto plain = defaultPsiConfig();
    for (size_t i = 0; i < st_.psiConfig.size(); ++i)
        if (st_.psiConfig[i] == plain)
            st_.psiConfig[i] = defaultCaptureWords(*model_, static_cast<int>(i) + 1);
}

void Device::setDamage(int input, Damage d)
{
    if (input < 1 || input > kInputs)
        return;
    model_->setDamage(input, d);
    // The captured packets show the damage too.
    psiCache_[static_cast<size_t>(input - 1)].reset();
}

std::optional<Bytes> Device::handle(const uint8_t* data, size_t size, int64_t now)
{
    now_ = now;
    if (silentSet_ && now < silentUntil_)
        return std::nullopt;
    Frame frame;
    if (!parseFrame(data, size, frame))
        return std::nullopt;
    tag_ = frame.tag;
    std::optional<Bytes> answer;
    int readBackInput = 0;
    for (const Record& r : frame.records) {
        if (r.reg == kRegDeviceReset && r.data.size() >= 2 && getBE(r.data.data(), 2) == 1) {
            // The device restarts and takes nothing in until it runs again.
            st_.lastWrite[r.reg] = r.data;
            silentSet_ = true;
            silentUntil_ = now + int64_t{config_.restartMs} * kTicksPerMs;
            return std::nullopt;
        }
        if (auto a = apply(r, readBackInput))
            answer = std::move(a);
    }
    return answer;
}

std::optional<Bytes> Device::apply(const Record& r, int& readBackInput)
{
    if (r.data.size() < minimumDataSize(r.reg))
        return std::nullopt;
    st_.lastWrite[r.reg] = r.data;
    const uint8_t* d = r.data.data();
    switch (r.reg) {
    case kRegAnswerRequest:
        if (readBackInput) {
            Bytes a = psiConfigAnswer(readBackInput);
            readBackInput = 0;
            return a;
        }
        return answerPage(d[1]);
    case kRegMemoryRead:
        return memoryAnswer(static_cast<uint32_t>(getBE(d, 4)));
    case kRegDitRequest:
        return deviceInfoTable();
    case kRegPsiConfigRead:
        readBackInput = (d[3] & 0x3F) + 1;
        break;
    case kRegLock:
        st_.locked = true;
        std::memcpy(st_.lockKey.data(), d, 16);
        break;
    case kRegUnlock:
        // Only the key that locked the controller input opens it.
        if (std::memcmp(st_.lockKey.data(), d, 16) == 0)
            st_.locked = false;
        break;
    case kRegUserText:
        std::memcpy(st_.userText.data(), d, st_.userText.size());
        break;
    case kRegAnalyzerInputConfig:
        st_.analyzerInputConfig = d[1] & 0x07;
        break;
    case kRegGateway:
    case kRegNetMask:
    case kRegMacAddress:
    case kRegIpAddress:
    case kRegArpReportTime:
        writeNetRegister(r);
        break;
    case kRegIpConnEntry:
        writeIpConnEntry(r);
        break;
    case kRegIpConnCommit:
        commitIpConnList();
        break;
    case kRegIgmpReportTime:
        st_.igmpSeconds = d[3];
        break;
    case kRegMeasStart:
        startMeasurements(static_cast<uint16_t>(getBE(d, 2)));
        break;
    case kRegMeasStop:
        stopMeasurements();
        break;
    case kRegDeviceTime:
        clockOffset_ = getBE(d, 8) - static_cast<uint64_t>(now_);
        break;
    case kRegCounterReset: {
        const auto mask = static_cast<uint16_t>(getBE(d, 2));
        for (int g = 0; g < 16; ++g)
            if (mask & (1u << g))
                counterResetAt_[static_cast<size_t>(g)] = now_;
        st_.lastCounterResetMask = mask;
        break;
    }
    case kRegMemoryErase:
        eraseMemoryPage(static_cast<uint32_t>(getBE(d, 4)));
        break;
    case kRegSdramErase:
        eraseAllMemory();
        break;
    case kRegPsiConfig:
        writePsiConfig(r);
        break;
    case kRegCollectorStart:
        startCollector(r);
        break;
    case kRegCollectorStop:
        stopCollector(r);
        break;
    default:
        break;
    }
    return std::nullopt;
}

void Device::writeNetRegister(const Record& r)
{
    const uint8_t* d = r.data.data();
    if (d[0] > 1)
        return;
    NetInput& n = d[0] == 0 ? st_.control : st_.analyzer;
    switch (r.reg) {
    case kRegGateway:
        n.gatewayUsed = d[1] & 1;
        n.gateway = static_cast<uint32_t>(getBE(d + 2, 4));
        break;
    case kRegNetMask:
        n.netMask = static_cast<uint32_t>(getBE(d + 2, 4));
        break;
    case kRegMacAddress:
        n.macMode = d[1] & 1;
        std::memcpy(n.userMac.data(), d + 2, 6);
        break;
    case kRegIpAddress:
        n.ip = static_cast<uint32_t>(getBE(d + 2, 4));
        break;
    default:
        n.arpSeconds = d[3];
        break;
    }
}

// The record carries the stream type, the input index, the address and port
// and the comment; the list keeps address, port, a zero byte, type, comment.
// Entries take effect with the commit record.
void Device::writeIpConnEntry(const Record& r)
{
    const uint8_t* d = r.data.data();
    const size_t index = d[1];
    if (index >= pendingConn_.size())
        return;
    auto& e = pendingConn_[index];
    std::memcpy(e.data(), d + 2, 6);
    e[6] = 0;
    e[7] = d[0];
    std::memcpy(e.data() + 8, d + 8, 8);
    pendingSet_[index] = true;
}

// An entry that switches an IP input's stream on or off does so from the commit on.
void Device::commitIpConnList()
{
    for (size_t i = 0; i < pendingConn_.size(); ++i) {
        if (!pendingSet_[i])
            continue;
        const int input = static_cast<int>(i) + 1;
        const bool carried = listCarries(input);
        st_.ipConnList[i] = pendingConn_[i];
        if (listCarries(input) != carried) {
            auto& sw = switchedAt_[i];
            sw.push_back(now_);
            // The oldest gap of an input switched over and over counts as carried.
            if (sw.size() > kMaxSwitches)
                sw.erase(sw.begin(), sw.begin() + 2);
            psiCache_[i].reset();
        }
    }
    pendingSet_.fill(false);
}

void Device::writePsiConfig(const Record& r)
{
    const size_t input = r.data[1] & 0x3F;
    auto& words = st_.psiConfig[input];
    for (size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<uint32_t>(getBE(&r.data[2 + 4 * k], 4));
}

void Device::startMeasurements(uint16_t word)
{
    st_.measState = word == 1 ? 1 : 2;
    st_.measStartTime = deviceClock(now_);
    st_.measStopTime = 0;
}

// A stop of stopped measurements keeps the first stop time.
void Device::stopMeasurements()
{
    if (!running())
        return;
    stoppedAt_ = now_;
    st_.measState = 0;
    st_.measStopTime = deviceClock(now_);
}

void Device::startCollector(const Record& r)
{
    Collector& c = st_.collectors[r.data[0] & 3];
    c.everStarted = true;
    c.running = true;
    c.channelByte = r.data[1];
    c.pidHigh = r.data[2];
    c.pidLow = r.data[3];
    c.startedAt = now_;
}

void Device::stopCollector(const Record& r)
{
    Collector& c = st_.collectors[r.data[1] & 3];
    if (c.running)
        c.stoppedAt = now_;
    c.running = false;
}

void Device::eraseMemoryPage(uint32_t page)
{
    const Place at = locate(page);
    switch (at.area) {
    case Area::Outside:
        return;
    case Area::PcrRing:
    case Area::ArrivalRing:
    case Area::CollectorRing:
        ringErasedAt_[at.first] = now_;
        break;
    case Area::PsiCapture:
        psiCache_[static_cast<size_t>(at.unit - 1)].reset();
        break;
    case Area::PidData:
        break;
    }
    pageErasedAt_[page] = now_;
}

void Device::eraseAllMemory()
{
    memoryErasedAt_ = now_;
    pageErasedAt_.clear();
    ringErasedAt_.clear();
    for (auto& c : psiCache_)
        c.reset();
}

int64_t Device::measuredSince(int64_t since) const { return std::max<int64_t>(0, measuredUntil() - since); }

int64_t Device::countersSince(int group) const { return counterResetAt_[static_cast<size_t>(group)]; }

bool Device::listCarries(int input) const
{
    if (input >= kFirstAsiInput)
        return true;
    const auto& e = st_.ipConnList[static_cast<size_t>(input - 1)];
    const int type = e[7] & 0x0F;
    // An entry without an address receives nothing, as the status answer counts it.
    return (type == 1 || type == 2) && getBE(e.data(), 4) != 0;
}

std::vector<Device::Part> Device::streamParts(int input, int64_t since, int64_t until) const
{
    std::vector<Part> parts;
    if (input < 1 || input > kInputs)
        return parts;
    const auto& sw = switchedAt_[static_cast<size_t>(input - 1)];
    // The stream runs up to the first switch, and from every second switch to the next one.
    int64_t on = since;
    for (size_t k = 0;; k += 2) {
        const int64_t from = std::max(on, since);
        const int64_t off = k < sw.size() ? std::min(sw[k], until) : until;
        if (from < off)
            parts.push_back({from, off});
        if (k + 1 >= sw.size())
            return parts;
        on = sw[k + 1];
    }
}

size_t Device::PartCounts::find(uint64_t& i) const
{
    size_t k = 0;
    while (k + 1 < counts.size() && i >= counts[k])
        i -= counts[k++];
    return k;
}

Device::PartCounts Device::countAtRate(std::vector<Part> parts, int64_t perSecond)
{
    PartCounts c;
    c.parts = std::move(parts);
    for (const Part& p : c.parts) {
        c.counts.push_back(static_cast<uint64_t>(perSecond * (p.until - p.from) / kTicksPerSecond));
        c.total += c.counts.back();
    }
    return c;
}

Device::PartCounts Device::modelRecords(int input, int64_t since, ModelCount count) const
{
    PartCounts c;
    c.parts = streamParts(input, since);
    for (const Part& p : c.parts) {
        c.counts.push_back((model_.get()->*count)(input, clockAt(p.from), clockAt(p.until)));
        c.total += c.counts.back();
    }
    return c;
}

Device::PartCounts Device::pcrRecords(int input, int64_t since) const
{
    return modelRecords(input, since, &StreamModel::pcrPacketsBetween);
}

Device::PartCounts Device::arrivalRecords(int input, int64_t since) const
{
    return modelRecords(input, since, &StreamModel::packetsBetween);
}

uint64_t Device::packetsSince(int input, int64_t since) const
{
    uint64_t n = 0;
    for (const Part& p : streamParts(input, since))
        n += model_->packetsBetween(input, clockAt(p.from), clockAt(p.until));
    return n;
}

// Counts add up over the parts; what the last packet tells comes from the last part with packets.
PidCounts Device::pidCountsSince(int input, uint16_t pid, int64_t since) const
{
    PidCounts all;
    for (const Part& p : streamParts(input, since)) {
        const PidCounts c = model_->pidCounts(input, pid, clockAt(p.from), clockAt(p.until));
        if (c.packets == 0)
            continue;
        all.packets += c.packets;
        all.ccErrors += c.ccErrors;
        all.teiPackets += c.teiPackets;
        all.crcErrors += c.crcErrors;
        all.lastCc = c.lastCc;
        all.scrambledSeen = all.scrambledSeen || c.scrambledSeen;
        all.scrambledNow = c.scrambledNow;
        all.pcrSeen = all.pcrSeen || c.pcrSeen;
        all.priority = c.priority;
        all.lastPacketAt = c.lastPacketAt;
        all.lastErrorAt = c.lastErrorAt ? c.lastErrorAt : all.lastErrorAt;
        all.largestDistance = std::max(all.largestDistance, c.largestDistance);
    }
    return all;
}

InputErrors Device::inputErrorsSince(int input, int64_t since) const
{
    InputErrors all;
    for (const Part& p : streamParts(input, since)) {
        const InputErrors e = model_->inputErrors(input, clockAt(p.from), clockAt(p.until));
        all.ccErrors += e.ccErrors;
        all.teiPackets += e.teiPackets;
    }
    return all;
}

uint64_t Device::pcrRecordsWritten(int input) const
{
    return pcrRecords(input, ringErasedAt(kPcrRingFirstPage + static_cast<uint32_t>(input - 1) * kRingPages)).total;
}

// The list's type 2 is a unicast stream; the other IP inputs receive multicast.
bool Device::unicastInput(int input) const { return (st_.ipConnList[static_cast<size_t>(input - 1)][7] & 0x0F) == 2; }

int64_t Device::pageErasedAt(uint32_t page) const
{
    auto it = pageErasedAt_.find(page);
    return it == pageErasedAt_.end() ? memoryErasedAt_ : std::max(memoryErasedAt_, it->second);
}

int64_t Device::ringErasedAt(uint32_t firstPage) const
{
    auto it = ringErasedAt_.find(firstPage);
    return it == ringErasedAt_.end() ? memoryErasedAt_ : std::max(memoryErasedAt_, it->second);
}

// A damaged input loses continuity twice a second.
int64_t Device::ccErrorsSince(int input, int64_t since, int64_t& lastAt) const
{
    lastAt = 0;
    if (!ccDamaged(input))
        return 0;
    int64_t all = 0;
    for (const Part& p : streamParts(input, since)) {
        const int64_t n = (p.until - p.from) / (kTicksPerSecond / 2);
        if (n > 0)
            lastAt = p.from + n * (kTicksPerSecond / 2);
        all += n;
    }
    return all;
}

} // namespace sim
