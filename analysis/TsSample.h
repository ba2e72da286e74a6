#pragma once
// The TS packet collectors of the device and their samples: the operator's
// values of a collector, the collector command frames, the unpacking of the
// read-back packet records into packets and arrival stamps, and the sample
// files. Plain routines over bounded streams.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/KXmainR.h"
#include "platform/MemStream.h"

namespace tssample {

constexpr int kCollectors = 4;
constexpr int kFileEntry = 4;          // index of the entry of the TS loaded from a file
constexpr int kRecordSize = 256;       // packet record of the device memory
constexpr int kPacketSize = 188;
constexpr int kStampInRecord = 192;    // big-endian 64-bit arrival stamp
constexpr int kRecordsPerPage = 4;
constexpr int kRingPages = 8192;
constexpr int kErasePerFrame = 128;    // erase records in one frame
constexpr int kMinSampleSize = 4;
constexpr int kMaxSampleSize = 32768;
constexpr int kMaxPid = 8191;
// Samples above this many packets do not fit the preset image: it grows to 8 MB.
constexpr int kLargeSample = 8150;
constexpr int64_t kLargeImageBytes = 8 * preset::MB;
// A loaded TS file is cut to its first 8 MB.
constexpr int64_t kMaxLoadBytes = 8388608;
constexpr int64_t kStampStreamBytes = 256 * preset::KB;
// A stamp file holds at most one stamp per packet of the longest sample shown.
constexpr int64_t kMaxStampBytes = std::max<int64_t>(kStampStreamBytes, 8 * (kMaxLoadBytes / kPacketSize));

// First page of collector k's ring (k = 0..3).
constexpr uint32_t ringFirstPage(int k) { return 0x18000 + static_cast<uint32_t>(k & 3) * kRingPages; }

// The operator's text of the sample size: 4..32768, rounded up to a multiple of 4.
int sampleSizeOf(const std::string& text);
// The operator's text of the input: 1..64.
int channelOf(const std::string& text);
// The operator's text of the PID: above 8191 it is 8191; no digits: -1 (all PIDs).
int pidOf(const std::string& text);

// The input byte of the start record: input - 1, and 0xFF for input 64.
uint8_t channelByte(int channel);
// The PID word of the start record: PID bits 0..12, bit 15 all PIDs (negative
// PID), bit 14 ring buffer mode.
uint16_t pidWord(int pid, bool ringMode);

// Collector frames. Start (once or in ring buffer mode) with its answer
// request; stop with the answer page (0 status, 4 the ring page of a read);
// one erase frame of `count` page records from `firstPage`.
Bytes startFrame(const std::string& frameAddress, int k, const TCollectorEntry& e, bool ringMode);
Bytes stopFrame(const std::string& frameAddress, int k, uint8_t answerPage);
Bytes eraseFrame(const std::string& frameAddress, uint32_t firstPage, uint32_t count);

// Pages to read for a sample of `packets` packets.
constexpr int pagesOf(int packets) { return packets / kRecordsPerPage; }

// The records of `image` up to its position become packets (sync byte 0x47
// restored) in `sample` and host-order stamps in `times`. Returns the record count.
int64_t UnpackTsSample(const MemStream& image, MemStream& sample, MemStream& times);

// What the edits of the page show for an entry.
struct EditTexts {
    std::string size, channel, pid;
};
EditTexts editTexts(const TCollectorEntry& e, bool fromFile);

// The sample file of entry e (1..5) in the program folder; its stamps are the same name + "t".
std::string sampleFile(const std::string& programDir, int e);

// A TS file read into a sample: its whole size, and the bytes taken (at most
// limit, from its start). Only a regular file is read; otherwise sample is
// unchanged. A regular file that cannot be read to the end leaves it empty.
struct Loaded {
    bool ok = false;
    int64_t fileSize = 0;
    int64_t taken = 0;
};
Loaded loadTsFile(const std::string& file, MemStream& sample, int64_t limit = kMaxLoadBytes);

// Empty when bytes are a transport stream: at least one whole 188-byte packet,
// each beginning with the sync byte 0x47 (a cut-off packet at the end is left
// to the grid). Else why they are not, for the operator.
std::string notTransportStreamReason(std::span<const uint8_t> bytes);

// The stamps of a sample from its stamp file (sample file + "t"). Without a
// readable stamp file of at most kMaxStampBytes (missing, not a regular file,
// too long) the sample has no stamps: the preset stream zero-filled.
void loadStampFile(const std::string& file, MemStream& times);

} // namespace tssample
