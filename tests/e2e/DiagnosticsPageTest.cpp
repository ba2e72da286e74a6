// The device diagnostics page against the simulated device: automatic
// refresh, the report of the three answers, the meters and saving.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/DiagnosticsPage.h"
#include "platform/Seams.h"
#include "widgets/LevelMeter.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

struct DiagnosticsWithDevice : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    DiagnosticsPage* page = nullptr;

    void SetUp() override
    {
        installDialogs(dialogs);
        startBoth();
        w->selectPage(0x50001);
        rd->poll.ReadTimer->stop();
        rd->KXnet.MeasRunning = true;
        page = w->TabSheet4;
    }
    QStringList memo() const { return page->Memo6->toPlainText().split('\n'); }
};

bool sameImage(const QLabel* image, const QImage& expected) { return image->pixmap().toImage() == expected; }

} // namespace

TEST_F(DiagnosticsWithDevice, RefreshBuildsTheReportOfThreeAnswers)
{
    struct Case {
        const char* name;
        bool wrongHead;
        bool wordDumps;
        int frames;
        int wordLines;
    } cases[] = {
        {"report", false, false, 3, 0},
        {"status answer with a wrong head", true, false, 1, 0},
        {"word dumps of each answer", false, true, 3, 525 + 525 + 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->DrawStartMeters();
        page->CheckBox6->setChecked(c.wordDumps);
        page->DiagnosticButton->click();
        EXPECT_EQ(page->Label11->text(), "Refresh Diagnostics Automatically - Switched On");
        EXPECT_EQ(rd->poll.state, 0x50001u);
        EXPECT_EQ(rd->poll.ReadTimer->interval(), 200);
        rd->poll.ReadTimer->stop();
        if (c.wrongHead)
            device.wrongHeadAnswerAt(device.answerCount() + 1);
        const int before = device.frameCount();
        rd->poll.ReadTimerTimer();
        rd->poll.ReadTimer->stop();
        ASSERT_TRUE(waitForAnswerRun(*rd));
        EXPECT_EQ(device.frameCount() - before, c.frames);

        const QStringList lines = memo();
        EXPECT_EQ(lines.value(0), " Device Diagnostic Report");
        EXPECT_EQ(lines.count(" False Answer received !    -  Exit!"), c.wrongHead ? 1 : 0);
        EXPECT_EQ(lines.filter(QRegularExpression("^ W\\d+\\t")).size(), c.wordLines);
        if (c.wrongHead)
            continue;
        EXPECT_TRUE(lines.contains(" Serial Number \t\t1 234 567"));
        EXPECT_TRUE(lines.contains(" Measured Power Supply +2.5 V \t2 497 mV"));
        EXPECT_TRUE(lines.contains(" Board Name: \tRQ-6203 64 Input Transport Stream Analyzer      "));
        EXPECT_TRUE(lines.contains(" Upgrade Date \t2011-03-15  10:30:00"));
        EXPECT_EQ(lampColor(rd->Panel20), rgb(0x60D040));
        // Levels: 18020 / 36 - 450, 2497 / 5 - 450, 33060 / 66 - 450.
        EXPECT_TRUE(sameImage(page->Image21, meter::voltageMeter("+1 802 mV", 50, page->Image21->font())));
        EXPECT_TRUE(sameImage(page->Image22, meter::voltageMeter("+2 497 mV", 49, page->Image22->font())));
        EXPECT_TRUE(sameImage(page->Image23, meter::voltageMeter("+3 306 mV", 50, page->Image23->font())));
        EXPECT_TRUE(sameImage(page->Image4, meter::temperatureMeter("43 C", 43, page->Image4->font())));
    }
    page->DiagStopButton->click();
    EXPECT_EQ(page->Label11->text(), "Refresh Diagnostics Automatically - Switched Off");
    EXPECT_EQ(rd->poll.state, 0x1050001u);
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 1000);
}

TEST_F(DiagnosticsWithDevice, SaveWritesTheReportOrSaysWhyNot)
{
    testutil::TempDir dir;
    struct Case {
        const char* name;
        std::string file;
        const char* status;
    } cases[] = {
        {"saved", dir.file("diag.txt"), "Comment:"},
        {"folder missing", dir.file("none/diag.txt"), "Cannot write   "},
    };
    page->Memo6->setPlainText(" Device Diagnostic Report\n Name \t\tRQ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->files = {c.file};
        w->menuEntry("Save Device Diagnostic as ... (*.txt)")->trigger();
        ASSERT_FALSE(dialogs->fileDialogs.empty());
        EXPECT_EQ(dialogs->fileDialogs.back().title, "Save Device Diagnostic as ...");
        EXPECT_EQ(dialogs->fileDialogs.back().defaultExt, "txt");
        const bool saved = std::string(c.status) == "Comment:";
        EXPECT_EQ(rd->ComLab->text().toStdString(), saved ? c.status : c.status + c.file);
        if (saved) {
            EXPECT_EQ(testutil::readFile(c.file), " Device Diagnostic Report\n Name \t\tRQ\n");
        }
    }
}
