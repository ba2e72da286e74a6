#pragma once
// The transport stream of one input: a pass of packets that repeats forever
// at a constant packet rate from device tick 0. Packet k of the stream (k
// counted from 0 over all passes) arrives at k times the packet spacing
// (rounded down to a device tick) and is packet k mod the pass length of the
// pass. Counters run on over the passes, so a looped stream has no
// continuity errors of its own.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "sim/Clock.h"

namespace sim {

class TsSource {
public:
    TsSource() = default;
    // The pass's per-PID table points into the source itself.
    TsSource(const TsSource&) = delete;
    TsSource& operator=(const TsSource&) = delete;
    virtual ~TsSource() = default;

    uint64_t passPackets() const { return pids_.size(); }
    // The packet spacing in whole device ticks, rounded where a pass lasts a
    // span of the PCR clock that is no whole number of ticks a packet.
    uint64_t packetTicks() const { return packetTicks_; }
    uint64_t arrivalTicks(uint64_t index) const;
    // Packets that arrived before the given device time.
    uint64_t packetsBefore(uint64_t deviceTicks) const;

    uint16_t pidAt(uint64_t pos) const { return pids_[pos]; }
    // Positions in the pass of the packets of one PID, ascending; empty when
    // the stream has no such PID.
    const std::vector<uint32_t>& positionsOfPid(uint16_t pid) const;

    // Positions in the pass of the packets that carry a PCR, ascending.
    const std::vector<uint32_t>& pcrPositions() const { return pcrPositions_; }
    // Of the packets at the given positions of the pass (ascending), how
    // many are among the first `packets` of the stream, and the index in
    // the stream of the j-th of them (from 0; positions not empty).
    uint64_t countAt(std::span<const uint32_t> positions, uint64_t packets) const;
    uint64_t indexAt(std::span<const uint32_t> positions, uint64_t j) const;
    // 27 MHz periods to add to the PCRs that the packets of pass `pass`
    // carry, so that the PCRs run on over the passes (below kPcrWrap). A
    // file's PCRs start again with every pass: they move on by the time the
    // passes before took.
    virtual uint64_t pcrPassOffset(uint64_t pass) const;

    // Packet `index` of the stream with its continuity counter (and the
    // damage of the counters, when switched on).
    void packet(uint64_t index, uint8_t* out) const;
    // The packets of the pass one after another as the source holds them,
    // before their counters and damage are set; nullptr when the source
    // makes its packets as they are asked for.
    virtual const uint8_t* heldPass() const { return nullptr; }

    // Every eighth payload packet of each PID comes one counter late, as if
    // the packet before it had been lost: one continuity error each time.
    void setCcDamage(bool on) { ccDamage_ = on; }
    static constexpr uint64_t kCcDamagePeriod = 8;
    // Every 64th packet of each PID carries transport_error_indicator 1.
    void setTeiDamage(bool on) { teiDamage_ = on; }
    static constexpr uint64_t kTeiDamagePeriod = 64;
    // The packets of these PIDs carry transport_scrambling_control '10'.
    void setScrambledPids(std::set<uint16_t> pids) { scrambledPids_ = std::move(pids); }

    // The PIDs of the pass, ascending.
    std::vector<uint16_t> pids() const;

    // The packets of a PID in which a section ends whose CRC_32 fails, by
    // position in the pass (ascending, once per section): those of the
    // stream's first pass, and those of every later pass, where a section
    // may have begun at the end of the pass before.
    void setCrcErrors(uint16_t pid, std::vector<uint32_t> firstPass, std::vector<uint32_t> laterPasses);

    // What the device's PID memory counts of one PID over the packets
    // [first, end) of the stream. A packet's continuity is judged against
    // the PID's packet before it, whether counted or not; the PID's first
    // packet of the stream has none, and a packet that signals a
    // discontinuity may jump.
    struct PidTally {
        uint64_t packets = 0;
        uint64_t ccErrors = 0;
        uint64_t teiPackets = 0;
        uint64_t crcErrors = 0; // sections that end in the packets
        bool scrambledSeen = false;
        bool scrambledNow = false; // the last packet
        bool pcrSeen = false;
        bool priority = false; // the last packet's transport_priority
        uint8_t lastCc = 0;
        uint64_t lastIndex = 0;
        std::optional<uint64_t> lastErrorIndex; // continuity or transport error
        uint64_t largestGap = 0;                // in packets of the stream, 0 below two packets
        bool operator==(const PidTally&) const = default;
    };
    PidTally tallyPid(uint16_t pid, uint64_t first, uint64_t end) const;
    // Only the error counts of the tally.
    void countErrors(uint16_t pid, uint64_t first, uint64_t end, uint64_t& ccErrors, uint64_t& teiPackets) const;

protected:
    // The packet at position pos of its pass with the continuity counter cc
    // (which a MIP's CRC covers).
    virtual void fillPacket(uint64_t index, uint64_t pos, uint8_t cc, uint8_t* out) const = 0;

    // Describes the pass: the PID, payload flag and counter of each packet.
    // Without counters (empty passCc) each PID counts from 0 in every pass.
    void setPass(std::vector<uint16_t> pids, const std::vector<bool>& hasPayload, const std::vector<uint8_t>& passCc,
                 uint64_t packetTicks);
    // The same with 1 in hasPayload for a packet with payload.
    void setPass(std::vector<uint16_t> pids, std::vector<uint8_t> hasPayload, const std::vector<uint8_t>& passCc,
                 uint64_t packetTicks);
    // A pass that lasts this many 27 MHz periods (after setPass): its packets
    // arrive evenly spread over it on the PCR clock's timeline, and each pass
    // moves the PCRs on by exactly that much, so a looped file's PCRs keep
    // their step across the passes.
    void setPassPeriods(uint64_t periods);
    // What each packet of the pass carries in its header (after setPass).
    static constexpr uint8_t kFlagTei = 1, kFlagScrambled = 2, kFlagPriority = 4, kFlagPcr = 8, kFlagDiscontinuity = 16;
    void setPacketFlags(const std::vector<uint8_t>& flags);

private:
    struct PidPass {
        std::vector<uint32_t> positions;
        std::vector<uint32_t> payloadPositions;
        std::vector<uint32_t> teiPositions, scrambledPositions, pcrPositions; // as the pass carries them
        std::vector<uint32_t> discontinuityPositions;                        // discontinuity_indicator 1
        std::vector<uint32_t> crcFirstPass, crcLaterPasses;                  // see setCrcErrors
        // Packets whose counter is off by step from the one the packet before leads to.
        std::vector<uint32_t> irregularPositions;
        std::vector<uint8_t> irregularSteps;
        // Packets from the PID's i-th packet of the pass to the next (round
        // into the next pass), and the largest of each block of them.
        std::vector<uint32_t> gaps;
        std::vector<uint32_t> gapBlockMax;
        uint32_t payloadPackets = 0;
        uint8_t ccStep = 0; // counter change from one pass to the next
    };
    static constexpr size_t kGapBlock = 256;
    uint8_t ccAt(uint64_t index) const;
    bool teiDamageAt(const PidPass& pp, uint64_t pass, uint64_t pos) const;
    // Whether the damaged counter jumps at this packet.
    bool ccJumpAt(const PidPass& pp, uint64_t pass, uint64_t pos) const;
    uint64_t largestGap(const PidPass& pp, uint64_t firstGap, uint64_t gaps) const;
    std::optional<uint64_t> lastError(const PidPass& pp, uint64_t first, uint64_t end) const;
    uint64_t crcErrorsBefore(const PidPass& pp, uint64_t packets) const;
    std::vector<uint16_t> pids_;
    std::vector<uint8_t> passCc_;
    std::vector<uint32_t> payloadRank_; // payload packets of the PID up to and including this one
    std::vector<uint32_t> pidRank_;     // packets of the PID before this one in the pass
    std::vector<uint8_t> flags_;
    std::vector<uint8_t> hasPayload_; // 1 for a packet with payload
    std::map<uint16_t, PidPass> pidPass_;
    // The entry of pidPass_ of each PID 0..8191, found without a search for
    // every packet of a long pass; null for a PID the pass does not carry.
    std::vector<PidPass*> passOfPid_;
    PidPass* passOf(uint16_t pid) const { return pid < passOfPid_.size() ? passOfPid_[pid] : nullptr; }
    std::vector<uint32_t> pcrPositions_;
    uint64_t packetTicks_ = 1;
    uint64_t passPeriods_ = 0; // 0: the pass lasts whole packet spacings
    bool ccDamage_ = false;
    bool teiDamage_ = false;
    std::set<uint16_t> scrambledPids_;
};

} // namespace sim
