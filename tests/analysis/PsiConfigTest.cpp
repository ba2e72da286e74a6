// The capture words of an input: the PMT words from a hand-built PAT, the
// upload, read-back and erase frames byte for byte, the report, and the ini
// and "PSIconf.dat" files.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "PsiBuilders.h"
#include "TestUtil.h"
#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigFile.h"
#include "platform/IniFile.h"

using namespace build;

namespace {

// Returns the 22 bytes that open every expected frame, which is why frame bodies below are read
// from offset 22.
Bytes frameHead()
{
    Bytes h = text("RUDiRE_Norvatelix-Net");
    h.push_back(0x02);
    return h;
}

void put32(Bytes& b, uint32_t w)
{
    // Appends the word most significant byte first, so 0x11223344 becomes 11 22 33 44.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(w >> s));
}

// These six bytes close every expected frame, and the erase-round check looks for them in the last
// six bytes.
const Bytes kStatusRequest = {0x00, 0x30, 0x00, 0x01, 0x00, 0x00};

// Slot 0 of a capture holding the PAT sections given.
Bytes patCapture(const std::vector<Bytes>& sections, bool copies = false)
{
    std::vector<Packet> packets;
    for (const Bytes& s : copies ? sections : std::vector<Bytes>{})
        for (const Packet& p : packetize(0x0000, {s}))
            packets.push_back(p);
    Capture c;
    c.setSlot(0, copies ? packets : packetize(0x0000, sections));
    return c.image();
}

// The entry count includes the network entry, so patOf(130) holds 129 programs. Program i gets
// number 0x100+i and PID 0x200+i.
Bytes patOf(int entries, uint8_t number = 0, uint8_t last = 0)
{
    Bytes body = patEntry(0, 0x0010); // the network entry first
    for (int i = 1; i < entries; ++i)
        body = cat(body, patEntry(static_cast<uint16_t>(0x100 + i), static_cast<uint16_t>(0x200 + i)));
    return LongSection{0x00, 1, 0, true, number, last, body}.bytes();
}

} // namespace

TEST(PsiConfig, PmtWordsFollowTheProgramsOfPatSectionZero)
{
    // A PAT whose section_length (5) leaves no room for its head and CRC.
    const Bytes shortPat = {0x00, 0xB0, 0x05, 0x00, 0x01, 0xC1, 0x00, 0x00};
    // The PID field carries the reserved bits set: only its 13 bits are the PID.
    const Bytes reservedBits = LongSection{0x00, 1, 0, true, 0, 0, {0x00, 0x65, 0xFF, 0xFF}}.bytes();
    // The expected words carry the 13-bit PID in bits 16-28 and the program number in the low 16
    // bits, under 0x60000000. For example, 0x60000000 | 0x1000 << 16 | 0x65 = 0x70000065.
    const Bytes two =
        LongSection{0x00, 1, 0, true, 0, 0, cat(cat(patEntry(0, 0x10), patEntry(0x65, 0x1000)), patEntry(0x66, 0x1001))}
            .bytes();
    // Copies a capture with bit errors holds: a section_length of 1, and a PMT PID turned into 4924 under the old CRC.
    const Bytes lengthOne = {0x00, 0xB0, 0x01, 0x00};
    // Entries begin after the 8-byte section head, so bytes 18-19 hold the PID of the second
    // program. 0xF33C & 0x1FFF = 0x133C = 4924, and the CRC is left as it was.
    Bytes pid4924 = two;
    pid4924[18] = 0xF3, pid4924[19] = 0x3C;
    const std::vector<std::pair<int, uint32_t>> twoWords = {{9, 0x70000065}, {10, 0x70010066}, {11, 0}, {8, 0x40150000}};
    // The row is pre-filled with 0x12345678, so these words show that it was not written.
    const std::vector<std::pair<int, uint32_t>> unchanged = {{1, 0x12345678}, {9, 0x12345678}};
    // A count of -1 means the capture holds no PAT, and the row is still written. A count of -2
    // means no usable section 0 was found, and the row keeps its fill.
    struct Case {
        const char* name;
        std::vector<Bytes> sections;
        bool extended;
        int count;
        std::vector<std::pair<int, uint32_t>> words; // word number 1..128, value
        bool copies = false; // each section starts a packet of its own
    } cases[] = {
        {"two programs and the network entry", {two}, true, 2, twoWords},
        {"a copy of length 1, then a sound one", {lengthOne, two}, true, 2, twoWords, true},
        {"a copy with a wrong CRC, then a sound one", {pid4924, two}, false, 2, twoWords, true},
        {"damaged copies only: the row stays", {lengthOne, pid4924}, true, -2, unchanged, true},
        {"PID masked to 13 bits", {reservedBits}, true, 1, {{9, 0x7FFF0065}}},
        {"130 entries extended: 109 programs, extra words kept", {patOf(130)}, true, 109,
         {{9, 0x62010101}, {117, 0x626D016D}, {118, 0}, {119, 0x40020000}, {128, 0x40160000}}},
        {"130 entries plain: 119 programs up to word 127", {patOf(130)}, false, 119,
         {{127, 0x62770177}, {128, 0x40160000}}},
        {"no PAT in the capture", {}, true, -1, {{9, 0}, {1, 0xE0000000}}},
        {"section 0 missing", {patOf(3, 1, 1)}, true, -2, unchanged},
        {"section_length below 9", {shortPat}, true, -2, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsiConfRow row{};
        // The fill makes any word the build leaves alone visible.
        row.fill(0x12345678);
        // An all-zero capture of 8192 bytes gives the case with no PAT.
        const Bytes capture = c.sections.empty() ? Bytes(8192, 0) : patCapture(c.sections, c.copies);
        EXPECT_EQ(BuildPmtPidList(row, capture, c.extended), c.count);
        // Words are numbered from 1, so word k sits at index k-1.
        for (auto [k, w] : c.words)
            EXPECT_EQ(row[static_cast<size_t>(k - 1)], w) << "word " << k;
    }
}

TEST(PsiConfig, FramesCarryTheWordsAndPagesOfTheInput)
{
    PsiConfRow row{};
    // Each word gets a distinct value, (k+1) times 0x01020304, wrapping modulo 2^32.
    for (size_t k = 0; k < row.size(); ++k)
        row[k] = 0x01020304u * static_cast<uint32_t>(k + 1);
    // The last byte is 63 for input 64: the expected frame carries the input number minus one, as
    // 0x04 does for input 5.
    Bytes upload = frameHead();
    for (uint8_t b : {0x06, 0x30, 0x01, 0x01, 0x80, 63})
        upload.push_back(b);
    for (uint32_t w : row)
        put32(upload, w);
    upload = cat(upload, kStatusRequest);
    const Bytes readBack = cat(cat(frameHead(), {0x06, 0x31, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04}), kStatusRequest);
    // The one-touch upload of input 2: prepared, uploaded, then its pages P, P+1, P+3, P+6 erased.
    Bytes upload2 = cat(frameHead(), {0x06, 0x24, 0x00, 0x01, 0x00, 0x00});
    // This copies the six command bytes and the 512 word bytes of the upload, leaving out its head
    // and status request (bytes 22 to 539).
    upload2 = cat(upload2, Bytes(upload.begin() + 22, upload.begin() + 540));
    // Offset 5 of the copied block is the input byte, which is set to 1 for input 2.
    upload2[22 + 6 + 5] = 1;
    upload2 = cat(upload2, {0x00, 0x20, 0x00, 0x01, 0x00, 0x05});
    // Each erase command ends in 0x44 and a page offset of 0, 1, 3 or 6.
    for (uint8_t page : {0x00, 0x01, 0x03, 0x06})
        upload2 = cat(upload2, {0x06, 0x21, 0x00, 0x02, 0x00, 0x00, 0x44, page});
    upload2 = cat(cat(upload2, {0x00, 0x20, 0x00, 0x01, 0x00, 0x05}), kStatusRequest);

    struct Case {
        const char* name;
        Bytes frame, expected;
    } cases[] = {
        {"upload of input 64", BuildPsiConfigCommand("_Norvatelix-Net", 64, row), upload},
        {"read-back of input 5", BuildPsiConfigReadFrame("_Norvatelix-Net", 5), readBack},
        {"one-touch upload of input 2", BuildPsiConfigCommand2("_Norvatelix-Net", 2, row), upload2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.frame, c.expected);
    }
    // 22 head bytes + 6 command bytes + 128 × 4 word bytes + 6 status bytes = 546.
    EXPECT_EQ(upload.size(), 546u);

    // The eight erase rounds of input 2 cover its 1024 capture pages once each.
    std::multiset<uint32_t> pages;
    for (int round = 0; round < 8; ++round) {
        const Bytes f = BuildPsiEraseFrame("_Norvatelix-Net", 2, round);
        // Each round is a head, 128 eight-byte erase commands and the status request, 1052 bytes
        // in all.
        ASSERT_EQ(f.size(), 22u + 128 * 8 + 6);
        EXPECT_TRUE(std::equal(kStatusRequest.begin(), kStatusRequest.end(), f.end() - 6));
        // The loop walks the eight-byte commands between the head and the trailing status request.
        for (size_t p = 22; p + 8 <= f.size() - 6; p += 8) {
            ASSERT_EQ(Bytes(f.begin() + p, f.begin() + p + 4), (Bytes{0x06, 0x21, 0x00, 0x02}));
            // The page number is read big-endian from bytes 4-7 of each command.
            pages.insert(static_cast<uint32_t>(f[p + 4]) << 24 | f[p + 5] << 16 | f[p + 6] << 8 | f[p + 7]);
        }
    }
    // There are 1024 pages, all distinct, from 17408 to 18431. This means the eight rounds cover
    // one contiguous block with no gaps or repeats.
    EXPECT_EQ(pages.size(), 1024u);
    EXPECT_EQ(std::set<uint32_t>(pages.begin(), pages.end()).size(), 1024u);
    EXPECT_EQ(*pages.begin(), 16384u + 1024u);
    EXPECT_EQ(*pages.rbegin(), 16384u + 2047u);
}

TEST(PsiConfig, ReadBackTakesOnlyAWholeAnswerWithTheDeviceHead)
{
    // A whole answer is 22 head bytes, 4 bytes and 128 words: 22 + 4 + 512 = 538.
    Bytes answer = frameHead();
    for (uint8_t b : {0x0F, 0x00, 0x06, 0x31})
        answer.push_back(b);
    for (uint32_t k = 1; k <= 128; ++k)
        put32(answer, 0x40000000 | k);
    struct Case {
        const char* name;
        size_t size;
        bool taken;
    } cases[] = {{"538 bytes", 538, true}, {"537 bytes", 537, false}, {"empty", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsiConfRow row{};
        EXPECT_EQ(TakePsiConfigReadBack(answer.data(), c.size, row), c.taken);
        // A refused answer must leave the zeroed row untouched.
        EXPECT_EQ(row[0], c.taken ? 0x40000001u : 0u);
        EXPECT_EQ(row[127], c.taken ? 0x40000080u : 0u);
    }
}

TEST(PsiConfig, ReportShowsTheFieldsOfEachWord)
{
    PsiConfRow row{};
    // The report reads 0x64 as PID 100 and 0x65 as the service number.
    row[0] = 0x60640065; // PID and service id filter
    row[1] = 0xE0120042; // PID and table id filter
    row[2] = 0x40140000; // PID filter only
    row[3] = 0x20640065; // not enabled
    struct Case {
        const char* name;
        bool readBack;
        std::vector<std::string> lines; // expected, in order, among the report's
    } cases[] = {
        {"service number word", false,
         {" PSI Analyzer 1\tEnabled", " PID    (100) \t0x0064", " Service Number \t0x0065", " ",
          " PSI Analyzer 2\tEnabled", " PID    (18) \t0x0012", " Table Identifier \t0x42", " ",
          " PSI Analyzer 3\tEnabled", " PID    (20) \t0x0014", " ", " PSI Analyzer 4\tDisabled", " "}},
        {"read back head", true, {" Channel 7", " ", " Read back from Device !", " ", " PSI Analyzer 1\tEnabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The channel is passed as 7, which the read-back case expects as " Channel 7".
        const auto lines = PsiConfigReport(row, 7, c.readBack);
        // The expected lines must appear as one contiguous run somewhere in the report.
        auto at = std::search(lines.begin(), lines.end(), c.lines.begin(), c.lines.end());
        EXPECT_NE(at, lines.end());
        EXPECT_EQ(lines.back(), " ");
        EXPECT_EQ(lines[lines.size() - 2], " Comment:");
    }
    // The colour for 65 differs from the one for 64.
    EXPECT_EQ(PsiConfigMemoColour(65), 0xA0A0F0u);
    EXPECT_EQ(PsiConfigMemoColour(64), 0xE6E1D9u);
}

TEST(PsiConfig, IniFileKeepsTheFieldsOfEachWord)
{
    testutil::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        uint32_t word1, word2;
    } cases[] = {
        {"fields masked", "[PSI Analyzer]\r\nPSIconfig-1=11\r\nPID-1=65535\r\nSId/TId-1=131073\r\nPID-2=16\r\n",
         0x7FFF0001, 0x00100000},
        // Without the section the file is refused and the row kept.
        {"no section", "[Other]\r\nPSIconfig-1=3\r\n", 0xFFFFFFFF, 0xFFFFFFFF},
        {"empty file", "", 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("load.ini");
        std::ofstream(file, std::ios::binary) << c.text;
        PsiConfRow row;
        row.fill(0xFFFFFFFF);
        // Cases that expect the all-ones sentinel in word 1 are the refused ones, where the whole
        // row must stay unchanged.
        const bool kept = c.word1 == 0xFFFFFFFF;
        EXPECT_EQ(LoadPsiConfigIni(file, row), kept ? file + " holds no PSI configuration" : "");
        EXPECT_EQ(row[0], c.word1);
        EXPECT_EQ(row[1], c.word2);
        // On a successful load, word 128 has no keys and ends as 0.
        EXPECT_EQ(row[127], kept ? 0xFFFFFFFF : 0u);
    }
    // Saved over any file (binary, UTF-16, too long) and loaded again, every word comes back.
    PsiConfRow saved = DefaultPsiConfigRow(), loaded{};
    saved[8] = 0x7FFF1234;
    // The old files hold an embedded NUL (25 bytes), a UTF-16 byte-order mark, more than 1 MiB of
    // text, or nothing. Each must be overwritten so that the load gives back the saved row.
    for (const std::string& old : {std::string("[PSI Analyzer]\r\nPID-1=\0\r\n", 25), std::string("\xFF\xFE[\0P\0]\0", 8),
                                   std::string((1 << 20) + 1, ';'), std::string()}) {
        std::ofstream(dir.file("PSIconf.ini"), std::ios::binary) << old;
        ASSERT_TRUE(SavePsiConfigIni(dir.file("PSIconf.ini"), saved)) << old.size();
        ASSERT_EQ(LoadPsiConfigIni(dir.file("PSIconf.ini"), loaded), "");
        EXPECT_EQ(loaded, saved);
    }
    IniFile ini(dir.file("PSIconf.ini"));
    // The configuration section keys its text by config value. Value 7 means all three top bits
    // are set, as in 0xE0000000.
    EXPECT_EQ(ini.readString("PSI Analyzer Configuration", "7 PSIconfig", ""),
              "7 PID Filter and Table Id Filter switched on");
    // Word 9 (0x7FFF1234) is split into its 13-bit PID 0x1FFF and its low 16 bits 0x1234.
    EXPECT_EQ(ini.readInteger("PSI Analyzer", "PID-9", -1), 0x1FFF);
    EXPECT_EQ(ini.readInteger("PSI Analyzer", "SId/TId-9", -1), 0x1234);
}

TEST(PsiConfig, DatFileHoldsRowsOneTo64LittleEndian)
{
    testutil::TempDir dir;
    // The table has one row beyond index 63, and the save leaves it out.
    PsiConfTable table{};
    table[0][0] = 0x11223344;
    table[63][127] = 0xA1B2C3D4;
    table[64][0] = 0x55555555; // the read-back row is not kept
    ASSERT_TRUE(SavePsiConfDat(dir.file("PSIconf.dat"), table));
    std::ifstream in(dir.file("PSIconf.dat"), std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    // 64 rows × 128 words × 4 bytes = 32768, so row 64 is not written.
    ASSERT_EQ(bytes.size(), 32768u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));

    struct Case {
        const char* name;
        size_t size;
        PsiConfDatLoad outcome;
        uint32_t lastWord;
    } cases[] = {
        {"whole file", 32768, PsiConfDatLoad::Loaded, 0xA1B2C3D4},
        {"one byte short: the last word is not whole", 32767, PsiConfDatLoad::Loaded, 7},
        {"one byte long: the rest is not read", 32769, PsiConfDatLoad::Loaded, 0xA1B2C3D4},
        {"empty", 0, PsiConfDatLoad::Loaded, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = bytes;
        file.resize(c.size, 0);
        const std::string name = dir.file("load.dat");
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
        PsiConfTable loaded{};
        // A marker of 7 in the last word shows whether the load reached it.
        loaded[63][127] = 7;
        EXPECT_EQ(LoadPsiConfDat(name, loaded), c.outcome);
        EXPECT_EQ(loaded[63][127], c.lastWord);
    }
    PsiConfTable shipped{};
    // The shipped file must load with row 40 starting at 0xE0000000 and ending at 0x40160000.
    EXPECT_EQ(LoadPsiConfDat(RQ_SOURCE_DIR "/data/Settings/PSIconfd/PSIconf.dat", shipped), PsiConfDatLoad::Loaded);
    EXPECT_EQ(shipped[40][0], 0xE0000000u);
    EXPECT_EQ(shipped[40][127], 0x40160000u);
    // An absent file is reported as Missing.
    EXPECT_EQ(LoadPsiConfDat(dir.file("none.dat"), shipped), PsiConfDatLoad::Missing);
}
