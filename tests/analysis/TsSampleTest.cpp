// The packet collector values the operator types, the collector start record
// and the unpacking of read-back packet records.

#include <gtest/gtest.h>

#include "analysis/TsSample.h"
#include "device/KXmainR.h"

using namespace tssample;

TEST(TsSample, OperatorTextsBecomeCollectorValuesWithinTheirBounds)
{
    enum Field { Size, Channel, Pid };
    struct Case {
        const char* name;
        Field field;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"2 packets become the least, 4", Size, " 2 Packets", 4},
        {"10 rounds up to 12", Size, "10", 12},
        {"40000 becomes the most, 32768", Size, "40000", 32768},
        {"no digits: the least size", Size, "Packets", 4},
        {"input 0 becomes 1", Channel, "  Channel 0", 1},
        {"input 64 stays", Channel, "  Channel 64", 64},
        {"input 65 becomes 64", Channel, "65", 64},
        {"PID 9000 becomes 8191", Pid, "9000", 8191},
        {"PID 0 stays", Pid, " 0  h0000", 0},
        {"no digits: all PIDs", Pid, "  All PIDs", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int got = c.field == Size ? sampleSizeOf(c.text) : c.field == Channel ? channelOf(c.text) : pidOf(c.text);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TsSample, StartRecordCarriesCollectorInputByteAndPidWord)
{
    struct Case {
        const char* name;
        int k, channel, pid;
        bool ring;
        std::vector<uint8_t> record; // register 06 40, 2 words, the 4 data bytes
    };
    const Case cases[] = {
        {"input 1, PID 101", 0, 1, 101, false, {0x06, 0x40, 0x00, 0x02, 0x00, 0x00, 0x00, 0x65}},
        {"input 63", 1, 63, 0x1FFF, false, {0x06, 0x40, 0x00, 0x02, 0x01, 0x3E, 0x1F, 0xFF}},
        {"input 64 is byte 0xFF", 3, 64, 0x100, false, {0x06, 0x40, 0x00, 0x02, 0x03, 0xFF, 0x01, 0x00}},
        {"all PIDs (-1): bit 15", 2, 5, -1, false, {0x06, 0x40, 0x00, 0x02, 0x02, 0x04, 0x9F, 0xFF}},
        {"ring buffer mode: bit 14", 0, 2, 0x0ABC, true, {0x06, 0x40, 0x00, 0x02, 0x00, 0x01, 0x4A, 0xBC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes f = startFrame(kFrameAddress, c.k, {.Channel = c.channel, .SampleSize = 4, .PID = c.pid}, c.ring);
        ASSERT_EQ(f.size(), 22u + 8 + 6);
        EXPECT_EQ(Bytes(f.begin() + 22, f.begin() + 30), c.record);
        EXPECT_EQ(Bytes(f.begin() + 30, f.end()), (Bytes{0x00, 0x30, 0x00, 0x01, 0x00, 0x00}));
    }
}

TEST(TsSample, UnpackTakesTheRecordsUpToTheImagePosition)
{
    struct Case {
        const char* name;
        int64_t position; // data length of the image
        int64_t records;
    };
    const Case cases[] = {
        {"nothing read", 0, 0},
        {"one record", 256, 1},
        {"a record cut short is left out", 3 * 256 + 100, 3},
        {"a whole page", 1024, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream image(8 * 256);
        for (int j = 0; j < 8; ++j) {
            uint8_t rec[256] = {};
            rec[0] = 0x3F; // input 64 where the sync byte was
            rec[1] = 0x01;
            rec[2] = static_cast<uint8_t>(j);
            for (int b = 0; b < 8; ++b) // stamp 0x0102030405060700 + j, most significant byte first
                rec[192 + b] = static_cast<uint8_t>(b == 7 ? j : b + 1);
            image.write(rec, 256);
        }
        image.seek(c.position);
        MemStream sample, times(256 * 1024);
        EXPECT_EQ(UnpackTsSample(image, sample, times), c.records);
        EXPECT_EQ(sample.size(), c.records * 188);
        for (int64_t j = 0; j < c.records; ++j) {
            EXPECT_EQ(sample.byteAt(j * 188), 0x47);
            EXPECT_EQ(sample.byteAt(j * 188 + 2), j);
            // Least significant byte first in the stamp stream.
            EXPECT_EQ(times.byteAt(j * 8), j);
            EXPECT_EQ(times.byteAt(j * 8 + 7), 0x01);
            EXPECT_EQ(times.byteAt(j * 8 + 1), 0x07);
        }
        EXPECT_EQ(times.byteAt(c.records * 8 + 7), 0);
    }
}
