// The operator configures the PSI analyzers of the simulated device: one
// input from its captured PAT, all 64 inputs in one run, the read-back of an
// input's words, and the erase of an input's captured packets.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "SimHarness.h"
#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/TableSectionPage.h"
#include "common/ScriptedDialogs.h"
#include "device/AnswerProcessor.h"
#include "platform/Seams.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsGenerator.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

int firstRegister(const sim::Bytes& f) { return f.size() >= 24 ? f[22] << 8 | f[23] : -1; }

// The words of an upload frame as the device received them.
PsiConfRow uploadedWords(const sim::Bytes& f)
{
    PsiConfRow row{};
    for (size_t k = 0; k < row.size() && 28 + 4 * k + 4 <= f.size(); ++k) {
        const uint8_t* p = f.data() + 28 + 4 * k;
        row[k] = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    return row;
}

struct PsiConfiguration : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    void SetUp() override
    {
        installDialogs(dialogs);
        startWithBuiltInStreams();
        w->selectPage(0x30006);
    }
    void chooseInput(int input)
    {
        w->Image10Tag = input;
        w->Image10Click();
    }
    std::string status() const { return rd->ComLab->text().toStdString(); }
    std::vector<sim::Bytes> framesOf(int reg, int first) const
    {
        std::vector<sim::Bytes> out;
        for (const auto& f : framesFrom(device, first))
            if (firstRegister(f) == reg)
                out.push_back(f);
        return out;
    }
    // The PID in record 0 of capture slot n of the capture just read; 0 when the slot is empty.
    int capturedPid(int slot)
    {
        w->TabSheet12->RefreshPSIButton6->click();
        EXPECT_TRUE(waitForAnswerRun(*rd, 60000));
        const int64_t at = static_cast<int64_t>(slot) * 8192;
        return (rd->KXnet.PsiCapture.byteAt(at + 1) & 0x1F) << 8 | rd->KXnet.PsiCapture.byteAt(at + 2);
    }
    bool runDone() { return testutil::waitUntil([&] { return !rd->busy(); }, 120000); }
};

} // namespace

TEST_F(PsiConfiguration, LoadChannelConfigurationUploadsThePmtWordsOfTheInputsPat)
{
    rd->KXnet.MeasRunning = true;
    chooseInput(3);
    dialogs->answers = {Dialogs::Answer::Yes};
    const int first = device.frameCount();
    w->TabSheet12->ConfigChButton6->click();
    ASSERT_TRUE(runDone());

    const PsiConfRow& row = PsiConfRowOf(rd->KXnet, 3);
    const auto uploads = framesOf(0x0630, first);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][27], 2); // input 3
    EXPECT_EQ(uploadedWords(uploads[0]), row);
    EXPECT_EQ(device.state().psiConfig[2], row);
    EXPECT_EQ(psiWordCode(row[8]), 3);
    EXPECT_NE(status().find("Number of services "), std::string::npos);
    EXPECT_NE(status().find("PSI Analyzer of Channel 3 programmed."), std::string::npos);
    // The capture of slot 8 follows the word: it holds the PMT of the first program.
    EXPECT_EQ(capturedPid(8), psiWordPid(row[8]));
}

TEST_F(PsiConfiguration, AllInputsRunUploadsEveryInputAndStopsOnAFailedAnswer)
{
    struct Case {
        const char* name;
        int faultAt; // answer of the upload of that input spoiled, 0 none
        bool drop;
        size_t uploads;
        std::string status;
    } cases[] = {
        {"whole run", 0, false, 64, "PSI Analyzer of Channel 1 ... 64 programmed"},
        {"answer lost", 10, true, 10, AnswerProcessor::kNoAnswer},
        {"false answer", 20, false, 20,
         "False answer received !   PSI Analyzer of Channel 20 not programmed.   Configuration of Channel 1 ... 64 "
         "stopped."},
    };
    // Inputs 2, 4 and 61 take a multicast, unicast and ASI stream: their words
    // come from their PAT; input 3 is disabled and keeps its words.
    for (const auto& [input, type] : {std::pair{2, 1}, {4, 2}, {61, 3}}) {
        rd->KXnet.IPConnTable.seek((input - 1) * 16 + 7);
        rd->KXnet.IPConnTable.write(std::vector<uint8_t>{static_cast<uint8_t>(type)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsiConfRowOf(rd->KXnet, 3) = DefaultPsiConfigRow();
        PsiConfRowOf(rd->KXnet, 5)[8] = 0x60640065;
        // One upload per input; inputs 2 and 4 read their 8 PAT pages before.
        if (c.faultAt) {
            const int answer = device.answerCount() + c.faultAt + 16;
            c.drop ? device.dropAnswerAt(answer) : device.wrongHeadAnswerAt(answer);
        }
        const int first = device.frameCount();
        rd->KXnet.MeasRunning = false;
        dialogs->answers = {Dialogs::Answer::Yes};
        w->TabSheet12->PSIAnal1_64ConfigButton6->click();
        ASSERT_TRUE(runDone());
        EXPECT_TRUE(rd->KXnet.MeasRunning) << "the run needs no query first; the device's answers say it measures";
        EXPECT_EQ(status(), c.status);
        const auto uploads = framesOf(0x0630, first);
        ASSERT_EQ(uploads.size(), c.uploads);
        for (size_t i = 0; i < uploads.size(); ++i)
            EXPECT_EQ(uploads[i][27], i) << "upload " << i;
        EXPECT_EQ(psiWordCode(device.state().psiConfig[1][8]), 3);
        // The first program of input n is service n x 10 + 1, its PMT on PID 0x100.
        EXPECT_EQ(device.state().psiConfig[3][8], 0x61000029u);
        EXPECT_EQ(device.state().psiConfig[60][8], 0x61000263u);
        EXPECT_EQ(device.state().psiConfig[2], DefaultPsiConfigRow());
        EXPECT_EQ(device.state().psiConfig[4][8], 0x60640065u);
    }
    // Words without PMTs: the capture of input 3 has none in slot 8.
    chooseInput(3);
    EXPECT_EQ(capturedPid(8), 0);
}

TEST_F(PsiConfiguration, EraseRunsEightRoundsForTheInputItStartedWith)
{
    chooseInput(2);
    dialogs->answers = {Dialogs::Answer::Yes};
    const int first = device.frameCount();
    w->TabSheet12->ErasePSIdataButton7->click();
    chooseInput(5); // while the rounds run
    ASSERT_TRUE(runDone());
    const auto rounds = framesOf(0x0621, first);
    ASSERT_EQ(rounds.size(), 8u);
    for (size_t r = 0; r < rounds.size(); ++r) {
        SCOPED_TRACE(r);
        const uint32_t page = static_cast<uint32_t>(rounds[r][26]) << 24 | rounds[r][27] << 16 |
                              rounds[r][28] << 8 | rounds[r][29];
        EXPECT_EQ(page, 16384u + 1024u + 128u * r);
    }
    EXPECT_EQ(status(), "PSI Analyzer 2 Data Base erased");
    EXPECT_EQ(w->TabSheet14->Panel25->palette().color(QPalette::Window), tColor(0x20A040));
    for (const char* name : {"Button9", "Button10"}) { // on the packet and the section page
        dialogs->answers = {Dialogs::Answer::Yes};
        const int again = device.frameCount();
        w->findChild<QPushButton*>(name)->click();
        ASSERT_TRUE(runDone());
        EXPECT_EQ(framesOf(0x0621, again).size(), 8u) << name;
    }
}

TEST_F(PsiConfiguration, ReadBackFillsTheDeviceRowOnlyFromAWholeAnswer)
{
    chooseInput(4);
    struct Case {
        const char* name;
        bool shortAnswer;
    } cases[] = {{"short answer", true}, {"whole answer", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsiConfRowOf(rd->KXnet, 65).fill(0xDEADBEEF);
        if (c.shortAnswer)
            device.shortAnswerAt(device.answerCount() + 1);
        w->menuEntry("PSI Analyzer Program from Selected Channel")->trigger();
        ASSERT_TRUE(runDone());
        const PsiConfRow& row = PsiConfRowOf(rd->KXnet, 65);
        const uint32_t expected = c.shortAnswer ? 0xDEADBEEF : device.state().psiConfig[3][8];
        EXPECT_EQ(row[8], expected);
        EXPECT_EQ(status() == "Comment:", !c.shortAnswer);
        EXPECT_EQ(w->TabSheet12->Memo3->toPlainText().contains(" Read back from Device !"), !c.shortAnswer);
    }
}

namespace {

// Input 1 carries a stream made by ffmpeg whose every PAT copy has a wrong CRC.
struct DamagedPat : PsiConfiguration {
    testutil::TempDir dir;
    void SetUp() override
    {
        installDialogs(dialogs);
        startWithDamagedPat(dir);
        w->selectPage(0x30006);
        rd->KXnet.MeasRunning = true;
        for (int n = 1; n <= 64; ++n) { // only input 1 takes a stream
            rd->KXnet.IPConnTable.seek((n - 1) * 16 + 7);
            rd->KXnet.IPConnTable.write(std::vector<uint8_t>{static_cast<uint8_t>(n == 1 ? 1 : 0)});
        }
    }
};

} // namespace

// Nothing is programmed from a damaged PAT: the device keeps its words, the
// program its row, and the status line names the input.
TEST_F(DamagedPat, ConfigurationOfItsInputProgramsNothingAndSaysSo)
{
    struct Case {
        const char* name;
        QPushButton* button;
        size_t uploads; // of inputs 2..64
        std::string status;
    } cases[] = {
        {"one input", w->TabSheet12->ConfigChButton6, 0, "PAT of input 1 damaged: no section with a correct CRC"},
        {"all inputs", w->TabSheet12->PSIAnal1_64ConfigButton6, 63,
         "PSI Analyzer of Channel 1 ... 64 programmed   PAT of input 1 damaged: no section with a correct CRC"},
    };
    chooseInput(1);
    const auto deviceWords = device.state().psiConfig[0];
    PsiConfRowOf(rd->KXnet, 1).fill(0x12345678);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int first = device.frameCount();
        dialogs->answers = {Dialogs::Answer::Yes};
        c.button->click();
        ASSERT_TRUE(runDone());
        EXPECT_EQ(status(), c.status);
        const auto uploads = framesOf(0x0630, first);
        ASSERT_EQ(uploads.size(), c.uploads);
        for (const auto& u : uploads)
            EXPECT_NE(u[27], 0) << "input 1 uploaded";
        EXPECT_EQ(device.state().psiConfig[0], deviceWords);
        EXPECT_EQ(PsiConfRowOf(rd->KXnet, 1)[8], 0x12345678u);
    }
}
