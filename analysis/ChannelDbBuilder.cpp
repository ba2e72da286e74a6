/*
 * Fills the records of a channel data base body from a captured PSI sample. BuildChannelDatabase
 * writes a fresh S header into k.mSr and a full header into k.mFR, and loads the body behind the
 * header. For each table it then assembles the sections of that table's capture slot into the
 * shared section image src.image, packs the found data into a new record and puts it in the
 * table's slot with ReplaceSection. The order of the steps matters. The PAT comes first because
 * the PMT count and FindDatabaseRecord read it, the PMT block comes before the SDT because the SDT
 * walk writes service names into PMT records, and the IP data comes last because it writes into
 * existing records. Each step runs inside guarded, so an exception in one does not stop the
 * others.
 */
#include "ChannelDbBuilder.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "analysis/Pat.h"
#include "analysis/PsiConfig.h"
#include "analysis/SectionReader.h"
#include "analysis/TsPacket.h"
#include "device/KXmainR.h"

using namespace chdb;
using namespace dbrec;

namespace {

constexpr int64_t kBodyAt = kFullHeaderSize;
constexpr int kServiceDescriptorTag = 0x48;
constexpr uint8_t kTdtTableId = 0x70;
constexpr uint8_t kTotTableId = 0x73;

// needsAllSections stores a table only when ImageStatus reports every section found; without it,
// one found section is enough. withRepetition adds the measured repetition time to the record.
struct TableKind {
    int slot;
    int32_t pid;
    bool needsAllSections;
    bool fromTableId;   // the table bytes begin at table_id, else at section byte 8
    bool withRepetition;
};
// The PIDs are the DVB ones: SDT and BAT share 17, NIT is 16, CAT is 1 and EIT is 18.
constexpr TableKind kSdt{kSdtSlot, 17, true, false, true};
constexpr TableKind kNit{kNitSlot, 16, false, false, true};
constexpr TableKind kCat{kCatSlot, 1, false, false, true};
constexpr TableKind kBat{kBatSlot, 17, false, true, true};
constexpr TableKind kEit{kEitSlot, 18, false, true, false};

// The table bytes behind the common block: from section byte 8, or the whole section.
constexpr int64_t kBytesFromByte8 = 1021;
// The PMT record keeps 2 bytes fewer from section byte 8 than the other tables do.
constexpr int64_t kPmtBytesFromByte8 = 1019;
constexpr int64_t kHeadBytes = 3;
constexpr int64_t kByte8InPlace = 5; // a place holds the section from its byte 3

// Capture slot n covers the sample bytes [slotStart(n), slotStart(n + 1)).
int64_t slotStart(int slot) { return slot * psi::kSlotBytes; }

// Any exception is swallowed; the step's partial writes to db stay as they are.
template <class Step> void guarded(Step step)
{
    // One damaged table must not keep the others out of the data base.
    try {
        step();
    } catch (...) {
    }
}

void putBytes(MemStream& s, int64_t at, const std::vector<uint8_t>& bytes)
{
    s.seek(at);
    s.write(bytes);
}

void putBytes(MemStream& s, int64_t at, std::span<const uint8_t> bytes)
{
    s.seek(at);
    s.write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

MemStream zeroRecord(int64_t size)
{
    MemStream rec;
    rec.setSize(size);
    return rec;
}

std::span<const uint8_t> bytesOf(const MemStream& s) { return {s.data(), static_cast<size_t>(s.size())}; }

// A 32-bit little-endian word of a record, 0 where the record ends first.
uint32_t wordIn(std::span<const uint8_t> rec, int64_t at)
{
    if (at < 0 || at + 4 > static_cast<int64_t>(rec.size()))
        return 0;
    const auto w = rec.subspan(static_cast<size_t>(at), 4);
    return static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 | static_cast<uint32_t>(w[2]) << 16 |
           static_cast<uint32_t>(w[3]) << 24;
}

// ms keeps -1 when MeasureRepetitionTime does not set it; the callers then store it as the 32-bit
// word 0xFFFFFFFF.
int64_t repetitionMs(const RecordSources& src, int64_t start, int64_t end)
{
    std::string date;
    int64_t ms = -1;
    MeasureRepetitionTime(src.sample, src.info, start, date, ms, end);
    return ms;
}

// The section image behind the record's common block, from image offset 4096 on.
std::vector<uint8_t> imageTail(const MemStream& image)
{
    return image.bytes(image::kBodySizeAt, image.size() - image::kBodySizeAt);
}

// The state word is set to kFoundState, which FindDatabaseRecord requires of a program record.
void putFoundFields(MemStream& rec, int32_t pid, uint32_t tableId, int sectionLength)
{
    rec.putU32le(kPidAt, static_cast<uint32_t>(pid));
    rec.putU32le(kTableIdAt, tableId);
    rec.putU32le(kSectionLengthAt, static_cast<uint32_t>(sectionLength));
    rec.putU32le(kStateAt, kFoundState);
}

uint8_t tableIdOfImage(const MemStream& image) { return image.byteAt(image::kSectionHeadsAt); }

// The program loop entries of the PAT sections found in the image, 4 bytes
// each as in the section, all-zero entries left out, at most the record's places.
std::vector<std::span<const uint8_t>> patEntriesOf(const std::vector<AssembledSection>& sections)
{
    std::vector<std::span<const uint8_t>> entries;
    for (const AssembledSection& section : sections) {
        if (!section.found)
            continue;
        // section_length counts 5 header bytes and the CRC besides the entries.
        const int count = section.sectionLength >= 9 ? (section.sectionLength - 9) / 4 : 0;
        SectionReader r(section.bytes);
        r.skip(8);
        for (int i = 0; i < count && entries.size() < static_cast<size_t>(kMaxPatEntries); ++i) {
            const auto entry = r.span(4);
            if (entry.size() < 4)
                break;
            if (std::any_of(entry.begin(), entry.end(), [](uint8_t b) { return b != 0; }))
                entries.push_back(entry);
        }
    }
    return entries;
}

std::vector<AssembledSection> sectionsOfImage(const MemStream& image)
{
    std::vector<AssembledSection> sections;
    for (int s = 0; s < SectionCountOfImage(image); ++s)
        sections.push_back(SectionOfImage(image, s));
    return sections;
}

// Entries with program_number 0 are not counted, and the result is capped at kMaxPmtRecords.
int pmtSlotsOf(const std::vector<std::span<const uint8_t>>& entries)
{
    const auto programs = std::count_if(entries.begin(), entries.end(), [](std::span<const uint8_t> e) {
        return e[0] != 0 || e[1] != 0; // program_number 0 is the network entry
    });
    return static_cast<int>(std::min<int64_t>(programs, kMaxPmtRecords));
}

bool foundCurrentStart(const MemStream& image) { return SectionCountOfImage(image) > 0; }

// ---- CAT, NIT, SDT, BAT, EIT -------------------------------------------------

void storeTableRecord(const TableKind& kind, const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    const MemStream& image = src.image;
    const bool stored = kind.needsAllSections ? ImageStatus(image) == image::kAllFound : foundCurrentStart(image);
    if (!stored)
        return;
    MemStream rec = zeroRecord(kTailAt);
    putFoundFields(rec, kind.pid, tableIdOfImage(image), SectionOfImage(image, 0).sectionLength);
    if (kind.fromTableId) {
        putBytes(rec, kTableBytesAt, image.bytes(image::kSectionHeadsAt, kHeadBytes));
        putBytes(rec, kTableBytesAt + kHeadBytes, image.bytes(image::kPlacesAt, kBytesFromByte8));
    } else {
        putBytes(rec, kTableBytesAt, image.bytes(image::kPlacesAt + kByte8InPlace, kBytesFromByte8));
    }
    if (kind.withRepetition)
        rec.putU32le(kRepetitionAt, static_cast<uint32_t>(repetitionMs(src, start, end)));
    // The section image from image::kBodySizeAt on goes at kTailAt; imageOriginInRecord later
    // finds it there.
    putBytes(rec, kTailAt, imageTail(image));
    ReplaceSection(db, bytesOf(rec), kind.slot);
}

// src.image is shared and overwritten, so the record has to be stored before the next table is
// assembled.
void buildTableRecord(const TableKind& kind, const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    AssembleSections(src.sample, src.image, start, src.input, end);
    storeTableRecord(kind, src, db, end, start);
}

// ---- SDT service walk --------------------------------------------------------

void putName(MemStream& db, int64_t lengthAt, int64_t at, std::span<const uint8_t> name)
{
    const auto kept = name.first(std::min<size_t>(name.size(), dbrec::kMaxNameLength));
    db.putU32le(lengthAt, static_cast<uint32_t>(kept.size()));
    putBytes(db, at, kept);
}

// The service descriptor's type and names into the PMT record at `record`.
void putServiceDescriptor(MemStream& db, int64_t record, SectionReader d)
{
    const uint8_t type = d.u8();
    const auto provider = d.span(d.u8());
    const auto name = d.span(d.u8());
    db.putU32le(record + kServiceTypeAt, type);
    putName(db, record + kProviderLengthAt, record + kProviderAt, provider);
    putName(db, record + kServiceNameLengthAt, record + kServiceNameAt, name);
}

// The whole service loop entry is copied to the record's tail. Its descriptors are then scanned
// (tag, length, body) for the first service descriptor, tag 0x48, and the scan stops at one whose
// length runs past the loop.
void putService(MemStream& db, int64_t record, std::span<const uint8_t> entry, SectionReader descriptors)
{
    putBytes(db, record + kTailAt, entry);
    while (descriptors.remaining() > 2) {
        const uint8_t tag = descriptors.u8();
        const uint8_t length = descriptors.u8();
        if (!descriptors.canRead(length))
            return;
        SectionReader body = descriptors.sub(length);
        if (tag == kServiceDescriptorTag) {
            putServiceDescriptor(db, record, body);
            return;
        }
    }
}

void walkServicesOfSection(MemStream& db, const AssembledSection& section)
{
    // The service loop runs from section byte 11 to the CRC.
    constexpr size_t kLoopAt = 11;
    // The loop runs from byte 11 to the CRC, 12 bytes short of section_length. For example, a
    // section_length of 40 gives a 28-byte loop, bytes 11..38, with the CRC at 39..42.
    constexpr size_t kLoopOverhead = 12;
    if (static_cast<size_t>(section.sectionLength) < kLoopOverhead)
        return;
    const std::span<const uint8_t> bytes(section.bytes);
    SectionReader r(bytes);
    r.skip(kLoopAt);
    r.pushRange(static_cast<size_t>(section.sectionLength) - kLoopOverhead);
    // An entry is service_id (2 bytes), one skipped byte and a 12-bit descriptors_loop_length, so
    // at least 5 bytes must remain.
    while (r.remaining() > 4) {
        const size_t entryAt = r.position();
        const uint16_t serviceId = r.u16();
        r.skip(1);
        const size_t descriptorsLength = r.u16() & 0x0FFF;
        if (!r.canRead(descriptorsLength))
            return;
        const auto entry = bytes.subspan(entryAt, 5 + descriptorsLength);
        SectionReader descriptors = r.sub(descriptorsLength);
        int64_t pmtStart = 0;
        // Only a service whose id matches a found program record gets its data; the record's place
        // is body + pmtStart + index × the PMT record size.
        const int index = FindDatabaseRecord(db, serviceId, pmtStart);
        if (index >= 0)
            putService(db, kBodyAt + pmtStart + index * kPmtRecordSize, entry, descriptors);
    }
}

void walkServices(const MemStream& image, MemStream& db)
{
    for (int s = 0; s < SectionCountOfImage(image); ++s) {
        const AssembledSection section = SectionOfImage(image, s);
        if (section.found)
            walkServicesOfSection(db, section);
    }
}

// ---- TDT and TOT -------------------------------------------------------------

struct TimeTables {
    std::optional<std::vector<uint8_t>> tdt;
    std::vector<uint8_t> tot; // the first TOT, then the payloads of the later ones
    int totSectionLength = 0;
    bool totFound = false;
};

// Only packets that carry a section start are looked at. The first TDT is kept whole. The first
// TOT gives the 12-bit section_length and its section, and the whole payloads of later TOT packets
// are appended. The result is then cut to fit between kTableBytesAt and kTailAt.
TimeTables gatherTimeTables(const MemStream& sample, int64_t end, int64_t start)
{
    TimeTables t;
    for (int64_t pos = start; pos < end; pos += psi::kPacketSize) {
        const TsPacket p = TsPacket::at(sample, pos);
        const auto head = p.unitStart() ? p.sectionStart() : std::nullopt;
        if (!head)
            continue;
        const uint8_t tableId = head->section[0];
        if (tableId == kTdtTableId && !t.tdt) {
            t.tdt.emplace(head->section.begin(), head->section.end());
        } else if (tableId == kTotTableId && !t.totFound) {
            t.totFound = true;
            SectionReader r(head->section);
            r.skip(1);
            t.totSectionLength = r.u16() & 0x0FFF;
            t.tot.assign(head->section.begin(), head->section.end());
        } else if (tableId == kTotTableId) {
            const auto payload = p.payload();
            t.tot.insert(t.tot.end(), payload.begin(), payload.end());
        }
    }
    if (t.tot.size() > static_cast<size_t>(kTailAt - kTableBytesAt))
        t.tot.resize(static_cast<size_t>(kTailAt - kTableBytesAt));
    return t;
}

void storeTimeRecord(MemStream& db, int slot, uint32_t tableId, int sectionLength, const std::vector<uint8_t>& bytes,
                     std::optional<int64_t> repetition)
{
    // 20 is the PID of the TDT and TOT.
    MemStream rec = zeroRecord(kSlotRecordSize);
    putFoundFields(rec, 20, tableId, sectionLength);
    putBytes(rec, kTableBytesAt, bytes);
    if (repetition)
        rec.putU32le(kRepetitionAt, static_cast<uint32_t>(*repetition));
    ReplaceSection(db, bytesOf(rec), slot);
}

// ---- IP connection data ------------------------------------------------------

struct IpConnection {
    uint32_t address = 0;
    uint32_t port = 0;
    uint32_t portWord = 0;
    std::vector<uint8_t> comment;
    bool asi = false;
};

// A port below 5 marks an ASI input. Otherwise an address whose top byte is below 224 is unicast
// and the rest are multicast; for example, 239.x.x.x with port 1234 is multicast. The flag is ORed
// into portWord with the port.
IpConnection ipConnectionOf(const MemStream& table, int input)
{
    const int64_t entry = (static_cast<int64_t>(input) - 1) * 16;
    IpConnection c;
    c.address = table.u32be(entry);
    c.port = table.u16be(entry + 4);
    c.comment = table.bytes(entry + 8, kCommentLength);
    c.comment.resize(kCommentLength);
    c.asi = c.port < 5;
    const uint32_t flag = c.asi ? kAsiFlag : (c.address >> 24) < 224 ? kUnicastFlag : kMulticastFlag;
    c.portWord = c.port | flag;
    return c;
}

void putIpData(MemStream& db, int64_t record, const IpConnection& c)
{
    db.putU32le(record + kIpDataAt, c.address);
    db.putU32le(record + kIpDataAt + 4, c.portWord);
    putBytes(db, record + kIpDataAt + 8, c.comment);
}

void putIpDataOfSlot(MemStream& db, int slot, const IpConnection& c)
{
    int64_t at = 0;
    int64_t length = 0;
    // Only records long enough to hold the IP data block get it.
    if (RecordRange(db, slot, at, length) && length >= kIpDataAt + kIpDataSize)
        putIpData(db, at, c);
}

} // namespace

bool BuildPatRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    AssembleSections(src.sample, src.image, start, src.input, end);
    const MemStream& image = src.image;
    // When no section was found, the PAT slot gets a zero record of slot size and the result is
    // false, so the PMT records are not built.
    if (!foundCurrentStart(image)) {
        const MemStream empty = zeroRecord(kSlotRecordSize);
        ReplaceSection(db, bytesOf(empty), kPatSlot);
        return false;
    }
    const AssembledSection first = SectionOfImage(image, 0);
    SectionReader head(first.bytes);
    // transport_stream_id is in section bytes 3–4; the body's copy is written only when the record
    // was replaced.
    head.skip(3);
    const uint16_t tsId = head.u16();

    MemStream rec = zeroRecord(kPatImageAt);
    putFoundFields(rec, 0, tableIdOfImage(image), first.sectionLength);
    rec.putU32le(kIdAt, tsId);
    const std::vector<AssembledSection> sections = sectionsOfImage(image);
    const auto entries = patEntriesOf(sections);
    for (size_t i = 0; i < entries.size(); ++i)
        putBytes(rec, kTableBytesAt + 4 * static_cast<int64_t>(i), entries[i]);
    rec.putU32le(kEntryCountAt, static_cast<uint32_t>(entries.size()));
    rec.putU32le(kRepetitionAt, static_cast<uint32_t>(repetitionMs(src, start, end)));
    putBytes(rec, kPatImageAt, imageTail(image));
    if (ReplaceSection(db, bytesOf(rec), kPatSlot))
        db.putU32le(kBodyAt + kTsIdAt, tsId);
    // True only when every section was found; BuildChannelDatabase builds the PMT block only then.
    return ImageStatus(image) == image::kAllFound;
}

void BuildPmtRecords(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    // Each program has its own capture slot. The block has one more record than there are
    // programs, and that last record stays zero. A slot with no complete PMT leaves its record
    // zero.
    const int64_t programs = std::clamp<int64_t>((end - start) / psi::kSlotBytes, 0, kMaxPmtRecords);
    MemStream block = zeroRecord((programs + 1) * kPmtRecordSize);
    const MemStream& image = src.image;
    for (int64_t i = 0; i < programs; ++i) {
        const int64_t first = start + i * psi::kSlotBytes;
        AssembleSections(src.sample, src.image, first, src.input, first + psi::kSlotBytes);
        if (ImageStatus(image) != image::kAllFound || !ImageHoldsPmt(image))
            continue;
        const AssembledSection section = SectionOfImage(image, 0);
        SectionReader head(section.bytes);
        head.skip(3);
        const uint32_t program = head.u16();
        // The PID of the packet that carried the first section start.
        const int32_t pid = (image.byteAt(image::kPacketHeaderAt + 1) & 0x1F) << 8 | image.byteAt(image::kPacketHeaderAt + 2);

        MemStream rec = zeroRecord(kPmtRecordSize);
        putFoundFields(rec, pid, 2, section.sectionLength);
        // kProgramFlag and the low 16 bits are what FindDatabaseRecord matches on.
        rec.putU32le(kIdAt, program | kProgramFlag);
        rec.putU32le(kPmtMarkAt, kPmtMark);
        putBytes(rec, kTableBytesAt, image.bytes(image::kPlacesAt + kByte8InPlace, kPmtBytesFromByte8));
        rec.putU32le(kRepetitionAt, static_cast<uint32_t>(repetitionMs(src, first, first + psi::kSlotBytes)));
        putBytes(block, i * kPmtRecordSize, bytesOf(rec));
    }
    ReplaceSection(db, bytesOf(block), kPmtSlot);
}

void BuildSdtRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    AssembleSections(src.sample, src.image, start, src.input, end);
    // The services are written into the PMT records only when every SDT section was found.
    if (ImageStatus(src.image) == image::kAllFound)
        walkServices(src.image, db);
    storeTableRecord(kSdt, src, db, end, start);
}

void BuildNitRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    buildTableRecord(kNit, src, db, end, start);
}

void BuildCatRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    buildTableRecord(kCat, src, db, end, start);
}

void BuildBatRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    buildTableRecord(kBat, src, db, end, start);
}

void BuildEitRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    buildTableRecord(kEit, src, db, end, start);
}

void BuildTdtTotRecord(const RecordSources& src, MemStream& db, int64_t end, int64_t start)
{
    const TimeTables t = gatherTimeTables(src.sample, end, start);
    if (t.tdt)
        storeTimeRecord(db, kTdtSlot, kTdtTableId, 5, *t.tdt, std::nullopt);
    if (t.totFound)
        storeTimeRecord(db, kTotSlot, kTotTableId, t.totSectionLength, t.tot, repetitionMs(src, start, end));
}

void WriteIpConnectionData(MemStream& db, const MemStream& ipConnTable, int input)
{
    // The body must be at least a full S header, because the fields written below lie inside it.
    if (!CheckChannelDatabase(db).empty() || db.u32le(kBodyAt + kBodySizeAt) < kSHeaderSize)
        return;
    const IpConnection c = ipConnectionOf(ipConnTable, input);
    db.putU32le(kBodyAt + kAddressAt, c.address);
    db.putU32le(kBodyAt + kPortAt, c.portWord);
    // ASI inputs also get the port shifted up by 8, with 2 in the low byte.
    if (c.asi)
        db.putU32le(kBodyAt + kAsiAt, c.port << 8 | 2);
    db.putU32le(kBodyAt + kBodyNameLengthAt, kCommentLength);
    putBytes(db, kBodyAt + kBodyNameAt, c.comment);

    for (int slot : {kPatSlot, kSdtSlot, kNitSlot, kCatSlot, kTdtSlot, kTotSlot, kBatSlot, kEitSlot})
        putIpDataOfSlot(db, slot, c);
    // Every program record of the PMT block; the closing empty record stays empty.
    int64_t at = 0;
    int64_t length = 0;
    if (!RecordRange(db, kPmtSlot, at, length))
        return;
    // For example, a block of 4 records writes records 0..2 and leaves the closing one.
    for (int64_t i = 0; i + 1 < length / kPmtRecordSize; ++i) {
        putIpData(db, at + i * kPmtRecordSize, c);
        db.putU32le(at + i * kPmtRecordSize + kPortWordAt, c.portWord);
    }
}

void BuildChannelDatabase(TKXnet& k, int input, const std::string& name, const std::string& projectName)
{
    // k.mSr and k.mFR are overwritten, and the result of LoadBodyAfterHeader is not checked.
    BuildSHeader(k.mSr, k.IPConnTable, input, input, name);
    BuildFullHeader(k.mFR, kChannelDatabaseKind, projectName);
    LoadBodyAfterHeader(k.mFR, k.mSr);

    const RecordSources src{k.PsiSample, k.PsiSampleInfo, k.SectionImage, input};
    MemStream& db = k.mFR;
    // The build lambda passes the window of capture slot `slot`: CAT 1, NIT 2, SDT 3, BAT 4,
    // TDT/TOT 5 and EIT 6, with the PAT in slot 0.
    auto build = [&](auto builder, int slot) {
        guarded([&] { builder(src, db, slotStart(slot + 1), slotStart(slot)); });
    };
    bool patComplete = false;
    guarded([&] { patComplete = BuildPatRecord(src, db, slotStart(1), slotStart(0)); });
    if (patComplete)
        guarded([&] {
            // The PAT just stored names the PMT slots: the program's own idea of
            // the input's configuration may not be the one the device captured by.
            const int programs = pmtSlotsOf(patEntriesOf(sectionsOfImage(src.image)));
            // The PMT windows start at psiconf::kFirstPmtSlot, one slot per program.
            BuildPmtRecords(src, db, slotStart(psiconf::kFirstPmtSlot + programs), slotStart(psiconf::kFirstPmtSlot));
        });
    build(BuildSdtRecord, 3);
    build(BuildNitRecord, 2);
    build(BuildCatRecord, 1);
    build(BuildTdtTotRecord, 5);
    build(BuildBatRecord, 4);
    build(BuildEitRecord, 6);
    guarded([&] { WriteIpConnectionData(db, k.IPConnTable, input); });
}

int PmtSlotsOfCapture(const MemStream& sample, int32_t input)
{
    // A local image is used, so the shared k.SectionImage stays untouched.
    MemStream image;
    AssembleSections(sample, image, slotStart(0), input, slotStart(1));
    return pmtSlotsOf(patEntriesOf(sectionsOfImage(image)));
}

int FindDatabaseRecord(const MemStream& db, int id, int64_t& pmtStart)
{
    pmtStart = 0;
    int64_t at = 0;
    int64_t length = 0;
    if (!RecordRange(db, kPmtSlot, at, length))
        return -1;
    pmtStart = at - kBodyAt;
    const int64_t patPrograms = wordIn(RecordOf(db, kPatSlot), kEntryCountAt);
    // The record count is bounded by the PAT's entry count as well as by the block size. When
    // several records match, the last one wins, and -1 means there is no match.
    const int64_t records = std::min(length / kPmtRecordSize, patPrograms);
    int found = -1;
    for (int64_t i = 0; i < records; ++i) {
        const int64_t rec = at + i * kPmtRecordSize;
        const uint32_t word = db.u32le(rec + kIdAt);
        const bool isProgram = (word & kProgramFlag) != 0 && db.u32le(rec + kStateAt) == kFoundState;
        if (isProgram && static_cast<int>(word & 0xFFFF) == id)
            found = static_cast<int>(i);
    }
    return found;
}

namespace {

// Where image offset 0 of the stored section image lies in the record.
std::optional<int64_t> imageOriginInRecord(int slot)
{
    // The tail was copied from image offset image::kBodySizeAt, so image offset x lies at origin +
    // x. The PMT, TDT and TOT records keep no image and get nullopt.
    switch (slot) {
    case kPatSlot:
        return kPatImageAt - image::kBodySizeAt;
    case kCatSlot:
    case kNitSlot:
    case kSdtSlot:
    case kBatSlot:
    case kEitSlot:
        return kTailAt - image::kBodySizeAt;
    default:
        return std::nullopt;
    }
}

} // namespace

AssembledSection TableRecordSection(const MemStream& db, int slot, int s)
{
    AssembledSection a;
    const auto origin = imageOriginInRecord(slot);
    if (!origin || s < 0 || s >= image::kMaxSections)
        return a;
    const auto rec = RecordOf(db, slot);
    // The section word holds the length in its low 10 bits, the pointer field in bits 16–23, and
    // the kFound flag.
    const uint32_t word = wordIn(rec, *origin + image::kSectionWordsAt + 4 * s);
    const int64_t length = word & 0x3FF;
    const int64_t place = *origin + image::kPlacesAt + image::kPlaceSize * s;
    // A record sized by the number of sections found may end before the place of a later one.
    if ((word & image::kFound) == 0 || place + length > static_cast<int64_t>(rec.size()))
        return a;
    const auto head = rec.subspan(static_cast<size_t>(*origin + image::kSectionHeadsAt + 4 * s), kHeadBytes);
    const auto body = rec.subspan(static_cast<size_t>(place), static_cast<size_t>(length));
    a.found = true;
    a.pointerField = static_cast<int>((word >> 16) & 0xFF);
    a.sectionLength = static_cast<int>(length);
    // The 3 head bytes and the place together give the section from byte 0.
    a.bytes.assign(head.begin(), head.end());
    a.bytes.insert(a.bytes.end(), body.begin(), body.end());
    return a;
}

int TableRecordSectionCount(const MemStream& db, int slot)
{
    const auto origin = imageOriginInRecord(slot);
    if (!origin)
        return 0;
    const uint32_t word = wordIn(RecordOf(db, slot), *origin + image::kLastSectionAt);
    // The last section number's word holds it in its low 8 bits; for example, 0 means 1 section.
    return (word & image::kFound) ? static_cast<int>(word & 0xFF) + 1 : 0;
}
