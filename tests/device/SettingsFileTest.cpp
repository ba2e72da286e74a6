/*
 * Tests reading and writing the settings ini file: ReadSettings brings each value inside the
 * bounds of the control it feeds and reports addresses and ports it does not take as written, and
 * WriteSettings keeps keys, sections and comments it does not write. readText feeds ReadSettings
 * an IniFile built from bytes in memory, so most cases need no file on disk. Each test is a table
 * of cases checked with SCOPED_TRACE.
 */
#include <functional>
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "device/SettingsFile.h"
#include "platform/IniFile.h"

namespace {

SettingsRead readText(const std::string& text)
{
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // The IniFile is built from the given bytes under the name settings.ini instead of being read
    // from disk.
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
        {"channel 0", "[TS Analyzer]\nSelected Channel=0\n", [](auto& s) { return s.selectedChannel; }, 1},
        {"ARP 256", "[Network Setup]\nARP Repetition Time=256\n", [](auto& s) { return s.arpTime; }, 180},
        {"IGMP -1", "[Network Setup]\nIGMP Repetition Time=-1\n", [](auto& s) { return s.igmpTime; }, 120},
        {"sampling 100", "[Arrival Time]\nSampling Time=100\n", [](auto& s) { return s.samplingTime; }, 60},
        {"span 9", "[Arrival Time]\nSpan=9\n", [](auto& s) { return s.span; }, 5},
        {"cutting -3", "[Arrival Time]\nPacket Cutting=-3\n", [](auto& s) { return s.packetCutting; }, 0},
        {"PCR scale 7", "[PCR Analyzer]\nPCR Scale=7\n", [](auto& s) { return s.pcrScale; }, 0},
        {"PCR mode 3 changes nothing", "[PCR Analyzer]\nMode=3\n", [](auto& s) { return s.pcrModeButton; }, 0},
        {"ring buffer 5", "[ES Analyzer]\nSelected Ring Buffer=5\n", [](auto& s) { return s.selectedRingBuffer; }, 1},
        {"sample size 5 rounds up", "[ES Analyzer]\nSample Size2=5\n",
         [](auto& s) { return s.collectors[1].SampleSize; }, 8},
        {"PID 9000", "[ES Analyzer]\nPID1=9000\n", [](auto& s) { return s.collectors[0].PID; }, 8191},
        {"PID -5 is every PID", "[ES Analyzer]\nPID1=-5\n", [](auto& s) { return s.collectors[0].PID; }, -1},
        {"address list of 100000 items", "[IP Address List]\nNumber of Items=100000\n",
         [](auto& s) { return static_cast<int64_t>(s.addressList.size()); }, settings::kMaxAddressItems},
        // Written on Windows by hand: odd case, blanks, quotes, a repeated key (the first counts).
        {"Windows style", "[ts analyzer]\r\n  SELECTED CHANNEL = \"7\" \r\nSelected Channel=9\r\n",
         [](auto& s) { return s.selectedChannel; }, 7},
        {"no number keeps the default", "[Arrival Time]\nSpan=five\n", [](auto& s) { return s.span; }, 5},
        {"Windows short date", "[Project]\nDate=09.12.2026 14:05:09\n", [](auto& s) { return s.savedAt.day; }, 9},
        // Control characters at the end become blanks that the file would not keep.
        {"project name as the file keeps it", "[Project]\nProject Name=Studio B\x01\x02\n",
         [](auto& s) { return static_cast<int64_t>(s.projectName.size()); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field(readText(c.file).values), c.expected);
    }
}

// The keys the program never writes, other sections and comments stay; the
// values read back (the fuzz harness checks every value).
TEST(SettingsFile, WriteKeepsWhatItDoesNotWrite)
{
    testutil::TempDir dir;
    const std::string name = dir.file("RQ6203a.ini");
    testutil::writeFile(name, "; kept\r\n[IP Address]\r\nportCom=5000\r\n[Own]\r\nx=1\r\n");
    SettingsValues s;
    // The tab, carriage return and line feed in the name are each written as a blank, giving
    // "Studio B  X".
    s.projectName = "Studio\tB\r\nX";
    // channelMask is written in two signed 32-bit halves: the low half 0xFFFFFFFE as -2 and the
    // high half 0x80000000 as -2147483648.
    s.channelMask = 0x80000000FFFFFFFEull;
    s.pcrModeButton = 2;
    s.pcrScale = 3;
    IniFile ini(name);
    ASSERT_TRUE(WriteSettings(ini, s, DateParts{2026, 12, 9, 14, 5, 9, 0}));
    const std::string text = testutil::readFile(name);
    for (const char* line : {"; kept\r\n", "portCom=5000\r\n", "[Own]\r\nx=1\r\n", "Project Name=Studio B  X\r\n",
                             "Selected Inputs1=-2\r\n", "Selected Inputs2=-2147483648\r\n",
                             "Mode=770\r\n" /* accuracy + the "50 us" scale */})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Reading the written file back gives the same 64-bit channel mask.
    EXPECT_EQ(ReadSettings(IniFile(name)).values.channelMask, s.channelMask);
}

// An address or port not taken as it stands is named as the editors name a
// typed value: key, value, value used.
TEST(SettingsFile, AddressesAndPortsNotTakenAsTheyStandAreNamed)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> named;
    } cases[] = {
        {"as they stand", "[IP Address]\nAnalyzer IP=10.1.2.3\nportCom=5000\nportTS=0x10\n", {}},
        {"octets above 255", "[IP Address]\nAnalyzer IP=256.256.256.256\n",
         {"Analyzer IP 256.256.256.256 taken as 255.255.255.255"}},
        {"three octets", "[IP Address]\nAnalyzer IP=1.2.3\n", {"Analyzer IP 1.2.3 taken as 1.2.3.0"}},
        {"no digits", "[IP Address]\nAnalyzer IP=abc\n", {"Analyzer IP abc taken as 0.0.0.0"}},
        {"port above 65535", "[IP Address]\nportCom=70000\nportTS=-1\n",
         {"portCom 70000 taken as 4464", "portTS -1 taken as 65535"}},
        {"port 0", "[IP Address]\nportCom=0\n", {"portCom 0 is no UDP port: no command reaches the device"}},
        {"port 65536", "[IP Address]\nportCom=65536\n",
         {"portCom 65536 taken as 0", "portCom 0 is no UDP port: no command reaches the device"}},
        {"own address used", "[IP Address]\nUse RE-Rez=0\nUser Defined IP=1.2.3.4.5\n",
         {"User Defined IP 1.2.3.4.5 taken as 1.2.3.4"}},
        {"own address not used", "[IP Address]\nUse RE-Rez=1\nUser Defined IP=1.2.3.4.5\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readText(c.file).corrections, c.named);
    }
}
