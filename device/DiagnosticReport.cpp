/*
 * Turns the device's raw answers into report lines. A status answer, a time answer and an
 * information table each have their own add function. Each of these first checks the answer's form
 * or length, and on failure writes kExitLine and returns false. The status lines come from the
 * parsed StatusAnswer, while Bytes0 reads the few fields it lacks directly from the answer, with
 * big-endian numbers and zero for any byte past the end. addSupplies also fills the four meters
 * with a label and a level.
 */
#include "DiagnosticReport.h"

#include <algorithm>

#include "device/Routines.h"
#include "device/StatusAnswer.h"
#include "platform/Text.h"

namespace diag {

namespace {

// Reads the answer's bytes; a position past its end reads as 0.
struct Bytes0 {
    // Holds the whole answer as a view, with offsets counted from its first byte, so the answer
    // must outlive the reader.
    std::span<const uint8_t> a;
    uint8_t at(size_t pos) const { return pos < a.size() ? a[pos] : 0; }
    // Reads two bytes big-endian, so 0x12 0x34 gives 0x1234.
    uint16_t u16(size_t pos) const { return static_cast<uint16_t>(at(pos) << 8 | at(pos + 1)); }
    // Reads eight bytes, most significant first. A read starting 3 bytes before the end fills the
    // last 5 bytes with zero, which gives a larger value rather than an error.
    uint64_t u64(size_t pos) const
    {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i)
            v = v << 8 | at(pos + i);
        return v;
    }
    // The device's fixed-length texts are Latin-1; a control byte is shown as a blank.
    std::string text(size_t pos, size_t length) const
    {
        std::string s;
        for (size_t i = 0; i < length; ++i) {
            const uint8_t c = at(pos + i);
            // A byte below 0x20 or in 0x7F..0x9F becomes a blank, so zero padding also reads as
            // blanks. Bytes from 0xA0 upward pass through to the conversion after the loop.
            s += (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? ' ' : static_cast<char>(c);
        }
        return latin1ToUtf8(s);
    }
    // The user text is written by the program in Windows-1252; a control
    // byte, or one without a character, is shown as a blank.
    std::string windows1252Text(size_t pos, size_t length) const
    {
        std::string s;
        for (size_t i = 0; i < length; ++i) {
            // The byte is mapped to a code point first and only then checked, so the test applies
            // to the resulting character.
            const uint32_t c = windows1252Char(at(pos + i));
            appendUtf8(s, c < 0x20 || c == 0x7F ? ' ' : c);
        }
        return s;
    }
    std::string hex(size_t pos, size_t length) const
    {
        std::string s;
        // Writes two hex digits per byte with no separator, so 16 bytes give 32 digits.
        for (size_t i = 0; i < length; ++i)
            s += HexDigits(at(pos + i), 2);
        return s;
    }
};

std::string speedText(int bits)
{
    // Two bits pick the speed, with 0 meaning off. The mask keeps the index within the four
    // entries for any input.
    static const char* const kSpeeds[] = {"Switched Off", "10Base-T", "100Base-T", "1000Base-T"};
    return kSpeeds[bits & 0x03];
}

std::string gatewayStatus(uint8_t state)
{
    // Only the low three bits count, and the values 3 to 7 read as No Data.
    switch (state & 0x07) {
    case 0:
        return "No Gateway";
    case 1:
        return "Known";
    case 2:
        return "Searching MAC";
    default:
        return "No Data";
    }
}

std::string measurementsText(uint8_t state)
{
    // The low two bits decide the text: 0 is stopped, 2 is running, and both 1 and 3 are running
    // with timer reset.
    switch (state & 0x03) {
    case 0:
        return "Stopped";
    case 2:
        return "Running";
    default:
        return "Running with Timer Reset";
    }
}

std::string reportTimeLine(const std::string& head, uint16_t raw)
{
    const int seconds = reportSeconds(raw);
    return head + (seconds == 0 ? "Switched Off" : std::to_string(seconds) + " s");
}

// The text for a clear flag comes first among the arguments, the reverse of the ternary inside.
std::string onOff(bool set, const char* whenClear, const char* whenSet) { return set ? whenSet : whenClear; }

// Shows only the low 25 bits, padded to eight hex digits, so 0xFE000010 prints 00000010.
std::string addressOf25Bits(uint32_t value) { return HexDigits(value & 0x01FFFFFF, 8); }

void addIdentity(const StatusAnswer& s, const DeviceNames& names, Lines& l)
{
    // Writes the identity, links, CRC counts and measurement state, each value after tabs. Blank
    // lines end the section.
    l.push_back(" Name \t\t" + names.nameOf(s.deviceType));
    l.push_back(" Type \t\t\tKX-" + std::to_string(s.deviceType));
    l.push_back(" Serial Number \t\t" + FormatThousands(s.serialNumber));
    l.push_back(" Software Version: \t\t" + versionText(s.swMajor, s.swMinor));
    l.push_back(" Manufacturer Code: \th" + HexDigits(s.manufacturerCode, 4));
    l.push_back(" Xilinx Firmware Version: \t" + versionText(s.fwMajor, s.fwMinor));
    l.push_back(" ");
    l.push_back(" Device Control Input Link \t" + controlLinkText(s.links));
    l.push_back(" Analyzer Input Link \t" + analyzerLinkText(s.links));
    l.push_back(" CRC Error on Control Input \t" + FormatThousands(s.crcErrorsControl));
    l.push_back(" CRC Error on Analyzer Input \t" + FormatThousands(s.crcErrorsAnalyzer));
    l.push_back(" Instruction Counter \t\t" + FormatThousands(s.fwMajor << 8 | s.fwMinor));
    l.push_back(" Measurements: \t\t" + measurementsText(s.measState));
    l.push_back(" ");
}

void addGateway(const std::string& side, const GatewayBlock& g, Lines& l)
{
    // side is the one-letter prefix C or A passed by addNetwork, so a line reads, for example,
    // "C-Input Gateway Status".
    l.push_back(" " + side + "-Input Gateway Status \t" + gatewayStatus(g.state));
    l.push_back(" " + side + "-Input Gateway MAC \t" + MacText(g.mac.data()));
    l.push_back(" " + side + "-Gateway IP Address \t" + DottedText(g.ip));
    l.push_back(" " + side + "-Input Network Mask \t" + DottedText(g.mask));
}

void addNetwork(const StatusAnswer& s, const Bytes0& b, Lines& l)
{
    l.push_back(" Control Input IP Address \t" + DottedText(s.controlIp));
    l.push_back(" Control Input Port Number \t" + FormatThousands(s.controlPort));
    // A set bit 0 means user defined, and a clear bit means the automatic MAC.
    l.push_back(" Control Input MAC Mode \t" +
                onOff(s.controlMacMode & 0x01, "Norvatelix Auto", "User Defined"));
    l.push_back(" Control Input MAC Address \t" + MacText(s.controlMac.data()));
    l.push_back(" Analyzer Input IP Address \t" + DottedText(s.analyzerIp));
    l.push_back(" Analyzer Input Port Number \t" + FormatThousands(s.analyzerPort));
    l.push_back(" Analyzer Input MAC Address \t" + MacText(s.analyzerMac.data()));
    addGateway("C", s.controlGateway, l);
    addGateway("A", s.analyzerGateway, l);
    l.push_back(" ");
    // The switch address lines are formatted once and written under both switch flags.
    const std::string switchMac = " Multicast Switch MAC \t" + MacText(s.switchMac.data());
    const std::string switchIp = " Multicast Switch IP Address \t" + DottedText(s.switchIp);
    l.push_back(" Network Multicast Switch \t" +
                onOff(s.multicastSwitch & 0x01, "Not Found (Control Input)", "Working at Control Input"));
    l.push_back(switchMac);
    l.push_back(switchIp);
    // The device keeps no separate analyzer-side switch block: its flag is
    // byte 324, and the address lines repeat the shared block.
    l.push_back(" Network Multicast Switch \t" +
                onOff(b.at(324) & 0x01, "Not Found (Analyzer Input)", "Present at Analyzer Input"));
    l.push_back(switchMac);
    l.push_back(switchIp);
    l.push_back(" Number of Enabled Inputs \t" + std::to_string(s.enabledInputs) + "   (IP + ASI)");
    l.push_back(" Number of Multicast Streams \t" + std::to_string(s.multicastStreams));
    l.push_back(" ");
}

void addInputState(const StatusAnswer& s, const Bytes0& b, Lines& l)
{
    const uint8_t config = s.analyzerInputConfig;
    // Bit 0 of the lock state means locked. The configuration bits are 0 for communication, 1 for
    // ASI and 2 for the MAC filter, the same layout the settings page reads.
    l.push_back(" Device Control Input Status \t" + onOff(s.lockState & 0x01, "Unlocked", "Locked"));
    l.push_back(" Analyzer Inp Communication \t" +
                onOff(config & 0x01, "Disabled   (Locked)", "Enabled   (Unlocked)"));
    l.push_back(" ASI Input Status \t\t" + onOff(config & 0x02, "Disabled", "Enabled"));
    l.push_back(" MAC Address Filter \t\t" + onOff(config & 0x04, "Switched Off", "Switched On"));
    // The 15-byte user text at offset 164 sits between > and <, so trailing blanks stay visible.
    // Two 16-byte user data blocks follow at offsets 180 and 196.
    l.push_back(" User Text \t\t>" + b.windows1252Text(164, 15) + "<");
    l.push_back(" User Data: \th" + b.hex(180, 16));
    l.push_back(" User Data: \th" + b.hex(196, 16));
    l.push_back(" ");
    // Up time is a 16-bit count of minutes, so the noted maximum follows from 65535 / 60, which is
    // about 1092 hours.
    l.push_back(" System Up Time (hour:min)\t" + upTimeText(s.upTimeMinutes) + "   (max 1092 h)");
    l.push_back(reportTimeLine(" C-Input ARP Report Time \t", s.controlArpTime));
    l.push_back(reportTimeLine(" Analyzer ARP Report Time \t", s.analyzerArpTime));
    l.push_back(reportTimeLine(" Analyzer IGMP Report Time \t", s.analyzerIgmpTime));
    l.push_back(" ");
}

void addSupplies(const StatusAnswer& s, Lines& l, Meters& meters)
{
    // Each supply pairs its reading with the level function for its nominal voltage. Meters 0..2
    // follow the order 1.8, 2.5 and 3.3 V, and meter 3 holds the temperature.
    struct Supply {
        const char* name;
        uint16_t mV;
        int (*level)(int);
    };
    const Supply supplies[] = {{"+1.8 V", s.supply18, level18}, {"+2.5 V", s.supply25, level25},
                               {"+3.3 V", s.supply33, level33}};
    for (size_t i = 0; i < 3; ++i) {
        const std::string digits = FormatThousands(supplies[i].mV);
        l.push_back(std::string(" Measured Power Supply ") + supplies[i].name + " \t" + digits + " mV");
        meters[i] = {"+" + digits + " mV", supplies[i].level(supplies[i].mV)};
    }
    l.push_back(" Measured Temperature \t\t" + FormatThousands(s.temperature) + " C");
    // The temperature meter's level is the raw degree value, without the 5..100 clamp that the
    // supply levels get.
    meters[3] = {std::to_string(s.temperature) + " C", s.temperature};
    l.push_back(" ");
}

void addMemoryState(const StatusAnswer& s, Lines& l)
{
    // Only bit 7 of the lock byte decides between locked and unlocked.
    l.push_back(std::string(" SDRAM Status \t\t") + ((s.sdramLock & 0x80) ? "Locked" : "Unlocked"));
    l.push_back(" SDRAM area Start Address \th" + addressOf25Bits(s.sdramStart));
    l.push_back(" SDRAM area Stop Address \th" + addressOf25Bits(s.sdramStop));
    l.push_back(" CRC Passed Counter \t" + FormatThousands(s.crcPassed));
    l.push_back(" CRC Missed Counter \t" + FormatThousands(s.crcMissed));
    l.push_back(" CRC Ok Counter  \t\t" + FormatThousands(s.crcOk));
    l.push_back(" CRC Bad Counter \t\t" + FormatThousands(s.crcBad));
    l.push_back(" ");
}

std::string ticksText(uint64_t ticks)
{
    std::string text;
    // The returned flag is dropped, and only the text is returned.
    FormatTicksDateTime(text, static_cast<int64_t>(ticks));
    return text;
}

// Start and stop times are signed tick counts: erased memory (all ones) reads as -1.
std::string measurementTimeText(uint64_t raw)
{
    const auto ticks = static_cast<int64_t>(raw);
    // Any value below kErasedBelow gets the erased note after the formatted date, which is still
    // printed.
    return ticksText(raw) + (ticks < kErasedBelow ? "  (Erased Data)" : "");
}

int clampVoltageLevel(int level) { return std::clamp(level, 5, 100); }

} // namespace

// Maps a reading to a meter level. 1800 mV gives 18000/36 − 450 = 50, 1700 mV gives 22, any value
// at or below 1638 mV clamps to 5, and 1980 mV reaches 100.
int level18(int mV) { return clampVoltageLevel(mV * 10 / 36 - 450); }
// 2500 mV gives 500 − 450 = 50, and 2750 mV reaches 100.
int level25(int mV) { return clampVoltageLevel(mV / 5 - 450); }
// 3300 mV gives 33000/66 − 450 = 50.
int level33(int mV) { return clampVoltageLevel(mV * 10 / 66 - 450); }

// The low nibble is the control link: bits 0..1 give the speed and bit 2 marks fiber. The analyzer
// link uses the same layout in the high nibble, with bits 4..5 and bit 6.
std::string controlLinkText(uint8_t links) { return speedText(links) + ((links & 0x04) ? "   Fiber" : ""); }

std::string analyzerLinkText(uint8_t links) { return speedText(links >> 4) + ((links & 0x40) ? "   Fiber" : ""); }

std::string upTimeText(uint16_t minutes)
{
    // Hours get thousands grouping, while minutes have no zero padding, so 125 minutes shows as
    // 2:5.
    return FormatThousands(minutes / 60) + ":" + std::to_string(minutes % 60);
}

void addWordDump(std::span<const uint8_t> answer, int count, Lines& lines)
{
    const Bytes0 b{answer};
    for (int i = 1; i <= count; ++i) {
        // Word i starts at byte 22 + 2(i − 1), so W1 is bytes 22..23 and W3 is bytes 26..27. Words
        // past the end of the answer print as zero.
        const size_t at = 22 + 2 * static_cast<size_t>(i - 1);
        lines.push_back(" W" + std::to_string(i) + "\th" + HexDigits(static_cast<uint64_t>(i), 4) + "\t" +
                        HexDigits(b.at(at), 2) + " " + HexDigits(b.at(at + 1), 2) + "\tdec: " +
                        std::to_string(b.u16(at)));
    }
}

bool addStatusLines(std::span<const uint8_t> answer, const DeviceNames& names, const DateParts& now, Lines& lines,
                    Meters& meters)
{
    // The title and date lines are written before the answer is checked, so a failed report still
    // carries its date ahead of the exit line.
    lines.push_back(" Device Diagnostic Report");
    lines.push_back(" ");
    lines.push_back(" Date" + formatDate(now) + "  " + formatTime(now));
    StatusAnswer s;
    // readStatusAnswer takes only a whole answer whose bytes 21..24 are 02 0F 00 02.
    if (!readStatusAnswer(answer, s)) {
        lines.push_back(kExitLine);
        return false;
    }
    lines.push_back(" ");
    // The sections are appended in report order. addNetwork and addInputState also read raw bytes
    // that StatusAnswer does not carry.
    const Bytes0 b{answer};
    addIdentity(s, names, lines);
    addNetwork(s, b, lines);
    addInputState(s, b, lines);
    addSupplies(s, lines, meters);
    addMemoryState(s, lines);
    return true;
}

bool deviceTimeText(std::span<const uint8_t> answer, std::string& text)
{
    // The device time is the 8 bytes at offset 26, read as a signed tick count. There is no length
    // check here, so missing bytes read as zero.
    return FormatTicksDateTime(text, static_cast<int64_t>(Bytes0{answer}.u64(26)));
}

bool addTimeLines(std::span<const uint8_t> answer, Lines& lines)
{
    // A cut answer would show a device time made of half its bytes and erased times.
    if (answer.size() < kTimesSize) {
        lines.push_back(kExitLine);
        return false;
    }
    const Bytes0 b{answer};
    std::string device;
    deviceTimeText(answer, device);
    lines.push_back(" Device Time \t" + device);
    // The start time and stop time follow the device time as 8-byte values at offsets 34 and 42.
    lines.push_back(" Start Time \t" + measurementTimeText(b.u64(34)));
    lines.push_back(" Stop Time \t" + measurementTimeText(b.u64(42)));
    lines.push_back(" ");
    return true;
}

bool addInfoTableLines(std::span<const uint8_t> answer, Lines& lines)
{
    // The table fields sit at fixed offsets: the board type is 10 bytes at 26, the firmware group
    // 14 at 36, the upgrade ticks 8 at 50 and the board name 48 at 88.
    if (answer.size() < kInfoTableSize) {
        lines.push_back(kExitLine);
        return false;
    }
    const Bytes0 b{answer};
    const uint64_t upgrade = b.u64(50);
    lines.push_back(" Device Information Table");
    lines.push_back(" Board Type \t" + b.text(26, 10));
    lines.push_back(" Firmware Group \t" + b.text(36, 14));
    lines.push_back(" Upgrade Date \t" + ticksText(upgrade));
    // The upgrade value is shown twice, once as a date and once as its 16 raw hex digits.
    lines.push_back(" Upgrade Date \th" + HexDigits(upgrade, 16));
    lines.push_back(" Board Name: \t" + b.text(88, 48));
    lines.push_back(" ");
    lines.push_back(" ");
    return true;
}

} // namespace diag
