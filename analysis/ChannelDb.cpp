/*
 * Reads and edits a channel data base held in a MemStream. Each record edit first builds a Layout
 * with readLayout, which checks the container's size word, the offset table of body starts and the
 * pointer table of the body at 4096 against the image's real size. If any check fails, the edit
 * returns false before anything is written. spliceBody is the one place where bytes of the body at
 * 4096 move; InsertSection adds whole bodies. BuildFullHeader and BuildSHeader write fresh, empty
 * headers that the record edits then fill.
 */
#include "ChannelDb.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "device/Routines.h"
#include "platform/DateTime.h"
#include "platform/Seams.h"

using namespace chdb;

namespace {

constexpr int64_t kBodyAt = kFullHeaderSize; // the first body always starts here
// Sizes are stored in 32-bit words, so every grown image is kept at or below the largest int32_t.
constexpr int64_t kMaxContainer = std::numeric_limits<int32_t>::max();
// The array has 256 entries, indexed by slot / 4, so entries 0..4 (bytes below kPointersAt) are
// never used.
constexpr int kPointerSlots = static_cast<int>(kPointerTableEnd / 4);
constexpr int kFirstSlot = static_cast<int>(kPointersAt);

struct SlotName {
    int slot;
    const char* name;
};
constexpr SlotName kSlotNames[] = {
    {kPatSlot, "PAT"},       {kPmtSlot, "PMT"},         {kSdtSlot, "SDT"},       {kNitSlot, "NIT"},
    {kCatSlot, "CAT"},       {kTdtSlot, "TDT"},         {kTotSlot, "TOT"},       {kBatSlot, "BAT"},
    {kEitSlot, "EIT"},       {kUserDefSlot, "User Def"}, {kUser2Slot, "User-2"},  {kUser3Slot, "User-3"},
    {kIpConSlot, "IP Con"},  {kPidFilterSlot, "PID Filter"}, {kPatPmtSlot, "PAT-PMT"}, {kSdtPgmSlot, "SDT Pgm"},
    {kNitPgmSlot, "NIT Pgm"}, {kNextPgmSlot, "Next Pgm"},
};

// A known slot gives, for example, "the PAT pointer"; any other offset gives "the pointer at byte
// N".
std::string slotName(int slot)
{
    for (const SlotName& s : kSlotNames)
        if (s.slot == slot)
            return std::string("the ") + s.name + " pointer";
    return "the pointer at byte " + std::to_string(slot);
}

// For example, 24 is a slot; 22 (not a multiple of 4), 16 (inside the header words) and 1024 (past
// the table) are not.
bool isSlot(int index) { return index >= kFirstSlot && index < kPointerTableEnd && index % 4 == 0; }

// What the container's words say, once they are known to fit the image.
struct Layout {
    int64_t total = 0;    // word 0: the end of the last body
    int64_t bodySize = 0; // the size word of the body at 4096
    std::array<int64_t, kPointerSlots> pointer{}; // by slot / 4, body-relative
    std::vector<int64_t> bodyStarts;              // bodies 2.. from the offset table
};

// The starts of bodies 2.. ascend, and each body's size word keeps it before the
// next one and holds at least its pointer table.
std::string readBodyStarts(const MemStream& db, Layout& l)
{
    for (int64_t at = 4; at < kOffsetTableEnd; at += 4) {
        const int64_t start = db.u32le(at);
        if (start == 0)
            break;
        l.bodyStarts.push_back(start);
    }
    // An empty container (size word 4096) must list no bodies at all.
    if (l.total == kFullHeaderSize)
        return l.bodyStarts.empty() ? std::string() : "the offset table lists bodies of an empty container";
    int64_t start = kBodyAt;
    for (size_t k = 0; k <= l.bodyStarts.size(); ++k) {
        const int64_t next = k < l.bodyStarts.size() ? l.bodyStarts[k] : l.total;
        if (next <= start || next > l.total)
            return "the start of body " + std::to_string(k + 2) + " (" + std::to_string(next) +
                   ") does not lie behind body " + std::to_string(k + 1) + " inside the image";
        const int64_t size = db.u32le(start);
        if (size < kPointerTableEnd || start + size > next)
            return "the size word of body " + std::to_string(k + 1) + " (" + std::to_string(size) +
                   ") does not fit its place";
        start = next;
    }
    return {};
}

// The pointer table of the body at bodyAt, against the body's size word.
std::string readPointers(const MemStream& db, Layout& l, int64_t bodyAt = kBodyAt)
{
    int64_t previous = 0;
    for (int slot = kFirstSlot; slot < kPointerTableEnd; slot += 4) {
        const int64_t p = db.u32le(bodyAt + slot);
        // The pointer is stored before it is checked, so after a failure the array is filled only
        // up to the failing slot.
        l.pointer[static_cast<size_t>(slot / 4)] = p;
        // Zero pointers mark empty slots; they are skipped and do not reset the order check, so
        // 4096, 0, 6144 passes while 6144, 4096 fails.
        if (p == 0)
            continue;
        if (p < kPointerTableEnd)
            return slotName(slot) + " (" + std::to_string(p) + ") points into the pointer table";
        if (p > l.bodySize)
            return slotName(slot) + " (" + std::to_string(p) + ") lies beyond the channel body of " +
                   std::to_string(l.bodySize) + " bytes";
        if (p < previous)
            return slotName(slot) + " (" + std::to_string(p) + ") points back before the record in front of it (" +
                   std::to_string(previous) + ")";
        previous = p;
    }
    return {};
}

// The full header's size word and offset table against the image's real size.
std::string readContainer(const MemStream& db, Layout& l)
{
    const int64_t size = db.size();
    if (size < kFullHeaderSize)
        return "the image (" + std::to_string(size) + " bytes) is shorter than its header";
    // The size word must lie between the header's 4096 bytes and the image's size; bytes past it
    // are not part of the container.
    l.total = db.u32le(0);
    if (l.total > size || l.total < kFullHeaderSize)
        return "the size word (" + std::to_string(l.total) + ") does not fit the image of " + std::to_string(size) +
               " bytes";
    return readBodyStarts(db, l);
}

// Reads the full header and the body at 4096 against the image's real size;
// the text says what does not fit, empty when every word can be followed.
std::string readLayout(const MemStream& db, Layout& l)
{
    std::string why = readContainer(db, l);
    if (!why.empty())
        return why;
    if (l.total == kFullHeaderSize)
        return "it holds no channel";
    l.bodySize = db.u32le(kBodyAt + kBodySizeAt);
    return readPointers(db, l);
}

struct RecordPlace {
    int64_t start = 0; // body-relative
    int64_t end = 0;
};

// A record ends at the next non-zero pointer; the last used one at the body's end.
std::optional<RecordPlace> placeOf(const Layout& l, int slot)
{
    if (!isSlot(slot))
        return std::nullopt;
    const int64_t start = l.pointer[static_cast<size_t>(slot / 4)];
    if (start == 0)
        return std::nullopt;
    int64_t end = l.bodySize;
    for (int next = slot + 4; next < kPointerTableEnd; next += 4)
        if (const int64_t p = l.pointer[static_cast<size_t>(next / 4)]) {
            end = p;
            break;
        }
    return RecordPlace{start, end};
}

// Puts `bytes` where bytes [at, at + cut) of the body at 4096 were and moves
// what follows. The one rule for what changes with it: the container's size
// word, the body's own size word and the starts of the bodies behind it change
// by the difference, and so does every non-zero pointer that `moves` names.
template <class Moves>
bool spliceBody(MemStream& db, const Layout& l, int64_t at, int64_t cut, std::span<const uint8_t> bytes, Moves moves)
{
    const int64_t delta = static_cast<int64_t>(bytes.size()) - cut;
    const int64_t newSize = db.size() + delta;
    if (newSize > kMaxContainer || l.total + delta > kMaxContainer)
        return false;

    // The bytes may lie in db itself, so the new image is put together aside first.
    const std::span<const uint8_t> old(std::as_const(db).data(), static_cast<size_t>(db.size()));
    const auto from = static_cast<size_t>(kBodyAt + at);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(newSize));
    out.insert(out.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(from));
    out.insert(out.end(), bytes.begin(), bytes.end());
    const auto behind = old.subspan(from + static_cast<size_t>(cut));
    out.insert(out.end(), behind.begin(), behind.end());
    // The stream is resized first and then rewritten from byte 0 with the whole new image.
    db.setSize(newSize);
    db.seek(0);
    db.write(out);

    db.putU32le(0, static_cast<uint32_t>(l.total + delta));
    db.putU32le(kBodyAt + kBodySizeAt, static_cast<uint32_t>(l.bodySize + delta));
    // Callers never pass an `at` below 1024, so the pointer table keeps its byte position and its
    // words can be rewritten in place. Only the pointers that `moves` accepts change; the others
    // keep their values.
    for (int slot = kFirstSlot; slot < kPointerTableEnd; slot += 4)
        if (const int64_t p = l.pointer[static_cast<size_t>(slot / 4)]; p != 0 && moves(slot, p))
            db.putU32le(kBodyAt + slot, static_cast<uint32_t>(p + delta));
    // Every later body lies behind the body at 4096, so each of their starts shifts.
    for (size_t k = 0; k < l.bodyStarts.size(); ++k)
        db.putU32le(4 + 4 * static_cast<int64_t>(k), static_cast<uint32_t>(l.bodyStarts[k] + delta));
    db.rewind();
    return true;
}

// Puts `record` in the place of record `index`; the records of the later slots move with it.
bool spliceRecord(MemStream& db, int index, std::span<const uint8_t> record, bool removeOld)
{
    Layout l;
    if (!readLayout(db, l).empty())
        return false;
    const auto place = placeOf(l, index);
    if (!place)
        return false;
    const int64_t cut = removeOld ? place->end - place->start : 0;
    return spliceBody(db, l, place->start, cut, record, [index](int slot, int64_t) { return slot > index; });
}

// The double's bit pattern is written byte by byte, least significant first, whatever the host's
// byte order is.
void putDays(MemStream& s, int64_t at, double days)
{
    const uint64_t bits = std::bit_cast<uint64_t>(days);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(bits >> (8 * i));
    s.seek(at);
    s.write(b, 8);
}

// A longer name keeps only its first 256 bytes, and the length word says how many were written.
void putName(MemStream& s, int64_t lengthAt, int64_t at, const std::string& name)
{
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(name.size()), kMaxNameLength);
    StreamWriteInt(lengthAt, static_cast<int32_t>(n), s);
    s.seek(at);
    s.write(name.data(), n);
}

// The size is written into word 0, so a fresh header or body begins with its own length.
void resetTo(MemStream& s, int64_t size)
{
    s.setSize(size);
    StreamZeroFill(s);
    StreamWriteInt(0, static_cast<int32_t>(size), s);
}

} // namespace

void BuildFullHeader(MemStream& db, int32_t kind, const std::string& name)
{
    // The size word of 4096 and the zero offset table make this an empty container, which
    // CountSections reports as 0 bodies.
    resetTo(db, kFullHeaderSize);
    StreamWriteInt(kKindAt, kind, db);
    putDays(db, kDateAt, datePartsToDays(theClock().now()));
    putName(db, kNameLengthAt, kNameAt, name);
    db.rewind();
}

void BuildSHeader(MemStream& db, const MemStream& ipConnTable, int input, int32_t repId, const std::string& name)
{
    // These fill the slots from PAT (20) to User-2 (60). Each record is 2048 bytes, except the PMT
    // record at 6144, which gets 4096; the last one, at 30720, ends at the body size of 32768.
    static constexpr std::array<int32_t, 11> kInitialPointers = {4096,  6144,  10240, 14336, 18432, 20480,
                                                                 22528, 24576, 26624, 28672, 30720};
    resetTo(db, kSHeaderSize);
    StreamWriteInt(kRepIdAt, repId, db);
    putDays(db, kBodyDateAt, datePartsToDays(theClock().now()));
    putName(db, kBodyNameLengthAt, kBodyNameAt, name);
    for (size_t j = 0; j < kInitialPointers.size(); ++j)
        StreamWriteInt(kPointersAt + 4 * static_cast<int64_t>(j), kInitialPointers[j], db);
    StreamWriteInt(kPacketSizeAt, 188, db);

    // Each input has a 16-byte entry: input 1 starts at 0 and input 3 at 32. The address is read
    // big-endian at +0, the port big-endian at +4 and the comment at +8, and they are stored
    // little-endian in the body.
    const int64_t entry = (static_cast<int64_t>(input) - 1) * 16;
    db.putU32le(kAddressAt, ipConnTable.u32be(entry));
    db.putU32le(kPortAt, ipConnTable.u16be(entry + 4));
    // The comment then takes the name's place: the length word becomes 8, and its 8 bytes are
    // written over the start of the name put there earlier.
    StreamWriteInt(kBodyNameLengthAt, kCommentLength, db);
    db.seek(kBodyNameAt);
    db.write(ipConnTable.bytes(entry + 8, kCommentLength));
    db.rewind();
}

bool LoadBodyAfterHeader(MemStream& db, const MemStream& body)
{
    // The check comes before any write, so db is untouched on failure. On success db is cut to the
    // header plus this one body, and the offset table is left as it was.
    const int64_t length = body.u32le(0);
    if (length > body.size() || kFullHeaderSize + length > kMaxContainer)
        return false;
    db.setSize(kFullHeaderSize + length);
    db.seek(kBodyAt);
    db.write(std::as_const(body).data(), length);
    db.putU32le(0, static_cast<uint32_t>(kFullHeaderSize + length));
    db.rewind();
    return true;
}

int CountSections(MemStream& db)
{
    if (db.size() < kFullHeaderSize)
        return 0;
    int count = 0;
    // When the size word says more than the header, there is a body at 4096, plus one for each
    // non-zero offset word up to the first zero. For example, with words 4 and 8 set and word 12
    // zero, there are 3 bodies.
    if (db.u32le(0) != kFullHeaderSize) {
        count = 1;
        for (int64_t at = 4; at < kOffsetTableEnd && db.u32le(at) != 0; at += 4)
            ++count;
    }
    // The count is written into db, so counting changes the image. An image shorter than the
    // header returns 0 without any write.
    StreamWriteInt(kCountAt, count, db);
    return count;
}

// The slot's own pointer stays where it was, and the next pointer moves back onto it, so the
// slot's record becomes zero-length and RecordRange then refuses it.
bool DeleteSection(MemStream& db, int index) { return spliceRecord(db, index, {}, true); }

bool PutSection(MemStream& db, std::span<const uint8_t> record, int index)
{
    return spliceRecord(db, index, record, false);
}

bool ReplaceSection(MemStream& db, std::span<const uint8_t> record, int index)
{
    return spliceRecord(db, index, record, true);
}

bool InsertIntoBody(MemStream& db, int64_t at, std::span<const uint8_t> bytes)
{
    Layout l;
    // Pointers at or behind `at` move, so a record that starts exactly at `at` is pushed behind
    // the new bytes, which join the record in front. For example, with records at 4096 and 6144,
    // inserting 100 bytes at 6144 makes the first record 2148 bytes long.
    if (!readLayout(db, l).empty() || at < kPointerTableEnd || at > l.bodySize)
        return false;
    return spliceBody(db, l, at, 0, bytes, [at](int, int64_t p) { return p >= at; });
}

bool InsertSection(MemStream& db, MemStream& body, uint32_t index)
{
    Layout l;
    // Only the container is checked, not a pointer table, so an empty container can take its first
    // body.
    if (!readContainer(db, l).empty())
        return false;
    const int n = CountSections(db);
    if (n >= kMaxBodies)
        return false;
    // For example, index 0 gives position 1, and index 10 with n = 2 gives position 3.
    const int position =
        (index & 0xF0000000u) == 0xF0000000u ? n + 1 : static_cast<int>(std::clamp<uint32_t>(index, 1, n + 1));

    // The body keeps all its bytes and grows with zeros to the next 1024-byte step.
    const int64_t given = body.u32le(0);
    if (given < kPointerTableEnd || given > body.size())
        return false;
    // For example, a size word of 1500 gives 2048, while 2048 stays 2048.
    const int64_t length = (given + 1023) / 1024 * 1024;
    if (l.total + length > kMaxContainer)
        return false;

    // The body at 4096 is not in the offset table, so its start is added in front. With n = 0 the
    // list ends up empty, position is 1 and the new body goes at total, which is 4096.
    std::vector<int64_t> starts{kBodyAt};
    starts.insert(starts.end(), l.bodyStarts.begin(), l.bodyStarts.end());
    starts.resize(static_cast<size_t>(n));
    const int64_t start = position > n ? l.total : starts[static_cast<size_t>(position - 1)];

    std::vector<uint8_t> image = body.bytes(0, given);
    image.resize(static_cast<size_t>(length), 0);
    // Bytes 0..3 get the padded size and bytes 12..15 the body's position, both little-endian.
    for (int b = 0; b < 4; ++b) {
        image[static_cast<size_t>(b)] = static_cast<uint8_t>(length >> (8 * b));
        image[static_cast<size_t>(kRepIdAt + b)] = static_cast<uint8_t>(position >> (8 * b));
    }

    std::vector<uint8_t> out = db.bytes(0, start);
    out.insert(out.end(), image.begin(), image.end());
    // Only bytes up to the size word's end are carried over; any bytes past it are dropped.
    const std::vector<uint8_t> behind = db.bytes(start, l.total - start);
    out.insert(out.end(), behind.begin(), behind.end());
    db.setSize(l.total + length);
    db.seek(0);
    db.write(out);

    // Bodies behind the new one move up by its length and their position number by one.
    for (size_t k = static_cast<size_t>(position - 1); k < starts.size(); ++k) {
        starts[k] += length;
        db.putU32le(starts[k] + kRepIdAt, static_cast<uint32_t>(k + 2));
    }
    starts.insert(starts.begin() + (position - 1), start);
    // Word 0 holds the container size and body 1 is always at 4096, so only starts 2.. are
    // written, at byte 4k.
    for (size_t k = 1; k < starts.size(); ++k)
        db.putU32le(4 * static_cast<int64_t>(k), static_cast<uint32_t>(starts[k]));
    db.putU32le(0, static_cast<uint32_t>(l.total + length));
    // The caller's body stream gets the padded image, with its new size word and Rep. Id.
    body.setSize(length);
    body.seek(0);
    body.write(image);
    body.rewind();
    db.rewind();
    return true;
}

std::string CheckChannelDatabase(const MemStream& db)
{
    Layout l;
    std::string why = readLayout(db, l);
    if (why.empty() && db.u32le(kNameLengthAt) > kMaxNameLength)
        why = "the name length (" + std::to_string(db.u32le(kNameLengthAt)) + ") is above 256";
    return why.empty() ? std::string() : "Data Base damaged: " + why;
}

std::string CheckBodyPointers(const MemStream& image, int64_t bodyAt)
{
    Layout l;
    // The body's size word is taken as it stands, and only the pointer checks of readPointers run.
    l.bodySize = image.u32le(bodyAt + kBodySizeAt);
    return readPointers(image, l, bodyAt);
}

bool RecordRange(const MemStream& db, int slot, int64_t& at, int64_t& length)
{
    Layout l;
    if (!readLayout(db, l).empty())
        return false;
    const auto place = placeOf(l, slot);
    // A zero-length record, for example the slot left behind by DeleteSection, counts as absent.
    // at is an offset in the whole image: 4096 plus the pointer.
    if (!place || place->end == place->start)
        return false;
    at = kBodyAt + place->start;
    length = place->end - place->start;
    return true;
}

std::span<const uint8_t> RecordOf(const MemStream& db, int slot)
{
    int64_t at = 0;
    int64_t length = 0;
    if (!RecordRange(db, slot, at, length))
        return {};
    return std::span<const uint8_t>(db.data(), static_cast<size_t>(db.size()))
        .subspan(static_cast<size_t>(at), static_cast<size_t>(length));
}
