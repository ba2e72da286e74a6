/*
 * Reads the operator's settings file into a SettingsValues record and writes it back. Reading goes
 * through a local Reader: a missing or empty value keeps the default, and a value that is no
 * number or date also keeps it, with its key noted in SettingsRead::unusable. Addresses and ports
 * not taken as they stand are described in corrections. Each value is then brought into the range
 * of the control it feeds, either clamped or replaced by a fallback. Writing sets its keys between
 * one beginUpdate and endUpdate, and endUpdate's result is returned.
 */
#include "SettingsFile.h"

#include <algorithm>

#include "device/Routines.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace {

const char* const kProject = "Project";
const char* const kIp = "IP Address";
const char* const kIpList = "IP Address List";
const char* const kNetwork = "Network Setup";
const char* const kAnalyzer = "TS Analyzer";
const char* const kSettings = "Settings";
const char* const kArrival = "Arrival Time";
const char* const kEs = "ES Analyzer";
const char* const kPcr = "PCR Analyzer";

// Reads values the way the profile functions do (a missing or empty value is
// the default), and notes a value that is there but is no number.
class Reader {
public:
    Reader(const IniFile& ini, std::vector<std::string>& unusable) : ini_(ini), unusable_(unusable) {}

    std::string text(const char* section, const std::string& key, const std::string& def) const
    {
        return ini_.readString(section, key, def);
    }
    int integer(const char* section, const std::string& key, int def) const
    {
        // An empty value silently stays the default, while text that parseInteger refuses is noted
        // under its key.
        const std::string t = ini_.readString(section, key, "");
        int v = def;
        if (!t.empty() && !IniFile::parseInteger(t, v)) {
            unusable_.push_back(key);
            return def;
        }
        return v;
    }
    bool boolean(const char* section, const std::string& key, bool def) const
    {
        // Any non-zero number is true, and a non-number is noted as for any integer.
        return integer(section, key, def ? 1 : 0) != 0;
    }
    void date(const char* section, const char* key, DateParts& t) const
    {
        // A missing date leaves t as it was; one parseDateTimeText refuses is noted under its key.
        const std::string v = ini_.readString(section, key, "");
        if (!v.empty() && !parseDateTimeText(v, t))
            unusable_.push_back(key);
    }

private:
    const IniFile& ini_;
    std::vector<std::string>& unusable_;
};

// Out of range gives the fallback, not the nearer bound: an ARP time of 300 becomes 180, not 255.
int inRangeOr(int v, int lo, int hi, int otherwise) { return v < lo || v > hi ? otherwise : v; }

// A value the operator typed, as one line of the file: control characters
// would break the line or hide in it, so each becomes a blank.
std::string lineSafe(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

// numbered("PID", 3) is "PID3", and a key ending in a blank, such as "IP Address ", gives "IP
// Address 3".
std::string numbered(const char* key, int n) { return key + std::to_string(n); }

// An address of the file as the program keeps it; named when that is not how it stands.
std::string address(const Reader& r, const char* key, const std::string& def, std::vector<std::string>& corrections)
{
    const std::string stands = r.text(kIp, key, def);
    const std::string taken = NormalisedIp(stands);
    if (stands != taken)
        corrections.push_back(takenAsText(key, latin1ToUtf8(stands), taken));
    return taken;
}

// A port of the file: its low 16 bits, named when that is not the number
// that stands there.
uint16_t port(const Reader& r, const char* key, uint16_t def, std::vector<std::string>& corrections)
{
    // The comparison is made after promotion to int, so 70000 becomes 4464 and -1 becomes 65535,
    // each named. A non-number already fell back to def inside integer, so it is noted only in
    // unusable.
    const int value = r.integer(kIp, key, def);
    const auto taken = static_cast<uint16_t>(value);
    if (taken != value)
        corrections.push_back(takenAsText(key, latin1ToUtf8(r.text(kIp, key, "")), std::to_string(taken)));
    return taken;
}

} // namespace

std::string NormalisedIp(const std::string& text)
{
    uint32_t value = 0;
    std::string prefix;
    ParseIpAddress(text, value, prefix);
    return prefix + std::to_string(value & 0xFF);
}

int LastOctet(const std::string& text)
{
    uint32_t value = 0;
    std::string prefix;
    ParseIpAddress(text, value, prefix);
    return static_cast<int>(value & 0xFF);
}

SettingsRead ReadSettings(const IniFile& ini)
{
    SettingsRead out;
    SettingsValues& s = out.values;
    const Reader r(ini, out.unusable);

    // Read as the file will hold it once written: control characters blank,
    // no blanks at the ends.
    s.projectName = IniFile::storedValue(lineSafe(r.text(kProject, "Project Name", s.projectName)));
    r.date(kProject, "Date", s.savedAt);
    s.hungarianHelp = r.integer(kProject, "Help", 0) != 0;

    // Read before "User Defined IP", whose corrections depend on it.
    s.useReRez = r.boolean(kIp, "Use RE-Rez", s.useReRez);
    s.upDownIp4 = r.integer(kIp, "Up-Down IP-4", s.upDownIp4);
    s.analyzerIp = address(r, "Analyzer IP", s.analyzerIp, out.corrections);
    s.portCom = port(r, "portCom", s.portCom, out.corrections);
    // The device answers on no port 0: every exchange would fail, unexplained.
    if (s.portCom == 0)
        out.corrections.push_back("portCom 0 is no UDP port: no command reaches the device");
    s.portTS = port(r, "portTS", s.portTS, out.corrections);
    // The count is clamped to 0..kMaxAddressItems. The list is rebuilt from scratch, so a count of
    // 0 leaves it empty, and each missing item becomes 10.123.13.101.
    const int items = std::clamp(r.integer(kIpList, "Number of Items", 10), 0, settings::kMaxAddressItems);
    s.addressList.clear();
    for (int i = 1; i <= items; ++i)
        s.addressList.push_back(lineSafe(r.text(kIpList, numbered("IP Address ", i), "10.123.13.101")));
    // The address the operator set is named only where it is used.
    std::vector<std::string> userIp;
    // Its correction goes to a side list first and joins the others only when RE-Rez is off.
    s.userDefinedIp = address(r, "User Defined IP", s.userDefinedIp, userIp);
    if (!s.useReRez)
        out.corrections.insert(out.corrections.end(), userIp.begin(), userIp.end());

    s.arpTime = inRangeOr(r.integer(kNetwork, "ARP Repetition Time", 180), 0, 255, 180);
    s.igmpTime = inRangeOr(r.integer(kNetwork, "IGMP Repetition Time", 120), 0, 255, 120);

    s.selectedChannel = inRangeOr(r.integer(kAnalyzer, "Selected Channel", 1), 1, 64, 1);
    // Inputs2 holds the upper 32 bits and Inputs1 the lower; a negative value keeps its bit
    // pattern through the cast, so -1 in Inputs1 sets bits 0..31 of the mask.
    const auto high = static_cast<uint32_t>(r.integer(kAnalyzer, "Selected Inputs2", 0));
    const auto low = static_cast<uint32_t>(r.integer(kAnalyzer, "Selected Inputs1", 1));
    s.channelMask = static_cast<uint64_t>(high) << 32 | low;
    s.extendedPsiMode = r.boolean(kAnalyzer, "Extended PSI Mode", s.extendedPsiMode);

    s.autoQuery = r.boolean(kSettings, "Auto Query", s.autoQuery);
    s.forcedMeasurements = r.boolean(kSettings, "Forced Measurements", s.forcedMeasurements);
    s.separatedCycle = r.boolean(kSettings, "Separated Cycle", s.separatedCycle);
    s.beep = r.boolean(kSettings, "Beep", s.beep);

    s.arrivalFileNumber = r.integer(kArrival, "File Number", s.arrivalFileNumber);
    // Only capped at kSamplingTimeMax; no lower bound is applied.
    s.samplingTime = std::min(r.integer(kArrival, "Sampling Time", s.samplingTime), settings::kSamplingTimeMax);
    s.span = std::clamp(r.integer(kArrival, "Span", s.span), 0, settings::kSpanMax);
    s.packetCutting = std::clamp(r.integer(kArrival, "Packet Cutting", s.packetCutting), 0, settings::kPacketCuttingMax);

    for (int n = 1; n <= settings::kCollectors; ++n) {
        TCollectorEntry& c = s.collectors[static_cast<size_t>(n - 1)];
        // The bounds the collector page's fields give a value the operator types.
        const int size = std::clamp(r.integer(kEs, numbered("Sample Size", n), c.SampleSize), settings::kSampleSizeMin,
                                    settings::kSampleSizeMax);
        // The clamped size is rounded up to a multiple of 4, so 101 becomes 104. The maximum,
        // 32768, is already a multiple, so rounding never exceeds it.
        c.SampleSize = (size + 3) / 4 * 4;
        c.PID = std::clamp(r.integer(kEs, numbered("PID", n), c.PID), -1, 8191);
        c.Channel = std::clamp(r.integer(kEs, numbered("Channel", n), c.Channel), 1, 64);
        c.Mode = std::clamp(r.integer(kEs, numbered("Mode", n), c.Mode), 0, 3);
    }
    s.selectedRingBuffer = inRangeOr(r.integer(kEs, "Selected Ring Buffer", 1), 1, 4, 1);

    // Mode holds the button in bits 0..3 and a scale in bits 8..15: 513 (0x201) gives button 1 and
    // scale 2. A button other than 1, 2 or 4 becomes 0, and a scale above 3 becomes -1.
    const int mode = r.integer(kPcr, "Mode", 1);
    const int button = mode & 0x0F;
    s.pcrModeButton = button == 1 || button == 2 || button == 4 ? button : 0;
    const int scale = mode >> 8 & 0xFF;
    s.pcrModeScale = scale <= 3 ? scale : -1;
    s.fullSample = r.boolean(kPcr, "Full Sample", s.fullSample);
    s.lastPcrPid = r.integer(kPcr, "Last PCR PID", s.lastPcrPid);
    // A PCR Scale outside 0..kPcrScaleMax falls back to 0.
    s.pcrScale = inRangeOr(r.integer(kPcr, "PCR Scale", 0), 0, settings::kPcrScaleMax, 0);
    return out;
}

bool WriteSettings(IniFile& ini, const SettingsValues& s, const DateParts& now)
{
    ini.beginUpdate();
    ini.writeString(kProject, "Project Name", lineSafe(s.projectName));
    // The date written is the given now, not savedAt.
    ini.writeString(kProject, "Date", dateTimeText(now));
    ini.writeInteger(kProject, "Help", s.hungarianHelp ? 1 : 0);
    ini.writeBool(kIp, "Use RE-Rez", s.useReRez);
    ini.writeInteger(kIp, "Up-Down IP-4", s.upDownIp4);
    ini.writeString(kIp, "Analyzer IP", lineSafe(s.analyzerIp));
    ini.writeString(kIp, "User Defined IP", lineSafe(s.userDefinedIp));
    ini.writeInteger(kNetwork, "ARP Repetition Time", s.arpTime);
    ini.writeInteger(kNetwork, "IGMP Repetition Time", s.igmpTime);
    ini.writeInteger(kAnalyzer, "Selected Channel", s.selectedChannel);
    // The inverse of the read: bits 0..31 go to Inputs1 and bits 32..63 to Inputs2, each as a
    // signed 32-bit value.
    ini.writeInteger(kAnalyzer, "Selected Inputs1", static_cast<int32_t>(static_cast<uint32_t>(s.channelMask)));
    ini.writeInteger(kAnalyzer, "Selected Inputs2", static_cast<int32_t>(static_cast<uint32_t>(s.channelMask >> 32)));
    ini.writeBool(kAnalyzer, "Extended PSI Mode", s.extendedPsiMode);
    ini.writeBool(kSettings, "Auto Query", s.autoQuery);
    ini.writeBool(kSettings, "Forced Measurements", s.forcedMeasurements);
    ini.writeBool(kSettings, "Separated Cycle", s.separatedCycle);
    ini.writeBool(kSettings, "Beep", s.beep);
    ini.writeInteger(kArrival, "File Number", s.arrivalFileNumber);
    ini.writeInteger(kArrival, "Sampling Time", s.samplingTime);
    ini.writeInteger(kArrival, "Span", s.span);
    ini.writeInteger(kArrival, "Packet Cutting", s.packetCutting);
    // Each field is written for all four collectors before the next field, so the keys follow as
    // Sample Size1..4, PID1..4, Channel1..4, Mode1..4.
    for (int n = 1; n <= settings::kCollectors; ++n)
        ini.writeInteger(kEs, numbered("Sample Size", n), s.collectors[static_cast<size_t>(n - 1)].SampleSize);
    for (int n = 1; n <= settings::kCollectors; ++n)
        ini.writeInteger(kEs, numbered("PID", n), s.collectors[static_cast<size_t>(n - 1)].PID);
    for (int n = 1; n <= settings::kCollectors; ++n)
        ini.writeInteger(kEs, numbered("Channel", n), s.collectors[static_cast<size_t>(n - 1)].Channel);
    for (int n = 1; n <= settings::kCollectors; ++n)
        ini.writeInteger(kEs, numbered("Mode", n), s.collectors[static_cast<size_t>(n - 1)].Mode);
    ini.writeInteger(kEs, "Selected Ring Buffer", s.selectedRingBuffer);
    // The measured value's button, and the three fine scales that the "Mode" key also names.
    const int fineScale = s.pcrScale >= 1 && s.pcrScale <= 3 ? s.pcrScale << 8 : 0;
    // Button 4 with PCR Scale 2 writes 516. A scale of 0 or 4..6 writes the bare button, which
    // ReadSettings then reads back as Mode scale 0.
    ini.writeInteger(kPcr, "Mode", s.pcrModeButton + fineScale);
    ini.writeBool(kPcr, "Full Sample", s.fullSample);
    ini.writeInteger(kPcr, "PCR Scale", s.pcrScale);
    ini.writeInteger(kPcr, "Last PCR PID", s.lastPcrPid);
    return ini.endUpdate();
}

std::string savedAtText(const DateParts& t) { return "Date of last saving:  " + formatDate(t) + "  " + formatTime(t); }

std::string unusableText(const std::string& fileName, const std::vector<std::string>& keys)
{
    // Keys are joined by ", ": Span and Beep end the text with "Span, Beep".
    std::string text = "Defaults kept for values that are no number in  " + fileName + ":  ";
    for (size_t i = 0; i < keys.size(); ++i)
        text += (i ? ", " : "") + keys[i];
    return text;
}
