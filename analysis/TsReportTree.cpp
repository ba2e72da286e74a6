/*
 * Builds the nested nodes of the TS tree page from a channel database image: three identity lines,
 * then one root node holding the services and a node per PSI/SI table. BuildTsReportTree first
 * runs CheckChannelDatabase and stops at a single node when it reports damage. Otherwise it turns
 * the PAT record into program entries and pairs each nonzero program with its PMT record, located
 * by FindDatabaseRecord; addService and addPmt then share those pairs. The table builders take
 * fixed records from RecordOf or reassembled sections from TableRecordSection and walk them with
 * SectionReader, whose pushed ranges bound each length-prefixed loop. Record reads go through
 * wordIn and bytesIn, which yield 0 or fewer bytes past a record's end.
 */
#include "TsReportTree.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "analysis/ChannelDb.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/Descriptors.h"
#include "analysis/DvbText.h"
#include "analysis/MjdUtc.h"
#include "analysis/Names.h"
#include "analysis/Pat.h"
#include "analysis/PsiCapture.h"
#include "analysis/SectionReader.h"
#include "device/Routines.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

using namespace chdb;

namespace {

using Bytes = std::span<const uint8_t>;

// The channel body follows the full header, and body field offsets such as kTsIdAt are added to
// this.
constexpr int64_t kBodyAt = kFullHeaderSize;
// Pixel positions of the second and third fields on the identity lines; padTo measures with the
// window's font to reach them.
constexpr int kFirstColumn = 200;
constexpr int kSecondColumn = 320;
constexpr uint32_t kLowestIpPort = 9; // below it the port word numbers an ASI input
// ISO 639 language descriptor tag; only audio streams with a 4-byte body get its three code
// characters shown.
constexpr uint8_t kLanguageTag = 0x0A;

// Pictures of the tree's nodes.
enum Picture : int {
    // Values are indexes into the page's picture list (TreeNode::image), so they must keep that
    // list's order.
    kNoService = 0,
    kPatPicture = 1,
    kPmtPicture = 2,
    kSdtPicture = 3,
    kNitPicture = 4,
    kCatPicture = 5,
    kTdtPicture = 6,
    kTotPicture = 7,
    kBatPicture = 8,
    kPlain = 16,
    kEmpty = 17,
    kServices = 20,
    kTsIdentity = 21,
    kIdentitySelected = 22,
    kLoopLength = 24,
    kPcrOrTime = 28,
    kStreams = 29,
    kSdtService = 33,
    kErrorSelected = 34,
    kPatProgram = 35,
    kEitPicture = 36,
    kMissingTable = 42,
    kSectionError = 43,
    kMissingPmt = 44,
    kDescriptor = 45,
    kTransportStream = 47,
};

// Shared by SDT, NIT, BAT and CAT when their record's section image does not report all sections
// found.
const char* const kSectionErrorText = "Section Error: some Section not found !";

// Where the section image a table record keeps behind its common block puts its words.
constexpr int64_t kImageInRecord = dbrec::kTailAt - image::kBodySizeAt;
// Image offsets become record offsets by adding kImageInRecord; tableState reads these two words.
constexpr int64_t kLastSectionInRecord = kImageInRecord + image::kLastSectionAt;
constexpr int64_t kStatusInRecord = kImageInRecord + image::kStatusAt;

// A negative selectedImage, the default, makes the selected picture the same as the normal one.
TreeNode node(std::string text, int image, int selectedImage = -1)
{
    TreeNode n;
    n.text = std::move(text);
    n.image = image;
    n.selectedImage = selectedImage < 0 ? image : selectedImage;
    return n;
}

// The returned reference stays valid only until another child is pushed onto parent, so callers
// finish filling one child before adding its next sibling.
TreeNode& add(TreeNode& parent, std::string text, int image, int selectedImage = -1)
{
    parent.children.push_back(node(std::move(text), image, selectedImage));
    return parent.children.back();
}

std::string dec(int64_t v) { return std::to_string(v); }
std::string hex4(uint32_t v) { return HexDigits(v, 4); }
std::string hex2(uint32_t v) { return HexDigits(v, 2); }

// Two hex digits per byte with no separator; an empty span gives an empty string.
std::string hexBytes(Bytes bytes)
{
    std::string s;
    for (uint8_t b : bytes)
        s += hex2(b);
    return s;
}

// A 32-bit little-endian word of a record; 0 where the record ends first.
uint32_t wordIn(Bytes rec, int64_t at)
{
    // A negative offset or one with fewer than four bytes left gives 0: with a 10-byte record, at
    // = 8 needs bytes 8..11 and returns 0.
    if (at < 0 || at + 4 > static_cast<int64_t>(rec.size()))
        return 0;
    const auto w = rec.subspan(static_cast<size_t>(at), 4);
    return static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 | static_cast<uint32_t>(w[2]) << 16 |
           static_cast<uint32_t>(w[3]) << 24;
}

// Bytes [at, at + n) of a record, fewer where it ends.
Bytes bytesIn(Bytes rec, int64_t at, int64_t n)
{
    // Example: a 10-byte record with at = 6, n = 8 yields bytes 6..9, four bytes; at = 10 or n = 0
    // yields an empty span.
    if (at < 0 || n <= 0 || at >= static_cast<int64_t>(rec.size()))
        return {};
    return rec.subspan(static_cast<size_t>(at), static_cast<size_t>(std::min<int64_t>(n, rec.size() - at)));
}

// Appends blanks until the text measures at least px, and at least one, so
// that a text already as wide as its column never runs into the next field.
std::string padTo(const std::string& text, int px, const tstree::TextWidth& width)
{
    // The callback measures text with k blanks appended; whatever blanksForWidth returns, at least
    // one blank is added.
    const size_t n = blanksForWidth(px, [&](size_t k) { return width(text + std::string(k, ' ')); }, 400);
    return text + std::string(std::max<size_t>(1, n), ' ');
}

std::string descriptorName(int tag)
{
    std::string name;
    DescriptorName(tag, name);
    return name;
}

// Each descriptor of the loop the reader's range holds; a descriptor whose
// length runs past the range ends the loop.
template <class Leaf> void forEachDescriptor(SectionReader& loop, Leaf leaf)
{
    // k counts descriptors from 1 for the "Descriptor-k" labels; a single byte left over, too
    // short for tag and length, ends the loop quietly.
    for (int k = 1; loop.canRead(2); ++k) {
        const uint8_t tag = loop.u8();
        const uint8_t length = loop.u8();
        if (!loop.canRead(length))
            return;
        leaf(k, tag, length, loop.span(length));
    }
}

// Descriptors of the loop whose length field the reader reads next.
template <class Leaf> size_t descriptorLoop(SectionReader& r, Leaf leaf)
{
    // The reader is limited to the loop's bytes while the descriptors are read; popRange then
    // moves it on to what follows the loop. The returned length is the field's value as shown,
    // even when the loop is cut short.
    const size_t length = r.pushRangeFromLength(12);
    forEachDescriptor(r, leaf);
    r.popRange();
    return length;
}

// ---- the first three lines ---------------------------------------------------

std::string dateLine(const MemStream& db)
{
    // The date is an 8-byte little-endian double read as two words; a value daysToDateParts
    // rejects keeps the label with blanks.
    const uint64_t bits = static_cast<uint64_t>(db.u32le(kDateAt)) | static_cast<uint64_t>(db.u32le(kDateAt + 4)) << 32;
    DateParts t;
    if (!daysToDateParts(std::bit_cast<double>(bits), t))
        return "Date:    ";
    return "Date: " + formatDate(t) + "   " + formatTime(t);
}

// The body's name: 8-bit characters, control bytes shown as blanks.
std::string bodyName(const MemStream& db)
{
    // The length word is capped at kMaxNameLength, so a damaged word cannot widen the name; the
    // result is converted from Latin-1 because node texts are UTF-8.
    const int64_t length = std::min<int64_t>(db.u32le(kBodyAt + kBodyNameLengthAt), kMaxNameLength);
    std::string name;
    for (uint8_t c : db.bytes(kBodyAt + kBodyNameAt, length))
        name += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    return latin1ToUtf8(name);
}

void addIdentity(std::vector<TreeNode>& top, const MemStream& db, int channel, const tstree::TextWidth& width)
{
    const uint32_t tsId = db.u32le(kBodyAt + kTsIdAt);
    // Decimal id first, its hex at the first column, the channel number at the second.
    const std::string first =
        padTo("Transport Stream  Identifier:   " + dec(tsId), kFirstColumn, width) + "0x" + hex4(tsId);
    top.push_back(node(padTo(first, kSecondColumn, width) + "Channel " + dec(channel), kTsIdentity));

    // The second and third lines use kIdentitySelected when selected, while the first keeps
    // kTsIdentity for both states.
    top.push_back(node(padTo(dateLine(db), kFirstColumn, width) + "TS Name: " + bodyName(db), kPlain,
                       kIdentitySelected));

    // Only the low 16 bits of the port word count: 0x00011389 gives 5001 and a port line; 3 gives
    // "ASI Input Number: 3".
    const uint32_t port = db.u32le(kBodyAt + kPortAt) % 0x10000;
    std::string line = padTo("IP Address: " + DottedText(db.u32le(kBodyAt + kAddressAt)), kFirstColumn, width);
    if (port >= kLowestIpPort)
        line = padTo(line + "Port Number: " + dec(port), kSecondColumn, width) + "0x" + hex4(port);
    else
        line += "ASI Input Number: " + dec(port);
    top.push_back(node(line, kPlain, kIdentitySelected));
}

// ---- services ------------------------------------------------------------------

// The program entries the PAT record keeps, in PAT order.
std::vector<PatEntry> patEntries(Bytes pat)
{
    // The count word is capped at kMaxPatEntries, and bytesIn shortens the range further when the
    // record ends first. Each 4-byte entry is a program number and a PID with its top three bits
    // cleared: 00 01 E1 00 gives program 1, PID 256. Program 0 entries are kept here; the caller
    // filters them.
    const int64_t count = std::min<int64_t>(wordIn(pat, dbrec::kEntryCountAt), dbrec::kMaxPatEntries);
    SectionReader r(bytesIn(pat, dbrec::kTableBytesAt, 4 * count));
    std::vector<PatEntry> entries;
    while (r.canRead(4)) {
        const uint16_t program = r.u16();
        entries.push_back({program, static_cast<uint16_t>(r.u16() & 0x1FFFu)});
    }
    return entries;
}

// PMT record i (0-based) of the PMT block; empty past the block.
Bytes pmtRecord(Bytes block, int i)
{
    // PMT records are fixed-size and packed, so record i starts at i * kPmtRecordSize.
    return bytesIn(block, static_cast<int64_t>(i) * dbrec::kPmtRecordSize, dbrec::kPmtRecordSize);
}

// The id word's low 16 bits.
uint32_t serviceIdOf(Bytes rec) { return wordIn(rec, dbrec::kIdAt) & 0xFFFF; }

std::string descriptorHead(int k, uint8_t tag, uint8_t length, Bytes body)
{
    return "Descriptor-" + dec(k) + "  Tag: 0x" + hex2(tag) + "  Length: " + dec(length) + "  Info: " + hexBytes(body);
}

// Reads stream_type, the 13-bit PID and the ES info length, then lists that stream's descriptors
// inside the pushed range; popRange leaves the reader at the next stream.
void addStream(TreeNode& service, SectionReader& r)
{
    const uint8_t type = r.u8();
    const uint32_t pid = r.u16() & 0x1FFFu;
    const size_t infoLength = r.pushRangeFromLength(12);
    int image = 0;
    std::string typeName;
    StreamTypeName(type, image, typeName);
    TreeNode& stream =
        add(service, "PID " + dec(pid) + "   " + typeName + "   ES Info Length: " + dec(infoLength), image);
    // Audio streams name their language.
    const bool audio = type == 3 || type == 4;
    forEachDescriptor(r, [&](int k, uint8_t tag, uint8_t length, Bytes body) {
        std::string text = descriptorHead(k, tag, length, body);
        if (audio && tag == kLanguageTag && length == 4)
            text += "  (" + CodeText(body.first(3)) + ")";
        add(stream, text + " >" + descriptorName(tag), kDescriptor);
    });
    r.popRange();
}

// The PMT's fields behind the PMT PID line: the PCR PID with the program
// descriptors, then the elementary streams up to the CRC.
void addProgramMap(TreeNode& service, Bytes rec)
{
    constexpr int64_t kStreamLoopOverhead = 11; // section bytes 3..7 and 4 of the CRC, counted from byte 8
    // The table bytes start at the PCR PID and run to the end of the fixed PMT record.
    const Bytes table = bytesIn(rec, dbrec::kTableBytesAt, dbrec::kPmtRecordSize - dbrec::kTableBytesAt);
    SectionReader r(table);
    const uint32_t pcrPid = r.u16() & 0x1FFFu;
    const size_t infoLength = r.pushRangeFromLength(12);
    TreeNode& pcr = add(service, "PCR PID: " + dec(pcrPid) + "   Program Info Length: " + dec(infoLength), kPcrOrTime);
    forEachDescriptor(r, [&](int k, uint8_t tag, uint8_t length, Bytes body) {
        add(pcr, descriptorHead(k, tag, length, body), kDescriptor);
    });
    r.popRange();
    // The stream loop ends at section_length minus the overhead: with section_length 40 the end is
    // 29, and streams are read while the position is below 29 and a whole 5-byte stream header
    // remains.
    const int64_t end = static_cast<int64_t>(wordIn(rec, dbrec::kSectionLengthAt)) - kStreamLoopOverhead;
    while (static_cast<int64_t>(r.position()) < end && r.canRead(5))
        addStream(service, r);
}

// A PAT program and its PMT record (empty when none was found).
struct ServicePmt {
    PatEntry entry;
    Bytes record;
};

// Compares the record's state word with kFoundState; an empty span reads as a state word of 0.
bool isFound(Bytes rec) { return wordIn(rec, dbrec::kStateAt) == static_cast<uint32_t>(dbrec::kFoundState); }

// The service of a PAT program: its PMT record (empty when none was found).
// A record not found is all zero, so its program is named from the PAT.
void addService(TreeNode& parent, Bytes rec, uint32_t program)
{
    // An unfound program gets one error line, numbered from the PAT and without children.
    if (!isFound(rec)) {
        add(parent,
            "Service Id: " + dec(program) + "   Section not found !" +
                "    Check the PSI Analyzer Channel Configuration !",
            kSectionError, kErrorSelected);
        return;
    }
    const uint32_t id = serviceIdOf(rec);
    const uint32_t type = wordIn(rec, dbrec::kServiceTypeAt);
    int image = 0;
    std::string typeName;
    // The type word is capped at 0x7FFFFFFF so the cast to int stays non-negative; 0x80000000 is
    // passed as 0x7FFFFFFF.
    ServiceTypeName(static_cast<int>(std::min<uint32_t>(type, 0x7FFFFFFF)), image, typeName);
    const int64_t nameLength = std::min<int64_t>(wordIn(rec, dbrec::kServiceNameLengthAt), dbrec::kMaxNameLength);
    std::string text = "Service Id: " + dec(id) + "   Service Type: " + dec(type) + " - " + typeName;
    // Without a name, the service takes the plain picture instead of its type's picture.
    if (nameLength > 0) {
        text += "   Service Name: " + ConvertDvbText(bytesIn(rec, dbrec::kServiceNameAt, nameLength));
    } else {
        text += "   Service Name not found";
        image = kPlain;
    }
    TreeNode& service = add(parent, text, image);
    // A zero section length pictures the PMT PID as missing; addProgramMap still adds the PCR
    // line, but its negative end lists no stream.
    const bool noSection = wordIn(rec, dbrec::kSectionLengthAt) == 0;
    add(service, "PMT PID: " + dec(wordIn(rec, dbrec::kPidAt)), noSection ? kMissingPmt : kPmtPicture);
    addProgramMap(service, rec);
}

// ---- tables --------------------------------------------------------------------

void addPat(TreeNode& parent, const std::vector<PatEntry>& entries, int services)
{
    // Every PAT entry is listed, program 0 included; the picture shows missing only when no
    // nonzero program was paired.
    TreeNode& table = add(parent, "PAT  -  Program Association Table    PID:  0     Table Id: 0x00",
                          services > 0 ? kPatPicture : kMissingTable);
    for (const PatEntry& e : entries)
        add(table,
            "Service Identifier: " + dec(e.programNumber) + "   0x" + hex4(e.programNumber) +
                "           PMT PID: " + dec(e.pid) + "   0x" + hex4(e.pid),
            kPatProgram);
}

// One line per service, in PAT order: a PMT found names its program and the
// PID it came on; a PMT not found is named from its PAT entry and pictured missing.
void addPmt(TreeNode& parent, const std::vector<ServicePmt>& services)
{
    // A PMT line with id 0 or 0xFFFF is pictured missing even when its record was found.
    if (services.empty()) {
        add(parent, "PMT -  Program Map Tables     Table Id : 2", kMissingPmt);
        return;
    }
    TreeNode& table = add(parent, "PMT -  Program Map Tables              PID: ...     Table Id : h02", kPmtPicture);
    for (const ServicePmt& s : services) {
        const bool found = isFound(s.record);
        const uint32_t id = found ? serviceIdOf(s.record) : s.entry.programNumber;
        const uint32_t pid = found ? wordIn(s.record, dbrec::kPidAt) : s.entry.pid;
        add(table, " Service Id: " + dec(id) + "   0x" + hex4(id) + "     PMT PID: " + dec(pid) + "   0x" + hex4(pid),
            !found || id == 0 || id == 0xFFFF ? kMissingPmt : kPmtPicture);
    }
}

// A table record's section image: every section found, and its last section number.
struct TableState {
    bool allFound = false;
    int lastSection = 0;
};

TableState tableState(Bytes rec)
{
    // lastSection keeps only the low byte, so callers loop over at most 256 sections.
    return {wordIn(rec, kStatusInRecord) == image::kAllFound,
            static_cast<int>(wordIn(rec, kLastSectionInRecord) & 0xFF)};
}

// The bytes of a stored section from table_id to the CRC.
SectionReader sectionBody(const AssembledSection& a)
{
    // Drops the 4 CRC bytes; a stored section shorter than 4 bytes gives an empty reader.
    const Bytes bytes(a.bytes);
    return SectionReader(bytes.first(bytes.size() >= 4 ? bytes.size() - 4 : 0));
}

void addSdtServices(TreeNode& section, const AssembledSection& a)
{
    // The SDT's service loop starts at byte 11, after table_id through original_network_id and its
    // reserved byte.
    constexpr size_t kServiceLoopAt = 11;
    SectionReader r = sectionBody(a);
    r.skip(kServiceLoopAt);
    // More than 4 bytes must remain for a service header: id (2), flags (1) and loop length (2).
    while (r.remaining() > 4) {
        const uint32_t id = r.u16();
        r.skip(1);
        // The node is added before its descriptors so they nest under it; its text is set
        // afterwards, once the loop length is known.
        TreeNode& service = add(section, "", kSdtService);
        const size_t length = descriptorLoop(r, [&](int, uint8_t tag, uint8_t len, Bytes) {
            add(service, "Descriptor Tag: 0x" + hex2(tag) + "   Length: " + dec(len) + " >" + descriptorName(tag),
                kDescriptor);
        });
        service.text =
            "Service Identifier: " + dec(id) + "   0x" + hex4(id) + "     Descriptors Loop Length: " + dec(length);
    }
}

void addDTagLeaves(TreeNode& parent, SectionReader& r)
{
    forEachDescriptor(r, [&](int, uint8_t tag, uint8_t length, Bytes body) {
        add(parent, "D-Tag: 0x" + hex2(tag) + "   Length: " + dec(length) + "   Info: " + hexBytes(body) + " >" +
                        descriptorName(tag),
            kDescriptor);
    });
}

void addNetworkLoops(TreeNode& section, const AssembledSection& a, const char* firstLoopName)
{
    // In NIT and BAT sections, the network or bouquet descriptor loop begins at byte 8, and the
    // transport stream loop follows it.
    constexpr size_t kFirstLoopAt = 8;
    SectionReader r = sectionBody(a);
    r.skip(kFirstLoopAt);
    const size_t firstLength = r.pushRangeFromLength(12);
    TreeNode& first = add(section, std::string(firstLoopName) + dec(firstLength), kLoopLength);
    addDTagLeaves(first, r);
    r.popRange();
    const size_t loopLength = r.pushRangeFromLength(12);
    TreeNode& loop = add(section, "Transport Stream Loop Length: " + dec(loopLength), kLoopLength);
    // Six bytes hold a transport stream entry's header: ts id, original network id and descriptor
    // length.
    while (r.canRead(6)) {
        const uint32_t tsId = r.u16();
        const uint32_t onId = r.u16();
        const size_t length = r.pushRangeFromLength(12);
        TreeNode& ts = add(loop,
                           "TS Id: " + dec(tsId) + "     Original Network Id: " + dec(onId) +
                               "     Transport Descriptors Length: " + dec(length),
                           kTransportStream);
        addDTagLeaves(ts, r);
        r.popRange();
    }
    r.popRange();
}

enum class SiTable { Sdt, Nit, Bat };

void addSiTable(TreeNode& parent, const MemStream& db, SiTable kind, uint32_t tsId)
{
    struct Kind {
        int slot;
        const char* title;
        int picture;
        const char* sectionText;
    };
    static constexpr Kind kKinds[] = {
        {kSdtSlot, "SDT -  Service Description Table      PID: 17    Table Id: h42         Number of Sections: ",
         kSdtPicture, "     Section length:"},
        {kNitSlot, "NIT -   Network Information Table     PID: 16    Table Id: h40         Number of Sections: ",
         kNitPicture, "   Section length: "},
        {kBatSlot, "BAT -   Bouquet Association Table   PID: 17    Table Id: h4A         Number of Sections: ",
         kBatPicture, "   Section length: "},
    };
    // kKinds is indexed by the enumerator, so its rows must stay in the order Sdt, Nit, Bat.
    const Kind& k = kKinds[static_cast<int>(kind)];
    const Bytes rec = RecordOf(db, k.slot);
    const TableState state = tableState(rec);
    // The section count is lastSection + 1 even when some sections are missing, and every section
    // line is still listed below.
    TreeNode& table = add(parent, k.title + dec(state.lastSection + 1), state.allFound ? k.picture : kMissingTable);
    if (!state.allFound) {
        add(table, kSectionErrorText, kSectionError, kErrorSelected);
    } else if (kind == SiTable::Sdt) {
        // Labelled as the original network id, read from the first two stored table bytes.
        const uint32_t onId = SectionReader(bytesIn(rec, dbrec::kTableBytesAt, 2)).u16();
        add(table, "Transport Stream Identifier: " + dec(tsId) + "   0x" + hex4(tsId) + "     Original Network Id: " +
                       dec(onId) + "   0x" + hex4(onId),
            kPlain);
    } else {
        // network_id or bouquet_id: the table id extension of the record's first section.
        const AssembledSection section0 = TableRecordSection(db, k.slot, 0);
        SectionReader first(section0.bytes);
        // Skips table_id and section_length to reach the 16-bit id extension.
        first.skip(3);
        const std::string label = kind == SiTable::Nit ? "Network Identifier:  " : "Bouquet Identifier:  ";
        add(table, label + dec(first.u16()), kPlain);
    }
    for (int s = 0; s <= state.lastSection; ++s) {
        const AssembledSection a = TableRecordSection(db, k.slot, s);
        // A section that was not found still gets its numbered line with its stored length, but no
        // children.
        TreeNode& section = add(table, "Section Number: " + dec(s) + k.sectionText + dec(a.sectionLength), kPlain);
        if (!a.found)
            continue;
        if (kind == SiTable::Sdt)
            addSdtServices(section, a);
        else if (a.sectionLength > 10)
            addNetworkLoops(section, a,
                            kind == SiTable::Nit ? "Network Descriptors Length: " : "Bouquet Descriptors Length: ");
    }
}

void addInfoLeaves(TreeNode& parent, SectionReader& r)
{
    forEachDescriptor(r, [&](int, uint8_t tag, uint8_t length, Bytes body) {
        add(parent, "Descriptor Tag: 0x" + hex2(tag) + "   Length: " + dec(length) + "   Info: " + hexBytes(body) + " >" +
                        descriptorName(tag),
            kDescriptor);
    });
}

void addCat(TreeNode& parent, const MemStream& db)
{
    constexpr size_t kDescriptorsAt = 8;
    const TableState state = tableState(RecordOf(db, kCatSlot));
    std::string title = "CAT -  Conditional Access Table       PID: 1      Table Id: h01";
    // Unlike the SI tables, the count shows 0 when not all sections were found; the section lines
    // below are still listed.
    title += "         Number of Sections: " + dec(state.allFound ? state.lastSection + 1 : 0);
    TreeNode& table = add(parent, title, state.allFound ? kCatPicture : kMissingTable);
    if (state.allFound)
        add(table, "Sections are in the sample.", kPlain);
    else
        add(table, kSectionErrorText, kSectionError, kErrorSelected);
    for (int s = 0; s <= state.lastSection; ++s) {
        const AssembledSection a = TableRecordSection(db, kCatSlot, s);
        TreeNode& section =
            add(table, "Section Number: " + dec(s) + "   Section length: " + dec(a.sectionLength), kPlain);
        // A CAT section shorter than 11 bytes is listed with "Descriptor not found" instead of a
        // descriptor walk.
        if (a.sectionLength < 11) {
            add(section, "Descriptor not found", kPlain);
            continue;
        }
        SectionReader r = sectionBody(a);
        // CAT descriptors start at byte 8, directly after last_section_number.
        r.skip(kDescriptorsAt);
        addInfoLeaves(section, r);
    }
}

void addTimeTable(TreeNode& parent, const MemStream& db, bool offsetTable)
{
    // Stored from table_id on: section_length, the five bytes of UTC_time, then the TOT's loop.
    const Bytes rec = RecordOf(db, offsetTable ? kTotSlot : kTdtSlot);
    const uint32_t length = wordIn(rec, dbrec::kSectionLengthAt);
    const char* title = offsetTable ? "TOT -  Time Offset Table                  PID: 20    Table Id: h73"
                                    : "TDT -  Time and Date Table             PID: 20    Table Id: h70";
    // A zero section length means no TDT or TOT was stored, so only the title with the missing
    // picture is shown.
    if (length == 0) {
        add(parent, title, kMissingTable);
        return;
    }
    TreeNode& table = add(parent, title, offsetTable ? kTotPicture : kTdtPicture);
    add(table, "Section Length: " + dec(length), kPlain);
    SectionReader r(bytesIn(rec, dbrec::kTableBytesAt, dbrec::kTailAt - dbrec::kTableBytesAt));
    // Skips table_id and section_length; two MJD bytes and three time bytes follow.
    r.skip(3);
    const uint8_t mjdHigh = r.u8();
    const uint8_t mjdLow = r.u8();
    const uint8_t hour = r.u8();
    const uint8_t minute = r.u8();
    const uint8_t second = r.u8();
    std::string time;
    MjdUtcToText(mjdHigh, mjdLow, hour, time, second, minute);
    add(table, time, kPcrOrTime);
    if (!offsetTable)
        return;
    // Only the TOT continues, with its descriptor loop after the time.
    const size_t loopLength = r.pushRangeFromLength(12);
    TreeNode& loop = add(table, "Descriptor Loop Length: " + dec(loopLength), kPlain);
    // A loop under 2 bytes cannot hold a descriptor header.
    if (loopLength < 2)
        add(loop, "Descriptor not found", kPlain);
    else
        addInfoLeaves(loop, r);
    r.popRange();
}

void addEit(TreeNode& parent, const MemStream& db)
{
    // Only when every section was found is one line per section added, each showing its service
    // id.
    const TableState state = tableState(RecordOf(db, kEitSlot));
    const char* title = "EIT  -   Event Information Table        PID: 18    Table Id: h4E, h4F, h50...h5F, h60...h6F";
    if (!state.allFound) {
        add(parent, title, kMissingTable);
        return;
    }
    TreeNode& table = add(parent, title, kEitPicture);
    for (int s = 0; s <= state.lastSection; ++s) {
        const AssembledSection a = TableRecordSection(db, kEitSlot, s);
        SectionReader r(a.bytes);
        // Skips table_id and section_length to reach the service id in the id extension.
        r.skip(3);
        const uint32_t id = r.u16();
        add(table, "Service Identifier : " + dec(id) + " 0x" + hex4(id), kPlain);
    }
    add(table, "Service Identifier : ...                   Use the Section Analyzer to see the EIT", kPlain);
}

} // namespace

std::vector<TreeNode> BuildTsReportTree(const MemStream& db, int channel, const tstree::TextWidth& width)
{
    std::vector<TreeNode> top;
    // A non-empty text means the image is damaged; only that text is shown.
    const std::string damage = CheckChannelDatabase(db);
    if (!damage.empty()) {
        top.push_back(node(damage, kMissingTable));
        return top;
    }
    addIdentity(top, db, channel, width);

    const std::vector<PatEntry> entries = patEntries(RecordOf(db, kPatSlot));
    const Bytes block = RecordOf(db, kPmtSlot);
    // Program 0 names the network PID: it is no service. Each service's PMT
    // record is looked up by its program number, wherever its slot lies.
    std::vector<ServicePmt> programs;
    for (const PatEntry& e : entries) {
        // Program 0 is skipped, and no pairing is made once kMaxServices services are collected.
        if (e.programNumber == 0 || programs.size() >= static_cast<size_t>(tstree::kMaxServices))
            continue;
        int64_t pmtStart = 0;
        // A negative record index means no PMT record holds this program; the pair then keeps an
        // empty span.
        const int record = FindDatabaseRecord(db, e.programNumber, pmtStart);
        programs.push_back({e, record < 0 ? Bytes{} : pmtRecord(block, record)});
    }
    const int services = static_cast<int>(programs.size());
    TreeNode& root = top.emplace_back(node("   Number of Services: " + dec(services), kServices));
    for (const ServicePmt& s : programs)
        addService(root, s.record, s.entry.programNumber);
    if (services == 0)
        add(root, "Service Id: none", kNoService);

    // A plain heading: the table nodes are added after it as its siblings under root, not as its
    // children.
    add(root, "Tables", kPlain);
    addPat(root, entries, services);
    addPmt(root, programs);
    const uint32_t tsId = db.u32le(kBodyAt + kTsIdAt);
    addSiTable(root, db, SiTable::Sdt, tsId);
    addSiTable(root, db, SiTable::Nit, tsId);
    addCat(root, db);
    addTimeTable(root, db, false);
    addTimeTable(root, db, true);
    addSiTable(root, db, SiTable::Bat, tsId);
    addEit(root, db);
    add(root, "", kEmpty);
    add(root, "Elementary Streams PID: 0 ... 8191", kStreams);
    // Opened from the start only when there are at least two services.
    root.expanded = services >= 2;
    return top;
}
