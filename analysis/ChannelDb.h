#pragma once
// The channel data base: one input's PSI/SI content as a container of
// variable-length parts found through tables of 32-bit little-endian offsets.
// A 4096-byte full header lists the bodies; each body begins with its S header,
// whose pointer table lists the body's table records. A channel data base
// holds exactly one body at 4096; a multi-channel TS report holds several.
//
// Everything read from an image (sizes, pointers) is bounded by the image's
// real size: an edit or read that would follow an inconsistent pointer table
// is refused, never carried out.

#include <cstdint>
#include <span>
#include <string>

#include "platform/MemStream.h"

namespace chdb {
// Full header.
constexpr int64_t kFullHeaderSize = 4096;
constexpr int64_t kOffsetTableEnd = 1024; // words 1..255: starts of bodies 2..256
constexpr int64_t kKindAt = 2060;
constexpr int64_t kCountAt = 2064;
constexpr int64_t kDateAt = 2768;        // 8-byte floating point day count since 30 December 1899
constexpr int64_t kNameLengthAt = 2808;
constexpr int64_t kNameAt = 2812;
constexpr int kMaxNameLength = 256;
constexpr int kMaxBodies = 256;
constexpr int32_t kChannelDatabaseKind = 1;
constexpr uint32_t kAppend = 0xF0000000u; // InsertSection index: append behind the last body

// Body (S header), offsets relative to the body's start.
constexpr int64_t kSHeaderSize = 32768;
constexpr int64_t kBodySizeAt = 0;
constexpr int64_t kRepIdAt = 12;
constexpr int64_t kPidDbAt = 16;
constexpr int64_t kPointersAt = 20;      // pointer j at 20 + 4j ...
constexpr int64_t kPointerTableEnd = 1024; // ... up to byte 1023
constexpr int64_t kTsIdAt = 1092;
constexpr int64_t kAddressAt = 1736;
constexpr int64_t kPortAt = 1740;
constexpr int64_t kBodyDateAt = 1744;
constexpr int64_t kAsiAt = 1768;
constexpr int64_t kBodyNameLengthAt = 1784;
constexpr int64_t kBodyNameAt = 1788;
constexpr int64_t kPacketSizeAt = 2072;
constexpr int kCommentLength = 8; // an input's comment in the IP connection list

// Pointer slots of the body: the byte offset of the pointer in the body.
enum Slot : int {
    kPatSlot = 20,
    kPmtSlot = 24,
    kSdtSlot = 28,
    kNitSlot = 32,
    kCatSlot = 36,
    kTdtSlot = 40,
    kTotSlot = 44,
    kBatSlot = 48,
    kEitSlot = 52,
    kUserDefSlot = 56,
    kUser2Slot = 60,
    kUser3Slot = 64,
    kIpConSlot = 68,
    kPidFilterSlot = 72,
    kPatPmtSlot = 76,
    kSdtPgmSlot = 80,
    kNitPgmSlot = 84,
    kNextPgmSlot = 88,
};
} // namespace chdb

// Sizes db to the 4096-byte full header: zero, [0] = 4096, the kind, the PC's
// date and time (from the installed Clock) and the name cut to 256 bytes.
void BuildFullHeader(MemStream& db, int32_t kind, const std::string& name);

// Sizes db to a fresh 32768-byte S header of the input (1..64) with its initial
// record pointers, and the input's address, port and comment taken from its
// 16-byte entry in the IP connection table.
void BuildSHeader(MemStream& db, const MemStream& ipConnTable, int input, int32_t repId, const std::string& name);

// Puts the body (its size word says how long) behind the full header of db.
// False, db unchanged, when the size word does not fit the body stream.
bool LoadBodyAfterHeader(MemStream& db, const MemStream& body);

// Number of bodies of the container; also written at [2064].
int CountSections(MemStream& db);

// Record edits of the body at 4096. index is the byte offset of the record's
// pointer in the pointer table (a chdb::Slot). False, db unchanged, when the
// index or the pointer table is not consistent with the image.
bool DeleteSection(MemStream& db, int index);
bool PutSection(MemStream& db, std::span<const uint8_t> record, int index);
bool ReplaceSection(MemStream& db, std::span<const uint8_t> record, int index);

// Inserts bytes into the body at 4096 at body offset at (behind its pointer
// table, not behind its end). The container's size word, the body's size word,
// the starts of the later bodies and every record pointer at or behind at grow
// by their number. False, db unchanged, when the image is not consistent.
bool InsertIntoBody(MemStream& db, int64_t at, std::span<const uint8_t> bytes);

// Appends a body (index with the top four bits set) or inserts it at position
// index (1..N+1). The body is padded with zeros to the next 1024-byte step and
// its size word and Rep. Id updated. False when the container holds 256 bodies
// or its offsets are not consistent.
bool InsertSection(MemStream& db, MemStream& body, uint32_t index);

// Checks the full header, the body's size word and its pointer table against
// the image's real size. Empty when the image can be read; else a message for
// the operator naming what is damaged.
std::string CheckChannelDatabase(const MemStream& db);

// Checks the pointer table of the body at bodyAt of image against the body's
// size word: each pointer is 0 or lies behind the table and inside the body,
// none before the one in front of it. Empty when it holds; else what does not.
std::string CheckBodyPointers(const MemStream& image, int64_t bodyAt);

// The bytes of the record of that slot in the body at 4096: from its pointer to
// the next non-zero pointer (or the body's end), clipped to the image. Empty
// when the slot is empty or the pointers are not consistent.
std::span<const uint8_t> RecordOf(const MemStream& db, int slot);
// The same record as its position in db and its length; false when RecordOf is empty.
bool RecordRange(const MemStream& db, int slot, int64_t& at, int64_t& length);
