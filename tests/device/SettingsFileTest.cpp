#include <functional>
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "device/SettingsFile.h"
#include "platform/IniFile.h"

namespace {

SettingsRead readText(const std::string& text)
{
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return ReadSettings(IniFile("settings.ini", bytes));
}

} // namespace

// Each value lands where it belongs, inside the bounds of the control it feeds.
TEST(SettingsFile, ValuesOfAHandWrittenFileWithinTheirBounds)
{
    using Field = std::function<int64_t(const SettingsValues&)>;
    struct Case {
        const char* name;
        std::string file;
        Field field;
        int64_t expected;
    } cases[] = {
        {"inputs 1..32", "[TS Analyzer]\r\nSelected Inputs1=-1\r\nSelected Inputs2=0\r\n",
         [](auto& s) { return static_cast<int64_t>(s.channelMask); }, 0xFFFFFFFF},
        {"inputs 33..64", "[TS Analyzer]\nSelected Inputs1=0\nSelected Inputs2=-1\n",
         [](auto& s) { return static_cast<int64_t>(s.channelMask >> 32); }, 0xFFFFFFFF},
        {"channel 0", "[TS Analyzer]\nSelected Channel=0\n", [](auto& s) { return s.selectedChannel; }, 1},
        {"channel 65", "[TS Analyzer]\nSelected Channel=65\n", [](auto& s) { return s.selectedChannel; }, 1},
        {"ARP 256", "[Network Setup]\nARP Repetition Time=256\n", [](auto& s) { return s.arpTime; }, 180},
        {"ARP 0", "[Network Setup]\nARP Repetition Time=0\n", [](auto& s) { return s.arpTime; }, 0},
        {"sampling 100", "[Arrival Time]\nSampling Time=100\n", [](auto& s) { return s.samplingTime; }, 60},
        {"span 9", "[Arrival Time]\nSpan=9\n", [](auto& s) { return s.span; }, 5},
        {"cutting -3", "[Arrival Time]\nPacket Cutting=-3\n", [](auto& s) { return s.packetCutting; }, 0},
        {"PCR scale 7", "[PCR Analyzer]\nPCR Scale=7\n", [](auto& s) { return s.pcrScale; }, 0},
        {"PCR mode 3 changes nothing", "[PCR Analyzer]\nMode=3\n", [](auto& s) { return s.pcrModeButton; }, 0},
        {"PCR mode jitter, 50 us", "[PCR Analyzer]\nMode=$304\n",
         [](auto& s) { return s.pcrModeButton * 10 + s.pcrModeScale; }, 43},
        {"help 2 is Hungarian", "[Project]\nHelp=2\n", [](auto& s) { return s.hungarianHelp; }, 1},
        {"ring buffer 5", "[ES Analyzer]\nSelected Ring Buffer=5\n", [](auto& s) { return s.selectedRingBuffer; }, 1},
        {"sample size 5 rounds up", "[ES Analyzer]\nSample Size2=5\n",
         [](auto& s) { return s.collectors[1].SampleSize; }, 8},
        {"PID 9000", "[ES Analyzer]\nPID1=9000\n", [](auto& s) { return s.collectors[0].PID; }, 8191},
        {"PID -5 is every PID", "[ES Analyzer]\nPID1=-5\n", [](auto& s) { return s.collectors[0].PID; }, -1},
        {"address list of 100000 items", "[IP Address List]\nNumber of Items=100000\n",
         [](auto& s) { return static_cast<int64_t>(s.addressList.size()); }, settings::kMaxAddressItems},
        {"port's low 16 bits", "[IP Address]\nportCom=65537\n", [](auto& s) { return s.portCom; }, 1},
        // Written on Windows by hand: odd case, blanks, quotes, a repeated key (the first counts).
        {"Windows style", "[ts analyzer]\r\n  SELECTED CHANNEL = \"7\" \r\nSelected Channel=9\r\n",
         [](auto& s) { return s.selectedChannel; }, 7},
        {"no number keeps the default", "[Arrival Time]\nSpan=five\n", [](auto& s) { return s.span; }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field(readText(c.file).values), c.expected);
    }
}

TEST(SettingsFile, AddressesAreNormalisedAndUnusableValuesNamed)
{
    const SettingsRead r = readText("[IP Address]\nUser Defined IP= 192.168.300.012 \nAnalyzer IP=10.1.1\n"
                                    "[Project]\nDate=09.12.2026 10:00:00\n[PCR Analyzer]\nFull Sample=yes\n");
    EXPECT_EQ(r.values.userDefinedIp, "192.168.255.12");
    EXPECT_EQ(LastOctet(r.values.userDefinedIp), 12);
    EXPECT_EQ(r.values.savedAt.year, 1899); // a date of another form keeps day zero
    EXPECT_EQ(r.unusable, (std::vector<std::string>{"Date", "Full Sample"}));
    EXPECT_EQ(unusableText("f.ini", r.unusable),
              "Defaults kept for values that are no number in  f.ini:  Date, Full Sample");
}

// What the program writes it reads back; the keys it never writes, and other
// sections and comments, stay as they were.
TEST(SettingsFile, WrittenThenReadGivesTheSameSettings)
{
    testutil::TempDir dir;
    const std::string name = dir.file("RQ6203a.ini");
    testutil::writeFile(name, "; kept comment\r\n[IP Address]\r\nportCom=5000\r\nportTS=5001\r\n"
                              "[IP Address List]\r\nNumber of Items=1\r\nIP Address 1=1.2.3.4\r\n[Own]\r\nx=1\r\n");
    SettingsValues s;
    s.projectName = "Studio\tB\r\nX";
    s.channelMask = 0x80000000FFFFFFFEull;
    s.pcrModeButton = 2;
    s.pcrScale = 3;
    s.collectors[3] = {.Channel = 64, .SampleSize = 32768, .Mode = 3, .PID = -1};
    IniFile ini(name);
    ASSERT_TRUE(WriteSettings(ini, s, DateParts{2026, 12, 9, 14, 5, 9, 0}));

    const std::string text = testutil::readFile(name);
    EXPECT_NE(text.find("; kept comment\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Own]\r\nx=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Selected Inputs1=-2\r\n"), std::string::npos);
    EXPECT_NE(text.find("Selected Inputs2=-2147483648\r\n"), std::string::npos);
    EXPECT_NE(text.find("Mode=770\r\n"), std::string::npos); // accuracy + the "50 us" scale
    EXPECT_LT(text.find("PCR Scale"), text.find("Last PCR PID"));

    const SettingsRead back = ReadSettings(IniFile(name));
    EXPECT_TRUE(back.unusable.empty());
    EXPECT_EQ(back.values.projectName, "Studio B  X");
    EXPECT_EQ(back.values.savedAt.minute, 5);
    EXPECT_EQ(back.values.channelMask, s.channelMask);
    EXPECT_EQ(back.values.pcrModeButton * 10 + back.values.pcrScale, 23);
    EXPECT_EQ(back.values.collectors[3].PID, -1);
    EXPECT_EQ(back.values.portTS, 5001);
    EXPECT_EQ(back.values.addressList, std::vector<std::string>{"1.2.3.4"});
}
