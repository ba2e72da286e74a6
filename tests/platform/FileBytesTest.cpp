// Files of any kind and size: only regular files are read, never beyond their
// format's size; a file is replaced only where it may be written, keeping its mode.

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestUtil.h"
#include "platform/FileBytes.h"

namespace fs = std::filesystem;

TEST(FileBytes, ReadsOnlyRegularFilesUpToTheirFormatsSize)
{
    testutil::TempDir dir;
    const std::string fifo = dir.file("fifo"), big = dir.file("big"), small = dir.file("small"), empty = dir.file("empty");
    testutil::writeFile(empty, "");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testutil::writeFile(small, "0123456789");
    testutil::writeFile(big, "x");
    fs::resize_file(fs::path(big), 200u << 20); // sparse: nothing is written
    struct Case {
        const char* name;
        std::string path;
        uint64_t max;
        bool head;
        FileRead want;
        long bytes; // -1: some
    } cases[] = {
        {"fifo", fifo, 100, false, FileRead::Failed, 0},
        {"device", "/dev/zero", 100, true, FileRead::Failed, 0},
        {"folder", dir.path().string(), 100, false, FileRead::Failed, 0},
        {"missing", dir.file("none"), 100, false, FileRead::Missing, 0},
        {"null device", "/dev/null", 100, false, FileRead::Failed, 0},
        {"empty", empty, 100, false, FileRead::Read, 0},
        {"exactly the size", small, 10, false, FileRead::Read, 10},
        {"one byte longer", small, 9, false, FileRead::TooLarge, 0},
        {"head of a longer file", small, 4, true, FileRead::Read, 4},
        {"200 MB", big, 8u << 20, false, FileRead::TooLarge, 0},
        {"no size given", "/proc/self/status", 1u << 20, false, FileRead::Read, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes{1};
        const FileRead r = c.head ? readFileHead(c.path, bytes, c.max) : readFileBytes(c.path, bytes, c.max);
        EXPECT_EQ(r, c.want);
        if (c.bytes < 0)
            EXPECT_GT(bytes.size(), 10u);
        else
            EXPECT_EQ(bytes.size(), static_cast<size_t>(c.bytes));
    }
}

TEST(FileBytes, ReplacesOnlyWritableFilesAndKeepsTheirMode)
{
    testutil::TempDir dir;
    const std::vector<uint8_t> text{'n', 'e', 'w'};
    struct Case {
        const char* name;
        int mode; // -1: no file there
        FileWrite want;
        int modeAfter;
        const char* content;
    } cases[] = {
        {"read-only", 0444, FileWrite::ReadOnly, 0444, "old"},
        {"group writable", 0664, FileWrite::Written, 0664, "new"},
        {"owner only", 0600, FileWrite::Written, 0600, "new"},
        {"new file", -1, FileWrite::Written, 0666 & ~0022, "new"},
    };
    const mode_t mask = ::umask(0022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(c.name);
        if (c.mode >= 0) {
            testutil::writeFile(file, "old");
            ::chmod(file.c_str(), static_cast<mode_t>(c.mode));
        }
        EXPECT_EQ(replaceFile(file, text), c.want);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.modeAfter);
        EXPECT_EQ(testutil::readFile(file), c.content);
    }
    EXPECT_EQ(replaceFile(dir.path().string(), text), FileWrite::ReadOnly); // a folder
    ::umask(mask);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 4); // no temporary left
}
