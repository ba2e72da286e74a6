/*
 * Builds big-endian command frames for the device by appending register records to a fixed 22-byte
 * head, and reads fields back out of the device's answers. FrameBuilder's constructor writes the
 * head, and each named method appends one record through words, record or recordWords; all of them
 * end in recordWords, which writes register, word count and data. bytes() returns the finished
 * frame. The free functions wrap single-request frames, patch a memory read frame's page in place,
 * and check an answer's head, page number and time. requestedAnswerOf and answerTagOf reduce a
 * frame and an answer to comparable AnswerTags, which answersAnotherRequest compares to match an
 * answer to its frame.
 */
#include "Frames.h"

#include <cstring>

namespace {

// Writes the high byte first; put32 is built on it, so every multi-byte field of a frame goes out
// big-endian.
void put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, static_cast<uint16_t>(v >> 16));
    put16(b, static_cast<uint16_t>(v));
}

// p must point at four readable bytes; each caller checks the answer or record size before
// calling.
uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// A text in a fixed field: cut or padded with zero bytes.
Bytes fixedText(const std::string& text, size_t len)
{
    // The buffer starts zero-filled and memcpy copies at most len bytes, so a two-byte text in a
    // 15-byte field becomes those two bytes followed by 13 zeros, and a longer text is cut.
    Bytes b(len, 0);
    std::memcpy(b.data(), text.data(), std::min(len, text.size()));
    return b;
}

} // namespace

FrameBuilder::FrameBuilder(const std::string& frameAddress)
{
    // Six magic bytes, 15 tag bytes and the type byte make 22, the kFrameHeadSize offset where
    // requestedAnswerOf and resetsDeviceCounters start walking records.
    const char magic[] = "RUDiRE";
    frame_.assign(magic, magic + 6);
    Bytes tag = fixedText(frameAddress, 15);
    frame_.insert(frame_.end(), tag.begin(), tag.end());
    frame_.push_back(0x02);
}

// wordCount is written as given and is not checked against data.size(); record keeps the two
// consistent, while psiConfig and psiConfigRead rely on that freedom.
FrameBuilder& FrameBuilder::recordWords(uint16_t reg, uint16_t wordCount, const Bytes& data)
{
    put16(frame_, reg);
    put16(frame_, wordCount);
    frame_.insert(frame_.end(), data.begin(), data.end());
    return *this;
}

FrameBuilder& FrameBuilder::record(uint16_t reg, const Bytes& data)
{
    // The data is copied so that the caller's bytes stay unchanged; odd data gets one zero byte,
    // so five bytes go out as 3 words carrying 6 bytes.
    Bytes even = data;
    if (even.size() % 2)
        even.push_back(0);
    return recordWords(reg, static_cast<uint16_t>(even.size() / 2), even);
}

FrameBuilder& FrameBuilder::words(uint16_t reg, std::initializer_list<uint16_t> values)
{
    Bytes data;
    for (uint16_t v : values)
        put16(data, v);
    return record(reg, data);
}

// The page travels as the low byte of a single word, which is why requestedAnswerOf reads it from
// d[1].
FrameBuilder& FrameBuilder::answerRequest(uint8_t page) { return words(regAnswerRequest, {page}); }
FrameBuilder& FrameBuilder::deviceReset() { return words(regDeviceReset, {0x0001, 0x0000}); }
FrameBuilder& FrameBuilder::delay(uint16_t value) { return words(regDelay, {value}); }

FrameBuilder& FrameBuilder::lockControlInput(const std::string& key16)
{
    return record(regLockControlInput, fixedText(key16, 16));
}

FrameBuilder& FrameBuilder::unlockControlInput(const std::string& key16)
{
    return record(regUnlockControlInput, fixedText(key16, 16));
}

FrameBuilder& FrameBuilder::userText(const std::string& text15)
{
    // 15 characters and a closing zero byte.
    return record(regUserText, fixedText(text15.substr(0, 15), 16));
}

FrameBuilder& FrameBuilder::analyzerInputConfig(uint8_t flags) { return record(regAnalyzerInputConfig, {0x00, flags}); }

FrameBuilder& FrameBuilder::gateway(uint8_t selector, uint8_t used, uint32_t ip)
{
    Bytes d{selector, used};
    put32(d, ip);
    return record(regGateway, d);
}

FrameBuilder& FrameBuilder::netMask(uint8_t selector, uint32_t mask)
{
    Bytes d{selector, 0x00};
    put32(d, mask);
    return record(regNetMask, d);
}

// After the selector and mode bytes come the six low bytes of mac48, most significant first: 8
// bytes, sent as 4 words.
FrameBuilder& FrameBuilder::macAddress(uint8_t selector, uint8_t mode, uint64_t mac48)
{
    Bytes d{selector, mode};
    for (int shift = 40; shift >= 0; shift -= 8)
        d.push_back(static_cast<uint8_t>(mac48 >> shift));
    return record(regMacAddress, d);
}

FrameBuilder& FrameBuilder::ipAddress(uint8_t selector, uint32_t ip)
{
    Bytes d{selector, 0x00};
    put32(d, ip);
    return record(regIpAddress, d);
}

FrameBuilder& FrameBuilder::arpReportTime(uint8_t selector, uint8_t seconds)
{
    return record(regArpReportTime, {selector, 0x00, 0x00, seconds});
}

FrameBuilder& FrameBuilder::ipConnEntry(const std::array<uint8_t, 16>& entry)
{
    return record(regIpConnEntry, Bytes(entry.begin(), entry.end()));
}

FrameBuilder& FrameBuilder::ipConnCommit() { return words(regIpConnCommit, {0x0000}); }

FrameBuilder& FrameBuilder::igmpReportTime(uint8_t seconds)
{
    return record(regIgmpReportTime, {0x01, 0x00, 0x00, seconds});
}

FrameBuilder& FrameBuilder::measStart(uint16_t value) { return words(regMeasStart, {value}); }
FrameBuilder& FrameBuilder::measStop() { return words(regMeasStop, {0x0001}); }

// The 64-bit ticks go out as the high and then the low 32-bit half, 4 words in all.
FrameBuilder& FrameBuilder::deviceTime(uint64_t ticks)
{
    Bytes d;
    put32(d, static_cast<uint32_t>(ticks >> 32));
    put32(d, static_cast<uint32_t>(ticks));
    return record(regDeviceTime, d);
}

FrameBuilder& FrameBuilder::counterReset(uint16_t mask) { return words(regCounterReset, {mask}); }

FrameBuilder& FrameBuilder::memoryRead(uint32_t page)
{
    Bytes d;
    put32(d, page);
    return record(regMemoryRead, d);
}

FrameBuilder& FrameBuilder::memoryErase(uint32_t page)
{
    Bytes d;
    put32(d, page);
    return record(regMemoryErase, d);
}

// Each page gets its own record; a count of 0 adds nothing, and first + page wraps around as an
// unsigned 32-bit value.
FrameBuilder& FrameBuilder::memoryErase(uint32_t first, uint32_t count)
{
    for (uint32_t page = 0; page < count; ++page)
        memoryErase(first + page);
    return *this;
}

FrameBuilder& FrameBuilder::sdramErase() { return words(regSdramErase, {0x0000}); }
FrameBuilder& FrameBuilder::sdramPrepare() { return words(regSdramPrepare, {0x0000}); }

FrameBuilder& FrameBuilder::psiConfig(int channel, const std::array<uint32_t, 128>& words)
{
    // Channel 1..64 becomes index 0..63, and the & 63 folds other values into that range, so
    // channel 65 gives 0; the data is 2 + 128 × 4 = 514 bytes, which is 257 words, the 0x0101
    // passed.
    Bytes d{0x80, static_cast<uint8_t>((channel - 1) & 63)};
    for (uint32_t w : words)
        put32(d, w);
    return recordWords(regPsiConfig, 0x0101, d);
}

FrameBuilder& FrameBuilder::psiConfigRead(int channel)
{
    // The device takes four data bytes under a word count of 1: 00 00 00 and the channel index.
    return recordWords(regPsiConfigRead, 1, {0x00, 0x00, 0x00, static_cast<uint8_t>((channel - 1) & 63)});
}

// Only the low five bits of pid's high byte are OR'ed into flags; pid 0x1234 sends flags | 0x12
// and then 0x34.
FrameBuilder& FrameBuilder::collectorStart(uint8_t index, int channel, uint8_t flags, uint16_t pid)
{
    // Input 64 is sent as 0xFF: the device takes the low six bits of input + 63.
    return record(regCollectorStart, {index, static_cast<uint8_t>(((channel & 63) - 1) & 0xFF),
                                      static_cast<uint8_t>(flags | ((pid >> 8) & 0x1F)),
                                      static_cast<uint8_t>(pid)});
}

FrameBuilder& FrameBuilder::collectorStop(uint8_t index) { return record(regCollectorStop, {0x00, index}); }
FrameBuilder& FrameBuilder::ditRequest() { return words(regDitRequest, {0x0000}); }

Bytes buildStatusRequest(const std::string& frameAddress, uint8_t page)
{
    return FrameBuilder(frameAddress).answerRequest(page).bytes();
}

Bytes buildMemoryReadFrame(const std::string& frameAddress, uint32_t page)
{
    return FrameBuilder(frameAddress).memoryRead(page).bytes();
}

// 30 bytes is a head plus one 8-byte memory read record, the size buildMemoryReadFrame produces;
// only the last four bytes are overwritten, so the memory read must be the frame's last record.
void setMemoryReadPage(Bytes& frame, uint32_t page)
{
    if (frame.size() < kFrameHeadSize + 8)
        return;
    uint8_t* p = frame.data() + frame.size() - 4;
    p[0] = static_cast<uint8_t>(page >> 24);
    p[1] = static_cast<uint8_t>(page >> 16);
    p[2] = static_cast<uint8_t>(page >> 8);
    p[3] = static_cast<uint8_t>(page);
}

Bytes buildResetFrame(const std::string& frameAddress) { return FrameBuilder(frameAddress).deviceReset().bytes(); }
Bytes buildDitRequest(const std::string& frameAddress) { return FrameBuilder(frameAddress).ditRequest().bytes(); }

// Byte 22 is the low byte and byte 23 the high byte, so bytes 0F 04 give 0x040F; answers shorter
// than 24 bytes give 0.
uint16_t AnswerCode(const uint8_t* answer, size_t size)
{
    if (size < 24)
        return 0;
    return static_cast<uint16_t>(answer[22] | answer[23] << 8);
}

bool startsWith(const uint8_t* data, size_t size, const char* magic6)
{
    return size >= 6 && std::memcmp(data, magic6, 6) == 0;
}

bool answerTypeOk(const uint8_t* answer, size_t size) { return size > 21 && answer[21] == 0x02; }

// Bytes 22..23 as 0F 00 are the answer code of page apStatus.
bool isFullStatusAnswer(const uint8_t* answer, size_t size)
{
    return size >= kStatusAnswerSize && answer[21] == 0x02 && answer[22] == 0x0F && answer[23] == 0x00 &&
           answer[24] == 0x02;
}

bool isPageAnswer(const uint8_t* answer, size_t size)
{
    // Either of the two six-byte magics is accepted, but only at full page size.
    return size >= kPageAnswerSize && (startsWith(answer, size, "RUDiRE") || startsWith(answer, size, "RE-Rez")) &&
           answer[21] == 0x02;
}

uint32_t answeredMemoryPage(const uint8_t* answer, size_t size)
{
    if (size < kPageHeaderOffset + 4)
        return 0;
    return be32(answer + kPageHeaderOffset);
}

// Bytes 30..37 are folded in one at a time, most significant first; an answer shorter than 38
// bytes gives 0.
uint64_t answeredPageTime(const uint8_t* answer, size_t size)
{
    if (size < kPageDataOffset)
        return 0;
    uint64_t ticks = 0;
    for (size_t i = kPageHeaderOffset + 8; i < kPageDataOffset; ++i)
        ticks = ticks << 8 | answer[i];
    return ticks;
}

bool isPageAnswerFor(const uint8_t* answer, size_t size, uint32_t page)
{
    return isPageAnswer(answer, size) && answeredMemoryPage(answer, size) == page;
}

bool isRingIndexAnswer(const uint8_t* answer, size_t size)
{
    // Requires the head plus 1024 index bytes, 1046 bytes in all, and the answer code 0x040F.
    return size >= kPageHeaderOffset + kPageSize && startsWith(answer, size, "RUDiRE") && answer[21] == 0x02 &&
           AnswerCode(answer, size) == (apRingPage << 8 | 0x0F);
}

// The 0x0F marker at byte 22 is tested first; otherwise 26 bytes are needed to read a memory page
// number, and shorter answers give Unknown.
AnswerTag answerTagOf(const uint8_t* answer, size_t size)
{
    if (size < 24)
        return {};
    if (answer[22] == 0x0F)
        return {AnswerTag::Page, answer[23]};
    if (size < kPageHeaderOffset + 4)
        return {};
    return {AnswerTag::Memory, answeredMemoryPage(answer, size)};
}

AnswerTag requestedAnswerOf(const Bytes& frame)
{
    // The tag stays Unknown until a record names a request; later records overwrite earlier ones,
    // and a DIT request sets it back to Unknown.
    AnswerTag asked;
    size_t p = kFrameHeadSize;
    while (p + 4 <= frame.size()) {
        const auto reg = static_cast<uint16_t>(frame[p] << 8 | frame[p + 1]);
        const size_t words = static_cast<size_t>(frame[p + 2] << 8 | frame[p + 3]);
        // The configuration read-back record carries four data bytes under a word count of 1.
        const size_t n = reg == regPsiConfigRead && words == 1 ? 4 : 2 * words;
        const uint8_t* d = frame.data() + p + 4;
        // The walk stops at a record whose data would run past the end of the frame and keeps the
        // tag that earlier records set; the p + 4 <= size test keeps the subtraction from going
        // negative.
        if (frame.size() - p - 4 < n)
            break;
        if (reg == regAnswerRequest && n >= 2)
            asked = {AnswerTag::Page, d[1]};
        else if (reg == regMemoryRead && n >= 4)
            asked = {AnswerTag::Memory, be32(d)};
        else if (reg == regDitRequest)
            asked = {};
        p += 4 + n;
    }
    return asked;
}

bool resetsDeviceCounters(const Bytes& frame)
{
    for (size_t p = kFrameHeadSize; p + 4 <= frame.size();) {
        const auto reg = static_cast<uint16_t>(frame[p] << 8 | frame[p + 1]);
        const size_t n = 2 * static_cast<size_t>(frame[p + 2] << 8 | frame[p + 3]);
        const uint8_t* d = frame.data() + p + 4;
        if (frame.size() - p - 4 < n)
            break;
        // Any one of these four registers is enough; a memory erase counts only below psiData(1),
        // which is 0x4000, the PID data pages.
        switch (reg) {
        case regCounterReset:
        case regSdramErase:
        case regDeviceReset:
        case regDeviceTime:
            return true;
        case regMemoryErase:
            // The PID data areas of the inputs; the PSI, PCR and arrival areas hold no counters.
            if (n >= 4 && be32(d) < mm::psiData(1))
                return true;
            break;
        default:
            break;
        }
        p += 4 + n;
    }
    return false;
}

// Returns true only when both tags are known and differ, so an Unknown tag on either side never
// rejects an answer.
bool answersAnotherRequest(const uint8_t* answer, size_t size, const AnswerTag& asked)
{
    const AnswerTag named = answerTagOf(answer, size);
    return asked.kind != AnswerTag::Unknown && named.kind != AnswerTag::Unknown && !(named == asked);
}
