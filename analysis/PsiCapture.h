#pragma once
// The PSI capture of one input as the device keeps it (128 slots of 32 packet
// records, each slot a ring ordered by arrival stamp), its unpacking into
// packet, trailer and arrival-time streams, and the assembly of the sections
// of one slot into the section image that every table report reads.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/MemStream.h"

struct TKXnet;

namespace psi {
constexpr int64_t kPacketSize = 188;
constexpr int64_t kRecordSize = 256;
constexpr int64_t kTrailerSize = 68;      // record bytes 188..255
constexpr int64_t kStampInTrailer = 4;    // arrival stamp (8 bytes, big-endian) in the trailer
constexpr int64_t kStampInRecord = 192;
constexpr int kSlotPackets = 32;
constexpr int kSlots = 128;
constexpr int64_t kSlotRecordBytes = kSlotPackets * kRecordSize;  // 8192
constexpr int64_t kSlotBytes = kSlotPackets * kPacketSize;        // 6016
constexpr int kCapturePackets = kSlots * kSlotPackets;            // 4096
constexpr int64_t kCaptureSampleBytes = kCapturePackets * kPacketSize; // 770048
constexpr int64_t kPageSize = 1024;
constexpr int64_t kPagesPerSlot = kSlotRecordBytes / kPageSize;
constexpr uint8_t kSyncByte = 0x47;
constexpr int64_t kTicksPerMs = 200000;
} // namespace psi

// Section image layout (32-bit little-endian words at byte offsets).
namespace image {
constexpr int64_t kSizeAt = 0;
constexpr int64_t kBodySizeAt = 4096;
constexpr int64_t kValueAt = 5120;
constexpr int64_t kLastSectionAt = 5128;
constexpr int64_t kStatusAt = 5132;
constexpr int64_t kPacketHeaderAt = 5136;
constexpr int64_t kSectionWordsAt = 6144;
constexpr int64_t kSectionHeadsAt = 7168;
constexpr int64_t kPlacesAt = 8192;
constexpr int64_t kPlaceSize = 1024;
constexpr int64_t kResetSize = 271360;
constexpr int64_t kResetBodySize = 266240;
constexpr int64_t kEmptySize = 9216;
constexpr int kMaxSections = 256;
constexpr uint32_t kFound = 0x80000000u;
constexpr uint32_t kAllFound = 0x1;
constexpr uint32_t kSectionMissing = 0x20000;
constexpr uint32_t kNoSectionStart = 0x10000;
// A section's place holds its bytes behind section_length; the word keeps the length in 10 bits.
constexpr int kMaxSectionLength = 1023;
} // namespace image

// The streams an unpacking fills: packets in time order, their trailers, a copy
// of the packets for the packet grid, arrival times relative to each slot's first packet.
struct PsiSampleStreams {
    MemStream& sample;
    MemStream& info;
    MemStream& copy;
    MemStream& arrivalTimes;
};

// Unpacks a capture in device layout (its length div 8192 slots, at most 128).
// Slots the capture does not hold in full are left empty (zero).
void UnpackPsiSample(std::span<const uint8_t> capture, const PsiSampleStreams& out);
// Unpacks KXnet.PsiCapture (data length = its position) into PsiSample,
// PsiSampleInfo, PsiSampleCopy and PsiArrivalTimes.
void UnpackPsiSample(TKXnet& k);
// The input a report of the capture names: the one it was read from, the
// chosen input while no capture is held.
int CaptureInput(const TKXnet& k);

void ResetSectionImage(MemStream& image, int32_t value);

// Assembles the sections of the packets at first, first+188, ... below last
// into the image (reset first with value).
void AssembleSections(const MemStream& sample, MemStream& image, int64_t first, int32_t value, int64_t last);

// Time between the first section start of the range and the next start of the
// same section (first 8 section bytes equal), in ms; -1 and an empty date text
// when there is none.
void MeasureRepetitionTime(const MemStream& sample, const MemStream& info, int64_t first, std::string& dateText,
                           int64_t& ms, int64_t last);

// Reading back the assembled image.
struct AssembledSection {
    bool found = false;
    int pointerField = 0;
    int sectionLength = 0;
    std::vector<uint8_t> bytes; // from table_id on: 3 head bytes and section_length bytes
};
AssembledSection SectionOfImage(const MemStream& image, int s);

// CRC lines and hexadecimal dump of section s of the image.
void SectionCrcReport(const MemStream& image, MemStream& work, int s, std::vector<std::string>& lines);
// The same for one assembled section; work is a scratch stream of the caller.
void SectionCrcLines(const AssembledSection& section, MemStream& work, std::vector<std::string>& lines);
// last_section_number + 1 when a current section start was found, else 0.
int SectionCountOfImage(const MemStream& image);
uint32_t ImageStatus(const MemStream& image);
// Whether the first section found in the image is a PMT's (table_id 0x02): a
// capture slot that holds another table (the extra tables of the extended
// mode) is never read as a PMT.
bool ImageHoldsPmt(const MemStream& image);
