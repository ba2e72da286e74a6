// A file is replaced only where it may be written, keeping its mode, and
// nothing of the replace is left beside it. (What loaders refuse is tried
// through the window, over every loader.)

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestUtil.h"
#include "platform/FileBytes.h"

namespace fs = std::filesystem;

TEST(FileBytes, ReplacesOnlyWritableFilesAndKeepsTheirMode)
{
    testutil::TempDir dir;
    const mode_t mask = ::umask(0022);
    // mode -1: no file there, made with what the umask gives.
    const struct { int mode; FileWrite want; int after; const char* content; } cases[] = {
        {0444, FileWrite::ReadOnly, 0444, "old"}, {0664, FileWrite::Written, 0664, "new"},
        {0600, FileWrite::Written, 0600, "new"}, {-1, FileWrite::Written, 0644, "new"}};
    for (const auto& c : cases) {
        const std::string file = dir.file(std::to_string(c.mode));
        if (c.mode >= 0) {
            testutil::writeFile(file, "old");
            ::chmod(file.c_str(), static_cast<mode_t>(c.mode));
        }
        EXPECT_EQ(replaceFile(file, std::vector<uint8_t>{'n', 'e', 'w'}), c.want) << c.mode;
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u, static_cast<mode_t>(c.after)) << c.mode;
        EXPECT_EQ(testutil::readFile(file), c.content) << c.mode;
    }
    ::umask(mask);
    EXPECT_EQ(replaceFile(dir.path().string(), {}), FileWrite::ReadOnly); // a folder
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 4); // no temporary left
}
