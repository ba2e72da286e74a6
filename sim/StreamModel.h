#pragma once
// Device memory contents that come from the inputs' transport streams. The
// simulator asks its stream model for them when the program reads them back.

#include <array>
#include <cstdint>
#include <memory>

namespace sim {

constexpr int kPsiSlots = 128;
constexpr int kRecordsPerSlot = 32;
constexpr int kRecordSize = 256;
constexpr int kPsiCaptureSize = kPsiSlots * kRecordsPerSlot * kRecordSize; // 1 MB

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
};

// Plain patterns, until the inputs carry streams.
std::unique_ptr<StreamModel> makePatternModel();

} // namespace sim
