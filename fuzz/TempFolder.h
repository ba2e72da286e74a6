#pragma once
// A folder of its own for the files a harness writes and loads, made once per
// run and removed at its end. It lies in memory where the machine has a
// memory file system: a harness replaces its file at every input. A run that
// ends on its time limit skips the removal, so run.sh gives the harnesses a
// folder of its own (RQ_FUZZ_TMP) that it removes itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline const std::string& harnessFolder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("RQ_FUZZ_TMP");
        if (!base)
            base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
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

// Writes a harness input as the file a user would give the program.
inline bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
