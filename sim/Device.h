#pragma once
// The simulated analyzer device without its network endpoint: it takes one
// command frame at a time, keeps what the registers write, and builds the
// answer datagram from its state, its clock and the plain streams of its
// inputs. Time is passed in by the caller (monotonic ticks), so the device
// is deterministic under test.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "sim/Frame.h"
#include "sim/StreamModel.h"
#include "sim/WireBytes.h"

namespace sim {

// Network settings of one of the device's two Ethernet inputs.
struct NetInput {
    uint32_t ip = 0;
    uint16_t port = 0;
    uint32_t netMask = 0xFFFFFF00;
    uint32_t gateway = 0;
    bool gatewayUsed = false;
    uint8_t macMode = 0; // 0 automatic, 1 user defined
    std::array<uint8_t, 6> autoMac{};
    std::array<uint8_t, 6> userMac{};
    uint16_t arpSeconds = 180;
};

// One of the four packet collectors.
struct Collector {
    bool everStarted = false;
    bool running = false;
    uint8_t channelByte = 0; // input - 1
    uint8_t pidHigh = 0;     // bit 7 all PIDs, bit 6 ring buffer mode, bits 4..0 PID bits 12..8
    uint8_t pidLow = 0;
    int64_t startedAt = 0; // monotonic ticks
    int64_t stoppedAt = 0;
};

struct DeviceState {
    NetInput control;
    NetInput analyzer;
    uint16_t igmpSeconds = 120;
    bool locked = false;
    std::array<uint8_t, 16> lockKey{};
    uint8_t analyzerInputConfig = 0x07;
    std::array<uint8_t, 15> userText{};
    // The IP connection list as the device answers it: address, port, 0, type, comment.
    std::array<std::array<uint8_t, 16>, 64> ipConnList{};
    std::array<std::array<uint32_t, kPsiSlots>, 64> psiConfig{};
    uint8_t measState = 2; // bits 0..1: 0 stopped, 1 running after a start with timer reset, 2 running
    uint64_t measStartTime = 0; // device clock
    uint64_t measStopTime = 0;
    std::array<Collector, 4> collectors{};
    uint16_t lastCounterResetMask = 0;
    // The data of the last write of every register, as received.
    std::map<uint16_t, Bytes> lastWrite;
};

constexpr uint16_t kDeviceType = 6203;
// An IP input's stream comes in UDP datagrams of seven transport packets.
constexpr uint64_t kPacketsPerDatagram = 7;
constexpr uint32_t kSerialNumber = 1234567;

struct DeviceConfig {
    uint32_t address = 0x7F000002; // the address the device answers on
    uint16_t port = 64947;
    std::vector<int> ccDamageInputs;
    std::vector<int> teiDamageInputs;
    std::vector<int> scrambleInputs;
    int restartMs = 300;
    int pcrJitterNs = 0; // the PCR records' arrival stamps move by up to this much
    int arrivalJitterNs = 0; // the arrival ring's stamps move by up to this much
    int arrivalGapMs = 0;    // each second of an input's stream ends with a pause this long
    bool restarted = false; // powered on again: it has measured for less time than at the first start
};

constexpr int kMaxPcrJitterNs = 1000000;
constexpr int kMaxArrivalJitterNs = kMaxPcrJitterNs;
constexpr int kMaxArrivalGapMs = 999;

// Memory pages of the time rings: 128 per input from these first pages.
constexpr uint32_t kPcrRingFirstPage = 0x14000;
constexpr uint32_t kArrivalRingFirstPage = 0x16000;
constexpr uint32_t kRingPages = 128;

// Capture words of an input until the program uploads its own: the default slot order.
std::array<uint32_t, kPsiSlots> defaultPsiConfig();

class Device {
public:
    // now: monotonic ticks at power-on; pcClock: the device clock at that moment.
    Device(const DeviceConfig& config, int64_t now, uint64_t pcClock);
    ~Device();

    // Takes one datagram received at monotonic time now; the answer to send, if any.
    std::optional<Bytes> handle(const uint8_t* data, size_t size, int64_t now);

    // The new model keeps the damage switched on in the old one.
    void setStreamModel(std::unique_ptr<StreamModel> model);
    // Damage of input 1..64 (see StreamModel::setDamage for when it counts).
    void setDamage(int input, Damage d);
    Damage damage(int input) const { return model_->damage(input); }
    // 0..kMaxPcrJitterNs; 0 gives exact arrival stamps.
    void setPcrJitterNs(int ns);
    // The arrival ring's stamps: jitter 0..kMaxArrivalJitterNs, pause 0..kMaxArrivalGapMs a second.
    void setArrivalTiming(int jitterNs, int gapMs);
    const DeviceState& state() const { return st_; }
    uint64_t deviceClock(int64_t now) const { return clockOffset_ + static_cast<uint64_t>(now); }
    // Silent after a reset until this monotonic time.
    int64_t silentUntil() const { return silentUntil_; }

private:
    struct PsiCache {
        std::array<uint32_t, kPsiSlots> words{};
        int64_t lastUse = 0;
        Bytes data;
    };
    enum class Area { PidData, PsiCapture, PcrRing, ArrivalRing, CollectorRing, Outside };
    struct Place {
        Area area = Area::Outside;
        int unit = 0;         // input 1..64, or collector 1..4
        uint32_t first = 0;   // first page of the area
        uint32_t offset = 0;  // page within the area
    };

    // Register writes.
    std::optional<Bytes> apply(const Record& r, int& readBackInput);
    void writeNetRegister(const Record& r);
    void writeIpConnEntry(const Record& r);
    void commitIpConnList();
    void writePsiConfig(const Record& r);
    void startMeasurements(uint16_t word);
    void stopMeasurements();
    void startCollector(const Record& r);
    void stopCollector(const Record& r);
    void eraseMemoryPage(uint32_t page);
    void eraseAllMemory();

    // Answers.
    Bytes answerHead(size_t size, uint8_t marker, uint8_t page, uint8_t b24, uint8_t b25) const;
    std::optional<Bytes> answerPage(uint8_t page);
    Bytes statusAnswer() const;
    Bytes ipConnListAnswer() const;
    Bytes ringIndexAnswer() const;
    Bytes counterAnswer() const;
    Bytes ipDiagAnswer(int part) const;
    Bytes alarmAnswer(int part) const;
    Bytes deviceInfoTable() const;
    Bytes psiConfigAnswer(int input) const;
    Bytes memoryAnswer(uint32_t page);
    void writeStatusNetworks(uint8_t* a) const;

    // Memory contents.
    static Place locate(uint32_t page);
    void fillPidPage(const Place& at, uint32_t page, uint8_t* out) const;
    void fillPcrPage(const Place& at, uint8_t* out) const;
    void fillArrivalPage(const Place& at, uint8_t* out) const;
    void fillCollectorPage(const Place& at, uint8_t* out) const;
    void fillPsiPage(const Place& at, uint32_t page, uint8_t* out);

    // Time.
    bool running() const { return (st_.measState & 3) != 0; }
    // The moment up to which the inputs have been measured.
    int64_t measuredUntil() const { return running() ? now_ : stoppedAt_; }
    int64_t measuredSince(int64_t since) const;
    int64_t countersSince(int group) const;
    int64_t pageErasedAt(uint32_t page) const;
    int64_t ringErasedAt(uint32_t firstPage) const;
    uint64_t clockAt(int64_t mono) const { return clockOffset_ + static_cast<uint64_t>(mono); }
    // Stretches of monotonic time [from, until) in which an input carried its stream.
    struct Part {
        int64_t from;
        int64_t until;
    };
    // Whether the IP connection list lets the input's stream in: every ASI
    // input, an IP input as a multicast or unicast stream from an address.
    bool listCarries(int input) const;
    // The parts of [since, until), or of the measured time since `since`,
    // in which the input carried its stream.
    std::vector<Part> streamParts(int input, int64_t since, int64_t until) const;
    std::vector<Part> streamParts(int input, int64_t since) const { return streamParts(input, since, measuredUntil()); }
    // Records an input's stream wrote part by part; the total ones overwritten included.
    struct PartCounts {
        std::vector<Part> parts;
        std::vector<uint64_t> counts;
        uint64_t total = 0;
        // The part that holds record i (below total); i becomes its number within the part.
        size_t find(uint64_t& i) const;
    };
    static PartCounts countAtRate(std::vector<Part> parts, int64_t perSecond);
    // Records of a ring that takes the packets the model counts with `count`.
    using ModelCount = uint64_t (StreamModel::*)(int, uint64_t, uint64_t) const;
    PartCounts modelRecords(int input, int64_t since, ModelCount count) const;
    PartCounts pcrRecords(int input, int64_t since) const;
    PartCounts arrivalRecords(int input, int64_t since) const;
    // What the stream of an input brought since a moment, over the parts in which it was carried.
    uint64_t packetsSince(int input, int64_t since) const;
    PidCounts pidCountsSince(int input, uint16_t pid, int64_t since) const;
    InputErrors inputErrorsSince(int input, int64_t since) const;
    // Records in the PCR ring of an input since its erase, the ones overwritten included.
    uint64_t pcrRecordsWritten(int input) const;
    bool unicastInput(int input) const;
    bool ccDamaged(int input) const { return model_->damage(input).cc; }
    // Continuity errors of a damaged input since a moment, and the time of the last one.
    int64_t ccErrorsSince(int input, int64_t since, int64_t& lastAt) const;

    DeviceConfig config_;
    DeviceState st_;
    std::unique_ptr<StreamModel> model_;
    std::array<uint8_t, kTagSize> tag_{};
    uint64_t clockOffset_ = 0;
    int64_t poweredAt_ = 0;
    int64_t now_ = 0;
    int64_t stoppedAt_ = 0;
    int64_t silentUntil_ = 0;
    bool silentSet_ = false;
    std::array<int64_t, 16> counterResetAt_{};
    int64_t memoryErasedAt_ = 0;
    std::unordered_map<uint32_t, int64_t> pageErasedAt_;
    std::unordered_map<uint32_t, int64_t> ringErasedAt_;
    std::array<std::array<uint8_t, 16>, 64> pendingConn_{};
    std::array<bool, 64> pendingSet_{};
    // Per input the moments of the commits that switched its stream off and
    // on again, alternately; inputs carry their stream from power-on.
    std::array<std::vector<int64_t>, 64> switchedAt_;
    std::array<std::unique_ptr<PsiCache>, 64> psiCache_;
};

} // namespace sim
