#pragma once
// An input's stream read from a .ts file and played in a loop. The packet
// rate and the length of a pass on the PCR clock come from the PCRs of the
// file's first PCR PID; the PCRs of every PID move on by that length with
// each pass. A file without usable PCRs plays at the built-in stream's rate.

#include "sim/TsSource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sim {

class TsFileSource : public TsSource {
public:
    // Files above this size are refused rather than held in memory.
    static constexpr uint64_t kMaxFileBytes = 256ull << 20;

    // nullptr with a message in *error when the file cannot be read or holds
    // no transport stream packets.
    static std::unique_ptr<TsFileSource> open(const std::string& path, std::string* error);
    static std::unique_ptr<TsFileSource> fromBytes(std::span<const uint8_t> bytes, std::string* error);

    uint64_t skippedBytes() const { return skippedBytes_; }
    bool rateFromPcr() const { return rateFromPcr_; }

    const uint8_t* heldPass() const override;

protected:
    void fillPacket(uint64_t index, uint64_t pos, uint8_t cc, uint8_t* out) const override;

private:
    TsFileSource() = default;
    // Takes the file's bytes and keeps its packets in the same buffer.
    static std::unique_ptr<TsFileSource> fromBuffer(std::vector<uint8_t> bytes, std::string* error);
    bool load(std::vector<uint8_t> bytes, std::string* error);
    // 27 MHz periods the pass lasts at its PCRs' rate; 0 without a usable
    // rate. withPcr: the packets that carry a PCR, ascending.
    uint64_t passPeriodsFromPcr(const std::vector<uint32_t>& withPcr) const;

    std::vector<uint8_t> packets_; // whole packets, 188 bytes each
    uint64_t skippedBytes_ = 0;
    bool rateFromPcr_ = false;
};

} // namespace sim
