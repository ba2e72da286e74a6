#pragma once
// The device's IP diagnostics module: its two answer pages, the image they
// are copied into, and the report of all 64 inputs written from that image.
//
// Image (values 64-bit big-endian), input n = 1..64:
//   8 n          word A: bits 56..63 time to live maximum, 48..55 minimum,
//                bit 47 null packets present, bit 46 PAT present,
//                bits 32..45 packet format code, bits 0..31 CRC errors
//   512 + 8 n    word B: bits 32..63 largest, bits 0..31 smallest arrival
//                distance in 5 ns ticks (0 / 0xFFFFFFFF: no data)
//   2048         device time of the second page
//   2048 + 8 n   arrival time of the last UDP packet (0: no data)
//   2560 + 8 n   time of the last sync, continuity or transport error (0: none)

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/IpConnectionList.h"
#include "platform/MemStream.h"

namespace ipdiag {
constexpr size_t kAnswerSize = 1058;  // answer head and 1032 bytes of data
constexpr int64_t kDataAt = 26;       // where the data starts in the answer
constexpr int64_t kPartBytes = 1032;  // bytes taken from each answer
constexpr int64_t kSecondPartAt = 2048;
constexpr uint16_t kFirstPartCode = 0x110F;
constexpr uint16_t kSecondPartCode = 0x120F;

// A saved report: the title its first line begins with, and the most such a
// file holds. The report has 3 lines of head, 13 lines for each IP input, 7
// for each ASI input and 3 at its end; none of them, with its line end (CRLF
// in a report written on Windows), reaches 128 bytes. Below " User Comment:"
// the operator may have written up to 64 KB of comment.
constexpr const char* kReportTitle = "IP Network Diagnostics";
constexpr size_t kReportLines = 3 + 60 * 13 + 4 * 7 + 3;
constexpr size_t kReportLineBytes = 128;
constexpr uint64_t kMaxReportBytes = kReportLines * kReportLineBytes + 64 * 1024;

// True when the answer is whole and carries page 0x11 (part = 1) or 0x12 (part = 2).
bool isDiagAnswer(std::span<const uint8_t> answer, int part);
// Copies a part's data into the image: the first part zero-fills it first,
// so nothing of an earlier reading passes for this one's.
void takePart(std::span<const uint8_t> answer, int part, MemStream& image);
// "n × 188 Byte/Packet" or "n × 204 Byte/Packet" (UTF-8) for a code with one
// of its 14 bits set; empty for any other code.
std::string packetFormatText(uint32_t code);
} // namespace ipdiag

// The report of the image, lines in UTF-8; the IP connection table gives each
// input's address, port and comment.
void IpDiagnosticsReport(const MemStream& image, const IpConnTable& connections, std::vector<std::string>& lines);
