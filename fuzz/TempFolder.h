#pragma once
// A folder of its own for the files a harness writes and loads, made once per
// run and removed at its end. It lies in memory where the machine has a
// memory file system: a harness replaces its file at every input. A run that
// ends on its time limit skips the removal, so run.sh gives the harnesses a
// folder of its own (RQ_FUZZ_TMP) that it removes itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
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

// Makes the file at `path` hold the given bytes, writing only the blocks that
// differ from what the last call wrote there: the inputs of a harness of
// 8 MB files differ in a few bytes, and writing the whole file took much of
// each run. The harness alone writes the file.
inline bool rewriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    constexpr size_t kBlock = 65536;
    static std::string lastPath; // empty while the file's bytes are not known
    static std::vector<uint8_t> last; // the file's bytes as the last call left it
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const size_t known = path == lastPath ? std::min(last.size(), size) : 0;
    lastPath.clear();
    last.resize(size);
    bool ok = true;
    for (size_t at = 0; ok && at < size; at += kBlock) {
        const size_t n = std::min(kBlock, size - at);
        if (at + n <= known && std::memcmp(data + at, last.data() + at, n) == 0)
            continue;
        for (size_t done = 0; ok && done < n;) {
            const ssize_t put = ::pwrite(fd, data + at + done, n - done, static_cast<off_t>(at + done));
            ok = put > 0;
            done += ok ? static_cast<size_t>(put) : 0;
        }
        std::memcpy(last.data() + at, data + at, n);
    }
    ok = ok && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        lastPath = path;
    return ok;
}
