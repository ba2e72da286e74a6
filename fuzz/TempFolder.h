#pragma once
// A folder of its own for the files a harness writes and loads, made once per
// run and removed at its end. It lies in memory where the machine has a
// memory file system: a harness replaces its file at every input.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline const std::string& harnessFolder()
{
    static const std::string folder = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        std::string name = std::string(base ? base : "/tmp") + "/rq_fuzz_XXXXXX";
        if (!mkdtemp(name.data()))
            std::abort();
        return name;
    }();
    static const int removed = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    (void)removed;
    return folder;
}
