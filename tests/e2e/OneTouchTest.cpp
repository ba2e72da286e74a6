// The one-touch configuration against the simulated device: the whole run,
// the order of its frames, a run with every step unticked, and a run whose
// answer is lost at a chosen step.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/Frames.h"
#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigPage.h"
#include "device/OneTouchPage.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsGenerator.h"
#include "ui/Navigation.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

struct OneTouch : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    void SetUp() override
    {
        installDialogs(dialogs);
        startWithBuiltInStreams();
        w->selectPage(page::code(15));
        // The list the run loads: streams on inputs 1 and 2 (multicast) and on
        // the ASI input 64; every other IP input switched off.
        uint8_t* list = rd->KXnet.IPConnTable.data();
        for (int n : {1, 2}) {
            const uint8_t entry[8] = {239, 192, 1, uint8_t(n), 0x04, 0xD2, 0, 1};
            std::copy_n(entry, 8, list + 16 * (n - 1));
        }
    }
    // Runs the sequence as its timers would, calling their handlers at once.
    // False when the run stalls with both timers off.
    bool runToEnd()
    {
        for (int i = 0; i < 5000 && w->oneTouchRunning(); ++i) {
            if (rd->link.busy()) {
                if (!testutil::waitUntil([&] { return !rd->link.busy(); }, 30000))
                    return false;
            } else if (rd->AnswerTimer->isActive()) {
                rd->AnswerTimerTimer();
            } else if (rd->poll.ReadTimer->isActive()) {
                rd->poll.ReadTimerTimer();
            } else {
                ADD_FAILURE() << "stalled: state " << std::hex << rd->poll.state << std::dec << ", wait code "
                              << rd->KXnet.WaitCode << ", " << status().toStdString();
                return false;
            }
        }
        return !w->oneTouchRunning();
    }
    void start()
    {
        dialogs->answers = {Dialogs::Answer::Yes};
        QTest::mouseClick(w->TabSheet20->AutoConfigButton20, Qt::LeftButton);
    }
    QString status() const { return rd->ComLab->text(); }
};

uint16_t firstRegister(const sim::Bytes& f) { return f.size() >= 24 ? static_cast<uint16_t>(f[22] << 8 | f[23]) : 0; }

} // namespace

TEST_F(OneTouch, WholeRunProgramsTheDeviceStepByStep)
{
    start();
    EXPECT_FALSE(w->TabSheet20->AutoConfigButton20->isEnabled());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(status(), "Device successfully programmed.");
    EXPECT_TRUE(w->TabSheet20->AutoConfigButton20->isEnabled());
    // The steps reach the device in their order.
    std::vector<std::pair<uint16_t, int>> runs;
    for (const sim::Bytes& f : framesFrom(device, 0)) {
        const uint16_t reg = firstRegister(f);
        if (runs.empty() || runs.back().first != reg)
            runs.push_back({reg, 0});
        ++runs.back().second;
    }
    const std::vector<std::pair<uint16_t, int>> expected = {
        {regAnswerRequest, 1}, // the check
        {regMeasStop, 1},
        {regIpConnEntry, 1},
        {regArpReportTime, 1},
        {regAnalyzerInputConfig, 1},
        {regDeviceTime, 1},
        {regAnswerRequest, 1}, // PSI configuration: query
        {regSdramPrepare, 64}, // the default words of every input
        {regMeasStart, 1},     // PAT collection
        {regAnswerRequest, 4},
        {regMemoryRead, 64 * 8}, // every input's PAT slot
        {regAnswerRequest, 1},
        {regSdramPrepare, 64}, // the words with the PMTs
        {regAnswerRequest, 1},
        {regCounterReset, 1},
        {regSdramPrepare, 1}, // erase
        {regMeasStart, 1},
    };
    EXPECT_EQ(runs, expected);
    for (int row = 1; row <= OneTouchPage::kRows; ++row) {
        const bool notUsed = row == 6 || row == 7 || row == 9;
        EXPECT_EQ(lampColor(w->TabSheet20->rowLamp(row)), tColor(notUsed ? 0x00FFFF : 0x108020)) << row;
    }
    const sim::DeviceState s = device.state();
    EXPECT_EQ(s.control.arpSeconds, 128);
    EXPECT_EQ(s.analyzer.arpSeconds, 160);
    EXPECT_EQ(s.igmpSeconds, 176);
    EXPECT_EQ(s.analyzerInputConfig, 7);
    EXPECT_EQ(s.lastCounterResetMask, 0xFFFF);
    EXPECT_EQ(s.lastWrite.count(regDeviceTime), 1u);
    EXPECT_NE(s.measState & 3, 0);
    // Input 2's capture words hold one PMT word per program of the PAT the simulator sends.
    const auto& words = s.psiConfig[1];
    for (const sim::PatEntry& p : sim::TsGenerator(2).programs()) {
        if (p.programNumber == 0)
            continue;
        const uint32_t pmt = 0x60000000u | uint32_t(p.pid) << 16 | p.programNumber;
        EXPECT_NE(std::find(words.begin() + 8, words.end(), pmt), words.end()) << p.programNumber;
    }
    // The device refills its erased capture within a second of measuring;
    // then input 2's first PMT slot holds the PMT of its first program.
    const auto ended = std::chrono::steady_clock::now();
    testutil::waitUntil([&] { return std::chrono::steady_clock::now() - ended > std::chrono::milliseconds(1500); },
                        3000);
    w->Image10Tag = 2;
    w->Image10Click();
    w->TabSheet12->RefreshPSIButton6->click();
    ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    const MemStream& capture = rd->KXnet.PsiCapture;
    const int64_t slot8 = 8 * 8192;
    EXPECT_EQ((capture.byteAt(slot8 + 1) & 0x1F) << 8 | capture.byteAt(slot8 + 2), psiWordPid(words[8]));
    EXPECT_EQ(psiWordCode(words[8]), 3);
}

TEST_F(OneTouch, UntickedRowsSendOnlyTheCheck)
{
    for (int row = 1; row <= OneTouchPage::kRows; ++row)
        if (w->TabSheet20->rowBox(row)->isEnabled())
            w->TabSheet20->rowBox(row)->setChecked(false);
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(status(), "Device successfully programmed.");
    const auto frames = framesFrom(device, 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(requestedPage(frames[0]), 0);
    for (int row = 1; row <= OneTouchPage::kRows; ++row) {
        const bool notUsed = row == 6 || row == 7 || row == 9;
        EXPECT_EQ(lampColor(w->TabSheet20->rowLamp(row)), tColor(notUsed ? 0x00FFFF : 0x708080)) << row;
    }
}

TEST_F(OneTouch, LostAnswerEndsTheRunAndGivesTheButtonBack)
{
    struct Case {
        const char* name;
        int answer; // n-th answer of the run
        const char* where; // nullptr: the step goes out again at the next tick and the run ends programmed
        int lost = 1;      // answers lost in a row
    } cases[] = {
        {"check", 1, "the device check"},
        {"stop", 2, "step 1"},
        {"report times", 4, "step 3"},
        {"PAT collection", 7 + 64 + 2, "step 9"},
        {"PAT slot read", 7 + 64 + 5 + 100, "step 9"},
        {"erase", 7 + 64 + 5 + 512 + 1 + 64 + 1 + 2, nullptr},
        {"analyzer lock, answered at the third repeat", 5, nullptr, 3},
        {"analyzer lock silent for three repeats", 5, "step 4", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.lost; ++i)
            device.dropAnswerAt(device.answerCount() + c.answer + i);
        start();
        ASSERT_TRUE(runToEnd());
        EXPECT_TRUE(status().contains(c.where ? c.where : "successfully programmed")) << status().toStdString();
        EXPECT_EQ(status().contains("not received"), c.where != nullptr) << status().toStdString();
        EXPECT_EQ(rd->poll.state, 0x0Fu);
        EXPECT_TRUE(rd->poll.ReadTimer->isActive());
        EXPECT_TRUE(w->TabSheet20->AutoConfigButton20->isEnabled());
    }
}

namespace {

// Input 1 carries a stream whose every PAT copy has a wrong CRC.
struct OneTouchDamagedPat : OneTouch {
    testutil::TempDir dir;
    void SetUp() override
    {
        installDialogs(dialogs);
        startWithDamagedPat(dir);
        w->selectPage(page::code(15));
    }
};

} // namespace

// The damaged PAT gives input 1 no PMT words: it keeps the default words of
// the run's first load, and the end of the run names it.
TEST_F(OneTouchDamagedPat, InputKeepsItsDefaultWordsAndTheRunNamesIt)
{
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(status(), "Device successfully programmed.   PAT of input 1 damaged: no section with a correct CRC");
    std::vector<std::pair<uint16_t, int>> prepares; // runs of capture word loads
    uint16_t last = 0;
    for (const sim::Bytes& f : framesFrom(device, 0)) {
        const uint16_t reg = firstRegister(f);
        if (reg == regSdramPrepare && last != reg)
            prepares.push_back({reg, 0});
        if (reg == regSdramPrepare)
            ++prepares.back().second;
        last = reg;
    }
    ASSERT_GE(prepares.size(), 2u);
    EXPECT_EQ(prepares[0].second, 64); // the default words of every input
    EXPECT_EQ(prepares[1].second, 63); // the words with the PMTs: not for input 1
    EXPECT_EQ(device.state().psiConfig[0], DefaultPsiConfigRow());
    EXPECT_EQ(psiWordCode(device.state().psiConfig[1][8]), 3);
}
