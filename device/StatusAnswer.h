#pragma once
// The general status answer of the device (answer page 0), decoded into
// plain values. Positions count from the start of the datagram; 16- and
// 32-bit values are big-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct GatewayBlock {
    uint8_t state = 0;     // bits 0..2: 0 no gateway, 1 known, 2 searching MAC
    bool used = false;     // bit 0 of the second byte; clear = "No Gateway"
    std::array<uint8_t, 6> mac{};
    uint32_t ip = 0;
    uint32_t mask = 0;
};

struct CollectorSetting {
    uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    bool enabled() const { return (b0 & 0x80) != 0; }
    int channel() const { return (b1 & 0x3F) + 1; }
    int pid() const { return (b2 & 0x1F) * 256 + b3; }
    bool allPids() const { return (b2 & 0x80) != 0; }
    bool ringBuffer() const { return (b2 & 0x40) != 0; }
    // Collector mode of the elementary stream page: 1 running, 2 stopped, 3 ring buffer.
    int mode() const;
};

// The measurement state byte (283): bits 0..1 clear is stopped; 1, 2 and 3 are running.
constexpr bool measurementsRunning(uint8_t state) { return (state & 0x03) != 0; }

struct StatusAnswer {
    uint8_t swMajor = 0, swMinor = 0;        // 26, 27
    uint16_t manufacturerCode = 0;           // 28..29
    uint8_t fwMajor = 0, fwMinor = 0;        // 30, 31 (also the instruction counter 30..31)
    uint16_t crcErrorsControl = 0;           // 34..35
    uint16_t crcErrorsAnalyzer = 0;          // 36..37
    uint8_t links = 0;                       // 43
    uint16_t upTimeMinutes = 0;              // 46..47
    uint16_t supply18 = 0, supply25 = 0, supply33 = 0; // 50..55, mV
    uint16_t temperature = 0;                // 56..57
    uint16_t crcPassed = 0, crcMissed = 0, crcOk = 0, crcBad = 0; // 138..145
    uint16_t deviceType = 0;                 // 156..157
    uint32_t serialNumber = 0;               // 158..161
    uint8_t lockState = 0;                   // 162
    uint8_t analyzerInputConfig = 0;         // 163: bit 0 communication, bit 1 ASI, bit 2 MAC filter
    std::string userText;                    // 164..178
    std::array<uint8_t, 32> userData{};      // 180..211
    GatewayBlock controlGateway;             // 218..233
    GatewayBlock analyzerGateway;            // 234..249
    uint8_t controlMacMode = 0;              // 251
    std::array<uint8_t, 6> controlMac{};     // 252..257
    uint32_t controlIp = 0;                  // 258..261
    uint16_t controlPort = 0;                // 262..263
    uint16_t controlArpTime = 0;             // 264..265
    uint8_t analyzerMacMode = 0;             // 267
    std::array<uint8_t, 6> analyzerMac{};    // 268..273
    uint32_t analyzerIp = 0;                 // 274..277
    uint16_t analyzerPort = 0;               // 278..279
    uint16_t analyzerArpTime = 0;            // 280..281
    uint8_t measState = 0;                   // 283, bits 0..1: 0 stopped
    uint32_t sdramStart = 0;                 // 284..287, 25 bits
    uint8_t sdramLock = 0;                   // 288 bit 7
    uint32_t sdramStop = 0;                  // 288..291, 25 bits
    std::array<CollectorSetting, 4> collectors; // 292..307
    uint8_t multicastSwitch = 0;             // 314
    std::array<uint8_t, 6> switchMac{};      // 316..321
    uint32_t switchIp = 0;                   // 322..325
    uint8_t enabledInputs = 0;               // 338
    uint8_t multicastStreams = 0;            // 339
    uint16_t analyzerIgmpTime = 0;           // 342..343

    bool running() const { return measurementsRunning(measState); }
};

// Decodes a full status answer; false (and nothing read) when the answer is
// shorter than its last field or its head is not 02 0F 00 02.
bool readStatusAnswer(std::span<const uint8_t> answer, StatusAnswer& out);
bool readStatusAnswer(const uint8_t* answer, size_t size, StatusAnswer& out);

// "2.05" style version text: ".0" instead of "." when the minor number is below 10.
std::string versionText(uint8_t major, uint8_t minor);
// Report times above 255 s are shown as 255.
int reportSeconds(uint16_t raw);
