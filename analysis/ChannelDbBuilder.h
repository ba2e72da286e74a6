#pragma once
// Builds the channel data base of one input from its unpacked PSI capture: a
// record per table (PAT, PMTs, SDT, NIT, CAT, TDT, TOT, BAT, EIT) holding the
// decoded key fields, the raw section bytes and the repetition time, plus the
// input's IP connection data.

#include <cstdint>
#include <string>

#include "analysis/ChannelDb.h"
#include "analysis/PsiCapture.h"

struct TKXnet;

// Builds k.mFR for the input (1..64) from k.PsiSample, k.PsiSampleInfo and
// k.IPConnTable, with k.mSr as the S header and k.SectionImage as work image.
// name is "Channel " + input; projectName goes into the full header.
void BuildChannelDatabase(TKXnet& k, int input, const std::string& name, const std::string& projectName);

// The PMT capture slots of an unpacked capture, from slot 8 on: one per
// program of the PAT captured in slot 0 (the network entry has none), at
// most 120. The device was configured from that PAT by whichever program or
// session did it; whether a slot really holds a PMT is seen in the slot.
int PmtSlotsOfCapture(const MemStream& sample, int32_t input);

// Index of the last PMT record of the data base whose program number is id,
// -1 when none; pmtStart receives the PMT pointer of the body.
int FindDatabaseRecord(const MemStream& db, int id, int64_t& pmtStart);

// Table record layout: 32-bit little-endian words at offsets from the record's start.
namespace dbrec {
constexpr int64_t kPidAt = 16;
constexpr int64_t kTableIdAt = 20;
constexpr int64_t kIdAt = 24;           // PAT: transport_stream_id; PMT: program_number | kProgramFlag
constexpr int64_t kPmtMarkAt = 28;
constexpr int64_t kSectionLengthAt = 32;
constexpr int64_t kStateAt = 36;
constexpr int64_t kPortWordAt = 56;     // PMT
constexpr int64_t kServiceTypeAt = 60;  // PMT
constexpr int64_t kEntryCountAt = 64;   // PAT
constexpr int64_t kRepetitionAt = 72;
constexpr int64_t kProviderLengthAt = 680;
constexpr int64_t kProviderAt = 684;
constexpr int64_t kServiceNameLengthAt = 760;
constexpr int64_t kServiceNameAt = 764;
constexpr int64_t kIpDataAt = 1000;     // address, port word, comment
constexpr int64_t kIpDataSize = 16;
constexpr int64_t kTableBytesAt = 1024;
constexpr int64_t kTailAt = 2048;       // PMT: the SDT service entry; CAT, NIT, SDT, BAT, EIT: the section image
constexpr int64_t kPatImageAt = 5120;   // PAT: the section image
constexpr int64_t kSlotRecordSize = 2048; // a record's place in a fresh body
constexpr int64_t kPmtRecordSize = 4096;
constexpr int kMaxPmtRecords = 120;
constexpr int kMaxPatEntries = 1024;    // 4 bytes each at 1024..5119
constexpr int kMaxNameLength = 75;
constexpr int32_t kFoundState = 2;
constexpr int32_t kPmtMark = 100;
constexpr uint32_t kProgramFlag = 0x10000;
constexpr uint32_t kAsiFlag = 0x20000000;
constexpr uint32_t kUnicastFlag = 0x20000;
constexpr uint32_t kMulticastFlag = 0x10000;
} // namespace dbrec

// What every record builder reads: the unpacked capture, the work image and the
// input number the assembly keeps in the image.
struct RecordSources {
    const MemStream& sample;
    const MemStream& info;
    MemStream& image;
    int32_t input;
};

// Record builders over the capture slot at start..end of the sample (slot x 6016).
// Each replaces its record of the body at 4096 of db.
// The PAT record; true when all its sections were found.
bool BuildPatRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start);
// One 4096-byte record per PMT slot from start to end, plus a closing empty one.
void BuildPmtRecords(const RecordSources& src, MemStream& db, int64_t end, int64_t start);
// The SDT record, after the service walk that fills each service's PMT record.
void BuildSdtRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start);
void BuildNitRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start);
void BuildCatRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start);
void BuildTdtTotRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start);
void BuildBatRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start);
void BuildEitRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start);

// Writes the input's IP connection data (its 16-byte entry of the IP connection
// table) into the body words and every table record of db.
void WriteIpConnectionData(MemStream& db, const MemStream& ipConnTable, int input);

// Section s of the section image that a table record (PAT, CAT, NIT, SDT, BAT,
// EIT) stores, bounded by the record's end: a section whose place runs past the
// record reads as not found. Other slots hold no section image: not found.
AssembledSection TableRecordSection(const MemStream& db, int slot, int s);
// last_section_number + 1 of the record's section image, 0 when none.
int TableRecordSectionCount(const MemStream& db, int slot);
