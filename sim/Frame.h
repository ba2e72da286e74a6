#pragma once
// Command frames as the device receives them: "RUDiRE", a 15-character
// address tag, the frame type 0x02, then register records (16-bit register,
// 16-bit word count, the words), all big-endian, up to the datagram's end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/WireBytes.h"

namespace sim {

constexpr size_t kHeadSize = 22;
constexpr size_t kTagSize = 15;

enum Reg : uint16_t {
    kRegDeviceReset = 0x0010,
    kRegDelay = 0x0020,
    kRegAnswerRequest = 0x0030,
    kRegLock = 0x0050,
    kRegUnlock = 0x0060,
    kRegUserText = 0x0120,
    kRegAnalyzerInputConfig = 0x0130,
    kRegGateway = 0x0200,
    kRegNetMask = 0x0210,
    kRegMacAddress = 0x0220,
    kRegIpAddress = 0x0230,
    kRegArpReportTime = 0x0240,
    kRegIpConnEntry = 0x0320,
    kRegIpConnCommit = 0x0330,
    kRegIgmpReportTime = 0x0340,
    kRegMeasStart = 0x0600,
    kRegMeasStop = 0x0601,
    kRegDeviceTime = 0x0602,
    kRegCounterReset = 0x0610,
    kRegMemoryRead = 0x0620,
    kRegMemoryErase = 0x0621,
    kRegSdramErase = 0x0622,
    kRegSdramPrepare = 0x0624,
    kRegPsiConfig = 0x0630,
    kRegPsiConfigRead = 0x0631,
    kRegCollectorStart = 0x0640,
    kRegCollectorStop = 0x0641,
    kRegDitRequest = 0xFFF1,
};

struct Record {
    uint16_t reg = 0;
    uint16_t wordCount = 0;
    Bytes data;
};

struct Frame {
    std::array<uint8_t, kTagSize> tag{};
    std::vector<Record> records;
};

// Splits a datagram into its records. False for a foreign or short head, a
// frame without records, or a record that runs past the datagram's end.
// The configuration read-back record carries four data bytes under a word
// count of one; those four bytes belong to it.
bool parseFrame(const uint8_t* data, size_t size, Frame& out);

} // namespace sim
