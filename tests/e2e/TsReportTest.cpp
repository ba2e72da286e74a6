// TS reports of the simulated device's inputs, saved and loaded back.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "SimHarness.h"
#include "analysis/ChannelDb.h"
#include "analysis/TsReportFile.h"
#include "analysis/TsReportPage.h"
#include "common/ScriptedDialogs.h"
#include "measure/PidPage.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

// Answers of one input's report behind the status query: 1024 capture pages, 2 x 256 PID pages, the counter page.
constexpr int kAnswersPerInput = 1024 + 256 + 256 + 1;

struct TsReport : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutil::TempDir dir;

    void SetUp() override { installDialogs(dialogs), startWithBuiltInStreams(); }
    std::vector<QColor> panels; // the colours Panel96 showed between the steps, each change once
    // Runs the report's chain as its timer would, calling the handler at once.
    void runToEnd()
    {
        panels.clear();
        auto seePanel = [&] {
            if (const QColor c = lampColor(w->TabSheet16->Panel96); panels.empty() || panels.back() != c)
                panels.push_back(c);
        };
        while (rd->link.busy() || rd->AnswerTimer->isActive())
            if (rd->link.busy()) {
                ASSERT_TRUE(testutil::waitUntil([&] { return !rd->link.busy(); }, 60000));
            } else {
                seePanel();
                rd->AnswerTimerTimer();
            }
        seePanel();
    }
    // Checks the inputs on the page, runs the multi-channel report into file and loads it back.
    MemStream report(const std::vector<int>& inputs, const std::string& file)
    {
        QTest::mouseClick(w->TabSheet16->Button18, Qt::LeftButton);
        for (int n : inputs)
            w->TabSheet16->channelBox(n)->setChecked(true);
        dialogs->files = {file};
        QTest::mouseClick(w->TabSheet16->CreateTSreportButton, Qt::LeftButton);
        runToEnd();
        MemStream rep;
        EXPECT_EQ(LoadTsReportFile(file, rep), "");
        return rep;
    }
    QString status() const { return rd->ComLab->text(); }
};

// The bodies of the report are those of inputs, in order, each at the start the head lists.
void expectBodies(const MemStream& rep, const std::vector<int>& inputs)
{
    EXPECT_EQ(rep.u32le(0), static_cast<uint32_t>(rep.size()));
    EXPECT_EQ(rep.u32le(chdb::kCountAt), inputs.empty() ? 0u : static_cast<uint32_t>(inputs.size() - 1));
    EXPECT_EQ(rep.u32le(4 * static_cast<int64_t>(std::max<size_t>(inputs.size(), 1))), 0u);
    int64_t start = 4096;
    for (size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(k > 0 ? rep.u32le(4 * static_cast<int64_t>(k)) : 4096u, static_cast<uint32_t>(start));
        EXPECT_EQ(rep.u32le(start + chdb::kRepIdAt), k + 1);
        EXPECT_EQ(rep.u32le(start + chdb::kTsIdAt), static_cast<uint32_t>(inputs[k]));
        start += rep.u32le(start);
    }
    EXPECT_EQ(start, rep.size());
}

} // namespace

TEST_F(TsReport, MultiChannelReportHoldsTheCheckedInputsInOrder)
{
    // Panel96: query, running, appended, skipped (0xBBGGRR).
    const QColor q = tColor(0xB0C0C0), r = tColor(0x20FF60), a = tColor(0x10C010), s = tColor(0xB0D0D0);
    // The head keeps the typed Id's number at 2060, the comment's length at 2808 and its Latin-1 bytes at 2812.
    struct Case {
        const char* name; std::vector<int> inputs; std::vector<QColor> panels;
        const char* idTyped; const char* commentTyped; uint32_t id; std::string comment;
    } cases[] = {
        {"no input", {}, {q, s, r}, "  4711 north", "Hall B", 4711, "Hall B"},
        {"inputs 1 and 2", {1, 2}, {q, r, a, r, a, s, r}, "7", "S\u00FCd 2", 7, "S\xFC" "d 2"},
        {"inputs 2 and 64", {2, 64}, {q, s, r, a, s, r, a, r}, "Id 2011002", "   Tower", 2011002, "   Tower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [edit, typed] : {std::pair{w->TabSheet16->Edit20, c.idTyped}, {w->TabSheet16->Edit19, c.commentTyped}}) {
            edit->clear();
            for (const QChar ch : QString::fromUtf8(typed)) // a key with a character beyond ASCII types its text
                QTest::sendKeyEvent(QTest::Click, edit, ch.unicode() < 0x80 ? Qt::Key(QTest::asciiToKey(char(ch.unicode())))
                                                                             : Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        const std::string file = dir.file(std::string(c.name) + ".srp");
        const MemStream rep = report(c.inputs, file);
        EXPECT_EQ(rep.u32le(2060), c.id);
        EXPECT_EQ(rep.u32le(2808), c.comment.size());
        EXPECT_EQ(rep.bytes(2812, static_cast<int64_t>(c.comment.size())), testutil::bytesOf(c.comment));
        EXPECT_EQ(status().toStdString(), "TS Report saved as  " + file);
        expectBodies(rep, c.inputs);
        EXPECT_EQ(panels, c.panels);
        EXPECT_EQ(w->TabSheet16->channelFont(3), tColor(0x809090));
        for (int n : c.inputs)
            EXPECT_EQ(w->TabSheet16->channelFont(n), tColor(0x00FFFF)) << n;
    }
}

TEST_F(TsReport, OneChannelReportOfTheChosenInputIsSavedWithItsPidRecords)
{
    w->selectPage(0x10006);
    w->Image10Tag = 3;
    w->Image10Click();
    const std::string file = dir.file("input3.srp");
    dialogs->files = {file};
    w->menuEntry("Create and save Channel TS Report as ... (*.srp)")->trigger();
    runToEnd();
    EXPECT_EQ(status().toStdString(), "Channel 3 TS Report saved as   " + file);
    MemStream rep;
    ASSERT_EQ(LoadTsReportFile(file, rep), "");
    EXPECT_EQ(rep.u32le(chdb::kKindAt), 1u);
    EXPECT_EQ(rep.u32le(4096 + chdb::kTsIdAt), 3u);
    EXPECT_GT(rep.u32le(5184), 0u); // PID records counted
}

TEST_F(TsReport, LostAnswerDuringTheSecondInputSavesTheFirstAndTheNextRunIsWhole)
{
    struct Case { const char* name; int answerOfInput2; } cases[] = {
        {"in the capture read", 500}, {"in the PID read", 1024 + 100}, {"at the counter page", kAnswersPerInput}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.dropAnswerAt(device.answerCount() + 1 + kAnswersPerInput + c.answerOfInput2);
        const MemStream partial = report({1, 2}, dir.file("partial.srp"));
        expectBodies(partial, {1});
        EXPECT_TRUE(status().startsWith("TS Report of input 1 saved; stopped at input 2: ")) << status().toStdString();
        EXPECT_TRUE(status().endsWith(QString::fromStdString("   Saved as  " + dir.file("partial.srp")))) << status().toStdString();
        EXPECT_EQ(w->TabSheet6->ReadTSdataButton4Tag, 0);
        // Tags left from before (a one-channel hand-over, a stop pressed with no run) do not steer the next run.
        w->TabSheet6->TsReportTag = 1;
        QTest::mouseClick(w->TabSheet16->StopReportButton, Qt::LeftButton);
        expectBodies(report({1, 2}, dir.file("whole.srp")), {1, 2});
    }
}
