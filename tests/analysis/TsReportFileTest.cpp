#include <gtest/gtest.h>
#include <functional>

#include "TestUtil.h"
#include "analysis/TsReportFile.h"

// Head, a body of 2048 bytes at 4096 and one of 1024 bytes at 6144, built by hand.
static MemStream twoBodies()
{
    MemStream r(7168);
    for (auto [at, word] : {std::pair<int64_t, uint32_t>{0, 7168}, {4, 6144}, {4096, 2048}, {6144, 1024}})
        r.putU32le(at, word);
    return r;
}

TEST(TsReportHead, TakesTheIdDigitsAndCutsTheCommentTo256)
{
    struct Case { const char* name; std::string id, comment; uint32_t idWord, length; } cases[] = {
        {"defaults", "  2011001", "   My first TS Report for ...", 2011001, 29},
        {"first run of digits", "R12-34", "x", 12, 1},
        {"no digits", "none", "", 0xFFFFFFFF, 0},
        {"comment of 256", "1", std::string(256, 'a'), 1, 256},
        {"comment of 300 cut", "1", std::string(255, 'a') + std::string(45, 'b'), 1, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream rep;
        BuildTsReportHead(rep, c.id, c.comment);
        EXPECT_EQ(rep.u32le(0), 4096u);
        EXPECT_EQ(rep.u32le(2060), c.idWord);
        EXPECT_EQ(rep.u32le(2808), c.length);
        const std::vector<uint8_t> stored = rep.bytes(2812, c.length + 1);
        EXPECT_EQ(std::string(stored.begin(), stored.end() - 1), c.comment.substr(0, c.length));
        EXPECT_EQ(stored.back(), 0);
    }
}

TEST(TsReportCheck, NamesWhatIsDamaged)
{
    struct Case { const char* name; std::function<void(MemStream&)> damage; const char* says; } cases[] = {
        {"two bodies", [](MemStream&) {}, ""},
        {"head only", [](MemStream& r) { r.setSize(4096), r.putU32le(0, 4096), r.putU32le(4, 0); }, ""},
        {"shorter than the head", [](MemStream& r) { r.setSize(4095); }, "shorter than its head"},
        {"size word lies", [](MemStream& r) { r.putU32le(0, 4096 + 2048); }, "size word (6144) disagrees"},
        {"body 2 outside the file", [](MemStream& r) { r.putU32le(4, 7168); }, "start of body 2 (7168)"},
        {"body 2 not behind body 1", [](MemStream& r) { r.putU32le(4, 4096); }, "start of body 2 (4096)"},
        {"a start behind the table's end", [](MemStream& r) { r.putU32le(12, 5120); }, "behind its end"},
        {"body 2 runs past the end", [](MemStream& r) { r.putU32le(6144, 2048); }, "runs past the end"},
        {"body 1 runs into body 2", [](MemStream& r) { r.putU32le(4096, 3072); }, "runs into body 2"},
        {"body 1 shorter than its pointers", [](MemStream& r) { r.putU32le(4096, 1020); }, "body 1 (1020)"},
        {"comment of 257", [](MemStream& r) { r.putU32le(2808, 257); }, "comment length (257)"},
        {"a bit flipped in body 1's PAT pointer", [](MemStream& r) { r.putU32le(4116, 1024 | 1 << 20); }, "body 1: the PAT"},
        {"body 2's pointer at its end", [](MemStream& r) { r.putU32le(6164, 1024); }, ""},
        {"body 2's pointer one behind its end", [](MemStream& r) { r.putU32le(6164, 1025); }, "body 2: the PAT pointer (1025)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream rep = twoBodies();
        c.damage(rep);
        const std::string why = CheckTsReport(rep);
        EXPECT_EQ(why.empty(), *c.says == 0) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TEST(TsReportLoad, LoadsOnlyASoundFile)
{
    testutil::TempDir dir;
    MemStream image = twoBodies();
    ASSERT_TRUE(image.saveToFile(dir.file("good.srp")));
    image.setSize(5000);
    ASSERT_TRUE(image.saveToFile(dir.file("damaged.srp")));
    struct Case { const char* name; std::string file; std::string says; int64_t loaded; } cases[] = {
        {"missing", dir.file("none.srp"), "Cannot open  " + dir.file("none.srp"), 1},
        {"a folder", dir.path().string(), "Cannot open  " + dir.path().string(), 1},
        {"damaged", dir.file("damaged.srp"), "TS Report damaged: the size word", 1},
        {"good", dir.file("good.srp"), "", 4096 + 2048 + 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream out(1);
        EXPECT_EQ(LoadTsReportFile(c.file, out).substr(0, c.says.size()), c.says);
        EXPECT_EQ(out.size(), c.loaded);
    }
}
