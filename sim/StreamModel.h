#pragma once
// Device memory contents that come from the inputs' transport streams. The
// simulator asks its stream model for them when the program reads them back.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace sim {

constexpr int kPsiSlots = 128;
constexpr int kRecordsPerSlot = 32;
constexpr int kRecordSize = 256;
constexpr int kPsiCaptureSize = kPsiSlots * kRecordsPerSlot * kRecordSize; // 1 MB

// A packet of an input as the device's arrival ring sees it.
struct ArrivingPacket {
    uint64_t arrival = 0;      // device clock ticks
    uint64_t packetNumber = 0; // the input's packets before it, counted from the stream's start
};

// A PCR-carrying packet of an input, as the device's PCR ring records it.
struct PcrPacket {
    uint64_t arrival = 0;      // device clock ticks
    uint64_t packetNumber = 0; // the input's packets before it, counted from the stream's start
    uint16_t pid = 0;
    uint64_t pcr = 0; // 27 MHz periods (base x 300 + extension), below kPcrWrap
};

// Damage switched on for the packets of an input.
struct Damage {
    bool cc = false;        // every eighth payload packet of each PID one continuity counter late
    bool tei = false;       // every 64th packet of each PID with transport_error_indicator 1
    bool scrambled = false; // the programs' elementary stream packets scrambled ('10')
    bool operator==(const Damage&) const = default;
};

// What the device's PID memory keeps of one PID of an input since its erase.
struct PidCounts {
    uint64_t packets = 0;
    uint64_t ccErrors = 0;
    uint64_t teiPackets = 0;
    uint64_t crcErrors = 0; // PSI/SI sections whose CRC_32 fails
    uint8_t lastCc = 0;
    bool scrambledSeen = false;
    bool scrambledNow = false;
    bool pcrSeen = false;
    bool priority = false;
    uint64_t lastPacketAt = 0;    // device clock
    uint64_t lastErrorAt = 0;     // device clock, 0 without errors
    uint64_t largestDistance = 0; // ticks between two packets of the PID
};

// Errors of an input over all its PIDs.
struct InputErrors {
    uint64_t ccErrors = 0;
    uint64_t teiPackets = 0;
};

class StreamModel {
public:
    virtual ~StreamModel() = default;

    // Fills the PSI capture of input 1..64: 128 slots of 32 packet records of
    // 256 bytes, slot k following capture word k (bits 31..29 configuration
    // code, bits 28..16 PID, bits 15..0 service id or table id). Each slot is a
    // ring of arrival-stamped records; deviceTicks is the device clock (5 ns
    // ticks) at the moment of the read, later than every stamp.
    virtual void fillPsiCapture(int input, const std::array<uint32_t, kPsiSlots>& captureWords, uint64_t deviceTicks,
                                uint8_t* out) = 0;

    // What the device receives on input 1..64 between two device clock
    // values, from `from` up to but not including `until`. The plain
    // patterns by default: packets at the input profile's rate and 25 PCRs
    // a second per program, counted from `from`.

    // Transport packets.
    virtual uint64_t packetsBetween(int input, uint64_t from, uint64_t until) const;
    // The k-th of them (from 0) at or after `from`; k below their count.
    virtual ArrivingPacket packetAfter(int input, uint64_t from, uint64_t k) const;
    // Packets that carry a PCR, whatever their PID.
    virtual uint64_t pcrPacketsBetween(int input, uint64_t from, uint64_t until) const;
    // The k-th of them (from 0) at or after `from`; k below their count.
    virtual PcrPacket pcrPacketAfter(int input, uint64_t from, uint64_t k) const;
    // The PID memory entry of one PID.
    virtual PidCounts pidCounts(int input, uint16_t pid, uint64_t from, uint64_t until) const;
    virtual InputErrors inputErrors(int input, uint64_t from, uint64_t until) const;
    // What a packet collector copies of the stream: the packets of one PID
    // (pid 0..8191) or of all PIDs (pid -1). Their count between two device
    // times, and the k-th of them at or after `from` (its 188 bytes and its
    // arrival). None: the model keeps no packets, the plain pattern serves.
    virtual std::optional<uint64_t> collectedBetween(int input, int pid, uint64_t from, uint64_t until) const;
    virtual bool collectedPacket(int input, int pid, uint64_t from, uint64_t k, uint8_t* out, uint64_t& arrival) const;

    // A switch takes effect from the next read on, counted as if it had
    // been on all along: the counts stay arithmetic over the whole stream.
    virtual void setDamage(int input, Damage d);
    Damage damage(int input) const;

protected:
    std::array<Damage, 64> damage_{};
};

// Plain patterns, until the inputs carry streams.
std::unique_ptr<StreamModel> makePatternModel();

} // namespace sim
