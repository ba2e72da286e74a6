// The operator's settings file, any bytes: every value loads inside the
// bounds of the control it feeds, and what the program writes back it reads
// again as the same settings.
// A settings file with the address list at its longest (256 addresses, about
// 9 KB) and room for blank lines an operator's editing leaves.
// max_len: 12288
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "TempFolder.h"
#include "device/SettingsFile.h"
#include "platform/IniFile.h"

namespace {

bool inBounds(const SettingsValues& s)
{
    for (const TCollectorEntry& c : s.collectors)
        if (c.SampleSize < settings::kSampleSizeMin || c.SampleSize > settings::kSampleSizeMax ||
            c.SampleSize % 4 != 0 || c.PID < -1 || c.PID > 8191 || c.Channel < 1 || c.Channel > 64 || c.Mode < 0 ||
            c.Mode > 3)
            return false;
    return s.selectedChannel >= 1 && s.selectedChannel <= 64 && s.arpTime >= 0 && s.arpTime <= 255 &&
           s.igmpTime >= 0 && s.igmpTime <= 255 && s.samplingTime <= settings::kSamplingTimeMax && s.span >= 0 &&
           s.span <= settings::kSpanMax && s.packetCutting >= 0 && s.packetCutting <= settings::kPacketCuttingMax &&
           s.selectedRingBuffer >= 1 && s.selectedRingBuffer <= 4 && s.pcrScale >= 0 &&
           s.pcrScale <= settings::kPcrScaleMax && s.pcrModeScale >= -1 && s.pcrModeScale <= 3 &&
           static_cast<int>(s.addressList.size()) <= settings::kMaxAddressItems;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SettingsRead read = ReadSettings(IniFile("", std::span<const uint8_t>(data, size)));
    const SettingsValues& s = read.values;
    if (!inBounds(s))
        __builtin_trap();

    // Written over the same file, the values read back as they were.
    const std::string file = harnessFolder() + "/settings.ini";
    if (!writeFile(file, data, size))
        return 0;
    IniFile ini(file);
    if (!ini.ok() || !WriteSettings(ini, s, DateParts{2026, 12, 9, 14, 5, 9, 0}))
        return 0;
    const SettingsValues back = ReadSettings(IniFile(file)).values;
    if (back.projectName != s.projectName || back.channelMask != s.channelMask ||
        back.selectedChannel != s.selectedChannel || back.userDefinedIp != s.userDefinedIp ||
        back.samplingTime != s.samplingTime || back.pcrScale != s.pcrScale || back.lastPcrPid != s.lastPcrPid ||
        back.collectors[3].PID != s.collectors[3].PID || back.portCom != s.portCom)
        __builtin_trap();
    std::remove(file.c_str());
    return 0;
}
