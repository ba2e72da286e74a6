#include <gtest/gtest.h>

#include "analysis/SectionReader.h"

namespace {
const std::vector<uint8_t> kBytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
}

TEST(SectionReader, ReadsBigEndianFieldsInOrder)
{
    SectionReader r(kBytes);
    EXPECT_EQ(r.u8(), 0x12);
    EXPECT_EQ(r.u16(), 0x3456);
    EXPECT_EQ(r.u24(), 0x789ABCu);
    EXPECT_EQ(r.u16(), 0xDEF0);
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.error());
}

TEST(SectionReader, ReadPastTheEndYieldsZeroAndSetsTheErrorFlag)
{
    struct Case {
        const char* name;
        size_t skipFirst;
        int width;
    } cases[] = {{"u8 at end", 8, 1}, {"u16 with one byte left", 7, 2}, {"u32 with three left", 5, 4},
                 {"u40 with four left", 4, 5}};
    for (const auto& c : cases) {
        SectionReader r(kBytes);
        r.skip(c.skipFirst);
        uint64_t v = 1;
        switch (c.width) {
        case 1: v = r.u8(); break;
        case 2: v = r.u16(); break;
        case 4: v = r.u32(); break;
        case 5: v = r.u40(); break;
        }
        EXPECT_EQ(v, 0u) << c.name;
        EXPECT_TRUE(r.error()) << c.name;
        EXPECT_TRUE(r.atEnd()) << c.name;
    }
}

TEST(SectionReader, EmptyReaderNeverTouchesMemory)
{
    SectionReader r(nullptr, 0);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_TRUE(r.span(10).empty());
    EXPECT_TRUE(r.error());
}

TEST(SectionReader, LengthFieldOpensANestedRangeAndPopSkipsItsRest)
{
    // 12-bit length 3 under four reserved bits, three loop bytes, then a trailer byte.
    const std::vector<uint8_t> b{0xF0, 0x03, 0xAA, 0xBB, 0xCC, 0x77};
    SectionReader r(b);
    EXPECT_EQ(r.pushRangeFromLength(12), 3u);
    EXPECT_EQ(r.u8(), 0xAA);
    EXPECT_FALSE(r.canRead(3));
    EXPECT_TRUE(r.canRead(2));
    EXPECT_EQ(r.u32(), 0u); // past the loop, not into the trailer
    EXPECT_TRUE(r.error());
    r.popRange();
    EXPECT_EQ(r.u8(), 0x77);
}

TEST(SectionReader, RangeLongerThanTheDataEndsWithTheOuterRange)
{
    const std::vector<uint8_t> b{0x00, 0x09, 0x01, 0x02};
    SectionReader r(b);
    r.pushRangeFromLength(12);
    EXPECT_TRUE(r.error());
    EXPECT_EQ(r.remaining(), 2u);
    EXPECT_EQ(r.rest().size(), 2u);
}

TEST(SectionReader, SubReaderErrorsStayInside)
{
    SectionReader r(kBytes);
    SectionReader body = r.sub(2);
    EXPECT_EQ(body.u32(), 0u);
    EXPECT_TRUE(body.error());
    EXPECT_FALSE(r.error());
    EXPECT_EQ(r.u8(), 0x56);
}
