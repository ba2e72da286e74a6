// Time to read a settings file of 40 000 keys: the load, a read of every
// key, the key list of its section, and the device names read from it.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "device/Routines.h"
#include "platform/IniFile.h"

int main()
{
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    constexpr int kKeys = 40000;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ini_read_" + std::to_string(::getpid()) + ".ini")).string();
    {
        // The file uses CRLF line endings and one [Device Name] section holding keys KX-0 to
        // KX-39999.
        std::ofstream out(path, std::ios::binary);
        out << "[Project]\r\nProject Name=Bench\r\n[Device Name]\r\n";
        for (int i = 0; i < kKeys; ++i)
            out << "KX-" << i << "=Device " << i << "\r\n";
    }

    auto t0 = Clock::now();
    IniFile ini(path);
    const double loadMs = ms(t0);
    t0 = Clock::now();
    size_t found = 0;
    // These lookups use lower-case section and key names, while the file has "Device Name" and
    // "KX-"; found reaches kKeys only if every lookup matches despite the different case.
    for (int i = 0; i < kKeys; ++i)
        found += ini.readString("device name", "kx-" + std::to_string(i), "").size() > 0 ? 1 : 0;
    const double readMs = ms(t0);
    t0 = Clock::now();
    const size_t listed = ini.readSection("Device Name").size();
    const double sectionMs = ms(t0);
    t0 = Clock::now();
    // DeviceNames reads the file itself inside the timed span, so namesMs includes that load as
    // well as the lookup of the last key.
    const DeviceNames names(path);
    const std::string last = names.nameOf(kKeys - 1);
    const double namesMs = ms(t0);
    // The file name carries the process id, so parallel runs never share a file.
    std::filesystem::remove(path);

    std::printf("%d keys: load %.1f ms, every key read %.1f ms (%zu found), key list %.1f ms (%zu keys), "
                "device names %.1f ms (%s)\n",
                kKeys, loadMs, readMs, found, sectionMs, listed, namesMs, last.c_str());
    // There is no goal here; the exit code is always 0.
    return 0;
}
