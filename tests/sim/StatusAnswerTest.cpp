// The full status answer (answer page 0) and the registers the device keeps
// and shows back in it.

#include <gtest/gtest.h>

#include "DeviceFixture.h"

using namespace simtest;

namespace {

TEST_F(DeviceTest, StatusAnswerHeadMarksAFullStatusAnswer)
{
    const Bytes a = status();
    ASSERT_GE(a.size(), 344u);
    EXPECT_EQ(text(a, 0, 21), "RUDiRE_Norvatelix-Net");
    EXPECT_EQ(rd(a, 21, 5), 0x020F000200u);
}

struct Field {
    size_t pos;
    int width;
    uint64_t value;
};

TEST_F(DeviceTest, StatusAnswerFieldsAtPowerOn)
{
    const Bytes a = status();
    const Field fields[] = {
        {26, 1, 3},            {27, 1, 7},              // software version 3.07
        {30, 1, 1},            {31, 1, 12},             // firmware 1.12
        {43, 1, 0x32},                                  // 100Base-T control, 1000Base-T analyzer link
        {46, 2, 10},                                    // up ten minutes
        {50, 2, 1802},         {52, 2, 2497},     {54, 2, 3306}, {56, 2, 43},
        {156, 2, 6203},        {158, 4, 1234567},
        {162, 1, 0},           {163, 1, 0x07},
        {179, 1, 0},
        {218, 1, 0},           {219, 1, 0},             // no gateway
        {230, 4, 0xFFFFFF00},
        {250, 1, 0},           {251, 1, 0},             // control input, automatic MAC
        {258, 4, 0x7F000002},  {262, 2, 40000},   {264, 2, 180},
        {266, 1, 1},           {267, 1, 0},
        {274, 4, 0x7F000002},  {278, 2, 40000},   {280, 2, 180},
        {283, 1, 2},                                    // measuring
        {284, 4, 0},           {288, 4, 0x81FFFFFF},    // memory area, held while measuring
        {292, 4, 0},           {296, 4, 0},       {300, 4, 0}, {304, 4, 0},
        {314, 1, 1},                                    // multicast switch at the control input
        {324, 1, 0},                                    // none at the analyzer input
        {338, 1, 64},          {339, 1, 60},            // 60 multicast IP inputs, four ASI inputs
        {342, 2, 120},
    };
    for (const Field& f : fields)
        EXPECT_EQ(rd(a, f.pos, f.width), f.value) << "position " << f.pos;
    EXPECT_EQ(text(a, 164, 15), "Norvatelix Net_");
    EXPECT_NE(rd(a, 252, 6), 0u);
    EXPECT_NE(rd(a, 268, 6), rd(a, 252, 6));
    EXPECT_NE(rd(a, 316, 6), 0u);
}

TEST_F(DeviceTest, UpTimeCountsMinutes)
{
    advanceMs(61 * 60 * 1000);
    EXPECT_EQ(rd(status(), 46, 2), 71u);
}

struct RegisterCase {
    const char* name;
    std::vector<Rec> records;
    std::vector<Field> expect;
};

void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

class RegisterKept : public DeviceTest, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterKept, ShowsBackInTheStatusAnswer)
{
    Bytes f = frame({});
    for (const Rec& r : GetParam().records) {
        Bytes one = frame({r});
        f.insert(f.end(), one.begin() + 22, one.end());
    }
    Bytes req = frame({answerRequest(0)});
    f.insert(f.end(), req.begin() + 22, req.end());
    const auto a = send(f);
    ASSERT_TRUE(a);
    for (const Field& e : GetParam().expect)
        EXPECT_EQ(rd(*a, e.pos, e.width), e.value) << "position " << e.pos;
    // A later status request shows the same.
    const Bytes again = status();
    for (const Field& e : GetParam().expect)
        EXPECT_EQ(rd(again, e.pos, e.width), e.value) << "position " << e.pos;
}

INSTANTIATE_TEST_SUITE_P(
    Registers, RegisterKept,
    ::testing::Values(
        RegisterCase{"ControlIp", {{0x0230, {0x00, 0x00, 192, 168, 1, 101}}}, {{258, 4, 0xC0A80165}, {274, 4, 0x7F000002}}},
        RegisterCase{"AnalyzerIp", {{0x0230, {0x01, 0x00, 10, 1, 2, 3}}}, {{274, 4, 0x0A010203}, {258, 4, 0x7F000002}}},
        RegisterCase{"ControlUserMac",
                     {{0x0220, {0x00, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}}},
                     {{251, 1, 1}, {252, 6, 0x001122334455}}},
        RegisterCase{"AnalyzerUserMac",
                     {{0x0220, {0x01, 0x01, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}}},
                     {{267, 1, 1}, {268, 6, 0xAABBCCDDEEFF}}},
        RegisterCase{"ControlGatewayAndMask",
                     {{0x0200, {0x00, 0x01, 192, 168, 1, 1}}, {0x0210, {0x00, 0x00, 255, 255, 0, 0}}},
                     {{218, 1, 1}, {219, 1, 1}, {226, 4, 0xC0A80101}, {230, 4, 0xFFFF0000}}},
        RegisterCase{"AnalyzerNoGateway",
                     {{0x0200, {0x01, 0x00, 10, 0, 0, 1}}, {0x0210, {0x01, 0x00, 255, 0, 0, 0}}},
                     {{234, 1, 0}, {235, 1, 0}, {236, 6, 0}, {242, 4, 0x0A000001}, {246, 4, 0xFF000000}}},
        RegisterCase{"GatewayWithoutAddressIsSearched", {{0x0200, {0x00, 0x01, 0, 0, 0, 0}}}, {{218, 1, 2}, {219, 1, 1}}},
        RegisterCase{"ReportTimes",
                     {{0x0240, {0x00, 0x00, 0x00, 0x80}},
                      {0x0240, {0x01, 0x00, 0x00, 30}},
                      {0x0340, {0x01, 0x00, 0x00, 0}}},
                     {{264, 2, 128}, {280, 2, 30}, {342, 2, 0}}},
        RegisterCase{"AnalyzerInputConfig", {{0x0130, {0x00, 0x05}}}, {{163, 1, 0x05}, {338, 1, 60}}},
        RegisterCase{"Lock", {{0x0050, Bytes(16, 'K')}}, {{162, 1, 1}}},
        RegisterCase{"UnknownSelectorIgnored", {{0x0230, {0x02, 0x00, 1, 2, 3, 4}}}, {{258, 4, 0x7F000002}, {274, 4, 0x7F000002}}},
        RegisterCase{"MeasurementStartWithTimerReset", {{0x0600, {0x00, 0x01}}}, {{283, 1, 1}}},
        RegisterCase{"MeasurementStart", {{0x0601, {0x00, 0x01}}, {0x0600, {0x00, 0x00}}}, {{283, 1, 2}}},
        RegisterCase{"MeasurementStop", {{0x0601, {0x00, 0x01}}}, {{283, 1, 0}, {288, 4, 0x01FFFFFF}}},
        RegisterCase{"CollectorStartInRingMode",
                     {{0x0640, {0x01, 0x05, 0x40, 0x64}}},
                     {{296, 4, 0x80054064}, {292, 4, 0}}},
        RegisterCase{"CollectorStop",
                     {{0x0640, {0x03, 0xFF, 0x80, 0x00}}, {0x0641, {0x00, 0x03}}},
                     {{304, 4, 0x00FF8000}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, AutomaticMacModeShowsTheDevicesOwnAddress)
{
    const uint64_t own = rd(status(), 252, 6);
    const Bytes a = ask({{0x0220, {0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}}, answerRequest(0)});
    EXPECT_EQ(a[251], 0);
    EXPECT_EQ(rd(a, 252, 6), own);
}

TEST_F(DeviceTest, UserTextKeepsFifteenCharacters)
{
    Bytes t{'S', 't', 'u', 'd', 'i', 'o', ' ', 'A', '.', '.', '.', '.', '.', '.', '.', 0};
    const Bytes a = ask({{0x0120, t}, answerRequest(0)});
    EXPECT_EQ(text(a, 164, 15), "Studio A.......");
    EXPECT_EQ(a[179], 0);
}

TEST_F(DeviceTest, OnlyTheLockingKeyUnlocks)
{
    const Bytes key(16, 'P');
    ask({{0x0050, key}, answerRequest(0)});
    EXPECT_EQ(ask({{0x0060, Bytes(16, 'x')}, answerRequest(0)})[162], 1);
    EXPECT_EQ(ask({{0x0060, key}, answerRequest(0)})[162], 0);
}

TEST_F(DeviceTest, GatewayInUseGetsAKnownMac)
{
    const Bytes a = ask({{0x0200, {0x00, 0x01, 192, 168, 1, 1}}, answerRequest(0)});
    EXPECT_NE(rd(a, 220, 6), 0u);
}

TEST_F(DeviceTest, EnabledInputsCountTheListAndTheAsiInputs)
{
    auto entry = [](uint8_t type, uint8_t index, uint32_t ip, uint16_t port) {
        return Rec{0x0320, cat({{type, index}, be(ip, 4), be(port, 2), Bytes(8, ' ')})};
    };
    const Bytes a = ask({entry(1, 0, 0xEF010101, 1234), entry(1, 1, 0xEF010102, 1234), entry(2, 2, 0x0A000001, 5000),
                         entry(1, 3, 0, 1234), // no address: not an input in use
                         {0x0330, {0, 0}}, answerRequest(0)});
    // Inputs 5..60 keep their multicast entries from power-on.
    EXPECT_EQ(a[338], 3 + 56 + 4);
    EXPECT_EQ(a[339], 2 + 56);
}

TEST_F(DeviceTest, LastWriteOfEveryRegisterIsKept)
{
    ask({{0x0020, {0x00, 0x0A}}, {0x0624, {0x00, 0x00}}, {0x0610, {0x00, 0x3C}}, answerRequest(0)});
    const auto& st = device->state();
    EXPECT_EQ(st.lastWrite.at(0x0020), (Bytes{0x00, 0x0A}));
    EXPECT_EQ(st.lastWrite.at(0x0624), (Bytes{0x00, 0x00}));
    EXPECT_EQ(st.lastCounterResetMask, 0x003C);
}

} // namespace
