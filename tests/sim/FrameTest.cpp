// Command frames as the device takes them apart, and what it does with
// frames it cannot take: no answer, nothing applied.

#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "sim/Frame.h"

using namespace simtest;

namespace {

struct ParseCase {
    const char* name;
    Bytes datagram;
    bool ok;
    std::vector<std::pair<uint16_t, size_t>> records; // register, data bytes
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

Bytes withType(Bytes f, uint8_t type)
{
    f[21] = type;
    return f;
}

Bytes cut(const Bytes& f, size_t n) { return Bytes(f.begin(), f.end() - static_cast<std::ptrdiff_t>(n)); }

Bytes withMagic(Bytes f, const char* magic)
{
    std::memcpy(f.data(), magic, 6);
    return f;
}

class ParseFrame : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFrame, SplitsRecordsOrRefuses)
{
    const ParseCase& c = GetParam();
    sim::Frame f;
    ASSERT_EQ(sim::parseFrame(c.datagram.data(), c.datagram.size(), f), c.ok);
    if (!c.ok)
        return;
    ASSERT_EQ(f.records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
        EXPECT_EQ(f.records[i].reg, c.records[i].first) << i;
        EXPECT_EQ(f.records[i].data.size(), c.records[i].second) << i;
    }
    EXPECT_EQ(std::string(f.tag.begin(), f.tag.end()), "_Norvatelix-Net");
}

const Bytes kStatusRequest = frame({answerRequest(0)});

INSTANTIATE_TEST_SUITE_P(
    Frames, ParseFrame,
    ::testing::Values(
        ParseCase{"StatusRequest", kStatusRequest, true, {{0x0030, 2}}},
        ParseCase{"Reset", frame({{0x0010, {0, 1, 0, 0}}}), true, {{0x0010, 4}}},
        ParseCase{"MemoryRead", frame({memoryRead(0x14000)}), true, {{0x0620, 4}}},
        ParseCase{"ConfigUpload", frame({{0x0630, Bytes(514, 0), 0x0101}, answerRequest(0)}), true,
                  {{0x0630, 514}, {0x0030, 2}}},
        // Four data bytes under a word count of one belong to the read-back record.
        ParseCase{"ConfigReadBack", frame({{0x0631, {0, 0, 0, 4}, 1}, answerRequest(0)}), true,
                  {{0x0631, 4}, {0x0030, 2}}},
        ParseCase{"ZeroWordRecord", frame({{0x0999, {}, 0}, answerRequest(0)}), true, {{0x0999, 0}, {0x0030, 2}}},
        ParseCase{"NoRecords", frame({}), false, {}},
        ParseCase{"ForeignMagic", withMagic(kStatusRequest, "RE-Rez"), false, {}},
        ParseCase{"WrongFrameType", withType(kStatusRequest, 0x03), false, {}},
        ParseCase{"RecordDataCut", cut(kStatusRequest, 1), false, {}},
        ParseCase{"RecordHeadCut", cut(frame({answerRequest(0), answerRequest(1)}), 4), false, {}},
        ParseCase{"WordCountPastEnd", frame({{0x0030, {0, 0}, 2}}), false, {}},
        ParseCase{"HeadOnly", Bytes(kStatusRequest.begin(), kStatusRequest.begin() + 22), false, {}},
        ParseCase{"Empty", Bytes{}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, DamagedFrameIsNeitherAnsweredNorApplied)
{
    Bytes f = frame({{0x0230, {0x00, 0x00, 192, 168, 1, 101}}, answerRequest(0)});
    f.pop_back();
    EXPECT_FALSE(send(f).has_value());
    EXPECT_EQ(rd(status(), 258, 4), 0x7F000002u);
}

TEST_F(DeviceTest, RecordTooShortForItsRegisterIsSkipped)
{
    // Two words where the address register wants three: the frame is whole, the record is not taken.
    const Bytes a = ask({{0x0230, {0x00, 0x00, 192, 168}}, answerRequest(0)});
    EXPECT_EQ(rd(a, 258, 4), 0x7F000002u);
    EXPECT_EQ(device->state().lastWrite.count(0x0230), 0u);
}

TEST_F(DeviceTest, AnswerEchoesTheFramesAddressTag)
{
    const auto a = send(frame({answerRequest(0)}, "Another-Tag-123"));
    ASSERT_TRUE(a);
    EXPECT_EQ(text(*a, 0, 21), "RUDiREAnother-Tag-123");
}

TEST_F(DeviceTest, FrameWithoutAnswerRecordGetsNoAnswer)
{
    EXPECT_FALSE(send(frame({{0x0020, {0x00, 0x0A}}})).has_value());
}

TEST_F(DeviceTest, UnknownAnswerPageGetsNoAnswer)
{
    EXPECT_FALSE(send(frame({answerRequest(0x05)})).has_value());
    EXPECT_FALSE(send(frame({answerRequest(0x15)})).has_value());
}

TEST_F(DeviceTest, ResetSilencesTheDeviceForItsRestartTime)
{
    EXPECT_FALSE(send(frame({{0x0010, {0x00, 0x01, 0x00, 0x00}}})).has_value());
    advanceMs(1);
    EXPECT_FALSE(send(frame({answerRequest(0)})).has_value());
    advanceMs(298);
    EXPECT_FALSE(send(frame({answerRequest(0)})).has_value());
    advanceMs(1);
    EXPECT_TRUE(send(frame({answerRequest(0)})).has_value());
}

TEST_F(DeviceTest, ResetEndsTheFrameBeforeLaterRecords)
{
    EXPECT_FALSE(send(frame({{0x0010, {0x00, 0x01, 0x00, 0x00}}, {0x0130, {0x00, 0x00}}, answerRequest(0)}))
                     .has_value());
    advanceMs(300);
    EXPECT_EQ(status()[163], 0x07);
}

TEST_F(DeviceTest, ResetWordOtherThanOneDoesNotRestart)
{
    EXPECT_FALSE(send(frame({{0x0010, {0x00, 0x00, 0x00, 0x00}}})).has_value());
    EXPECT_TRUE(send(frame({answerRequest(0)})).has_value());
}

} // namespace
