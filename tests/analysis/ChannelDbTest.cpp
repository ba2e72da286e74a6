#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>

#include "PsiBuilders.h"
#include "analysis/ChannelDb.h"
#include "platform/DateTime.h"
#include "platform/Seams.h"

using namespace build;

namespace {

constexpr DateParts kMoment{2026, 3, 14, 15, 9, 26, 500};
constexpr int64_t kBody = 4096;

class ChannelDbTest : public ::testing::Test {
protected:
    void SetUp() override { installClock(std::make_shared<FixedClock>(kMoment)); }
    void TearDown() override { installClock(std::make_shared<SystemClock>()); }
};

// An IP connection table whose entry for `input` holds the given fields.
MemStream ipTable(int input, const Bytes& address, uint16_t port, const std::string& comment)
{
    MemStream t(1024);
    t.seek((input - 1) * 16);
    t.write(cat(cat(cat(address, u16(port)), Bytes{0, 1}), text(comment)));
    return t;
}

MemStream sHeader(int input = 5)
{
    MemStream body;
    BuildSHeader(body, ipTable(input, {239, 1, 2, 3}, 1234, "Comment8"), input, input, "Channel 5");
    return body;
}

MemStream freshDb()
{
    MemStream db;
    BuildFullHeader(db, chdb::kChannelDatabaseKind, "Project");
    const MemStream body = sHeader();
    EXPECT_TRUE(LoadBodyAfterHeader(db, body));
    return db;
}

uint32_t pointer(const MemStream& db, int slot) { return db.u32le(kBody + slot); }

double dayAt(const MemStream& s, int64_t at)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | s.byteAt(at + i);
    return std::bit_cast<double>(bits);
}

void expectSizeWords(const MemStream& db)
{
    EXPECT_EQ(db.u32le(0), db.size());
    EXPECT_EQ(db.u32le(kBody), db.size() - kBody);
}

// A body of `size` bytes whose size word says `sizeWord` and whose bytes carry a mark.
MemStream markedBody(int64_t size, uint32_t sizeWord, uint8_t mark)
{
    MemStream b(size);
    std::fill_n(b.data(), size, mark);
    b.putU32le(0, sizeWord);
    return b;
}

TEST_F(ChannelDbTest, HeadersCarryDateNameAndInputEntry)
{
    MemStream db;
    BuildFullHeader(db, 7, std::string(300, 'N'));
    EXPECT_EQ(db.size(), 4096);
    EXPECT_EQ(db.u32le(0), 4096u);
    EXPECT_EQ(db.u32le(chdb::kKindAt), 7u);
    EXPECT_EQ(dayAt(db, chdb::kDateAt), datePartsToDays(kMoment));
    EXPECT_EQ(db.u32le(chdb::kNameLengthAt), 256u);
    EXPECT_EQ(db.bytes(chdb::kNameAt, 257), cat(Bytes(256, 'N'), Bytes{0}));

    const MemStream body = sHeader(5);
    EXPECT_EQ(body.size(), 32768);
    EXPECT_EQ(body.u32le(0), 32768u);
    EXPECT_EQ(body.u32le(chdb::kRepIdAt), 5u);
    EXPECT_EQ(dayAt(body, chdb::kBodyDateAt), datePartsToDays(kMoment));
    const uint32_t pointers[] = {4096, 6144, 10240, 14336, 18432, 20480, 22528, 24576, 26624, 28672, 30720, 0};
    for (int j = 0; j < 12; ++j)
        EXPECT_EQ(body.u32le(20 + 4 * j), pointers[j]) << j;
    EXPECT_EQ(body.u32le(chdb::kAddressAt), 0xEF010203u);
    EXPECT_EQ(body.u32le(chdb::kPortAt), 1234u);
    EXPECT_EQ(body.u32le(chdb::kBodyNameLengthAt), 8u);
    // The comment replaces the first 8 name bytes; the ninth stays.
    EXPECT_EQ(body.bytes(chdb::kBodyNameAt, 9), text("Comment85"));
    EXPECT_EQ(body.u32le(chdb::kPacketSizeAt), 188u);
}

TEST_F(ChannelDbTest, RecordEditsMoveLaterPointersAndSizeWords)
{
    struct Case {
        const char* what;
        std::function<bool(MemStream&)> edit;
        int slot;       // the record edited
        int64_t change; // of every later non-zero pointer
    };
    const Bytes thousand(1000, 0xA1);
    const Bytes longer(5000, 0xB2);
    const Case cases[] = {
        {"PAT by 1000 bytes", [&](MemStream& db) { return ReplaceSection(db, thousand, chdb::kPatSlot); },
         chdb::kPatSlot, -1048},
        {"SDT by 5000 bytes", [&](MemStream& db) { return ReplaceSection(db, longer, chdb::kSdtSlot); },
         chdb::kSdtSlot, 5000 - 4096},
        {"delete CAT", [](MemStream& db) { return DeleteSection(db, chdb::kCatSlot); }, chdb::kCatSlot, -2048},
        {"put before EIT", [&](MemStream& db) { return PutSection(db, thousand, chdb::kEitSlot); }, chdb::kEitSlot,
         1000},
        {"last used record", [&](MemStream& db) { return ReplaceSection(db, longer, chdb::kUser2Slot); },
         chdb::kUser2Slot, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemStream db = freshDb();
        const MemStream before = freshDb();
        ASSERT_TRUE(c.edit(db));
        expectSizeWords(db);
        for (int slot = 20; slot < 1024; slot += 4) {
            const uint32_t old = pointer(before, slot);
            const int64_t want = (slot > c.slot && old != 0) ? old + c.change : old;
            EXPECT_EQ(pointer(db, slot), want) << slot;
        }
        EXPECT_EQ(CheckChannelDatabase(db), "");
    }
    MemStream db = freshDb();
    ASSERT_TRUE(ReplaceSection(db, thousand, chdb::kPatSlot));
    EXPECT_EQ(pointer(db, chdb::kPmtSlot), 5096u);
    const auto pat = RecordOf(db, chdb::kPatSlot);
    EXPECT_EQ(Bytes(pat.begin(), pat.end()), thousand);
    // The last used record ends at the body's end, not at the zero pointer behind it.
    ASSERT_TRUE(ReplaceSection(db, longer, chdb::kUser2Slot));
    EXPECT_EQ(RecordOf(db, chdb::kUser2Slot).size(), 5000u);
    EXPECT_TRUE(RecordOf(db, chdb::kUser3Slot).empty());
}

TEST_F(ChannelDbTest, BodiesAreCountedAndAppendedPadded)
{
    MemStream db;
    BuildFullHeader(db, 3, "Report");
    EXPECT_EQ(CountSections(db), 0);
    MemStream first = sHeader(1);
    ASSERT_TRUE(InsertSection(db, first, chdb::kAppend));
    EXPECT_EQ(CountSections(db), 1);
    EXPECT_EQ(db.u32le(2064), 1u);

    // 33000 bytes are kept whole and padded with zeros to 33792.
    MemStream second = markedBody(33000, 33000, 0x5A);
    ASSERT_TRUE(InsertSection(db, second, chdb::kAppend));
    EXPECT_EQ(CountSections(db), 2);
    EXPECT_EQ(db.u32le(4), 4096u + 32768u);
    EXPECT_EQ(db.size(), 4096 + 32768 + 33792);
    EXPECT_EQ(db.u32le(0), db.size());
    EXPECT_EQ(db.u32le(36864), 33792u);
    EXPECT_EQ(db.u32le(36864 + chdb::kRepIdAt), 2u);
    EXPECT_EQ(db.byteAt(36864 + 32999), 0x5A);
    EXPECT_EQ(db.byteAt(36864 + 33000), 0);
    EXPECT_EQ(db.byteAt(36864 + 33791), 0);
    EXPECT_EQ(second.size(), 33792);
}

TEST_F(ChannelDbTest, InsertionBeforeABodyMovesTheOffsetTable)
{
    MemStream db;
    BuildFullHeader(db, 3, "Report");
    for (uint8_t mark : {0x11, 0x22}) {
        MemStream b = markedBody(2048, 2048, mark);
        ASSERT_TRUE(InsertSection(db, b, chdb::kAppend));
    }
    MemStream front = markedBody(1500, 1500, 0x33);
    ASSERT_TRUE(InsertSection(db, front, 1));
    EXPECT_EQ(CountSections(db), 3);
    const int64_t starts[] = {4096, db.u32le(4), db.u32le(8)};
    EXPECT_EQ(starts[1], 4096 + 2048);
    EXPECT_EQ(starts[2], 4096 + 2048 + 2048);
    EXPECT_EQ(db.u32le(0), 4096u + 6144u);
    const uint8_t marks[] = {0x33, 0x11, 0x22};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(db.u32le(starts[k] + chdb::kRepIdAt), static_cast<uint32_t>(k + 1)) << k;
        EXPECT_EQ(db.byteAt(starts[k] + 100), marks[k]) << k;
    }
    // An offset table that runs backwards takes no body.
    db.putU32le(8, 5000);
    MemStream more = markedBody(1024, 1024, 0x44);
    const Bytes before = db.bytes(0, db.size());
    EXPECT_FALSE(InsertSection(db, more, chdb::kAppend));
    EXPECT_EQ(db.bytes(0, db.size()), before);
}

TEST_F(ChannelDbTest, AFullContainerTakesNoMoreBodies)
{
    MemStream db;
    BuildFullHeader(db, 3, "Report");
    for (int n = 0; n < 256; ++n) {
        MemStream b = markedBody(1024, 1024, 1);
        ASSERT_TRUE(InsertSection(db, b, chdb::kAppend)) << n;
    }
    EXPECT_EQ(CountSections(db), 256);
    MemStream b = markedBody(1024, 1024, 1);
    const int64_t size = db.size();
    EXPECT_FALSE(InsertSection(db, b, chdb::kAppend));
    EXPECT_EQ(db.size(), size);
}

TEST_F(ChannelDbTest, DamagedImagesAreRefusedAndNamed)
{
    struct Case {
        const char* what;
        std::function<void(MemStream&)> damage;
    };
    const Case cases[] = {
        {"pointer past the body", [](MemStream& db) { db.putU32le(kBody + chdb::kUser3Slot, 900000); }},
        {"pointers going backwards", [](MemStream& db) { db.putU32le(kBody + chdb::kCatSlot, 8000); }},
        {"pointer into the table", [](MemStream& db) { db.putU32le(kBody + chdb::kPatSlot, 16); }},
        {"huge body size word", [](MemStream& db) { db.putU32le(kBody, 0xFFFFFFF0u); }},
        {"size word past the image", [](MemStream& db) { db.putU32le(0, static_cast<uint32_t>(db.size() + 4)); }},
        {"image shorter than its header", [](MemStream& db) { db.setSize(4000); }},
        {"body start behind the end", [](MemStream& db) { db.putU32le(4, 1 << 24); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemStream db = freshDb();
        c.damage(db);
        const Bytes before = db.bytes(0, db.size());
        EXPECT_EQ(CheckChannelDatabase(db).rfind("Data Base damaged: ", 0), 0u) << CheckChannelDatabase(db);
        EXPECT_FALSE(ReplaceSection(db, Bytes(10, 1), chdb::kNitSlot));
        EXPECT_FALSE(DeleteSection(db, chdb::kPmtSlot));
        EXPECT_FALSE(PutSection(db, Bytes(10, 1), chdb::kPatSlot));
        EXPECT_TRUE(RecordOf(db, chdb::kNitSlot).empty());
        EXPECT_EQ(db.bytes(0, db.size()), before);
    }
    // Only slots of the pointer table are records.
    MemStream db = freshDb();
    for (int index : {0, 16, 22, 1024, -4})
        EXPECT_FALSE(ReplaceSection(db, Bytes(10, 1), index)) << index;
    EXPECT_FALSE(ReplaceSection(db, Bytes(10, 1), chdb::kUser3Slot)); // an empty slot
    EXPECT_EQ(CheckChannelDatabase(db), "");
}

} // namespace
