// The PID analyzer page against the simulated device: the PID memory of an
// input that carries a stream made by ffmpeg is read twice and reported;
// the PIDs shown are checked against the PIDs counted in the file itself.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/Frames.h"
#include "device/WaitCodes.h"
#include "measure/PidPage.h"
#include "platform/Seams.h"
#include "sim/PsiCaptureModel.h"

using namespace e2e;

namespace {

// Test data comes from the source tree, so the stream file is found wherever the tests run.
const std::string kData = std::string(RQ_SOURCE_DIR) + "/tests/data/";
// The input used on the device side and in the expected texts: the report's " Channel 5" and the
// memory pages 1024..1279 both follow from it.
constexpr int kInput = 5;

// PIDs of the file's packets (or of those that carry a PCR), counted straight from the bytes.
std::set<int> pidsInFile(const std::string& path, bool pcrOnly = false)
{
    std::ifstream in(path, std::ios::binary);
    std::set<int> pids;
    char c[188];
    // Only whole 188-byte packets are read, so a trailing partial packet ends the loop uncounted.
    while (in.read(c, sizeof c)) {
        const auto* p = reinterpret_cast<const uint8_t*>(c);
        // PCR test from the MPEG-TS header: an adaptation field is present (bit 0x20 of byte 3),
        // its length is above zero, and the PCR flag 0x10 is set in its flag byte. Packets without
        // the 0x47 sync byte are skipped whatever this gives.
        const bool pcr = (p[3] & 0x20) && p[4] > 0 && (p[5] & 0x10);
        if (p[0] == 0x47 && (pcr || !pcrOnly))
            pids.insert((p[1] & 0x1F) << 8 | p[2]);
    }
    return pids;
}

// Collects the PIDs of report lines marked as carrying a PCR, to compare with pidsInFile(path,
// true).
std::set<int> pidsFlaggedWithPcr(const QString& memo)
{
    std::set<int> pids;
    for (const QString& line : memo.split('\n'))
        if (line.startsWith(" PID\t") && line.contains("\tPCR detected \t"))
            pids.insert(line.section('\t', 2, 2).mid(2).toInt(nullptr, 16));
    return pids;
}

// PIDs of the report's data rate section.
std::set<int> reportedPids(const QString& memo)
{
    std::set<int> pids;
    // PID lines before the data rate heading are ignored, and the loop stops at the packet header
    // heading, so only that section's PIDs are taken.
    bool inRates = false;
    for (const QString& line : memo.split('\n')) {
        if (line == " PID Analyzer - Data Rate and Error Report")
            inRates = true;
        else if (line == " PID Analyzer - Packet Header Analyzer Report")
            break;
        else if (inRates && line.startsWith(" PID\t"))
            pids.insert(line.section('\t', 2, 2).mid(2).toInt(nullptr, 16));
    }
    return pids;
}

// Scripted dialogs answer any prompts, and the simulated device serves cbr_one_program.ts on input
// 5. The model is set before both sides start, and the PID page is taken from the main window.
struct PidWithDevice : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    PidPage* page = nullptr;

    void SetUp() override
    {
        installDialogs(dialogs);
        std::string error;
        auto model = sim::makeTsStreamModel({{kInput, kData + "cbr_one_program.ts"}}, {}, &error);
        // A failed model build ends SetUp with the error text in the failure message.
        ASSERT_TRUE(model) << error;
        device.setStreamModel(std::move(model));
        startBoth();
        rd->KXnet.Channel = kInput;
        page = w->TabSheet6;
    }
};

// One refresh reads the input's PID memory and writes the report. The report's PID sets must equal
// those counted in the file, with none extra and none missing.
TEST_F(PidWithDevice, ReportListsThePidsOfTheStreamAndItsPcrPid)
{
    page->ReadTSdataButton4->click();
    ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    const QString memo = page->Memo5->toPlainText();
    ASSERT_TRUE(memo.startsWith(" Transport Stream Packet Identifier - PID Analyzer Report")) << memo.toStdString();
    EXPECT_EQ(reportedPids(memo), pidsInFile(kData + "cbr_one_program.ts"));
    EXPECT_EQ(pidsFlaggedWithPcr(memo), pidsInFile(kData + "cbr_one_program.ts", true));
    EXPECT_TRUE(memo.contains(" Channel 5\t\t\t")) << memo.toStdString();
    EXPECT_EQ(rd->KXnet.WaitCode, wcPidReport);
    // Two whole reads of the input's 256 pages, then the counter page.
    const auto frames = framesFrom(device, 0);
    int pages = 0;
    for (const auto& f : frames)
        if (memoryReadPage(f) != 0xFFFFFFFF) {
            EXPECT_EQ(memoryReadPage(f) / 256, uint32_t{kInput - 1});
            ++pages;
        }
    // Two passes of 256 pages give 512.
    EXPECT_EQ(pages, 512);
    EXPECT_EQ(requestedPage(frames.back()), 0x10);
}

TEST_F(PidWithDevice, LostPageAnswerShowsNoStaleData)
{
    page->ReadTSdataButton4->click();
    ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    const QString first = page->Memo5->toPlainText();
    ASSERT_TRUE(first.contains("PID Analyzer - Data Rate"));

    // The 100th page answer of the next read's first pass is lost.
    device.dropAnswerAt(device.answerCount() + 100);
    page->ReadTSdataButton4->click();
    ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    // The wait code still names the first pass, so the read stopped there instead of going on.
    EXPECT_EQ(rd->KXnet.WaitCode, wcPidRead1);
    for (MemStream* image : {&rd->KXnet.PidEntriesPrev, &rd->KXnet.PidEntriesLast})
        EXPECT_EQ(image->nonZeroExtent(), 0) << "no page of the earlier read may pass for this one's";
    EXPECT_TRUE(page->Memo5->toPlainText().endsWith(" Refresh Data Base of Channel 5 ... "));
    page->ReadTSdataButton4->click(); // a refresh that works takes the failure off the line
    ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    EXPECT_EQ(rd->ComLab->text(), "");
}

// The input is fixed when the button is clicked. Moving the channel to 9 before the answers come
// must not move the erased pages.
TEST_F(PidWithDevice, EraseKeepsTheInputItStartedWith)
{
    rd->KXnet.Channel = 3;
    dialogs->answers = {Dialogs::Answer::Yes};
    const int first = device.frameCount();
    page->EraseTSdataButton4->click();
    rd->KXnet.Channel = 9; // the operator picks another input meanwhile
    ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
    const auto frames = framesFrom(device, first);
    // The 256 pages of input 3 go out in two frames of 128 records each.
    ASSERT_EQ(frames.size(), 2u);
    for (size_t half = 0; half < 2; ++half) {
        const sim::Bytes& f = frames[half];
        // 128 erase records of 8 bytes, then the status request.
        ASSERT_EQ(f.size(), 22u + 128 * 8 + 6);
        for (size_t k = 0; k < 128; ++k) {
            const size_t at = 22 + 8 * k;
            // Each record starts with the command word 0x0621 and carries its page number
            // big-endian in bytes 4..7.
            EXPECT_EQ(f[at] << 8 | f[at + 1], 0x0621);
            const uint32_t pageNo = uint32_t{f[at + 4]} << 24 | f[at + 5] << 16 | f[at + 6] << 8 | f[at + 7];
            // Input 3 starts at page (3-1)*256 = 512, so the second frame's first record is 512 +
            // 128 = 640.
            EXPECT_EQ(pageNo, 2 * 256 + 128 * half + k);
        }
    }
    EXPECT_EQ(rd->ComLab->text().toStdString(), "PID Analyzer Data Base of Channel 3  erased.");
    EXPECT_TRUE(page->Memo5->toPlainText().endsWith("PID Analyzer Data Base of Channel 3  erased."));
}

TEST_F(PidWithDevice, TsReportRunGetsThePidRecordsAndEndsItsTags)
{
    // A channel data base with one body and its PAT pointer set.
    MemStream& db = rd->KXnet.mFR;
    // The data base is 4096 + 32768 = 36864 bytes. The word at 0 holds that total, the word at
    // 4096 holds 32768 and the word at 4116 holds 4096; the run is checked by how these grow.
    db.setSize(4096 + 32768);
    db.zeroFill();
    db.putU32le(0, 4096 + 32768);
    db.putU32le(4096, 32768);
    db.putU32le(4116, 4096);
    // Both tags set make the PID read serve this run instead of the page's report.
    page->ReadTSdataButton4Tag = 1;
    page->TsReportTag = 1;
    ASSERT_TRUE(page->RequestPidChannel(kInput));
    ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    const size_t pids = pidsInFile(kData + "cbr_one_program.ts").size();
    // One record of 1024 bytes is added per PID, and the count is stored at 5184. With 3 PIDs the
    // total would grow from 36864 to 39936, and the word at 4116 from 4096 to 7168.
    EXPECT_EQ(db.u32le(5184), pids);
    EXPECT_EQ(db.u32le(0), 4096 + 32768 + 1024 * pids);
    EXPECT_EQ(db.u32le(4116), 4096 + 1024 * pids);
    EXPECT_EQ(rd->KXnet.WaitCode, wcTsReportChannel);
    EXPECT_EQ(page->ReadTSdataButton4Tag, 0) << "the next PID read serves the page's report again";
    EXPECT_EQ(page->TsReportTag, 0);
}

TEST_F(PidWithDevice, LastIpInputAndFirstAsiInputKeepTheirSourceOnScreenAndInTheSavedReport)
{
    testutil::TempDir folder;
    struct Case {
        const char* name;
        int input;
        const char* source; // the report's third line
    } cases[] = {
        {"input 60, the last IP input", 60, " Channel 60\t\t\tIP Address/Port \t239.10.20.30 / 5004\tUser Name: Feed 60 "},
        {"input 61, the first ASI input", 61, " Channel 61\t\t\tASI 1\t\t\t\tUser Name: Feed 61 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The input's connection entry: 239.10.20.30, port 5004, flags, the user name.
        std::string entry = std::string("\xEF\x0A\x14\x1E\x13\x8C\x00\x01", 8) + "Feed " + std::to_string(c.input) + " ";
        // Connection entries are 16 bytes at (input-1)*16, so input 60 writes at 944. The 8
        // leading bytes and the 8 characters "Feed 60 " fill the entry exactly.
        rd->KXnet.IPConnTable.seek(16 * (c.input - 1));
        rd->KXnet.IPConnTable.write(entry.data(), 16);
        rd->KXnet.Channel = c.input;
        page->ReadTSdataButton4->click();
        ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
        const QStringList shown = page->Memo5->toPlainText().split('\n');
        ASSERT_GT(shown.size(), 2);
        // Index 2 is the report's third line, which must match both on screen and in the saved
        // file.
        EXPECT_EQ(shown[2].toStdString(), c.source);
        const std::string file = folder.file(std::to_string(c.input) + ".txt");
        dialogs->files = {file};
        page->SaveToFileButton5->click();
        std::istringstream saved(testutil::readFile(file));
        std::string line;
        // After three getline calls, line holds the third line.
        for (int n = 0; n < 3; ++n)
            std::getline(saved, line);
        EXPECT_EQ(line, c.source);
    }
}

TEST_F(PidWithDevice, ReportSavedAndLoadedBack)
{
    testutil::TempDir folder;
    rd->KXnet.ProgramDir = folder.path().string();
    page->Memo5->setPlainText(" Transport Stream Packet Identifier - PID Analyzer Report\n PID\t100\t0x0064");
    const std::string file = (folder.path() / "pid.txt").string();
    // The file dialog answers are used in order: save to pid.txt, load pid.txt, then load a file
    // that does not exist.
    dialogs->files = {file, file, (folder.path() / "missing.txt").string()};
    page->SaveToFileButton5->click();
    page->Memo5->clear();
    page->LoadPIDAnalyzerReportfromtxt1Click();
    EXPECT_EQ(page->Memo5->toPlainText().toStdString(),
              " Transport Stream Packet Identifier - PID Analyzer Report\n PID\t100\t0x0064");
    EXPECT_EQ(rd->ComLab->text().toStdString(), "Data Source: " + file);
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Save Transport Stream PID Report as ...");
    EXPECT_EQ(dialogs->fileDialogs[1].title, "Load PID Analyzer Report file from ... (*.txt)");
    page->LoadPIDAnalyzerReportfromtxt1Click();
    EXPECT_EQ(rd->ComLab->text().toStdString(), "Cannot open  " + (folder.path() / "missing.txt").string());
    // A file containing a zero byte is refused, and the report already on screen stays.
    testutil::writeFile(file, std::string("\0\x01 binary", 9));
    dialogs->files = {file};
    page->LoadPIDAnalyzerReportfromtxt1Click();
    EXPECT_TRUE(rd->ComLab->text().toStdString() == "Not a PID Analyzer Report:  " + file &&
                page->Memo5->toPlainText().endsWith("0x0064")) << "the report shown stays";
    // A leading byte-order mark and a tab before the title still count as a report.
    testutil::writeFile(file, "\xEF\xBB\xBF\t Transport Stream Packet Identifier - PID Analyzer Report\n"); // a byte-order mark
    dialogs->files = {file};
    page->LoadPIDAnalyzerReportfromtxt1Click();
    EXPECT_EQ(rd->ComLab->text().toStdString(), "Data Source: " + file);
}

} // namespace
