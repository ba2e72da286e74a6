#pragma once
// Command frames to the device and the checks of its answers. Every value
// on the wire is big-endian. A frame is "RUDiRE", the 15-character address
// tag, the frame type 0x02, then register records: 16-bit register address,
// 16-bit count of 16-bit words, the words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

enum Register : uint16_t {
    regDeviceReset = 0x0010,
    regDelay = 0x0020,
    regAnswerRequest = 0x0030,
    regLockControlInput = 0x0050,
    regUnlockControlInput = 0x0060,
    regUserText = 0x0120,
    regAnalyzerInputConfig = 0x0130,
    regGateway = 0x0200,
    regNetMask = 0x0210,
    regMacAddress = 0x0220,
    regIpAddress = 0x0230,
    regArpReportTime = 0x0240,
    regIpConnEntry = 0x0320,
    regIpConnCommit = 0x0330,
    regIgmpReportTime = 0x0340,
    regMeasStart = 0x0600,
    regMeasStop = 0x0601,
    regDeviceTime = 0x0602,
    regCounterReset = 0x0610,
    regMemoryRead = 0x0620,
    regMemoryErase = 0x0621,
    regSdramErase = 0x0622,
    regSdramPrepare = 0x0624,
    regPsiConfig = 0x0630,
    regPsiConfigRead = 0x0631,
    regCollectorStart = 0x0640,
    regCollectorStop = 0x0641,
    regDitRequest = 0xFFF1,
};

enum AnswerPage : uint8_t {
    apStatus = 0x00,
    apIpConnList = 0x01,
    apRingPage = 0x04,
    apCounters = 0x10,
    apIpDiag1 = 0x11,
    apIpDiag2 = 0x12,
    apAlarmCounters1 = 0x13,
    apAlarmCounters2 = 0x14,
};

// Selector byte of the network registers.
enum NetInput : uint8_t { niControl = 0x00, niAnalyzer = 0x01 };

constexpr size_t kFrameHeadSize = 22;        // "RUDiRE" + tag + frame type
constexpr size_t kStatusAnswerSize = 344;    // bytes 0..343 of a full status answer
constexpr size_t kPageAnswerSize = 1062;     // head 22 + page header 16 + 1024 data bytes
constexpr size_t kPageHeaderOffset = 22;
constexpr size_t kPageDataOffset = 38;
constexpr size_t kPageSize = 1024;
constexpr size_t kMaxDatagram = 8192;

// Builds one command frame record by record.
class FrameBuilder {
public:
    explicit FrameBuilder(const std::string& frameAddress);

    // A record of raw data bytes; the word count is the byte count / 2, rounded up.
    FrameBuilder& record(uint16_t reg, const Bytes& data);
    // A record whose word count is given apart from its data (the device takes it so).
    FrameBuilder& recordWords(uint16_t reg, uint16_t wordCount, const Bytes& data);
    FrameBuilder& words(uint16_t reg, std::initializer_list<uint16_t> values);

    FrameBuilder& answerRequest(uint8_t page);
    FrameBuilder& deviceReset();
    FrameBuilder& delay(uint16_t value);
    FrameBuilder& lockControlInput(const std::string& key16);
    FrameBuilder& unlockControlInput(const std::string& key16);
    FrameBuilder& userText(const std::string& text15);
    FrameBuilder& analyzerInputConfig(uint8_t flags);
    FrameBuilder& gateway(uint8_t selector, uint8_t used, uint32_t ip);
    FrameBuilder& netMask(uint8_t selector, uint32_t mask);
    FrameBuilder& macAddress(uint8_t selector, uint8_t mode, uint64_t mac48);
    FrameBuilder& ipAddress(uint8_t selector, uint32_t ip);
    FrameBuilder& arpReportTime(uint8_t selector, uint8_t seconds);
    FrameBuilder& ipConnEntry(const std::array<uint8_t, 16>& entry);
    FrameBuilder& ipConnCommit();
    FrameBuilder& igmpReportTime(uint8_t seconds);
    FrameBuilder& measStart(uint16_t value = 1);
    FrameBuilder& measStop();
    FrameBuilder& deviceTime(uint64_t ticks);
    FrameBuilder& counterReset(uint16_t mask);
    FrameBuilder& memoryRead(uint32_t page);
    FrameBuilder& memoryErase(uint32_t page);
    // One erase record for each of `count` pages from `first`.
    FrameBuilder& memoryErase(uint32_t first, uint32_t count);
    FrameBuilder& sdramErase();
    FrameBuilder& sdramPrepare();
    FrameBuilder& psiConfig(int channel, const std::array<uint32_t, 128>& words);
    FrameBuilder& psiConfigRead(int channel);
    FrameBuilder& collectorStart(uint8_t index, int channel, uint8_t flags, uint16_t pid);
    FrameBuilder& collectorStop(uint8_t index);
    FrameBuilder& ditRequest();

    const Bytes& bytes() const { return frame_; }

private:
    Bytes frame_;
};

// The frames the sender threads build themselves.
Bytes buildStatusRequest(const std::string& frameAddress, uint8_t page = apStatus);
Bytes buildMemoryReadFrame(const std::string& frameAddress, uint32_t page);
// Renumbers a frame of buildMemoryReadFrame: the page number is its last four bytes.
void setMemoryReadPage(Bytes& frame, uint32_t page);
Bytes buildResetFrame(const std::string& frameAddress);
Bytes buildDitRequest(const std::string& frameAddress);

// Answer head. AnswerCode is bytes 22..23 read least significant first: page × 256 + 0x0F.
uint16_t AnswerCode(const uint8_t* answer, size_t size);
bool startsWith(const uint8_t* data, size_t size, const char* magic6);
// Byte 21 is the frame type 0x02.
bool answerTypeOk(const uint8_t* answer, size_t size);
// Bytes 21..24 are 02 0F 00 02 and the answer holds every status field.
bool isFullStatusAnswer(const uint8_t* answer, size_t size);
// A memory page answer: whole, and of frame type 0x02.
bool isPageAnswer(const uint8_t* answer, size_t size);
// The page number a memory page answer carries at bytes 22..25, the start of its page header.
uint32_t answeredMemoryPage(const uint8_t* answer, size_t size);
// The device time at bytes 30..37 of a memory page answer (bytes 8..15 of its
// page header, big-endian ticks); 0 when the answer is shorter.
uint64_t answeredPageTime(const uint8_t* answer, size_t size);
// A whole memory page answer that carries the number of the page asked for.
bool isPageAnswerFor(const uint8_t* answer, size_t size, uint32_t page);
// The ring index page: "RUDiRE", frame type 0x02, answer page 4, and the
// 1024 index bytes from byte 22.
bool isRingIndexAnswer(const uint8_t* answer, size_t size);

// The request an answer names: an answer page (marker 0x0F at byte 22, the page
// at byte 23) or a memory page (its number at bytes 22..25). Unknown when the
// datagram is too short to say, or when a frame asks for nothing we can name.
struct AnswerTag {
    enum Kind : uint8_t { Unknown, Page, Memory };
    Kind kind = Unknown;
    uint32_t value = 0;
    bool operator==(const AnswerTag&) const = default;
};
AnswerTag answerTagOf(const uint8_t* answer, size_t size);
// What a command frame asks the device to answer: its last answer request or
// memory read record decides, as the device answers once per frame.
AnswerTag requestedAnswerOf(const Bytes& frame);
// A frame that sets back counters whose differences the program shows: a
// counter reset of any group, an erase of the measurement memory or of a PID
// data page, a device restart, a new device time. A reading after it starts a
// new base for those differences.
bool resetsDeviceCounters(const Bytes& frame);
// An answer that names another request than the one asked: a late answer to an
// earlier request, which must not stand in for the answer awaited.
bool answersAnotherRequest(const uint8_t* answer, size_t size, const AnswerTag& asked);

// Page numbers of the device memory areas (input ch = 1..64, collector n = 1..4).
namespace mm {
constexpr uint32_t tsData(int ch) { return static_cast<uint32_t>(ch - 1) * 256; }
constexpr uint32_t psiData(int ch) { return 0x4000 + static_cast<uint32_t>(ch - 1) * 1024; }
constexpr uint32_t pcrData(int ch) { return 0x14000 + static_cast<uint32_t>(ch - 1) * 128; }
constexpr uint32_t arrivalData(int ch) { return 0x16000 + static_cast<uint32_t>(ch - 1) * 128; }
constexpr uint32_t ringBuffer(int n) { return 0x18000 + static_cast<uint32_t>(n - 1) * 8192; }
constexpr int tsDataPages = 256;
constexpr int psiDataPages = 1024;
constexpr int pcrDataPages = 128;
constexpr int arrivalDataPages = 128;
constexpr int ringBufferPages = 8192;
} // namespace mm

// The device clock counts 5 ns ticks.
constexpr int64_t TicksPerMs = 200000;
