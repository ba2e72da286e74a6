#pragma once
// The operator's settings file "Settings/RQ6203a.ini": what it holds, read
// with the bounds of the controls it feeds, and written back key by key in the
// program's order. Plain code: the main window moves the values between its
// controls, the shared record and these records.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/KXmainR.h"
#include "platform/DateTime.h"

class IniFile;

namespace settings {
constexpr int kCollectors = 4;
// Entries of the address drop-down list a file may fill.
constexpr int kMaxAddressItems = 256;
constexpr int kSampleSizeMin = 4, kSampleSizeMax = 32768;
constexpr int kSamplingTimeMax = 60;
constexpr int kSpanMax = 5, kPacketCuttingMax = 4, kPcrScaleMax = 6;
} // namespace settings

struct SettingsValues {
    std::string projectName = "Project-1";
    DateParts savedAt{};
    bool hungarianHelp = false;
    bool useReRez = true;
    int upDownIp4 = 101;
    std::string analyzerIp = "10.123.13.102";
    uint16_t portCom = 64947;
    uint16_t portTS = 63947;
    std::vector<std::string> addressList{"10.123.13.101"};
    std::string userDefinedIp = "192.168.1.101";
    int arpTime = 180;
    int igmpTime = 120;
    int selectedChannel = 1;
    uint64_t channelMask = 1;
    bool extendedPsiMode = true;
    bool autoQuery = true;
    bool forcedMeasurements = false;
    bool separatedCycle = true;
    bool beep = true;
    int arrivalFileNumber = 1;
    int samplingTime = 1; // at most 60; below 1 the scroll bar shows its minimum
    int span = 5;
    int packetCutting = 0;
    std::array<TCollectorEntry, settings::kCollectors> collectors{{{.Channel = 1, .SampleSize = 100, .PID = 101},
                                                                   {.Channel = 2, .SampleSize = 100, .PID = 201},
                                                                   {.Channel = 3, .SampleSize = 100, .PID = 301},
                                                                   {.Channel = 4, .SampleSize = 100, .PID = 401}}};
    int selectedRingBuffer = 1;
    // PCR page: the measured value's button (1, 2 or 4; 0 when the file names
    // none and the page keeps its choice) and the scale the "Mode" key names
    // (0..3; -1 keeps the page's choice), then the scale of "PCR Scale" (0..6).
    int pcrModeButton = 1;
    int pcrModeScale = 0;
    bool fullSample = false;
    int lastPcrPid = 101;
    int pcrScale = 0;
};

struct SettingsRead {
    SettingsValues values;
    // Keys whose value is there but is no number (or no date): each keeps its default.
    std::vector<std::string> unusable;
    // Addresses and ports not taken as they stand, as the editors name
    // them: "portCom 70000 taken as 4464".
    std::vector<std::string> corrections;
};

// Reads every key; a missing or empty value gives its default, a value out of
// its control's range is brought into it as the program always has.
SettingsRead ReadSettings(const IniFile& ini);

// Writes the keys in the program's order in one replacement of the file;
// "portCom", "portTS", the address list and every other section and line stay
// as they are. Control characters never reach a value. False when the file
// could not be written.
bool WriteSettings(IniFile& ini, const SettingsValues& s, const DateParts& now);

// An IPv4 text as the program keeps it: the first three octets clamped, each
// followed by a dot, then the decimal last octet.
std::string NormalisedIp(const std::string& text);
// The last octet of an address text, as NormalisedIp reads it.
int LastOctet(const std::string& text);

// Status line texts of a load.
std::string savedAtText(const DateParts& t);
std::string unusableText(const std::string& fileName, const std::vector<std::string>& keys);
