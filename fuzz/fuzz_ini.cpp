// Settings files: any bytes, read as the program reads them.
// The largest settings file the program reads: the alarm settings with every
// input's limits.
// max_len: 19126
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No path: the file is only read.
    const IniFile ini("", std::span<const uint8_t>(data, size));
    for (const char* section : {"Project", "IP Address", "Device Name", ""}) {
        // Every key a section lists is found again under its own name.
        for (const std::string& key : ini.readSection(section)) {
            if (!key.empty() && !ini.valueExists(section, key))
                __builtin_trap();
            ini.readString(section, key, "");
            ini.readInteger(section, key, 0);
        }
        ini.sectionExists(section);
    }
    int value = 0;
    IniFile::parseInteger(std::string(reinterpret_cast<const char*>(data), size < 24 ? size : 24), value);
    return 0;
}
