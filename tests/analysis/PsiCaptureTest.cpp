/*
 * Checks the PSI capture path from the device capture to its reports. UnpackPsiSample turns a
 * capture of 8192-byte ring slots into time-ordered sample, info, copy and arrival streams;
 * AssembleSections builds a section image from one slot's packets; MeasureRepetitionTime and
 * SectionCrcReport read a sample or an image. Packets and sections come from the PsiBuilders
 * helpers, which compute their own CRC, so every expected byte is derived by hand. The assertions
 * read the image by fixed offsets: the value at 5120, a last-section word at 5128, a status at
 * 5132, one word per section from 6144, each section's first four bytes from 7168, and 1024-byte
 * places from image::kPlacesAt.
 */
#include <gtest/gtest.h>

#include <optional>

#include "PsiBuilders.h"
#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"
#include "device/Routines.h"

using namespace build;

namespace {

// Gives each test case its own TKXnet whose streams CreateKXnetBuffers has set up, so no case sees
// another's data.
struct Record {
    TKXnet k;
    Record() { CreateKXnetBuffers(k); }
};

// 32 packets whose byte 4 counts them, so their order can be followed.
std::vector<Packet> countedPackets()
{
    // The packets carry PID 0x100, no start flag, and continuity counter n. Byte 4 also holds n,
    // so after unpacking it shows which record landed where.
    std::vector<Packet> packets;
    for (int n = 0; n < 32; ++n) {
        Packet p = packetHeader(0x100, false, static_cast<uint8_t>(n));
        p[4] = static_cast<uint8_t>(n);
        packets.push_back(p);
    }
    return packets;
}

// The two entries make an 8-byte body, so section_length is 5 + 8 + 4 = 17 and the whole section
// is 20 bytes. With the default version 3 the version byte is 0xC0 | 3 << 1 | 1 = 0xC7.
Bytes patSection(uint16_t tsid = 1, uint8_t number = 0, uint8_t last = 0, uint8_t version = 3)
{
    LongSection s{0x00, tsid, version, true, number, last, cat(patEntry(0, 0x10), patEntry(0x65, 0x1000))};
    return s.bytes();
}

// A private section of the given section_length (12 bits), filled with a counting pattern.
Bytes longSection(uint8_t tableId, int sectionLength, uint8_t number, uint8_t last)
{
    Bytes body;
    // LongSection adds the 5 bytes behind section_length and the 4 CRC bytes itself. A length of
    // 40 therefore gives 31 body bytes and 43 bytes in all. Adding `number` makes sections of the
    // same length differ.
    for (int i = 0; i < sectionLength - 9; ++i)
        body.push_back(static_cast<uint8_t>(i * 7 + number));
    return LongSection{tableId, 0x0203, 1, true, number, last, body}.bytes();
}

// Assembles the slot at sample offset 0. `value` reappears as the image word at 5120.
MemStream assemble(const std::vector<Packet>& packets, int32_t value = 7)
{
    MemStream sample = sampleOf(packets);
    MemStream img;
    AssembleSections(sample, img, 0, value, psi::kSlotBytes);
    return img;
}

// Section s has a 1024-byte place. The tests compare it with tail(), so the place holds the
// section from byte 3 on.
Bytes placeOf(const MemStream& img, int s, int n) { return img.bytes(image::kPlacesAt + 1024 * s, n); }

// Drops table_id and the two section_length bytes, leaving exactly section_length bytes.
Bytes tail(const Bytes& section) { return Bytes(section.begin() + 3, section.end()); }

// Image words are read little-endian.
uint32_t word(const MemStream& img, int64_t at) { return img.u32le(at); }

// Packets whose first one starts a section behind `lead` bytes of an earlier one.
std::vector<Packet> packetsWithLead(const Bytes& lead, const std::vector<Bytes>& sections)
{
    // The lead bytes stand for the end of an earlier section. Only the first packet gets
    // payload_unit_start_indicator and a pointer field, which equals the lead's size.
    Bytes all = lead;
    for (const auto& s : sections)
        all.insert(all.end(), s.begin(), s.end());
    std::vector<Packet> packets;
    size_t at = 0;
    for (uint8_t cc = 0; at < all.size(); ++cc) {
        Packet p = packetHeader(0x20, cc == 0, cc);
        size_t pos = 4;
        if (cc == 0)
            p[pos++] = static_cast<uint8_t>(lead.size());
        while (pos < 188 && at < all.size())
            p[pos++] = all[at++];
        packets.push_back(p);
    }
    return packets;
}


// One transport packet packed by hand: payload_unit_start_indicator and the
// pointer_field only when `pointer` is given (a section's first byte lies in the
// packet), then the data, then 0xFF stuffing; `adaptation` bytes of adaptation
// field (length byte included) before the payload when not zero.
Packet handPacket(uint16_t pid, uint8_t cc, std::optional<int> pointer, const Bytes& data, int adaptation = 0)
{
    // The adaptation_field_control is 3 (adaptation field and payload) when adaptation bytes are
    // asked for, else 1 (payload only).
    Packet p = packetHeader(pid, pointer.has_value(), cc, adaptation ? 3 : 1);
    size_t pos = 4;
    if (adaptation) {
        // The length byte counts the bytes after it, hence adaptation - 1. A flags byte of 0 sets
        // no optional field, so the remaining bytes stay 0xFF stuffing.
        p[pos] = static_cast<uint8_t>(adaptation - 1);
        p[pos + 1] = 0x00;
        pos += static_cast<size_t>(adaptation);
    }
    // The pointer field sits behind the adaptation field, as the payload's first byte.
    if (pointer)
        p[pos++] = static_cast<uint8_t>(*pointer);
    EXPECT_LE(pos + data.size(), 188u);
    // Bytes past the data keep the 0xFF fill of packetHeader.
    std::copy(data.begin(), data.end(), p.begin() + static_cast<std::ptrdiff_t>(pos));
    return p;
}

// npos means up to the end, and the end is clamped to the buffer, so slice(b, 3) is everything
// from byte 3.
Bytes slice(const Bytes& b, size_t from, size_t n = std::string::npos)
{
    const size_t end = n == std::string::npos ? b.size() : std::min(b.size(), from + n);
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(end));
}
} // namespace

TEST(PsiCapture, CrcOfTheTestBuilderMatchesTheKnownVector)
{
    // 0x0376E6E7 is the published check value of CRC-32/MPEG-2 over "123456789". It ties the
    // builder's CRC to the standard rather than to the program.
    EXPECT_EQ(crc32(text("123456789")), 0x0376E6E7u);
}

TEST(UnpackPsiSample, RingComesOutOldestFirstWithSyncByteAndRelativeTimes)
{
    Record r;
    Capture c(5);
    // Input 5 writes 4 into every record's byte 0. The oldest record is 17, so records 17..31 hold
    // packets 0..14 and records 0..16 hold 15..31. Eight pages load exactly one 8192-byte slot.
    c.setSlot(0, countedPackets(), 17, 5000000, 200000);
    c.load(r.k, 8);
    UnpackPsiSample(r.k);
    for (int n = 0; n < 32; ++n) {
        // Byte 0 comes out as the sync byte 0x47 again, although the record held the input number
        // there.
        EXPECT_EQ(r.k.PsiSample.byteAt(n * 188), 0x47) << n;
        EXPECT_EQ(r.k.PsiSample.byteAt(n * 188 + 4), n) << n;
        // The 68-byte info records match the records' trailer from byte 188: the mark n at offset
        // 0 and the big-endian stamp at offset 4.
        EXPECT_EQ(r.k.PsiSampleInfo.byteAt(n * 68), n) << n;
        EXPECT_EQ(r.k.PsiSampleInfo.u64be(n * 68 + 4), static_cast<uint64_t>(5000000 + n * 200000)) << n;
        // Only the first packet has an arrival time of zero, because times are taken relative to
        // the oldest stamp.
        EXPECT_EQ(static_cast<int64_t>(r.k.PsiArrivalTimes.u64be(n * 8) == 0 ? 0 : 1), n == 0 ? 0 : 1);
        int64_t rel = 0;
        // Arrival times are stored little-endian, unlike the big-endian stamps. Packet n gets n *
        // 200000 ticks.
        for (int b = 7; b >= 0; --b)
            rel = rel << 8 | r.k.PsiArrivalTimes.byteAt(n * 8 + b);
        EXPECT_EQ(rel, n * 200000) << n;
        EXPECT_EQ(r.k.PsiSampleCopy.byteAt(n * 188 + 4), n) << n;
    }
}

TEST(UnpackPsiSample, EqualStampsStartAtRecordZero)
{
    Record r;
    Capture c;
    // A step of 0 gives all 32 records the stamp 1000, so time cannot pick the oldest record. The
    // expected order then starts at record 0.
    c.setSlot(0, countedPackets(), 5, 1000, 0);
    c.load(r.k, 8);
    UnpackPsiSample(r.k);
    // Record 0 holds the packet counted 27 (records 5..31 hold 0..26).
    EXPECT_EQ(r.k.PsiSample.byteAt(4), 27);
    EXPECT_EQ(r.k.PsiSample.byteAt(188 + 4), 28);
}

TEST(UnpackPsiSample, ShortCaptureLeavesTheSlotsItDoesNotHoldEmpty)
{
    struct Case {
        const char* name;
        int64_t pages;
        int slotsHeld;
    } cases[] = {{"one slot", 8, 1}, {"one and a half slots", 12, 1}, {"nothing", 0, 0}, {"three slots", 24, 3}};
    for (const auto& cs : cases) {
        Record r;
        // An earlier capture of another input fills every stream.
        for (MemStream* s : {&r.k.PsiSample, &r.k.PsiSampleInfo, &r.k.PsiSampleCopy, &r.k.PsiArrivalTimes})
            std::fill(s->data(), s->data() + s->size(), 0xAA);
        Capture c;
        for (int slot = 0; slot < 3; ++slot)
            c.setSlot(slot, countedPackets());
        c.load(r.k, cs.pages);
        UnpackPsiSample(r.k);
        for (int slot = 0; slot < 128; ++slot) {
            const bool held = slot < cs.slotsHeld;
            // A slot's sample is 32 * 188 = 6016 bytes. A held slot starts with the sync byte and
            // ends with packet stuffing.
            EXPECT_EQ(r.k.PsiSample.byteAt(slot * 6016), held ? 0x47 : 0) << cs.name << " slot " << slot;
            EXPECT_EQ(r.k.PsiSample.byteAt(slot * 6016 + 6015), held ? 0xFF : 0) << cs.name << " slot " << slot;
            // Info records are 32 * 68 bytes per slot. Byte 67, the record's last trailer byte, is
            // 0 both in held slots and in cleared ones.
            EXPECT_EQ(r.k.PsiSampleInfo.byteAt(slot * 32 * 68 + 67), 0) << cs.name << " slot " << slot;
            EXPECT_EQ(r.k.PsiSampleCopy.byteAt(slot * 6016 + 100), held ? 0xFF : 0) << cs.name << " slot " << slot;
            // Arrival times take 32 * 8 = 256 bytes per slot. The last one in a held slot is 31 *
            // 200000 = 6200000 ticks, whose low byte is 0xC0.
            EXPECT_EQ(r.k.PsiArrivalTimes.byteAt(slot * 256 + 8 * 31), held ? (31 * 200000) & 0xFF : 0)
                << cs.name << " slot " << slot;
        }
        // The sample stream is left positioned at the end of the slots actually held.
        EXPECT_EQ(r.k.PsiSample.position(), cs.slotsHeld * 6016) << cs.name;
    }
}

TEST(ResetSectionImage, SizesAndHeadWords)
{
    MemStream img(16);
    ResetSectionImage(img, 42);
    // 271360 is 9216 + 256 * 1024, the largest image. Word 0 holds the size, word 4096 the size
    // less 4096, and word 5120 the value passed in.
    EXPECT_EQ(img.size(), 271360);
    EXPECT_EQ(word(img, 0), 271360u);
    EXPECT_EQ(word(img, 4096), 266240u);
    EXPECT_EQ(word(img, 5120), 42u);
    EXPECT_EQ(word(img, 5132), 0u);
}

TEST(AssembleSections, SingleSectionPatInOnePacket)
{
    const Bytes pat = patSection();
    // The continuity counter starts at 9, so the packet does not begin at 0.
    const auto packets = packetize(0, {pat}, 9);
    const MemStream img = assemble(packets);
    // Status 1 marks a complete table. Word 5128 is 0x80000000 | last_section_number, here 0.
    EXPECT_EQ(word(img, 5132), 1u);
    EXPECT_EQ(word(img, 5128), 0x80000000u);
    EXPECT_EQ(word(img, 5120), 7u);
    // A section word is 0x80000000 | payload offset << 16 | section_length. Here the offset is 0
    // and the length 17.
    EXPECT_EQ(word(img, 6144), 0x80000000u | 17u);
    // The image keeps the transport header of the packet that started the table at 5136.
    EXPECT_EQ(img.bytes(5136, 4), Bytes(packets[0].begin(), packets[0].begin() + 4));
    EXPECT_EQ(img.bytes(7168, 4), Bytes(pat.begin(), pat.begin() + 4));
    EXPECT_EQ(placeOf(img, 0, 17), tail(pat));
    // The size is 9216 plus one 1024-byte place for each section up to last_section_number.
    EXPECT_EQ(img.size(), 9216 + 1024);
    EXPECT_EQ(word(img, 0), 9216u + 1024u);
    EXPECT_EQ(word(img, 4096), 9216u + 1024u - 4096u);
}

TEST(AssembleSections, ReusedImageEqualsAFreshOneAndKeepsItsClearingSmall)
{
    const auto threeLong = packetize(0x11, {longSection(0x42, 1000, 0, 2), longSection(0x42, 900, 1, 2),
                                            longSection(0x42, 800, 2, 2)});
    struct Case {
        const char* name;
        std::vector<Packet> packets;
        int64_t size;
        // Each reused run must leave no nonzero byte beyond this extent. For example, three
        // sections end in place 2 at 8192 + 2 * 1024 + 1000.
        int64_t writtenUpTo; // what the next reset has to clear
    } cases[] = {
        {"three long sections", threeLong, 9216 + 3 * 1024, 8192 + 2 * 1024 + 1000},
        {"empty slot", {}, 271360, 5136},
        {"one PAT", packetize(0, {patSection()}), 9216 + 1024, 8192 + 17},
        {"second of two sections only", packetize(0x11, {longSection(0x42, 500, 1, 1)}), 9216 + 2 * 1024,
         8192 + 1024 + 500},
        {"three long sections again", threeLong, 9216 + 3 * 1024, 8192 + 2 * 1024 + 1000},
        {"empty slot again", {}, 271360, 5136},
    };
    // The image held other bytes before (a loaded data base, another view).
    MemStream reused(320 * 1024);
    // The 0xEE fill stands for earlier content. Each assembly into the reused stream must equal
    // one into a fresh stream byte for byte.
    std::fill(reused.data(), reused.data() + reused.size(), 0xEE);
    for (const auto& c : cases) {
        const MemStream sample = sampleOf(c.packets);
        AssembleSections(sample, reused, 0, 9, psi::kSlotBytes);
        MemStream fresh;
        AssembleSections(sample, fresh, 0, 9, psi::kSlotBytes);
        EXPECT_EQ(reused.size(), c.size) << c.name;
        EXPECT_EQ(word(reused, 0), static_cast<uint32_t>(c.size)) << c.name;
        EXPECT_TRUE(reused.bytes(0, reused.size()) == fresh.bytes(0, fresh.size())) << c.name;
        EXPECT_LE(reused.nonZeroExtent(), c.writtenUpTo) << c.name;
    }
}

TEST(AssembleSections, MissingSectionsKeepTheLaterOnes)
{
    struct Case {
        const char* name;
        std::vector<int> present;
        int last;
        uint32_t status;
        int64_t size;
    } cases[] = {
        {"only section 1 of 2", {1}, 1, 0x20000, 9216 + 2 * 1024},
        {"sections 0 and 5 of 6", {0, 5}, 5, 0x20000, 9216 + 6 * 1024},
        {"all of 3", {0, 1, 2}, 2, 1, 9216 + 3 * 1024},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> sections;
        // Lengths of 40 + s keep every present section small enough that all of them start in the
        // first packet.
        for (int s : c.present)
            sections.push_back(longSection(0x42, 40 + s, static_cast<uint8_t>(s), static_cast<uint8_t>(c.last)));
        const MemStream img = assemble(packetize(0x11, sections));
        // 0x20000 marks a table with sections missing. The size still counts places for every
        // section up to `last`.
        EXPECT_EQ(word(img, 5132), c.status) << c.name;
        EXPECT_EQ(img.size(), c.size) << c.name;
        EXPECT_EQ(word(img, 5128), 0x80000000u | static_cast<uint32_t>(c.last)) << c.name;
        // The sections share one packet; each word keeps where its section begins behind the pointer field.
        uint32_t offset = 0;
        for (int s = 0; s <= c.last; ++s) {
            const bool present = std::find(c.present.begin(), c.present.end(), s) != c.present.end();
            EXPECT_EQ(word(img, 6144 + 4 * s),
                      present ? 0x80000000u | offset << 16 | static_cast<uint32_t>(40 + s) : 0u)
                << c.name << " section " << s;
            // The next present section's offset moves by this one's full size. For the case of
            // sections 0 and 5, section 0 takes 3 + 40 bytes, so section 5 starts at offset 43.
            if (present)
                offset += 3 + static_cast<uint32_t>(40 + s);
            if (present) {
                EXPECT_EQ(placeOf(img, s, 40 + s), tail(longSection(0x42, 40 + s, static_cast<uint8_t>(s),
                                                                       static_cast<uint8_t>(c.last))))
                    << c.name << " section " << s;
            }
        }
    }
}

TEST(AssembleSections, PointerTenAndLength370CopiesTheWholeSection)
{
    const Bytes section = longSection(0x42, 370, 0, 0);
    // A pointer of 10 leaves 173 section bytes in the first packet, which is 170 behind the 3-byte
    // head. The second packet carries 184 and the third the last 16 of 373.
    const auto packets = packetsWithLead(Bytes(10, 0x33), {section});
    ASSERT_EQ(packets.size(), 3u); // 170 + 184 + 16 bytes of the section behind its head
    const MemStream img = assemble(packets);
    EXPECT_EQ(word(img, 5132), 1u);
    EXPECT_EQ(word(img, 6144), 0x80000000u | (10u << 16) | 370u);
    EXPECT_EQ(placeOf(img, 0, 370), tail(section));
    // Byte 370 of the place stays 0, so the copy stops at section_length.
    EXPECT_EQ(placeOf(img, 0, 371).back(), 0); // nothing behind the section lands in its place
}

TEST(AssembleSections, SectionWhoseLastPacketStartsTheNextOne)
{
    // 183 + 184 + 20 bytes: the third packet carries a pointer field of 20 and then section 1.
    const Bytes first = longSection(0x42, 387 - 3, 0, 1);
    const Bytes second = longSection(0x42, 30, 1, 1);
    const auto packets = packetize(0x11, {first, second});
    ASSERT_EQ(packets.size(), 3u);
    ASSERT_EQ(packets[2][1] & 0x40, 0x40);
    ASSERT_EQ(packets[2][4], 20);
    const MemStream img = assemble(packets);
    EXPECT_EQ(word(img, 5132), 1u);
    // The first section's 384 tail bytes are joined from three packets, and the second is read
    // behind the third packet's pointer field.
    EXPECT_EQ(placeOf(img, 0, 384), tail(first));
    EXPECT_EQ(placeOf(img, 1, 30), tail(second));
    std::vector<std::string> lines;
    MemStream work;
    // The report recomputes the CRC over section 0's place, so "Correct" proves the bytes were
    // joined in the right order.
    SectionCrcReport(img, work, 0, lines);
    EXPECT_NE(lines[0].find("   Correct"), std::string::npos) << lines[0];
}

TEST(AssembleSections, SectionHeadsThatRunOnIntoTheNextPacket)
{
    // k bytes of the second section's head lie in the start packet, the rest in the next packet of the PID.
    struct Case {
        const char* name;
        int k;                 // head bytes in the start packet
        bool behindAnother;    // the section begins behind another one in the same packet
        bool nextStartsAgain;  // the continuation packet starts a third section too
        int adaptation;        // adaptation field bytes in the continuation packet
    } cases[] = {
        {"one head byte behind a section", 1, true, false, 0},
        {"two head bytes behind a section", 2, true, false, 0},
        {"three head bytes behind a section", 3, true, false, 0},
        {"seven head bytes behind a section", 7, true, false, 0},
        {"whole head behind a section", 8, true, false, 0},
        {"one head byte by the pointer field", 1, false, false, 0},
        {"five head bytes by the pointer field", 5, false, false, 0},
        {"continuation packet starts the next section", 4, false, true, 0},
        {"continuation behind an adaptation field", 6, true, false, 12},
        {"continuation starts a section behind an adaptation field", 2, true, true, 20},
    };
    for (const auto& c : cases) {
        const uint8_t last = c.nextStartsAgain ? 2 : 1;
        // A total of 183 - k bytes, after a pointer of 0, leaves exactly k payload bytes at the
        // end of the start packet for the next section's head.
        const Bytes lead = longSection(0x4E, 183 - 3 - c.k, 0, last); // ends k bytes before the packet end
        const Bytes split = longSection(0x4E, 60, 1, last);
        const Bytes third = longSection(0x4E, 30, 2, last);
        std::vector<Packet> packets;
        // In both branches the split section begins at payload offset 183 - k, which the expected
        // section word carries.
        if (c.behindAnother)
            packets.push_back(handPacket(0x12, 0, 0, cat(lead, slice(split, 0, static_cast<size_t>(c.k)))));
        else // behind the pointer_field the tail of a section whose start the slot missed
            packets.push_back(handPacket(0x12, 0, 183 - c.k,
                                         cat(Bytes(static_cast<size_t>(183 - c.k), 0x33),
                                             slice(split, 0, static_cast<size_t>(c.k)))));
        const Bytes rest = slice(split, static_cast<size_t>(c.k));
        // When a third section follows, the continuation packet's pointer equals the split
        // section's remaining bytes, 63 - k.
        if (c.nextStartsAgain)
            packets.push_back(handPacket(0x12, 1, static_cast<int>(rest.size()), cat(rest, third), c.adaptation));
        else
            packets.push_back(handPacket(0x12, 1, std::nullopt, rest, c.adaptation));
        // The lead section follows at continuity counter 2, so section 0 is still present and the
        // table completes.
        if (!c.behindAnother) // the slot still holds the lead section, later
            for (const auto& p : packetize(0x12, {lead}, 2))
                packets.push_back(p);

        const MemStream img = assemble(packets);
        EXPECT_EQ(word(img, 5132), 1u) << c.name;
        EXPECT_EQ(word(img, 5128), 0x80000000u | last) << c.name;
        EXPECT_EQ(word(img, 6144 + 4), 0x80000000u | static_cast<uint32_t>(183 - c.k) << 16 | 60u) << c.name;
        // The stored first four head bytes must match even when k is 1, 2 or 3 and they come from
        // two packets.
        EXPECT_EQ(img.bytes(7168 + 4, 4), slice(split, 0, 4)) << c.name;
        EXPECT_EQ(placeOf(img, 1, 60), tail(split)) << c.name;
        EXPECT_EQ(placeOf(img, 0, static_cast<int>(lead.size()) - 3), tail(lead)) << c.name;
        if (c.nextStartsAgain) {
            EXPECT_EQ(word(img, 6144 + 8), 0x80000000u | static_cast<uint32_t>(rest.size()) << 16 | 30u) << c.name;
            EXPECT_EQ(placeOf(img, 2, 30), tail(third)) << c.name;
        }
        std::vector<std::string> lines;
        MemStream work;
        // The CRC check on section 1 proves that the k head bytes and the rest were joined across
        // the packet border, including past an adaptation field.
        SectionCrcReport(img, work, 1, lines);
        EXPECT_NE(lines[0].find("   Correct"), std::string::npos) << c.name << ": " << lines[0];
    }
}

TEST(AssembleSections, HeadsTheSlotCannotCompleteStartNoSection)
{
    // The slot's last packet points at a PAT; the rest of it lies in the first packet of the next slot.
    struct Case {
        int pointer;
        bool started; // the whole head lies inside the slot
    } cases[] = {{175, true}, {176, false}, {181, false}, {182, false}, {183, false}, {255, false}};
    for (const auto& c : cases) {
        const Bytes pat = patSection();
        // With a pointer of 175, exactly the 8 head bytes of the PAT fit in the slot's last
        // packet. Larger pointers cut the head, and pointers of 183 and above leave nothing of it
        // in the slot.
        const size_t inSlot = c.pointer < 183 ? static_cast<size_t>(183 - c.pointer) : 0;
        // Thirty-one packets with no start flag, so the only start is in packet 31.
        std::vector<Packet> packets(31, packetHeader(0, false, 0));
        packets.push_back(handPacket(0, 15, c.pointer,
                                     cat(Bytes(static_cast<size_t>(std::min(c.pointer, 183)), 0x55),
                                         slice(pat, 0, inSlot))));
        // The rest of the PAT sits in the 33rd packet, which lies beyond the slot length passed to
        // AssembleSections.
        packets.push_back(handPacket(0, 0, std::nullopt, slice(pat, inSlot)));
        MemStream sample = sampleOf(packets);
        MemStream img;
        AssembleSections(sample, img, 0, 1, psi::kSlotBytes);
        if (c.started) {
            EXPECT_EQ(word(img, 5132), 1u) << c.pointer;
            EXPECT_EQ(word(img, 6144), 0x80000000u | (175u << 16) | 17u) << c.pointer;
            // Only the 5 head bytes behind section_length inside the slot are copied; the 12
            // following bytes of the place stay 0.
            EXPECT_EQ(placeOf(img, 0, 17), cat(slice(pat, 3, 5), Bytes(12, 0))) << c.pointer;
        } else {
            // 0x10000 marks a slot where no section started, and the last-section word stays 0.
            EXPECT_EQ(word(img, 5132), 0x10000u) << c.pointer;
            EXPECT_EQ(word(img, 5128), 0u) << c.pointer;
        }
    }
}

TEST(AssembleSections, StartInTheSlotsLastPacketNeverReadsBehindTheSlot)
{
    // Slot 0: 31 packets without a start, then a 400-byte section starting in packet 31;
    // slot 1 behind it holds packets that must not be taken as its continuation.
    const Bytes section = longSection(0x42, 400, 0, 0);
    std::vector<Packet> packets;
    for (int n = 0; n < 31; ++n)
        packets.push_back(packetHeader(0x11, false, static_cast<uint8_t>(n)));
    auto own = packetize(0x11, {section}, 31);
    packets.push_back(own[0]);
    for (int n = 0; n < 32; ++n) {
        Packet foreign = packetHeader(0x11, false, 0);
        std::fill(foreign.begin() + 4, foreign.end(), 0xEE);
        packets.push_back(foreign);
    }
    MemStream sample = sampleOf(packets);
    MemStream img;
    // 6016 bytes are exactly 32 packets, so the 0xEE packets behind them fall outside the slot.
    AssembleSections(sample, img, 0, 1, 6016);
    EXPECT_EQ(word(img, 5132), 1u);
    const Bytes place = placeOf(img, 0, 400);
    // The start packet carries 183 section bytes, so the place receives 180 bytes behind the head
    // and zeros after them.
    EXPECT_EQ(Bytes(place.begin(), place.begin() + 180), Bytes(section.begin() + 3, section.begin() + 183));
    EXPECT_EQ(std::count(place.begin() + 180, place.end(), 0), 400 - 180);
    std::vector<std::string> lines;
    MemStream work;
    SectionCrcReport(img, work, 0, lines);
    // The missing rest makes the recomputed CRC differ, so the report shows an error rather than
    // "Correct".
    EXPECT_NE(lines[0].find("CRC Error !"), std::string::npos);
}

TEST(AssembleSections, SectionLongerThanItsPlaceIsMissing)
{
    const Bytes big = longSection(0x80, 1500, 0, 0); // a private section may be up to 4093 bytes long
    const MemStream img = assemble(packetize(0x30, {big}));
    // The table is still recognised through the last-section word, but 1500 bytes do not fit a
    // 1024-byte place. The section word stays 0, the status is 0x20000, and no place is added to
    // the size.
    EXPECT_EQ(word(img, 5128), 0x80000000u);
    EXPECT_EQ(word(img, 5132), 0x20000u);
    EXPECT_EQ(word(img, 6144), 0u);
    EXPECT_EQ(img.size(), 9216);
}

TEST(AssembleSections, PayloadBehindAnAdaptationField)
{
    const Bytes pat = patSection();
    Packet p = packetHeader(0, true, 0, 3);
    // The length byte 7 covers bytes 5..11, so the pointer field is byte 12 and the PAT starts at
    // byte 13.
    p[4] = 7; // adaptation field length
    p[5] = 0x00;
    p[12] = 0; // pointer field
    std::copy(pat.begin(), pat.end(), p.begin() + 13);
    const MemStream img = assemble({p});
    EXPECT_EQ(word(img, 5132), 1u);
    EXPECT_EQ(placeOf(img, 0, 17), tail(pat));
}

TEST(AssembleSections, OnlyCurrentSectionsCount)
{
    // current_next_indicator is false here.
    LongSection next{0x00, 1, 4, false, 0, 0, patEntry(1, 0x100)};
    const MemStream img = assemble(packetize(0, {next.bytes()}));
    // A section that is not current leaves the slot with status 0x10000, as if nothing had
    // started.
    EXPECT_EQ(word(img, 5132), 0x10000u);
}

TEST(AssembleSections, EmptySlotAndRangesOutsideTheSample)
{
    MemStream sample = sampleOf({});
    MemStream img;
    AssembleSections(sample, img, 0, 3, 6016);
    EXPECT_EQ(word(img, 5132), 0x10000u);
    // An offset of 500000 lies past the empty sample. The call still writes the no-start status
    // instead of failing.
    AssembleSections(sample, img, 500000, 3, 400000);
    EXPECT_EQ(word(img, 5132), 0x10000u);
}

TEST(MeasureRepetitionTime, TimeBetweenTwoStartsOfTheSameSection)
{
    const Bytes pat = patSection();
    // Only packets 3 and 13 start a section, and they are identical.
    std::vector<Packet> packets(32, packetHeader(0, false, 0));
    packets[3] = packetize(0, {pat})[0];
    packets[13] = packets[3];
    MemStream sample = sampleOf(packets);
    MemStream info(32 * 68);
    const int64_t t1 = int64_t{45000} * 86400000 * 200000; // a day in 2023 in 5 ns ticks
    const int64_t t2 = t1 + 37 * 200000 + 199999;
    // Stamps go into the info records big-endian at offset 4, one 68-byte record per packet.
    for (auto [index, t] : {std::pair<int, int64_t>{3, t1}, {13, t2}})
        for (int b = 0; b < 8; ++b)
            info.data()[index * 68 + 4 + b] = static_cast<uint8_t>(static_cast<uint64_t>(t) >> (56 - 8 * b));
    std::string date;
    int64_t ms = 0;
    MeasureRepetitionTime(sample, info, 0, date, ms, 6016);
    // The gap is 37 * 200000 + 199999 ticks of 5 ns, that is 37.999995 ms. It comes out as 37, so
    // partial milliseconds are dropped.
    EXPECT_EQ(ms, 37);
    std::string expected;
    FormatTicksDateTime(expected, t1);
    // The date is that of the first start, formatted from its tick stamp.
    EXPECT_EQ(date, expected);

    // Only the version differs, yet the result is -1 and an empty date.
    packets[13] = packetize(0, {patSection(1, 0, 0, 4)})[0]; // another version is no repetition
    MemStream other = sampleOf(packets);
    MeasureRepetitionTime(other, info, 0, date, ms, 6016);
    EXPECT_EQ(ms, -1);
    EXPECT_EQ(date, "");
}

TEST(MeasureRepetitionTime, HeadsSplitAcrossPacketsAreComparedWhole)
{
    // A PAT whose first 3 bytes end a packet, its other 5 head bytes in the next one.
    struct Case {
        const char* name;
        uint8_t repeatVersion; // 3 repeats the first start
        size_t repeatAt;
        int64_t ms;
    } cases[] = {
        {"same head", 3, 13, 37},
        {"version differs behind the split", 4, 13, -1},
        {"repeat cut off by the slot end", 3, 31, -1},
    };
    for (const auto& c : cases) {
        std::vector<Packet> packets(32, packetHeader(0, false, 0));
        auto place = [&packets](size_t at, const Bytes& pat) {
            // A pointer of 180 followed by 180 filler bytes leaves just 3 PAT bytes at the packet
            // end. The next packet carries the other 17, 5 of them still head bytes.
            packets[at] = handPacket(0, 0, 180, cat(Bytes(180, 0x44), slice(pat, 0, 3)));
            if (at + 1 < packets.size())
                packets[at + 1] = handPacket(0, 0, std::nullopt, slice(pat, 3));
        };
        place(3, patSection());
        place(c.repeatAt, patSection(1, 0, 0, c.repeatVersion));
        // This packet makes sure that a read past the slot end would find matching data, so the -1
        // for a repeat at packet 31 shows the slot limit is kept.
        packets.push_back(handPacket(0, 0, std::nullopt, slice(patSection(), 3))); // first packet of the next slot
        MemStream sample = sampleOf(packets);
        // 33 info records, so reading a stamp for the 33rd packet stays inside the stream.
        MemStream info(33 * 68);
        const int64_t t1 = int64_t{45000} * 86400000 * 200000;
        for (auto [index, t] : {std::pair<size_t, int64_t>{3, t1}, {c.repeatAt, t1 + 37 * 200000}})
            for (int b = 0; b < 8; ++b)
                info.data()[index * 68 + 4 + static_cast<size_t>(b)] =
                    static_cast<uint8_t>(static_cast<uint64_t>(t) >> (56 - 8 * b));
        std::string date;
        int64_t ms = 0;
        MeasureRepetitionTime(sample, info, 0, date, ms, psi::kSlotBytes);
        EXPECT_EQ(ms, c.ms) << c.name;
        EXPECT_EQ(date.empty(), c.ms < 0) << c.name;
    }
}

TEST(MeasureRepetitionTime, EmptySlotHasNoTime)
{
    MemStream sample = sampleOf(std::vector<Packet>(32, packetHeader(0, false, 0)));
    MemStream info(32 * 68);
    // A preset date shows that the call clears it when there is no time.
    std::string date = "x";
    int64_t ms = 0;
    MeasureRepetitionTime(sample, info, 0, date, ms, 6016);
    EXPECT_EQ(ms, -1);
    EXPECT_EQ(date, "");
}

TEST(SectionCrcReport, CorrectDamagedMissingAndDumpLines)
{
    const Bytes pat = patSection();
    const uint32_t crc = crc32(Bytes(pat.begin(), pat.end() - 4));
    // The header line prints the stored CRC as four hex pairs separated by spaces.
    const std::string crcText = HexDigits(crc >> 24, 2) + " " + HexDigits((crc >> 16) & 0xFF, 2) + " " +
                                HexDigits((crc >> 8) & 0xFF, 2) + " " + HexDigits(crc & 0xFF, 2);
    MemStream img = assemble(packetize(0, {pat}));
    MemStream work;
    std::vector<std::string> lines;
    SectionCrcReport(img, work, 0, lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], " Section CRC 32 \t\t\t" + crcText + "   Correct");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], " Table Section (hexa):  ");
    // The dump shows 8 bytes per line, separated by tabs. The 20-byte PAT takes three lines, and
    // its last line pads the 4 CRC bytes with 00.
    EXPECT_EQ(lines[3], " 00\tB0\t11\t00\t01\tC7\t00\t00");
    EXPECT_EQ(lines[4], " 00\t00\tE0\t10\t00\t65\tF0\t00");
    EXPECT_EQ(lines[5], " " + HexDigits(crc >> 24, 2) + "\t" + HexDigits((crc >> 16) & 0xFF, 2) + "\t" +
                            HexDigits((crc >> 8) & 0xFF, 2) + "\t" + HexDigits(crc & 0xFF, 2) + "\t00\t00\t00\t00");

    // Place byte 5 is section byte 8, the high byte of the first program_number, so `damaged`
    // flips the same bit.
    img.data()[8192 + 5] ^= 0x01; // one bit of the program entry flipped
    Bytes damaged = pat;
    damaged[8] ^= 0x01;
    const uint32_t computed = crc32(Bytes(damaged.begin(), damaged.end() - 4));
    lines.clear();
    SectionCrcReport(img, work, 0, lines);
    EXPECT_EQ(lines[0], " Section CRC 32 \t\t\t" + crcText + "   CRC Error !");
    // On a mismatch a second line gives the CRC computed over the damaged section, which shifts
    // the blank and title lines down by one.
    EXPECT_EQ(lines[1], " Computed CRC 32 \t\t\t" + HexDigits(computed >> 24, 2) + " " +
                            HexDigits((computed >> 16) & 0xFF, 2) + " " + HexDigits((computed >> 8) & 0xFF, 2) + " " +
                            HexDigits(computed & 0xFF, 2));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], " Table Section (hexa):  ");

    lines.clear();
    SectionCrcReport(img, work, 1, lines);
    ASSERT_EQ(lines.size(), 1u);
    // Section 1 was never captured, so the report is a single line with no dump.
    EXPECT_EQ(lines[0], " Section CRC 32 \t\t\tNot checked - Section not found in the Sample !");
}

TEST(SectionCrcReport, DumpLineCountFollowsTheSectionSize)
{
    struct Case {
        int sectionLength;
        size_t dumpLines;
    } cases[] = {{13, 2}, {14, 3}, {1021, 128}};
    for (const auto& c : cases) {
        const MemStream img = assemble(packetize(0x30, {longSection(0x80, c.sectionLength, 0, 0)}));
        std::vector<std::string> lines;
        MemStream work;
        SectionCrcReport(img, work, 0, lines);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_NE(lines[0].find("   Correct"), std::string::npos) << c.sectionLength;
        // The three lines before the dump are the CRC line, the blank and the title.
        EXPECT_EQ(lines.size() - 3, c.dumpLines) << c.sectionLength;
    }
    const MemStream img = assemble(packetize(0x30, {longSection(0x80, 14, 0, 0)}));
    std::vector<std::string> lines;
    MemStream work;
    SectionCrcReport(img, work, 0, lines);
    // With 17 bytes the last line holds one byte and 7 padding zeros.
    EXPECT_EQ(lines.back().substr(lines.back().size() - 3 * 7), "\t00\t00\t00\t00\t00\t00\t00");
}
