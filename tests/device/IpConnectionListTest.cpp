/*
 * Exercises the IP connection list, a table of 64 entries of 16 bytes. The table is saved to and
 * loaded from an INI-style file, printed as text rows and compiled back from them, then cleaned of
 * duplicates. It is also packed into a download frame and compared with a table read back from the
 * device. Local helpers build entries byte for byte, so each expectation is a whole entry. Inputs
 * 61..64 are handled apart: their port follows from the input number, and compiling also forces
 * their address to 0 and their type to 3.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestUtil.h"
#include "device/Frames.h"
#include "device/IpConnectionList.h"
#include "device/KXmainR.h"

using testutil::TempDir;

namespace {

struct Entry {
    int input;
    uint32_t address;
    int port;
    uint8_t type;
    const char* comment;
};

Bytes entryBytes(const Entry& e)
{
    // An entry is four address bytes and two port bytes, most significant first, a zero byte, the
    // type byte and eight comment characters. resize pads a short comment with blanks and cuts a
    // long one.
    Bytes b = {static_cast<uint8_t>(e.address >> 24), static_cast<uint8_t>(e.address >> 16),
               static_cast<uint8_t>(e.address >> 8),  static_cast<uint8_t>(e.address),
               static_cast<uint8_t>(e.port >> 8),     static_cast<uint8_t>(e.port),
               0,                                     e.type};
    std::string c(e.comment);
    c.resize(8, ' ');
    b.insert(b.end(), c.begin(), c.end());
    return b;
}

Bytes entryOf(const IpConnTable& t, int input)
{
    return Bytes(t.begin() + (input - 1) * 16, t.begin() + input * 16);
}

void put(IpConnTable& t, const Entry& e)
{
    const Bytes b = entryBytes(e);
    std::copy(b.begin(), b.end(), t.begin() + (e.input - 1) * 16);
}

// A list as compiling leaves it: IP inputs cleared, ASI inputs 1..4.
IpConnTable cleanTable(std::initializer_list<Entry> entries)
{
    IpConnTable t{};
    for (int n = 1; n <= 64; ++n)
        put(t, {n, 0, n > 60 ? n - 60 : 0, static_cast<uint8_t>(n > 60 ? 3 : 0), ""});
    for (const auto& e : entries)
        put(t, e);
    return t;
}

constexpr uint32_t ip(int a, int b, int c, int d)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
           static_cast<uint32_t>(d);
}

// Width functions handed to the printer, six or nine pixels per character or none at all. The
// compiled result must not depend on which one is used.
int px6(const std::string& s) { return 6 * static_cast<int>(s.size()); }
int px9(const std::string& s) { return 9 * static_cast<int>(s.size()); }
int px0(const std::string&) { return 0; }

// A read-only printout is 6 heading lines, 64 rows and a closing blank line, 71 lines in all, so
// input n is at index n + 5.
std::vector<std::string> printed(const IpConnTable& t) { return PrintIPConnectionList(t, true, px6); }

} // namespace

TEST(IpConnectionList, SavedFileLoadsBackAndSavesByteIdentical)
{
    TempDir dir;
    IpConnTable table = cleanTable({{1, ip(239, 1, 2, 3), 1234, 1, "Studio A"},
                                    {2, ip(10, 0, 0, 1), 65535, 2, "x"},
                                    {3, ip(255, 255, 255, 255), 0, 3, ""},
                                    {4, ip(239, 1, 2, 4), 1234, 1, " Sport"},
                                    {5, ip(239, 1, 2, 5), 1234, 1, "'Quote'"},
                                    {6, ip(239, 1, 2, 6), 1234, 1, "A B"},
                                    {62, ip(1, 2, 3, 4), 2, 0, "ASI in"}});
    // Input 6's comment "A B" has its blank at byte 9. The zero put there is saved and loaded back
    // as a blank, so the table is set back to a blank before it is compared.
    table[5 * 16 + 9] = 0; // a NUL in a comment read from the device is a blank, as the list shows it
    const DateParts at{2026, 12, 9, 14, 5, 9, 0};
    const std::string a = dir.file("a.ini"), b = dir.file("b.ini");
    // The file already holds other content; the saved text must begin with the project head, so
    // saving replaces the file.
    testutil::writeFile(a, "[Old]\r\nkey=1\r\n");
    const ListFileResult saved = SaveIPConnectionList(a, table, at);
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.status, "IP Connection List saved as:  " + a);
    const std::string text = testutil::readFile(a);
    const std::string head = "[Project]\r\nProject Name=IP Connection List\r\nDate=2026-12-09 14:05:09\r\n"
                             "Type - Disabled=0\r\nType - Multicast=1\r\nType - Unicast=2\r\nType - ASI=3\r\n"
                             "\r\n[IP Connection List]\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("IP Address-1=239.1.2.3\r\nPort Number-1=1234\r\nStream Type-1=1\r\nComment-1=Studio A\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Comment-4=\" Sport  \"\r\n"), std::string::npos); // leading blanks kept by quotes

    IpConnTable loaded{};
    const ListFileResult load = LoadIPConnectionList(a, loaded);
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.status, "Load IP Connection List from   " + a);
    table[5 * 16 + 9] = ' ';
    EXPECT_EQ(loaded, table);
    ASSERT_TRUE(SaveIPConnectionList(b, loaded, at).ok);
    // Saving what was loaded must give the first file byte for byte, quoting and padding included.
    EXPECT_EQ(testutil::readFile(b), text);
}

TEST(IpConnectionList, LoadMakesDamagedEntriesSound)
{
    TempDir dir;
    const std::string file = dir.file("damaged.ini");
    testutil::writeFile(file, "[Project]\r\nProject Name=IP Connection List\r\n"
                              "[IP Connection List]\r\n"
                              "IP Address-1=300.1.2.3\r\nPort Number-1=70000\r\nStream Type-1=1\r\n"
                              "Comment-1=A\x01\x1F" "B\r\n"
                              "IP Address-2=10.0.0.2\r\nPort Number-2=-1\r\nStream Type-2=-1\r\n"
                              "Comment-2=Twelve chars\r\n"
                              "IP Address-3=10.0.0.3\r\nPort Number-3=5000\r\nStream Type-3=7\r\n"
                              "Port Number-4=99999999999\r\nPort Number-5=0x10\r\n"
                              "IP Address-62=10.0.0.62\r\nPort Number-62=5000\r\nStream Type-62=2\r\n");
    IpConnTable t{};
    const ListFileResult damaged = LoadIPConnectionList(file, t);
    // Damaged values are repaired, not refused. An octet above 255 becomes 255; port 70000 gives
    // 70000 - 65536 = 4464, -1 gives 65535 and 99999999999 gives 0; an unknown type becomes
    // Disabled. Input 62 takes its port from its number, so 5000 becomes 2.
    ASSERT_TRUE(damaged.ok);
    // Each value not taken as it stands is named, input by input.
    EXPECT_EQ(damaged.corrections, (std::vector<std::string>{
        "Input 1: IP Address 300.1.2.3 taken as 255.1.2.3, Port 70000 taken as 4464",
        "Input 2: Port -1 taken as 65535, Type -1 taken as Disabled", "Input 3: Type 7 taken as Disabled",
        "Input 4: Port 99999999999 taken as 0", "Input 62: Port 5000 taken as 2"}));
    // Control bytes 0x01 and 0x1F become blanks, a twelve-character comment keeps eight, and input
    // 4, given only a port, ends with address, port and type 0.
    const Entry want[] = {
        {1, ip(255, 1, 2, 3), 4464, 1, "A  B"}, {2, ip(10, 0, 0, 2), 65535, 0, "Twelve c"},
        {3, ip(10, 0, 0, 3), 5000, 0, ""},      {4, 0, 0, 0, ""},
        {62, ip(10, 0, 0, 62), 2, 2, ""},       {64, 0, 4, 0, ""},
    };
    for (const auto& e : want)
        EXPECT_EQ(entryOf(t, e.input), entryBytes(e)) << "input " << e.input;

    IpConnTable missing{};
    missing.fill(0xEE);
    // A file that does not exist still loads: inputs 61..64 are reset to port n - 60 and type 0,
    // and all other fields are cleared, with blank comments.
    EXPECT_TRUE(LoadIPConnectionList(dir.file("none.ini"), missing).ok);
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(entryOf(missing, n), entryBytes({n, 0, n > 60 ? n - 60 : 0, 0, ""})) << n;

    // A refused file keeps the list; one key of an input makes a list ("": the folder).
    const std::string noEntry = "No IP Connection List entry in   ", loaded = "Load IP Connection List from   ";
    const std::tuple<std::string, std::string, std::string> files[] = {{"", "", "Cannot open:   "}, {"empty", "", noEntry},
        {"binary", "\x7F" "ELF\x02\x01\xFF\r\n[IP Connection List]\r\nIP Address=1\r\n", noEntry},
        {"input 65", "[IP Connection List]\r\nIP Address-65=1.2.3.4\r\n", noEntry},
        {"one key", "[ip connection list]\r\ncomment-64=x", loaded}};
    for (const auto& [name, content, status] : files) {
        // The unnamed case points at the folder itself, which cannot be opened as a list file.
        const std::string file = name.empty() ? dir.path().string() : dir.file(name);
        if (!name.empty())
            testutil::writeFile(file, content);
        IpConnTable kept{};
        kept.fill(0xEE);
        EXPECT_EQ(LoadIPConnectionList(file, kept).status, status + file);
        // A refused file leaves the 0xEE fill; the lowercase section and key file, with one key
        // for input 64, replaces the list.
        EXPECT_EQ(kept[0] == 0xEE, status != loaded) << name;
    }

    const std::string nowhere = dir.file("no/such/folder/list.ini");
    const ListFileResult unwritable = SaveIPConnectionList(nowhere, t, DateParts{});
    EXPECT_FALSE(unwritable.ok);
    EXPECT_EQ(unwritable.status, "Cannot write  " + nowhere + "  file !");
}

// Whatever the font, the printed list compiles back to the list itself,
// except the entries that cleaning takes out.
TEST(IpConnectionList, PrintedListCompilesBackToTheCleanedList)
{
    const IpConnTable table = cleanTable({
        {1, ip(239, 1, 2, 3), 5000, 1, "Studio A"},
        {2, ip(192, 168, 1, 10), 5000, 2, "Long>adr"},     // address wider than its column
        {3, ip(192, 168, 100, 200), 65535, 1, ""},         // address and port both overflow
        {4, ip(239, 1, 2, 3), 5000, 2, "repeat"},          // repeats input 1
        {5, ip(10, 1, 1, 5), 4, 1, "port 4"},              // port below 5
        {6, 0, 6000, 1, "no addr"},                        // address 0
        {7, ip(10, 1, 1, 7), 6000, 0, "off"},              // kept, disabled
        {59, ip(239, 1, 2, 3), 5001, 1, "other pt"},       // same address, other port
        {60, ip(239, 1, 2, 3), 5000, 1, "last IP"},        // repeats input 1
    });
    IpConnTable want = table;
    // Inputs 4 and 60 repeat input 1's address and port, input 5's port is below 5 and input 6 has
    // address 0, so all four end empty. Input 59 differs in port and input 7 is only disabled, so
    // both stay.
    for (int n : {4, 5, 6, 60})
        put(want, {n, 0, 0, 0, ""});
    for (auto width : {px6, px9, px0}) {
        const std::vector<std::string> lines = PrintIPConnectionList(table, true, width);
        ASSERT_EQ(lines.size(), 71u);
        IpConnTable compiled{};
        ASSERT_EQ(CompileIPConnectionList(lines, compiled).outcome, CompileOutcome::Done);
        RemoveDuplicateIPConnections(compiled);
        EXPECT_EQ(compiled, want) << lines[8];
    }
    const std::vector<std::string> lines = printed(table);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{" IP Connection List", " ", " IP Connection List Status: Read Only", " ",
                                        " Input     IP Address        Port         Type      Comment",
                                        " " + std::string(80, '-')}));
    EXPECT_EQ(lines[6], " 1  239.1.2.3      5000   Multicast>Studio A");
    EXPECT_EQ(lines[6 + 60], " 61 0.0.0.0        1      ASI-1    >        ");
    EXPECT_EQ(lines[70], " ");
    // At nine pixels per character the 15-character address and the port are only one blank apart;
    // the compile loop above shows such rows still read back.
    EXPECT_EQ(IpConnectionRow(table, 3, px9), " 3  192.168.100.200 65535 Multicast>        ");
    // Without the read-only flag the printout has 67 lines instead of 71.
    EXPECT_EQ(PrintIPConnectionList(table, false, px6).size(), 67u);
    // Control bytes of a comment, C1 and DEL too, show as blanks in the list and the reports.
    IpConnTable controls = table;
    std::memcpy(controls.data() + 8, "\x80" "A\x9F\x7F\xA0\x1F" "BC", 8);
    // 0x80 and 0x9F, 0x7F and 0x1F turn into blanks in both the printed row and ipConnEntryOf,
    // while 0xA0 is kept.
    EXPECT_TRUE(IpConnectionRow(controls, 1, px6).ends_with(">" " A  \xA0 BC"));
    EXPECT_EQ(ipConnEntryOf(controls, 1).comment, " A  \xA0 BC");
}

TEST(IpConnectionList, RowsCompileByTheirCharacters)
{
    struct Case {
        const char* row;
        Entry want;
    } cases[] = {
        {" 5  10.1.2.3  1234  Multicast >Studio A", {5, ip(10, 1, 2, 3), 1234, 1, "Studio A"}},
        {" 61 10.1.2.3  5000  Unicast >cam", {61, 0, 1, 3, "cam"}},
        {" 7  10.1.2.7  0     Multicast >", {7, ip(10, 1, 2, 7), 0, 0, ""}},
        {" 8  10.1.2.8  5000  >Muster", {8, ip(10, 1, 2, 8), 5000, 0, "Muster"}},
        {" 9  10.1.2.9\t6000\tunicast\t>a\tb", {9, ip(10, 1, 2, 9), 6000, 2, "a b"}},
        {" 10 10.1.2.10 70000 Multicast >", {10, ip(10, 1, 2, 10), 0, 0, ""}},
        {" 11 300.1.2.3 5000  Multicast >", {11, ip(255, 1, 2, 3), 5000, 1, ""}},
        {" 14 192.168.100.2005000 Multicast>", {14, ip(192, 168, 100, 200), 5000, 1, ""}},
        {" 15 10.1.2.15 5000  ASI >x", {15, ip(10, 1, 2, 15), 5000, 0, "x"}},
        {" 16 10.1.2.16 5000  Disabled>d", {16, ip(10, 1, 2, 16), 5000, 0, "d"}},
        {" 17 0.0.0.0   5000  Multicast>", {17, 0, 5000, 0, ""}},
        {"  18 10.1.2.18 5000 u", {18, ip(10, 1, 2, 18), 5000, 2, ""}},
    };
    // Tabs separate the fields and a tab in the comment becomes a blank. The type may be lower
    // case or left out, which means Disabled. Port 0, a port over 65535, address 0 or ASI on an IP
    // input disable the entry. In "2005000" the fourth octet ends after three digits, giving 200
    // and port 5000. Input 61 keeps address 0, port 1 and type 3 whatever its row says.
    for (const auto& c : cases) {
        std::vector<std::string> lines = printed(cleanTable({}));
        lines[6 + 63] = c.row; // the last row: its place in the text does not decide its input
        IpConnTable t{};
        ASSERT_EQ(CompileIPConnectionList(lines, t).outcome, CompileOutcome::Done) << c.row;
        EXPECT_EQ(entryOf(t, c.want.input), entryBytes(c.want)) << c.row;
    }

    // Rows that name no input 1..64 are skipped; a later row for an input wins.
    std::vector<std::string> lines = printed(cleanTable({}));
    // Input 10's row becomes a row for input 65, which is skipped, and input 13's row becomes a
    // second row for input 12. Inputs 10 and 13 therefore stay all zero.
    lines[6 + 9] = " 65 10.1.2.3 5000 Multicast>";
    lines[6 + 12] = " 12 10.9.9.9 7000 Unicast>late";
    IpConnTable t{};
    ASSERT_EQ(CompileIPConnectionList(lines, t).outcome, CompileOutcome::Done);
    EXPECT_EQ(entryOf(t, 10), Bytes(16, 0));
    EXPECT_EQ(entryOf(t, 13), Bytes(16, 0));
    EXPECT_EQ(entryOf(t, 12), entryBytes({12, ip(10, 9, 9, 9), 7000, 2, "late"}));
}

// A typed value that compiling or cleaning changes is named: row, field, value used.
TEST(IpConnectionList, CompileNamesWhatItCorrects)
{
    const char *clamped = " 5  300.1.2.3  5000  M>", *port3 = " 6  10.1.2.3  3  U>";
    const std::string first = "Input 5: IP Address 300.1.2.3 taken as 255.1.2.3";
    struct Case { const char* name; long line; std::vector<const char*> rows; std::string want; const char* typed = nullptr; } cases[] = {
        {"clean list", 10, {}, ""},
        {"octet above 255", 10, {clamped}, first},
        {"port", 10, {" 5  10.1.2.3 70000 M>"}, "Input 5: Port 70000 taken as 0, Type Multicast taken as Disabled"},
        {"fifth address group", 10, {" 5  10.1.2.3.7  1234 M>"}, "Input 5: IP Address 10.1.2.3.7 taken as 10.1.2.3 and Port 7"},
        {"input above 64", 10, {" 99 10.1.2.3 5000 M>"}, "Line 11: Input 99, row dropped"},
        {"ASI on an IP input", 10, {" 5  10.1.2.3  5000  ASI >"}, "Input 5: Type ASI taken as Disabled"},
        {"port below 5", 11, {port3}, "Input 6: Port 3 below 5, entry cleared"},
        {"repeated", 10, {" 5  239.1.1.1 5000 U>"}, "Input 5: same IP Address and Port as input 1, entry cleared"},
        {"two fit one line", 10, {clamped, port3}, first + "; Input 6: Port 3 below 5, entry cleared"},
        {"more than fit", 10, {clamped, port3, port3}, first + "; 2 more corrections"}, // input 6 twice, then cleared
        {"minus before the port", 10, {" 5  10.1.2.3  -5 M>"}, "Input 5: Port -5 taken as 5"},
        {"letter inside the address", 10, {" 5  1a0.1.2.3  5000 M>"}, "Input 5: IP Address 1a0.1.2.3 taken as 10.1.2.3"},
        // The editor's text holds a full-width digit where Latin-1 has none.
        {"full-width digit", 10, {" 5  ?.1.2.3  5000 M>"}, "Input 5: IP Address \uFF11.1.2.3 taken as 0.1.2.3",
         " 5  \uFF11.1.2.3  5000 M>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = printed(cleanTable({{1, ip(239, 1, 1, 1), 5000, 1, ""}}));
        std::copy(c.rows.begin(), c.rows.end(), lines.begin() + c.line);
        std::vector<std::string> typed = lines;
        // The typed text differs from the compiled lines only in the full-width digit case, where
        // the message quotes the typed character while the line holds '?'.
        if (c.typed)
            typed[static_cast<size_t>(c.line)] = c.typed;
        IpConnTable t{};
        std::vector<std::string> corrections = CompileIPConnectionList(lines, t, typed).corrections;
        for (const std::string& cleared : RemoveDuplicateIPConnections(t))
            corrections.push_back(cleared);
        // Messages are joined with "; ". When not all are shown, the text ends with a count of the
        // rest, so three messages give "first; 2 more corrections".
        EXPECT_EQ(correctionsText(corrections), c.want);
    }
}

TEST(IpConnectionList, CompileRefusesTextsThatAreNoList)
{
    const std::vector<std::string> good = printed(cleanTable({{1, ip(10, 1, 1, 1), 5000, 1, ""}}));
    std::vector<std::string> crlf = good;
    for (auto& l : crlf)
        l += '\r';
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        CompileOutcome outcome;
        int rows;
    } cases[] = {
        {"CRLF", crlf, CompileOutcome::Done, 64},
        {"no lines", {}, CompileOutcome::IdentifierMissing, 0},
        {"identifier", good, CompileOutcome::IdentifierMissing, 0},
        {"69 lines", {good.begin(), good.begin() + 69}, CompileOutcome::RowCountWrong, 63},
        {"63 rows", good, CompileOutcome::RowCountWrong, 63},
        {"65 rows", good, CompileOutcome::RowCountWrong, 65},
        {"blank inside", good, CompileOutcome::RowCountWrong, 30},
    };
    cases[2].lines[0] = " IP Connection List ";
    // A whitespace-only last row leaves 63 rows, "x" after the rows makes a 65th, and a blank line
    // at index 36 stops the count at 30 rows.
    cases[4].lines[69] = " \t ";
    cases[5].lines[70] = "x";
    cases[6].lines[36] = "\r";
    for (const auto& c : cases) {
        IpConnTable t{};
        t.fill(0xEE);
        const CompileResult r = CompileIPConnectionList(c.lines, t);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.rows, c.rows) << c.name;
        // The table keeps its 0xEE fill unless compiling is Done, so a refused text changes
        // nothing.
        EXPECT_EQ(t[0] == 0xEE, c.outcome != CompileOutcome::Done) << c.name;
    }
    EXPECT_NE(rowCountMessage(63).find("63"), std::string::npos);
}

TEST(IpConnectionList, DownloadFrameCarriesEveryEntry)
{
    IpConnTable t = cleanTable({{1, ip(239, 1, 2, 3), 65535, 2, "12345678"}, {2, ip(10, 0, 0, 2), 0, 1, ""}});
    put(t, {61, ip(1, 2, 3, 4), 9, 0, "asi"});
    t[64 * 16 - 9] = 7; // input 64 stored as type 7
    std::memset(t.data() + 2 * 16 + 8, 0, 8); // input 3: comment of zero bytes
    const Bytes f = BuildIpInputCommand(kFrameAddress, t);
    // 22 head bytes, 64 records of 20 bytes and two closing six-byte records: 22 + 1280 + 12 =
    // 1314.
    ASSERT_EQ(f.size(), 1314u);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 22), FrameBuilder(kFrameAddress).bytes());
    for (int i = 0; i < 64; ++i) {
        const uint8_t* r = f.data() + 22 + i * 20;
        const uint8_t* e = t.data() + i * 16;
        // Each record holds the record head, the type byte and the zero-based input index, then
        // entry bytes 0..5 and 8..15; byte 6 is not sent. Inputs 61..64 go out as type 3 whatever
        // is stored, so 0 at input 61 and 7 at input 64 both become 3.
        Bytes want = {0x03, 0x20, 0x00, 0x08, static_cast<uint8_t>(i >= 60 ? 3 : e[7]), static_cast<uint8_t>(i)};
        want.insert(want.end(), e, e + 6);
        want.insert(want.end(), e + 8, e + 16);
        EXPECT_EQ(Bytes(r, r + 20), want) << "record " << i;
    }
    EXPECT_EQ(Bytes(f.end() - 12, f.end()),
              (Bytes{0x03, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(f[22 + 60 * 20 + 4], 3);
    EXPECT_EQ(f[22 + 63 * 20 + 4], 3);
}

TEST(IpConnectionList, ReadBackTakesTheListPageAndComparesAddressPortAndType)
{
    // The answer is the 22-byte head, four marker bytes 0x0F 0x01 0x00 0x00 and 1024 bytes (64
    // entries of 16), 1050 bytes in all.
    Bytes answer = FrameBuilder(kFrameAddress).bytes();
    answer.insert(answer.end(), {0x0F, 0x01, 0x00, 0x00});
    for (int i = 0; i < 1024; ++i)
        answer.push_back(static_cast<uint8_t>(i * 7));
    struct Case {
        const char* name;
        size_t size;
        size_t at;
        uint8_t value;
        bool ok;
    } cases[] = {{"whole", 1050, 0, 'R', true},       {"short", 1049, 0, 'R', false},
                 {"page byte", 1050, 23, 0x00, false}, {"type byte", 1050, 21, 0x03, false},
                 {"marker", 1050, 22, 0x10, false},    {"head", 1050, 0, 'X', false}};
    for (const auto& c : cases) {
        Bytes a = answer;
        // The whole case rewrites byte 0 with its own 'R'. Every other case changes one checked
        // byte or the length, and the output must then keep its 0xEE fill.
        a[c.at] = c.value;
        IpConnTable out{};
        out.fill(0xEE);
        EXPECT_EQ(readIpConnListAnswer(a.data(), c.size, out), c.ok) << c.name;
        IpConnTable want{};
        want.fill(0xEE);
        if (c.ok)
            want = ipConnTableOf(std::span<const uint8_t>(a).subspan(26));
        EXPECT_EQ(out, want) << c.name;
    }

    const IpConnTable actual = cleanTable({{1, ip(10, 0, 0, 1), 5000, 1, "a"},
                                           {3, ip(10, 0, 0, 3), 5000, 1, ""},
                                           {17, ip(10, 0, 0, 17), 5000, 2, ""},
                                           {60, ip(10, 0, 0, 60), 5000, 1, ""}});
    IpConnTable device = actual;
    // Differences in the comment, in entry byte 6, in type bits above bit 1 (0x05 against 1) and
    // at inputs 61..64 are all ignored.
    put(device, {1, ip(10, 0, 0, 1), 5000, 0x05, "other"}); // comment and type bits above 1
    device[16 + 6] = 9;                                    // byte 6 of input 2
    put(device, {62, ip(1, 1, 1, 1), 7, 1, ""});
    EXPECT_TRUE(DifferingInputs(actual, device).empty());
    EXPECT_EQ(ReadBackReport({}),
              (std::vector<std::string>{" IP Connection List from Device", " ",
                                        " Actual IP Connection List and IP Connection List", " from Device are same !",
                                        " ", " ", " My Comment: ", " ", " "}));
    device[2 * 16 + 3] = 4;   // address of input 3
    device[16 * 16 + 5] = 1;  // port of input 17
    device[59 * 16 + 7] = 2;  // type of input 60
    // Byte 3 is the last address octet, byte 5 the low port byte and byte 7 the type; each change
    // makes its input differ.
    EXPECT_EQ(DifferingInputs(actual, device), (std::vector<int>{3, 17, 60}));
    EXPECT_EQ(ReadBackReport({3, 17}),
              (std::vector<std::string>{" IP Connection List from Device", " ", " Actual IP Connection List and ",
                                        " IP Connection List from Device are different !", " Number of errors: 2", " ",
                                        " Error found at Input - 3", " Error found at Input - 17", " ", " My Comment: ",
                                        " ", " "}));
}
