/*
 * Checks IniFile as reader and editor of Windows-style profile files: each test writes a file into
 * a TempDir, opens it and checks either what reads return or the exact bytes left on disk. Reads
 * match section and key names case-insensitively after trimming, take the first matching key,
 * strip one pair of matching quotes and otherwise return the given default. Writes change only the
 * affected line, put a new key behind the last line of the first matching section and a new
 * section at the end, and save on each call unless beginUpdate opened a batch, which endUpdate
 * saves once. Writes whose names would read back differently are refused, leaving the file
 * unchanged.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "platform/IniFile.h"

using testutil::TempDir;

namespace {

// A file as a Windows program and Notepad leave them: CRLF,
// comments, quotes, mixed case, a duplicate section and a duplicate key.
const char* kWindowsFile = "; RQ-6203 settings\r\n"
                           "[Project]\r\n"
                           "Name = \"Main Studio\" \r\n"
                           "Empty=\r\n"
                           "Quoted=''\r\n"
                           "Single='one' \r\n"
                           "Half=\"open\r\n"
                           "\r\n"
                           "[IP Address]\r\n"
                           "IP=192.168.1.101\r\n"
                           "portCom=64947\r\n"
                           "Hex=0x1F\r\n"
                           "Dollar=$10\r\n"
                           "Bad=12abc\r\n"
                           "Neg=-5\r\n"
                           "Big=99999999999\r\n"
                           "ip=10.0.0.1\r\n"
                           "[ip address]\r\n"
                           "Later=1\r\n"
                           "IP=172.16.0.1\r\n";

} // namespace

TEST(IniFile, ReadsWindowsProfileFiles)
{
    TempDir dir;
    testutil::writeFile(dir.file("a.ini"), kWindowsFile);
    IniFile ini(dir.file("a.ini"));
    struct Case {
        const char *section, *key, *def, *want;
    } cases[] = {
        {"Project", "Name", "x", "Main Studio"}, // blanks and one pair of quotes trimmed
        {"PROJECT", "name", "x", "Main Studio"}, // case-insensitive
        {"Project", "Empty", "x", ""},           // an empty value is a value
        {"Project", "Quoted", "x", ""},
        {"Project", "Single", "x", "one"},
        {"Project", "Half", "x", "\"open"},           // unmatched quote kept
        {"Project", "Missing", "dflt", "dflt"},       // missing key
        {"Nowhere", "Name", "dflt", "dflt"},          // missing section
        {"IP Address", "IP", "x", "192.168.1.101"},   // first match wins
        {"ip address", "Later", "x", "1"},            // keys of a duplicate section are found
        {" IP Address ", " portCom ", "x", "64947"},  // names are trimmed
    };
    // readString returns def only when the section or key is absent; an empty value comes back as
    // an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;

    struct IntCase {
        const char* key;
        int def, want;
    } ints[] = {{"portCom", 1, 64947}, {"Hex", 1, 31},  {"Dollar", 1, 16}, {"Bad", 7, 7},
                {"Neg", 1, -5},        {"Big", 3, 3},   {"Missing", 9, 9}, {"IP", 4, 4}};
    // Decimal, 0x and $ hex and a minus sign are taken; a trailing non-digit, a value beyond int
    // such as 99999999999, or a dotted address like IP's first value gives the default.
    for (const auto& c : ints)
        EXPECT_EQ(ini.readInteger("IP Address", c.key, c.def), c.want) << c.key;
    // An empty value is a string but not an integer, so the default 12 comes back.
    EXPECT_EQ(ini.readInteger("Project", "Empty", 12), 12);
    // A value of 1 reads as true; a missing key gives the default.
    EXPECT_TRUE(ini.readBool("ip address", "Later", false));
    EXPECT_FALSE(ini.readBool("IP Address", "Missing", false));
    EXPECT_TRUE(ini.sectionExists("project"));
    EXPECT_FALSE(ini.sectionExists("Settings"));
    // Key names come back in file order and as spelled in the file.
    EXPECT_EQ(ini.readSection("Project"), (std::vector<std::string>{"Name", "Empty", "Quoted", "Single", "Half"}));
}

TEST(IniFile, ReadsLfFilesAndLatin1)
{
    TempDir dir;
    testutil::writeFile(dir.file("b.ini"), "[Device Name]\nKX-6203=Analyzer \xE9t\xE9\n[Empty]\n");
    IniFile ini(dir.file("b.ini"));
    // LF alone ends lines like CRLF, and bytes above 0x7F pass through unchanged.
    EXPECT_EQ(ini.readString("Device Name", "KX-6203", ""), "Analyzer \xE9t\xE9");
    // A header with no keys after it still counts as a section.
    EXPECT_TRUE(ini.sectionExists("Empty"));
}

TEST(IniFile, WritesInPlaceKeepingEveryOtherLine)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    testutil::writeFile(path, kWindowsFile);
    {
        IniFile ini(path);
        // The first of IP and ip in the first [IP Address] is rewritten in place, keeping its key
        // spelling; the IP of the later [ip address] is untouched.
        ASSERT_TRUE(ini.writeString("ip ADDRESS", "ip", "10.1.2.3"));     // updates the first match in place
        // Count lands after Half, the section's last key, ahead of the blank line.
        ASSERT_TRUE(ini.writeInteger("Project", "Count", 5));              // new key at the end of its section
        // The embedded NUL ends the C string, so only A CR LF B reaches the write, and CR and LF
        // each become a blank, giving A  B; the new section follows a blank line at the end.
        ASSERT_TRUE(ini.writeString("Settings", "Mode", "A\r\nB\0C"));     // new section; CR/LF never break lines
        // A true bool is written as 1.
        ASSERT_TRUE(ini.writeBool("Settings", "Auto Query", true));
    }
    const std::string text = testutil::readFile(path);
    const std::string want = "; RQ-6203 settings\r\n"
                             "[Project]\r\n"
                             "Name = \"Main Studio\" \r\n"
                             "Empty=\r\n"
                             "Quoted=''\r\n"
                             "Single='one' \r\n"
                             "Half=\"open\r\n"
                             "Count=5\r\n"
                             "\r\n"
                             "[IP Address]\r\n"
                             "IP=10.1.2.3\r\n"
                             "portCom=64947\r\n"
                             "Hex=0x1F\r\n"
                             "Dollar=$10\r\n"
                             "Bad=12abc\r\n"
                             "Neg=-5\r\n"
                             "Big=99999999999\r\n"
                             "ip=10.0.0.1\r\n"
                             "[ip address]\r\n"
                             "Later=1\r\n"
                             "IP=172.16.0.1\r\n"
                             "\r\n"
                             "[Settings]\r\n"
                             "Mode=A  B\r\n"
                             "Auto Query=1\r\n";
    EXPECT_EQ(text, want);
    IniFile again(path);
    EXPECT_EQ(again.readString("Settings", "Mode", ""), "A  B");
    EXPECT_EQ(again.readInteger("Project", "Count", 0), 5);
}

TEST(IniFile, MissingFileReadsDefaultsAndWriteCreatesIt)
{
    TempDir dir;
    const std::string path = dir.file("new.ini");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "B", "d"), "d");
    ASSERT_TRUE(ini.writeString("A", "B", "v"));
    // A created file begins with its section header, no blank line ahead, in CRLF.
    EXPECT_EQ(testutil::readFile(path), "[A]\r\nB=v\r\n");
    IniFile inMissingFolder(dir.file("no/such/folder.ini"));
    // A file that cannot be created makes the write fail.
    EXPECT_FALSE(inMissingFolder.writeString("A", "B", "v"));
    std::filesystem::create_symlink("/proc/self/mem", dir.file("mem.ini"));
    IniFile unreadableIsNeverReplaced(dir.file("mem.ini"));
    // The link target cannot be read as a profile, so the object is not ok and writeString refuses
    // to replace it.
    EXPECT_FALSE(unreadableIsNeverReplaced.writeString("A", "B", "v") || unreadableIsNeverReplaced.ok());
}

TEST(IniFile, DeleteKeyAndEraseSection)
{
    TempDir dir;
    const std::string path = dir.file("c.ini");
    testutil::writeFile(path, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    IniFile ini(path);
    // Names match case-insensitively; erasing a section removes its header and every key under it.
    ASSERT_TRUE(ini.deleteKey("a", "X"));
    ASSERT_TRUE(ini.eraseSection("b"));
    EXPECT_EQ(testutil::readFile(path), "[A]\r\ny=2\r\n");
}

// Reads after writes see the file as it now stands: keys of a later section
// of the same name, lines moved by an insert, sections gone.
TEST(IniFile, ReadsFollowEveryWrite)
{
    TempDir dir;
    const std::string path = dir.file("d.ini");
    testutil::writeFile(path, "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[a]\r\nK=3\r\nm=4\r\n");
    IniFile ini(path);
    // Keys of the later [a] join A's list, and K is not listed again since k already names it.
    EXPECT_EQ(ini.readSection("a"), (std::vector<std::string>{"k", "m"}));
    ASSERT_TRUE(ini.deleteKey("A", "k"));
    ASSERT_TRUE(ini.writeString("B", "n", "5"));
    struct Case {
        const char *section, *key, *want;
    } cases[] = {{"A", "k", "3"}, {"a", "M", "4"}, {"B", "n", "5"}, {"B", "k", "2"}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "-"), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(ini.readSection("A"), (std::vector<std::string>{"K", "m"}));
    ASSERT_TRUE(ini.eraseSection("b"));
    EXPECT_FALSE(ini.sectionExists("B"));
    EXPECT_EQ(ini.readString("B", "k", "-"), "-");
    EXPECT_EQ(ini.readString("A", "m", "-"), "4");
    ASSERT_TRUE(ini.writeString("A", "new", "6")); // behind the first [A] section's last line
    // The first [A] is empty, so its last line is the header and new=6 follows it directly.
    EXPECT_EQ(testutil::readFile(path), "[A]\r\nnew=6\r\n[a]\r\nK=3\r\nm=4\r\n");
    EXPECT_EQ(ini.readSection("A"), (std::vector<std::string>{"new", "K", "m"}));
    EXPECT_EQ(ini.readString("A", "m", "-"), "4");
}

// A name that would not read back as written would change other keys of the
// file: the write is refused and the file stays as it was.
TEST(IniFile, WritesRefuseNamesThatWouldNotReadBack)
{
    // The line [x=1 has no closing bracket, so it reads as key [x with value 1 in section A, which
    // every case checks stays so.
    const std::string text = "[A]\r\nk=1\r\n[x=1\r\n";
    struct Case {
        const char *name, *section, *key, *value;
        bool taken;
    } cases[] = {
        {"plain", "A", "n", "2", true},
        {"odd but readable names", "[B", "k]", "2", true},
        {"key holding =", "A", "k=v", "2", false},
        {"key read as a comment", "A", " ;k", "2", false},
        {"key read as a section", "A", "[B]", "2", false},
        {"key line turned into a section", "A", "[x", "]", false},
        {"blank key", "A", " ", "2", false},
        {"key with a line break", "A", "a\nb", "2", false},
        {"section holding ]", "B]C", "k", "2", false},
        {"section with a line break", "B\r\nC", "k", "2", false},
    };
    // Section [B and key k] read back as written, so that write is taken; a key holding =, read as
    // a comment or section, blank or holding a line break, and a section holding ] or a line break
    // would not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("f.ini");
        testutil::writeFile(path, text);
        IniFile ini(path);
        EXPECT_EQ(ini.writeString(c.section, c.key, c.value), c.taken);
        const IniFile again(path);
        EXPECT_EQ(again.readString("A", "k", "-"), "1");
        EXPECT_EQ(again.readString("A", "[x", "-"), "1");
        if (c.taken)
            EXPECT_EQ(again.readString(c.section, c.key, "-"), c.value);
        else
            EXPECT_EQ(testutil::readFile(path), text);
    }
}

// Bytes given directly read as the same bytes from a file, and a write
// puts the whole text in the named file.
TEST(IniFile, ReadsFromBytes)
{
    TempDir dir;
    const std::string text(kWindowsFile);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    testutil::writeFile(dir.file("a.ini"), text);
    IniFile fromFile(dir.file("a.ini"));
    // Built from bytes with a path that does not exist yet; its reads must equal those of the same
    // text read from a.ini.
    IniFile fromBytes(dir.file("b.ini"), bytes);
    for (const char* section : {"Project", "IP Address", "ip address", "Nowhere"}) {
        EXPECT_EQ(fromBytes.readSection(section), fromFile.readSection(section)) << section;
        for (const auto& key : fromFile.readSection(section))
            EXPECT_EQ(fromBytes.readString(section, key, "-"), fromFile.readString(section, key, "-")) << key;
    }
    // The write saves the whole text, every section included, into b.ini.
    ASSERT_TRUE(fromBytes.writeString("Project", "Name", "x"));
    EXPECT_EQ(IniFile(dir.file("b.ini")).readSection("IP Address"), fromFile.readSection("IP Address"));
    // An empty path with no bytes reads defaults.
    EXPECT_EQ(IniFile("", std::vector<uint8_t>{}).readString("A", "B", "d"), "d");
}

// Writes inside a batch leave the file alone until the batch ends; the end
// replaces it once with every write in file order, or says it could not.
TEST(IniFile, BatchSavesOnceAtItsEnd)
{
    TempDir dir;
    const std::string path = dir.file("e.ini");
    testutil::writeFile(path, "[A]\r\nk=1\r\n");
    IniFile ini(path);
    // Until endUpdate, writes only change the text held in memory, which reads already see.
    ini.beginUpdate();
    EXPECT_TRUE(ini.writeString("A", "k", "2"));
    EXPECT_TRUE(ini.writeInteger("B", "n", 3));
    EXPECT_TRUE(ini.deleteKey("A", "k"));
    EXPECT_TRUE(ini.writeString("A", "m", "4"));
    EXPECT_EQ(testutil::readFile(path), "[A]\r\nk=1\r\n");
    EXPECT_EQ(ini.readString("B", "n", "-"), "3");
    EXPECT_TRUE(ini.endUpdate());
    // Deleting k and writing m leave [A] with m=4 alone, and the new [B] follows a blank line.
    EXPECT_EQ(testutil::readFile(path), "[A]\r\nm=4\r\n\r\n[B]\r\nn=3\r\n");
    ASSERT_TRUE(ini.writeString("A", "m", "5")); // after the batch every write saves again
    EXPECT_EQ(testutil::readFile(path), "[A]\r\nm=5\r\n\r\n[B]\r\nn=3\r\n");

    IniFile inMissingFolder(dir.file("no/such/folder.ini"));
    inMissingFolder.beginUpdate();
    EXPECT_TRUE(inMissingFolder.writeString("A", "B", "v"));
    // Each write in the batch returns true; the failure to create the file shows only in
    // endUpdate's result.
    EXPECT_FALSE(inMissingFolder.endUpdate());
}
