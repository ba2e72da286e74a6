#pragma once
// The device's PID memory of one input: 256 pages of 32 PID entries, read
// twice in a row. Plain code: splitting the block reader's image, decoding
// the entries, the PID analyzer report and the PID records that a TS report
// adds to the channel data base.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class MemStream;

namespace pidmem {

constexpr int kPages = 256;
constexpr int kEntriesPerPage = 32;
constexpr int kPids = kPages * kEntriesPerPage;
constexpr int64_t kHeadSize = 16;
constexpr int64_t kPageSize = 1024;
constexpr int64_t kBlockSize = kHeadSize + kPageSize; // one page as the block reader stores it
constexpr int64_t kEntrySize = 32;
constexpr int64_t kTicksPerMs = 200000;

// Copies the first `blocks` blocks of the image into the header and entry
// images; both are cleared first to 256 pages, so a page not read reads as
// empty. Returns the blocks copied (fewer when the image is shorter).
int splitBlocks(const MemStream& image, int blocks, MemStream& heads, MemStream& entries);

struct PidEntry {
    uint64_t packets = 0;
    uint8_t lastCc = 0;
    uint32_t ccErrors = 0;   // 28 bits
    uint32_t tsErrors = 0;   // 16 bits
    uint32_t syncErrors = 0; // 16 bits
    uint32_t lastError = 0;  // bits 16..47 of the device ticks, 0 none
    uint32_t maxDistance = 0; // units of 65536 ticks
    bool scrambled = false;
    bool pcr = false;
    bool scrambledNow = false;
    bool priority = false;
    uint32_t crcErrors = 0; // 24 bits
    uint32_t lastPacket = 0; // bits 16..47 of the device ticks
};
// The entry of a PID from a 256-page entry image; zeros outside it.
PidEntry entryOf(std::span<const uint8_t> entries, int pid);
// The device time of page b in a header image (big-endian ticks at 8..15).
uint64_t pageTime(std::span<const uint8_t> heads, int page);
// A time kept as bits 16..47, completed from the full device time t and
// moved back by 2^48 ticks when it would lie after t.
uint64_t rebuildTime(uint32_t bits16to47, uint64_t t);

// The two reads: images of the first (prev) and the second (last) read,
// and how many pages both reads really delivered.
struct Reads {
    std::span<const uint8_t> headsPrev, entriesPrev, headsLast, entriesLast;
    int pages = kPages;
};
// Milliseconds between the two reads of page b; less than 1 counts as 1.
int64_t pageDtMs(const Reads& r, int page);
// Packets between the reads times bytesPerPacket8 (1504 for kbit/s, 1504000
// for bit/s) per ms; a count that fell (erased between the reads) gives 0.
int64_t rateOf(uint64_t first, uint64_t last, int64_t dtMs, int64_t factor);

// The input's entry of the IP connection list (16 bytes: address, port,
// 0, type, 8 comment characters).
struct InputSource {
    int channel = 1;
    std::array<uint8_t, 16> conn{};
};

using TextWidth = std::function<int(const std::string&)>;

// The PID analyzer report; counterAnswer is the counter page answer that
// followed the reads (its device, start and stop times).
std::vector<std::string> PidAnalyzerReport(const Reads& r, const InputSource& in,
                                           std::span<const uint8_t> counterAnswer, const TextWidth& width);

// A saved report: the title its first line begins with, and the most such a
// file holds. The report has 28 lines of its own and 4 lines for each PID
// counted (at most 8192); none of them, with its line end (CRLF in a report
// written on Windows), reaches 384 bytes, as a number is padded in front by
// at most one blank for each pixel of its width. Below " My comment:" the
// operator may have written up to 64 KB of comment.
constexpr const char* kReportTitle = "Transport Stream Packet Identifier - PID Analyzer Report";
constexpr size_t kReportLines = 28 + 4 * static_cast<size_t>(kPids);
constexpr size_t kReportLineBytes = 384;
constexpr uint64_t kMaxReportBytes = kReportLines * kReportLineBytes + 64 * 1024;

// The channel data base positions the PID records go to.
constexpr int64_t kRecordsAt = 7168;
constexpr int64_t kRecordSize = 1024;

struct InsertResult {
    bool ok = false;
    int records = 0;
    std::string error;
};
// Builds one record per PID counted in the first read and inserts them into
// the channel data base at 7168 (in its first body) by the data base's own
// insertion; refused (nothing changed) when the data base's words do not fit
// its image.
InsertResult BuildPidDatabase(const Reads& r, const InputSource& in, MemStream& db);

// The source word of the PID records: the UDP port with the multicast or
// unicast bit, or for an ASI input its number with bit 29.
uint32_t sourceWord(const InputSource& in);

} // namespace pidmem
