#include <gtest/gtest.h>

#include <memory>

#include "PsiBuilders.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/PsiCapture.h"
#include "analysis/TsReportTree.h"
#include "platform/Seams.h"

using namespace build;

namespace {

constexpr int kInput = 3;

// Every character 5 pixels wide: column 200 is character 40, column 320 character 64.
int fivePixels(const std::string& s) { return 5 * static_cast<int>(s.size()); }
std::string padded(const std::string& s, size_t chars) { return s + std::string(chars - s.size(), ' '); }

Bytes patOf(uint16_t first, int programs, uint8_t number = 0, uint8_t last = 0)
{
    Bytes body = number == 0 ? patEntry(0, 0x10) : Bytes{};
    for (int i = 0; i < programs; ++i)
        body = cat(body, patEntry(static_cast<uint16_t>(first + i), static_cast<uint16_t>(0x1000 + first + i)));
    return LongSection{0x00, 0x0203, 1, true, number, last, body}.bytes();
}

// The PAT of `programs` programs (with the network entry) and the PMTs of the first `pmts`.
Capture capture(int programs, int pmts)
{
    Capture c(kInput);
    c.setSlot(0, repeated(0x0000, {patOf(0x100, programs)}));
    for (int i = 0; i < pmts; ++i)
        c.setSlot(kFirstPmtSlot + i, repeated(static_cast<uint16_t>(0x1100 + i), {pmtSectionOf(i)}));
    return c;
}

struct Db {
    TKXnet k;
    explicit Db(const Capture& c, uint16_t port = 5000)
    {
        installClock(std::make_shared<FixedClock>(DateParts{2026, 1, 2, 3, 4, 5, 0}));
        CreateKXnetBuffers(k);
        k.IPConnTable.seek((kInput - 1) * 16);
        k.IPConnTable.write(cat(Bytes{10, 1, 2, 3, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), 0, 0},
                                text("Studio 1")));
        c.load(k);
        UnpackPsiSample(k);
        BuildChannelDatabase(k, kInput, "Channel 3", "Project");
        installClock(std::make_shared<SystemClock>());
    }
    std::vector<TreeNode> tree() const { return BuildTsReportTree(k.mFR, kInput, fivePixels); }
};

const TreeNode* childStartingWith(const TreeNode& n, const std::string& head)
{
    for (const TreeNode& c : n.children)
        if (c.text.rfind(head, 0) == 0)
            return &c;
    return nullptr;
}

} // namespace

TEST(TsReportTreeTest, IdentityLinesShowTsIdNameAndIpPortOrAsiInput)
{
    const std::string ip = padded("IP Address: 10.1.2.3", 40);
    struct Case { const char* name; uint16_t port; std::string line3; } cases[] = {
        {"ASI input 1", 1, ip + "ASI Input Number: 1"},
        {"ASI input 8", 8, ip + "ASI Input Number: 8"},
        {"lowest IP port", 9, padded(ip + "Port Number: 9", 64) + "0x0009"},
        {"IP port", 5000, padded(ip + "Port Number: 5000", 64) + "0x1388"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto top = Db(capture(1, 1), c.port).tree();
        EXPECT_EQ(top.at(0).text, padded(padded("Transport Stream  Identifier:   515", 40) + "0x0203", 64) + "Channel 3");
        EXPECT_EQ(top.at(1).text, padded("Date: 2026-01-02   03:04:05", 40) + "TS Name: Studio 1");
        EXPECT_EQ(top.at(2).text, c.line3);
        EXPECT_EQ(top.at(0).image, 21);
        EXPECT_EQ(top.at(2).selectedImage, 22);
    }
    const auto wide = [](const std::string& s) { return 8 * static_cast<int>(s.size()); }; // columns full already
    EXPECT_EQ(BuildTsReportTree(Db(capture(1, 1)).k.mFR, kInput, wide).at(0).text,
              "Transport Stream  Identifier:   515 0x0203 Channel 3");
}

TEST(TsReportTreeTest, ServicesFollowThePatCountCappedAndExpandedFromTwo)
{
    // 300 programs in two PAT sections; no PMT slot holds a section.
    Capture many(kInput);
    many.setSlot(0, packetize(0x0000, {patOf(0x100, 150, 0, 1), patOf(0x200, 150, 1, 1)}));
    struct Case {
        const char* name; Capture capture; int shown; bool expanded; int firstChildImage; int patImage;
    } cases[] = {
        {"no PAT", Capture(kInput), 0, false, 0, 42},
        {"network entry only", capture(0, 0), 0, false, 0, 42},
        {"one program", capture(1, 1), 1, false, 16, 1},
        {"two programs", capture(2, 2), 2, true, 16, 1},
        {"300 programs show 250", many, 250, true, 43, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeNode services = Db(c.capture).tree().at(3);
        EXPECT_EQ(services.text, "   Number of Services: " + std::to_string(c.shown));
        EXPECT_EQ(services.expanded, c.expanded);
        const size_t listed = c.shown == 0 ? 1 : static_cast<size_t>(c.shown);
        EXPECT_EQ(services.children.at(listed).text, "Tables");
        EXPECT_EQ(services.children[0].image, c.firstChildImage);
        EXPECT_EQ(services.children.at(listed + 1).image, c.patImage);
        EXPECT_EQ(services.children.back().text, "Elementary Streams PID: 0 ... 8191");
        std::string tables;
        for (size_t k = listed + 1; k < listed + 10; ++k)
            tables += services.children.at(k).text.substr(0, 4);
        EXPECT_EQ(tables, "PAT PMT SDT NIT CAT TDT TOT BAT EIT ");
    }
}

TEST(TsReportTreeTest, MissingPmtIsALeafThatNamesTheConfiguration)
{
    const TreeNode services = Db(capture(2, 1)).tree().at(3);
    const TreeNode& missing = services.children.at(1);
    EXPECT_EQ(missing.text, "Service Id: 257   Section not found !    Check the PSI Analyzer Channel Configuration !");
    EXPECT_TRUE(missing.children.empty());
    EXPECT_EQ(missing.image, 43);
    EXPECT_EQ(missing.selectedImage, 34);
    // Program 0xFFFF: its PMT is found, its line takes the picture of a missing one all the same.
    Capture last(kInput);
    last.setSlot(0, repeated(0x0000, {patOf(0xFFFF, 1)}));
    last.setSlot(kFirstPmtSlot, repeated(0x0FFF, {LongSection{0x02, 0xFFFF, 0, true, 0, 0, pmtBody(0x101, {})}.bytes()}));
    // The second program's PMT in the first PMT slot, the first's (on PID 0x1200) in the second.
    Capture swapped = capture(2, 0);
    swapped.setSlot(kFirstPmtSlot, repeated(0x1101, {pmtSectionOf(1)}));
    swapped.setSlot(kFirstPmtSlot + 1, repeated(0x1200, {pmtSectionOf(0)}));
    struct Case { const char* name; TreeNode services; size_t line; std::string text; int image; } cases[] = {
        {"found", services, 0, " Service Id: 256   0x0100     PMT PID: 4352   0x1100", 2},
        {"not found: named from the PAT", services, 1, " Service Id: 257   0x0101     PMT PID: 4353   0x1101", 44},
        {"program 0xFFFF", Db(last).tree().at(3), 0, " Service Id: 65535   0xFFFF     PMT PID: 4095   0x0FFF", 44},
        {"PMTs in swapped slots: the first program's", Db(swapped).tree().at(3), 0,
         " Service Id: 256   0x0100     PMT PID: 4608   0x1200", 2},
        {"PMTs in swapped slots: the second program's", Db(swapped).tree().at(3), 1,
         " Service Id: 257   0x0101     PMT PID: 4353   0x1101", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeNode* pmt = childStartingWith(c.services, "PMT -  Program Map Tables              PID: ...");
        ASSERT_TRUE(pmt && pmt->children.size() > c.line);
        EXPECT_EQ(pmt->children[c.line].text, c.text);
        EXPECT_EQ(pmt->children[c.line].image, c.image);
    }
}

TEST(TsReportTreeTest, LanguageOfAnEsDescriptorOnlyForAudioStreams)
{
    const Bytes eng = descriptor(0x0A, {'e', 'n', 'g', 0x00});
    const Bytes eng5 = descriptor(0x0A, {'e', 'n', 'g', 0x00, 0x01});
    const Bytes streams = cat(cat(pmtStream(0x03, 0x101, eng), pmtStream(0x04, 0x102, eng)),
                              cat(pmtStream(0x06, 0x103, eng), pmtStream(0x03, 0x104, eng5)));
    const Bytes pmt = LongSection{0x02, 0x100, 0, true, 0, 0, cat(pmtBody(0x101, {}), streams)}.bytes();
    Capture c = capture(1, 0);
    c.setSlot(kFirstPmtSlot, repeated(0x1100, {pmt}));
    const TreeNode service = Db(c).tree().at(3).children.at(0);
    struct Case { const char* name; size_t stream; std::string leafUpToName; } cases[] = {
        {"MPEG-1 audio", 0, "Descriptor-1  Tag: 0x0A  Length: 4  Info: 656E6700  (eng) >"},
        {"MPEG-2 audio", 1, "Descriptor-1  Tag: 0x0A  Length: 4  Info: 656E6700  (eng) >"},
        {"private data", 2, "Descriptor-1  Tag: 0x0A  Length: 4  Info: 656E6700 >"},
        {"audio, length 5", 3, "Descriptor-1  Tag: 0x0A  Length: 5  Info: 656E670001 >"},
    };
    ASSERT_EQ(service.children.size(), 6u); // PMT PID, PCR PID, four streams
    EXPECT_EQ(service.children[1].text, "PCR PID: 257   Program Info Length: 0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeNode& stream = service.children[2 + c.stream];
        ASSERT_EQ(stream.children.size(), 1u);
        EXPECT_EQ(stream.children[0].text.substr(0, c.leafUpToName.size()), c.leafUpToName);
        EXPECT_EQ(stream.children[0].image, 45);
    }
}

TEST(TsReportTreeTest, SiTableNodesShowTheirSectionState)
{
    const Bytes sdt0 = LongSection{0x42, 0x0203, 1, true, 0, 1, sdtBody(0x0001, {})}.bytes();
    const Bytes sdt1 = LongSection{0x42, 0x0203, 1, true, 1, 1, sdtBody(0x0001, {})}.bytes();
    const Bytes nit = LongSection{0x40, 0x1234, 1, true, 0, 0, nitBody({}, {nitStream(0x0203, 1, {})})}.bytes();
    const Bytes bat = LongSection{0x4A, 0x5678, 1, true, 0, 0, nitBody({}, {})}.bytes();
    Capture all = capture(1, 1);
    all.setSlot(3, repeated(0x0011, {sdt0, sdt1}));
    all.setSlot(2, repeated(0x0010, {nit}));
    all.setSlot(4, repeated(0x0011, {bat}));
    Capture half = capture(1, 1);
    half.setSlot(2, repeated(0x0010, {LongSection{0x40, 0x0001, 1, true, 0, 1, nitBody({}, {})}.bytes()}));
    struct Case {
        const char* name; Capture capture; const char* table; std::string title; int image; std::string firstChild;
        int childImage;
    } cases[] = {
        {"SDT of two sections", all, "SDT", "Number of Sections: 2", 3,
         "Transport Stream Identifier: 515   0x0203     Original Network Id: 1   0x0001", 16},
        {"no SDT", half, "SDT", "Number of Sections: 1", 42, "Section Error: some Section not found !", 43},
        {"NIT", all, "NIT", "Number of Sections: 1", 4, "Network Identifier:  4660", 16},
        {"BAT", all, "BAT", "Number of Sections: 1", 8, "Bouquet Identifier:  22136", 16},
        {"NIT section 1 missing", half, "NIT", "Number of Sections: 2", 42, "Section Error: some Section not found !",
         43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeNode services = Db(c.capture).tree().at(3);
        const TreeNode* table = childStartingWith(services, c.table);
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->text.ends_with(c.title)) << table->text;
        EXPECT_EQ(table->image, c.image);
        EXPECT_EQ(table->children.at(0).text, c.firstChild);
        EXPECT_EQ(table->children[0].image, c.childImage);
    }
}

TEST(TsReportTreeTest, DamagedDataBaseReadsInsideTheImage)
{
    const Db good(capture(3, 3));
    const auto record = [&good](int slot) { return 4096 + good.k.mFR.u32le(4096 + slot); };
    // The image cut to a size (0: kept) after a word was set.
    struct Case { const char* name; int64_t cut; int64_t at; uint32_t value; size_t topNodes; } cases[] = {
        {"shorter than its header", 100, 0, 0, 1},
        {"size word past the image", 0, 0, 0xFFFFFF00, 1},
        {"PAT pointer into the pointer table", 0, 4096 + 20, 16, 1},
        {"PAT count of 2^32 - 1", 0, record(20) + 64, 0xFFFFFFFF, 4},
        {"PMT section length past the record", 0, record(24) + 32, 0xFFFFFFFF, 4},
        {"PMT info lengths past the record", 0, record(24) + 1024, 0xFFFFFFFF, 4},
        {"SDT of 256 sections, all found", 0, record(28) + 3080, 0x800000FF, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream db = good.k.mFR;
        db.putU32le(c.at, c.value);
        if (c.cut)
            db.setSize(c.cut);
        const auto top = BuildTsReportTree(db, kInput, fivePixels);
        ASSERT_EQ(top.size(), c.topNodes);
        EXPECT_TRUE(c.topNodes > 1 || top[0].text.rfind("Data Base damaged: ", 0) == 0) << top[0].text;
    }
}
