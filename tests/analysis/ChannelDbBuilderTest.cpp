#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "PsiBuilders.h"
#include "analysis/ChannelDb.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/PsiCapture.h"
#include "device/KXmainR.h"
#include "platform/Seams.h"

using namespace build;
using namespace dbrec;

namespace {

constexpr int kInput = 3;

struct Built {
    TKXnet k;
    // configured: the program's own row of the input as a configuration download in that mode
    // left it (none: the default words of a fresh program folder); box: "Extended PSI Analyzer Mode".
    explicit Built(const Capture& c, const Bytes& ipEntry = {}, std::optional<bool> configured = std::nullopt,
                   bool box = false)
    {
        installClock(std::make_shared<FixedClock>(DateParts{2026, 1, 2, 3, 4, 5, 0}));
        CreateKXnetBuffers(k);
        DefaultPsiConfig(k, kInput, kInput);
        if (configured)
            c.configure(k, *configured);
        k.ExtendedPsiMode = box;
        k.IPConnTable.seek((kInput - 1) * 16);
        k.IPConnTable.write(ipEntry);
        c.load(k);
        UnpackPsiSample(k);
        BuildChannelDatabase(k, kInput, "Channel 3", "Project");
        installClock(std::make_shared<SystemClock>());
    }
    Bytes record(int slot) const
    {
        const auto r = RecordOf(k.mFR, slot);
        return Bytes(r.begin(), r.end());
    }
    uint32_t word(int slot, int64_t at) const { return k.mFR.u32le(start(slot) + at); }
    int64_t start(int slot) const { return 4096 + k.mFR.u32le(4096 + slot); }
};

Bytes patSection(int programs, uint16_t tsid = 0x0203)
{
    Bytes body = patEntry(0, 0x10);
    for (int i = 0; i < programs; ++i)
        body = cat(body, patEntry(static_cast<uint16_t>(0x100 + i), static_cast<uint16_t>(0x1000 + i)));
    return LongSection{0x00, tsid, 1, true, 0, 0, body}.bytes();
}

// The PAT in slot 0 and a complete PMT for each program whose slot the capture has.
Capture programCapture(int programs)
{
    Capture c(kInput);
    c.setSlot(0, repeated(0x0000, {patSection(programs)}));
    for (int i = 0; i < programs && kFirstPmtSlot + i < 128; ++i)
        c.setSlot(kFirstPmtSlot + i, repeated(static_cast<uint16_t>(0x1000 + i), {pmtSectionOf(i)}));
    return c;
}

Bytes sdtSection(const std::vector<Bytes>& services)
{
    return LongSection{0x42, 0x0203, 1, true, 0, 0, sdtBody(0x0001, services)}.bytes();
}

// True when every byte is zero outside the IP connection data at 1000 (and the port word at 56).
bool zeroApartFromIpData(const Bytes& rec, bool withPortWord)
{
    for (size_t i = 0; i < rec.size(); ++i) {
        const bool ipData = i >= 1000 && i < 1016;
        const bool portWord = withPortWord && i >= 56 && i < 60;
        if (rec[i] != 0 && !ipData && !portWord)
            return false;
    }
    return true;
}

uint32_t le(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24; }

TEST(ChannelDbBuilderTest, PatAndPmtRecordsCarryTheirFields)
{
    const Built b(programCapture(5));
    const Bytes pat = b.record(chdb::kPatSlot);
    const Bytes section = patSection(5);
    ASSERT_EQ(pat.size(), 10240u + 1024u); // the image of one section behind 5120 header bytes
    EXPECT_EQ(le(pat, kTableIdAt), 0u);
    EXPECT_EQ(le(pat, kIdAt), 0x0203u);
    EXPECT_EQ(b.k.mFR.u32le(4096 + chdb::kTsIdAt), 0x0203u);
    EXPECT_EQ(le(pat, kSectionLengthAt), section.size() - 3);
    EXPECT_EQ(le(pat, kStateAt), 2u);
    EXPECT_EQ(le(pat, kEntryCountAt), 6u);
    EXPECT_EQ(Bytes(pat.begin() + 1024, pat.begin() + 1024 + 24), Bytes(section.begin() + 8, section.end() - 4));
    EXPECT_EQ(le(pat, kRepetitionAt), 1u); // one packet a millisecond
    EXPECT_EQ(TableRecordSectionCount(b.k.mFR, chdb::kPatSlot), 1);
    EXPECT_EQ(TableRecordSection(b.k.mFR, chdb::kPatSlot, 0).bytes, section);

    // Five program records and the closing empty one.
    const Bytes block = b.record(chdb::kPmtSlot);
    ASSERT_EQ(block.size(), 6u * 4096u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Bytes pmt = pmtSectionOf(i);
        const size_t r = static_cast<size_t>(i) * 4096;
        EXPECT_EQ(le(block, r + kPidAt), 0x1000u + static_cast<uint32_t>(i));
        EXPECT_EQ(le(block, r + kTableIdAt), 2u);
        EXPECT_EQ(le(block, r + kIdAt), 0x10100u + static_cast<uint32_t>(i));
        EXPECT_EQ(le(block, r + kPmtMarkAt), 100u);
        EXPECT_EQ(le(block, r + kSectionLengthAt), pmt.size() - 3);
        EXPECT_EQ(le(block, r + kStateAt), 2u);
        EXPECT_EQ(le(block, r + kRepetitionAt), 1u);
        EXPECT_EQ(Bytes(block.begin() + static_cast<long>(r) + 1024, block.begin() + static_cast<long>(r) + 1024 +
                                                                        static_cast<long>(pmt.size()) - 8),
                  Bytes(pmt.begin() + 8, pmt.end()));
    }
    EXPECT_TRUE(zeroApartFromIpData(Bytes(block.begin() + 5 * 4096, block.end()), false));
}

TEST(ChannelDbBuilderTest, PatEntriesAreCappedAndShortSectionsHoldNone)
{
    // A section_length of 5 leaves no room for entries: nothing, not a negative count.
    const Bytes tiny{0x00, 0xB0, 0x05, 0x00, 0x09, 0xC3, 0x00, 0x00};
    Capture c(kInput);
    c.setSlot(0, repeated(0x0000, {tiny}));
    const Built b(c);
    EXPECT_EQ(b.word(chdb::kPatSlot, kEntryCountAt), 0u);
    EXPECT_EQ(b.word(chdb::kPatSlot, kIdAt), 9u);

    // Five sections of 250 entries hold more than the record's 1024 places.
    std::vector<Bytes> sections;
    for (uint8_t n = 0; n < 5; ++n) {
        Bytes body;
        for (int e = 0; e < 250; ++e)
            body = cat(body, patEntry(static_cast<uint16_t>(n * 250 + e + 1), 0x100));
        sections.push_back(LongSection{0x00, 0x0009, 1, true, n, 4, body}.bytes());
    }
    Capture big(kInput);
    big.setSlot(0, packetize(0x0000, sections));
    const Built many(big);
    EXPECT_EQ(many.word(chdb::kPatSlot, kEntryCountAt), 1024u);
    EXPECT_EQ(many.k.mFR.u16be(many.start(chdb::kPatSlot) + 1024 + 4 * 1023), 1024);
    EXPECT_EQ(CheckChannelDatabase(many.k.mFR), "");
    EXPECT_EQ(TableRecordSection(many.k.mFR, chdb::kPatSlot, 4).bytes, sections[4]);
}

TEST(ChannelDbBuilderTest, ServicesBeyondThePmtBlockWriteNothing)
{
    Capture c = programCapture(130);
    Capture withSdt = c;
    withSdt.setSlot(3, repeated(0x0011, {sdtSection({sdtService(0x100 + 124, false, true, 4, false,
                                                                 serviceDescriptor(1, "P", "Far")),
                                                      sdtService(0, false, true, 4, false,
                                                                 serviceDescriptor(1, "P", "Zero"))})}));
    const Built plain(c);
    const Built b(withSdt);
    const Bytes block = b.record(chdb::kPmtSlot);
    ASSERT_EQ(block.size(), 121u * 4096u);
    EXPECT_EQ(block, plain.record(chdb::kPmtSlot));
    const int64_t behind = b.start(chdb::kPmtSlot) + 121 * 4096;
    EXPECT_EQ(b.start(chdb::kSdtSlot), behind);
    const int64_t sdtEnd = b.start(chdb::kNitSlot);
    // Only the SDT record itself differs behind the block.
    EXPECT_EQ(b.k.mFR.bytes(sdtEnd, b.k.mFR.size()), plain.k.mFR.bytes(plain.start(chdb::kNitSlot), plain.k.mFR.size()));
}

// The capture a device configured from the PAT fills: a PMT in each slot
// the configuration gave a program (first `pmtSlots` programs, slot 8 on), and
// behind them the extra tables the device captures in their own slots.
Capture deviceCapture(const std::vector<Bytes>& pat, int pmtSlots)
{
    Capture c(kInput);
    c.setSlot(0, packetize(0x0000, pat));
    for (int i = 0; i < pmtSlots; ++i)
        c.setSlot(kFirstPmtSlot + i, repeated(static_cast<uint16_t>(0x1000 + i), {pmtSectionOf(i)}));
    const struct { int slot; uint16_t pid; uint8_t tableId; } extra[] = {
        {118, 0x02, 0x03}, {119, 0x13, 0x71}, {122, 0x1E, 0x7E}, {123, 0x1F, 0x7F},
        {124, 0x10, 0x41}, {125, 0x11, 0x46}, {126, 0x12, 0x4F}, {127, 0x16, 0x79},
    };
    for (const auto& t : extra)
        if (t.slot >= kFirstPmtSlot + pmtSlots)
            c.setSlot(t.slot, repeated(t.pid, {LongSection{t.tableId, 0x0203, 1, true, 0, 0, Bytes(12, 0x5A)}.bytes()}));
    return c;
}

Bytes patOf(int programs, bool networkEntry)
{
    Bytes body = networkEntry ? patEntry(0, 0x10) : Bytes{};
    for (int i = 0; i < programs; ++i)
        body = cat(body, patEntry(static_cast<uint16_t>(0x100 + i), static_cast<uint16_t>(0x1000 + i)));
    return LongSection{0x00, 0x0203, 1, true, 0, 0, body}.bytes();
}

// The PMT records follow the captured PAT, whatever the program's own row of
// the input or the extended mode box say: a fresh program folder, another PC
// or an earlier session may have configured the device. A slot that holds
// another table gives no PMT record.
TEST(ChannelDbBuilderTest, PmtRecordsFollowThePatAndOnlyPmtSectionsFillThem)
{
    const Capture extended130 = deviceCapture({patOf(130, false)}, 110);
    // The network entry takes one of the 120 entries: the RNT keeps slot 127.
    const Capture plain120 = deviceCapture({patOf(120, true)}, 119);
    const Capture three = deviceCapture({patOf(3, true)}, 3);
    const Capture twoSections = deviceCapture(
        {LongSection{0x00, 0x0203, 1, true, 0, 1, cat(patEntry(0, 0x10), patEntry(0x100, 0x1000))}.bytes(),
         LongSection{0x00, 0x0203, 1, true, 1, 1, patEntry(0x101, 0x1001)}.bytes()},
        1);
    const struct Case {
        const char* name;
        const Capture& capture;
        std::optional<bool> configured;
        bool box;
        size_t records; // the closing empty one among them
        int found;      // records 0..found-1 hold a PMT, the others are empty
    } cases[] = {
        {"130 programs in extended mode, fresh row, box off", extended130, std::nullopt, false, 121, 110},
        {"130 programs in extended mode, fresh row, box on", extended130, std::nullopt, true, 121, 110},
        {"130 programs in extended mode, extended row, box off", extended130, true, false, 121, 110},
        {"130 programs in extended mode, extended row, box on", extended130, true, true, 121, 110},
        {"130 programs in extended mode, plain row, box off", extended130, false, false, 121, 110},
        {"130 programs in extended mode, plain row, box on", extended130, false, true, 121, 110},
        {"network entry and 120 programs, plain capture", plain120, std::nullopt, false, 121, 119},
        {"three programs and the network entry, fresh row", three, std::nullopt, true, 4, 3},
        {"the program of section 1 has no slot captured", twoSections, std::nullopt, false, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = Built(c.capture, {}, c.configured, c.box).record(chdb::kPmtSlot);
        ASSERT_EQ(block.size(), c.records * 4096);
        for (size_t i = 0; i < c.records; ++i)
            EXPECT_EQ(le(block, i * 4096 + kStateAt), static_cast<int>(i) < c.found ? 2u : 0u) << i;
    }
}

TEST(ChannelDbBuilderTest, SdtWalkFillsTheServicesPmtRecords)
{
    const std::string longName(90, 'S');
    const Bytes named = sdtService(0x101, false, true, 4, false, serviceDescriptor(0x19, "Provider", longName));
    // A service whose descriptor loop claims more than the section holds ends the walk.
    Bytes overlong = sdtService(0x102, false, true, 4, false, serviceDescriptor(0x01, "X", "Y"));
    overlong[4] = 200;
    // A service descriptor running past its loop is not read.
    Bytes pastLoop = sdtService(0x100, false, true, 4, false, Bytes{0x48, 40, 0x01, 0x01, 'Q'});
    const Bytes unknown = sdtService(0x777, false, true, 4, false, serviceDescriptor(0x01, "U", "U"));
    Capture c = programCapture(3);
    c.setSlot(3, repeated(0x0011, {sdtSection({pastLoop, unknown, named, overlong})}));
    const Built b(c);

    const Bytes block = b.record(chdb::kPmtSlot);
    const size_t r1 = 4096;
    EXPECT_EQ(le(block, r1 + kServiceTypeAt), 0x19u);
    EXPECT_EQ(le(block, r1 + kProviderLengthAt), 8u);
    EXPECT_EQ(Bytes(block.begin() + r1 + kProviderAt, block.begin() + r1 + kProviderAt + 8), text("Provider"));
    EXPECT_EQ(le(block, r1 + kServiceNameLengthAt), 75u);
    EXPECT_EQ(Bytes(block.begin() + r1 + kServiceNameAt, block.begin() + r1 + kServiceNameAt + 76),
              cat(text(std::string(75, 'S')), Bytes{0}));
    EXPECT_EQ(Bytes(block.begin() + r1 + 2048, block.begin() + r1 + 2048 + static_cast<long>(named.size())), named);

    // Program 0x100's entry is copied, but its damaged descriptor gives no type; 0x102 gets nothing.
    EXPECT_EQ(Bytes(block.begin() + 2048, block.begin() + 2048 + static_cast<long>(pastLoop.size())), pastLoop);
    EXPECT_EQ(le(block, kServiceTypeAt), 0u);
    EXPECT_TRUE(std::all_of(block.begin() + 2 * 4096 + 2048, block.begin() + 3 * 4096, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(b.word(chdb::kSdtSlot, kStateAt), 2u);
    EXPECT_EQ(b.word(chdb::kSdtSlot, kPidAt), 17u);
}

TEST(ChannelDbBuilderTest, FindDatabaseRecordStaysInsideThePmtBlock)
{
    struct Case {
        const char* what;
        uint32_t patPrograms;
        std::vector<uint32_t> ids;   // word 24 of the block's records (the last one closes it)
        uint32_t behindBlock;        // word 24 of the record behind the block
        int id;
        int want;
    };
    const Case cases[] = {
        {"first record", 3, {0x10101, 0x10102, 0}, 0, 0x101, 0},
        {"last of two matches", 3, {0x10101, 0x10101, 0}, 0, 0x101, 1},
        {"behind the block", 10, {0x10101, 0}, 0x10105, 0x105, -1},
        {"beyond the PAT's count", 1, {0x10101, 0x10102, 0}, 0, 0x102, -1},
        {"id 0 and empty records", 3, {0x10101, 0, 0}, 0, 0, -1},
        {"not a program record", 3, {0x00101, 0}, 0, 0x101, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemStream db;
        BuildFullHeader(db, 1, "P");
        MemStream body;
        BuildSHeader(body, MemStream(1024), 1, 1, "B");
        ASSERT_TRUE(LoadBodyAfterHeader(db, body));
        MemStream pat(2048);
        pat.putU32le(kEntryCountAt, c.patPrograms);
        ASSERT_TRUE(ReplaceSection(db, Bytes(pat.data(), pat.data() + 2048), chdb::kPatSlot));
        MemStream block(static_cast<int64_t>(c.ids.size()) * 4096);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            block.putU32le(static_cast<int64_t>(i) * 4096 + kIdAt, c.ids[i]);
            block.putU32le(static_cast<int64_t>(i) * 4096 + kStateAt, c.ids[i] ? 2 : 0);
        }
        ASSERT_TRUE(ReplaceSection(db, Bytes(block.data(), block.data() + block.size()), chdb::kPmtSlot));
        const int64_t sdt = 4096 + db.u32le(4096 + chdb::kSdtSlot);
        db.putU32le(sdt + kIdAt, c.behindBlock);
        db.putU32le(sdt + kStateAt, 2);
        int64_t pmtStart = 0;
        EXPECT_EQ(FindDatabaseRecord(db, c.id, pmtStart), c.want);
        EXPECT_EQ(pmtStart, 6144);
    }
}

TEST(ChannelDbBuilderTest, IncompletePmtAndMissingTablesLeaveZeroRecords)
{
    Capture c = programCapture(3);
    // Program 1's PMT says it has two sections; the slot holds only the first.
    c.setSlot(kFirstPmtSlot + 1,
              repeated(0x1001, {LongSection{0x02, 0x101, 1, true, 0, 1, pmtBody(0x100, {})}.bytes()}));
    // The SDT is stored only whole: section 1 of two is missing.
    c.setSlot(3, repeated(0x0011, {LongSection{0x42, 0x0203, 1, true, 0, 1, sdtBody(0x0001, {})}.bytes()}));
    const Built b(c, cat(cat(Bytes{10, 0, 0, 5}, u16(5000)), cat(Bytes{0, 2}, text("Unicast "))));
    const Bytes block = b.record(chdb::kPmtSlot);
    EXPECT_TRUE(zeroApartFromIpData(Bytes(block.begin() + 4096, block.begin() + 8192), true));
    EXPECT_EQ(le(block, 4096 + kIpDataAt + 4), 5000u | 0x20000u);
    EXPECT_EQ(le(block, 4096 + kPortWordAt), 5000u | 0x20000u);
    EXPECT_EQ(le(block, kStateAt), 2u);
    for (int slot : {chdb::kSdtSlot, chdb::kNitSlot, chdb::kCatSlot, chdb::kTdtSlot, chdb::kTotSlot, chdb::kBatSlot,
                     chdb::kEitSlot}) {
        SCOPED_TRACE(slot);
        const Bytes rec = b.record(slot);
        EXPECT_GE(rec.size(), 2048u);
        EXPECT_TRUE(zeroApartFromIpData(rec, false));
        EXPECT_EQ(le(rec, kIpDataAt), 0x0A000005u);
    }
}

TEST(ChannelDbBuilderTest, TableRecordsStoreSectionImages)
{
    // fullCapture: PAT, CAT in slot 1, a three-section table in the SDT slot.
    const Built b(fullCapture(4));
    const Bytes catSection =
        LongSection{0x01, 0xFFFF, 0, true, 0, 0, descriptor(0x09, {0x0B, 0x00, 0xE1, 0x23})}.bytes();
    const Bytes catRec = b.record(chdb::kCatSlot);
    EXPECT_EQ(catRec.size(), 2048u + 10240u - 4096u);
    EXPECT_EQ(le(catRec, kPidAt), 1u);
    EXPECT_EQ(le(catRec, kTableIdAt), 1u);
    EXPECT_EQ(le(catRec, kSectionLengthAt), catSection.size() - 3);
    EXPECT_EQ(le(catRec, kRepetitionAt), 3u);
    EXPECT_EQ(Bytes(catRec.begin() + 1024, catRec.begin() + 1024 + static_cast<long>(catSection.size()) - 8),
              Bytes(catSection.begin() + 8, catSection.end()));
    EXPECT_EQ(TableRecordSection(b.k.mFR, chdb::kCatSlot, 0).bytes, catSection);
    EXPECT_EQ(TableRecordSectionCount(b.k.mFR, chdb::kSdtSlot), 3);
    for (uint8_t n = 0; n < 3; ++n)
        EXPECT_EQ(TableRecordSection(b.k.mFR, chdb::kSdtSlot, n).bytes,
                  (LongSection{0x42, 0x0203, 5, true, n, 2, Bytes(300 + 50 * n, static_cast<uint8_t>(0x30 + n))}.bytes()));
    EXPECT_FALSE(TableRecordSection(b.k.mFR, chdb::kSdtSlot, 3).found);
    EXPECT_FALSE(TableRecordSection(b.k.mFR, chdb::kPmtSlot, 0).found);
}

TEST(ChannelDbBuilderTest, RecordsSizedByTheSectionsFoundReadTheSame)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> present; // of sections 0..3
        std::vector<bool> readAfter;  // found in the record sized by the count found
    };
    const Case cases[] = {
        {"one missing", {0, 1, 3}, {true, true, false, true}},
        {"two missing", {0, 3}, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> sections;
        for (uint8_t n : c.present)
            sections.push_back(LongSection{0x40, 0x0001, 1, true, n, 3, Bytes(200, n)}.bytes());
        Capture capture = programCapture(1);
        capture.setSlot(2, packetize(0x0010, sections));
        Built b(capture);
        const Bytes ours = b.record(chdb::kNitSlot);
        // As stored by builds that size the image by the number of sections found.
        const int64_t imageSize = 9216 + 1024 * static_cast<int64_t>(c.present.size());
        MemStream theirs;
        theirs.write(Bytes(ours.begin(), ours.begin() + 2048 + imageSize - 4096));
        theirs.putU32le(2048, static_cast<uint32_t>(imageSize - 4096));
        const AssembledSection before[] = {TableRecordSection(b.k.mFR, chdb::kNitSlot, 0),
                                           TableRecordSection(b.k.mFR, chdb::kNitSlot, 1),
                                           TableRecordSection(b.k.mFR, chdb::kNitSlot, 2),
                                           TableRecordSection(b.k.mFR, chdb::kNitSlot, 3)};
        EXPECT_TRUE(before[3].found);
        ASSERT_TRUE(ReplaceSection(b.k.mFR, Bytes(theirs.data(), theirs.data() + theirs.size()), chdb::kNitSlot));
        for (int s = 0; s < 4; ++s) {
            const AssembledSection after = TableRecordSection(b.k.mFR, chdb::kNitSlot, s);
            EXPECT_EQ(after.found, c.readAfter[static_cast<size_t>(s)]) << s;
            if (after.found) {
                EXPECT_EQ(after.bytes, before[s].bytes) << s;
            }
        }
    }
}

TEST(ChannelDbBuilderTest, TimeSlotStoresTheTdtAndTheFirstTot)
{
    const Bytes utc = fromHex("E8B7123456");
    const Bytes tdt = tdtSection(utc);
    const Bytes tot = totSection(utc, descriptor(0x58, localTimeRegion("DEU", 0, false, 0x0100, fromHex("E8B7010000"), 0x0200)));
    const Packet tdtPacket = sectionPackets(0x14, tdt)[0];
    const Packet totPacket = sectionPackets(0x14, tot)[0];
    std::vector<Packet> slot;
    for (int n = 0; n < 16; ++n) {
        slot.push_back(tdtPacket);
        slot.push_back(totPacket);
    }
    Capture c = programCapture(1);
    c.setSlot(5, slot);
    const Built b(c);

    const Bytes tdtRec = b.record(chdb::kTdtSlot);
    EXPECT_EQ(le(tdtRec, kStateAt), 2u);
    EXPECT_EQ(le(tdtRec, kPidAt), 20u);
    EXPECT_EQ(le(tdtRec, kTableIdAt), 112u);
    EXPECT_EQ(le(tdtRec, kSectionLengthAt), 5u);
    EXPECT_EQ(Bytes(tdtRec.begin() + 1024, tdtRec.begin() + 1024 + 183), Bytes(tdtPacket.begin() + 5, tdtPacket.end()));
    EXPECT_EQ(tdtRec[1024 + 183], 0);

    const Bytes totRec = b.record(chdb::kTotSlot);
    EXPECT_EQ(le(totRec, kStateAt), 2u);
    EXPECT_EQ(le(totRec, kTableIdAt), 115u);
    EXPECT_EQ(le(totRec, kSectionLengthAt), tot.size() - 3);
    EXPECT_EQ(le(totRec, kRepetitionAt), 2u); // the TDT comes again two packets later
    // The first TOT from its table_id, then the payloads of the next ones, 1024 bytes in all.
    EXPECT_EQ(Bytes(totRec.begin() + 1024, totRec.begin() + 1024 + 183), Bytes(totPacket.begin() + 5, totPacket.end()));
    EXPECT_EQ(Bytes(totRec.begin() + 1024 + 183, totRec.begin() + 1024 + 183 + 184),
              Bytes(totPacket.begin() + 4, totPacket.end()));
    EXPECT_EQ(totRec[2047], totPacket[4 + (1023 - 183) % 184]);
}

TEST(ChannelDbBuilderTest, IpConnectionDataOfEachInputKind)
{
    struct Case {
        const char* what;
        Bytes entry;
        uint32_t portWord;
        uint32_t asiWord;
    };
    const Case cases[] = {
        {"multicast", cat(cat(Bytes{239, 1, 2, 3}, u16(1234)), cat(Bytes{0, 1}, text("Multi   "))), 1234 | 0x10000, 0},
        {"unicast", cat(cat(Bytes{192, 168, 1, 9}, u16(5000)), cat(Bytes{0, 2}, text("Uni     "))), 5000 | 0x20000, 0},
        // IPv4 multicast addresses begin at 224.0.0.0.
        {"223 is unicast", cat(cat(Bytes{223, 255, 255, 1}, u16(5000)), cat(Bytes{0, 2}, text("Uni 223 "))),
         5000 | 0x20000, 0},
        {"224 is multicast", cat(cat(Bytes{224, 0, 0, 1}, u16(5000)), cat(Bytes{0, 2}, text("Multi224"))),
         5000 | 0x10000, 0},
        {"ASI", cat(cat(Bytes{0, 0, 0, 0}, u16(3)), cat(Bytes{0, 3}, text("ASI-3   "))), 3 | 0x20000000u, 3 << 8 | 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Built b(programCapture(2), c.entry);
        const MemStream& db = b.k.mFR;
        const uint32_t address = static_cast<uint32_t>(c.entry[0]) << 24 | static_cast<uint32_t>(c.entry[1]) << 16 |
                                 static_cast<uint32_t>(c.entry[2]) << 8 | c.entry[3];
        EXPECT_EQ(db.u32le(4096 + chdb::kAddressAt), address);
        EXPECT_EQ(db.u32le(4096 + chdb::kPortAt), c.portWord);
        EXPECT_EQ(db.u32le(4096 + chdb::kAsiAt), c.asiWord);
        EXPECT_EQ(db.u32le(4096 + chdb::kBodyNameLengthAt), 8u);
        EXPECT_EQ(db.bytes(4096 + chdb::kBodyNameAt, 8), Bytes(c.entry.begin() + 8, c.entry.end()));
        const Bytes ipData = cat(cat(Bytes{c.entry[3], c.entry[2], c.entry[1], c.entry[0]},
                                     Bytes{static_cast<uint8_t>(c.portWord), static_cast<uint8_t>(c.portWord >> 8),
                                           static_cast<uint8_t>(c.portWord >> 16), static_cast<uint8_t>(c.portWord >> 24)}),
                                 Bytes(c.entry.begin() + 8, c.entry.end()));
        for (int slot : {chdb::kPatSlot, chdb::kPmtSlot, chdb::kSdtSlot, chdb::kEitSlot})
            EXPECT_EQ(db.bytes(b.start(slot) + kIpDataAt, 16), ipData) << slot;
        EXPECT_EQ(db.bytes(b.start(chdb::kPmtSlot) + 4096 + kIpDataAt, 16), ipData);
        EXPECT_EQ(b.word(chdb::kPmtSlot, kPortWordAt), c.portWord);
    }
}

} // namespace
