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
