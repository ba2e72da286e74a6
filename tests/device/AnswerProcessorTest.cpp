#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "device/FormRd.h"
#include "device/WaitCodes.h"
#include "device/WindowNames.h"
#include "widgets/Palette.h"

namespace {

// The device's lamps and labels as the pages hold them, in a stand-in window.
struct Fixture {
    TFormRd rd;
    QWidget window;
    Fixture()
    {
        rd.FormCreate();
        for (const window_names::Entry& e : window_names::kEntries) {
            if (e.kind != window_names::Kind::Label)
                continue;
            auto* l = new QLabel(&window);
            l->setObjectName(QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size())));
        }
        rd.window = &window;
    }
    QLabel* label(const char* name) { return window.findChild<QLabel*>(name); }
    // Stores an answer as the link would.
    void answer(std::vector<uint8_t> bytes)
    {
        rd.KXnet.AnswerStream.seek(0);
        rd.KXnet.AnswerStream.write(bytes);
        rd.KXnet.datasize = static_cast<int32_t>(bytes.size());
        rd.KXnet.AnswerSize = static_cast<int32_t>(bytes.size());
    }
};

std::vector<uint8_t> statusAnswer(size_t size = 344, uint8_t meas = 0)
{
    std::vector<uint8_t> a(size, 0);
    const char head[] = "RUDiRE_Norvatelix-Net";
    std::copy(head, head + 21, a.begin());
    a[21] = 0x02;
    a[22] = 0x0F;
    a[23] = 0x00;
    if (size > 24)
        a[24] = 0x02;
    if (size > 283)
        a[283] = meas;
    return a;
}

QString status(Fixture& f) { return f.rd.ComLab->text(); }

// The device settings group lamps and the analyzer page lamps.
const char* const kGroupLamps[] = {"Panel29", "Panel31", "Panel33", "Panel35", "Panel37", "Panel39",
                                   "Panel43", "Panel45", "Panel47", "Panel54", "Panel94", "Panel22"};
const char* const kPageLamps[] = {"Panel64", "Panel55", "Panel25", "Panel76", "Panel2", "Panel3", "Panel69"};

} // namespace

TEST(AnswerProcessor, OutcomesBeforeDispatch)
{
    struct Case {
        const char* name;
        int waitCode;
        int32_t datasize;
        const char* comLab;
        const char* panel71;
        uint32_t queryLed;
    } cases[] = {
        {"endpoint failed", wcQuery, -1, "Cannot connect to Network !", "Cannot connect to Network!", lamp::Yellow},
        {"endpoint failed on reset", wcReset, -1, "Cannot connect to Network !", "Cannot connect to Network!",
         lamp::Yellow},
        {"reset finished", wcReset, 0, "Reset Process finished", "Communication", lamp::LightGrey},
        {"no answer", wcQuery, 0, "Device answer not received !      Check IP address and cable !",
         "Device Answer not received !", lamp::Red},
    };
    for (const auto& c : cases) {
        Fixture f;
        int stepRuns = 0;
        f.rd.processor.registerStep(wcQuery, [&] { ++stepRuns; });
        f.rd.KXnet.WaitCode = c.waitCode;
        f.rd.KXnet.datasize = c.datasize;
        f.rd.AnswerTimerTimer();
        EXPECT_EQ(status(f), c.comLab) << c.name;
        EXPECT_EQ(f.rd.Panel71->text(), c.panel71) << c.name;
        EXPECT_EQ(lampColor(f.label("QueryLED")), rgb(c.queryLed)) << c.name;
        EXPECT_EQ(stepRuns, 0) << c.name;
        EXPECT_TRUE(f.label("Image9")->isHidden()) << c.name;
    }
    // Every group and page lamp turns red without an answer and yellow without a network.
    for (int32_t datasize : {0, -1}) {
        Fixture f;
        f.rd.KXnet.WaitCode = wcQuery;
        f.rd.KXnet.datasize = datasize;
        f.rd.AnswerTimerTimer();
        const QColor want = rgb(datasize == 0 ? lamp::Red : lamp::Yellow);
        for (const char* name : kGroupLamps)
            EXPECT_EQ(lampColor(f.label(name)), want) << name << " " << datasize;
        for (const char* name : kPageLamps)
            EXPECT_EQ(lampColor(f.label(name)), want) << name << " " << datasize;
        EXPECT_EQ(lampColor(f.label("Panel41")), want) << datasize;
    }
    Fixture f;
    f.rd.KXnet.WaitCode = wcQuery;
    f.rd.KXnet.datasize = 0;
    f.rd.AnswerTimerTimer();
    EXPECT_EQ(lampColor(f.rd.Panel71), rgb(lamp::RedComm));
    EXPECT_EQ(f.rd.Panel77->text(), "Measurements:");
    EXPECT_EQ(f.label("Label1")->text(), "Device Answer not received !");
}

TEST(AnswerProcessor, HeadChecksThenDispatch)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> answer;
        const char* panel71;
        const char* panel77;
        bool runningBefore, runningAfter; // KXnet.MeasRunning, whatever step the wait code names
    } cases[] = {
        {"stopped", statusAnswer(344, 0x04), "Communication: OK", "Measurements: Stopped", true, false},
        {"running", statusAnswer(344, 0x02), "Communication: OK", "Measurements: Running", false, true},
        {"frame type 3", [] { auto a = statusAnswer(); a[21] = 0x03; return a; }(), "Communication: False Answer",
         "Measurements", true, true},
        {"status answer cut short", statusAnswer(300), "Communication: False Answer", "Measurements", true, true},
        {"other page", [] { auto a = statusAnswer(1062); a[23] = 0x10; a[24] = 0; return a; }(),
         "Communication: OK", "Measurements", true, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        int stepRuns = 0;
        f.rd.processor.registerStep(wcQuery, [&] { ++stepRuns; });
        f.answer(c.answer);
        f.rd.KXnet.MeasRunning = c.runningBefore;
        f.rd.KXnet.WaitCode = wcQuery;
        f.rd.AnswerTimerTimer();
        EXPECT_EQ(f.rd.Panel71->text(), c.panel71) << c.name;
        EXPECT_EQ(f.rd.Panel77->text(), c.panel77) << c.name;
        EXPECT_EQ(f.rd.KXnet.MeasRunning, c.runningAfter) << c.name;
        EXPECT_EQ(stepRuns, 1) << c.name; // the step runs in every head case and checks for itself
    }
    Fixture f;
    f.answer(statusAnswer(344, 0x02));
    f.rd.KXnet.WaitCode = wcQuery;
    f.rd.AnswerTimerTimer();
    EXPECT_EQ(lampColor(f.label("QueryLED")), rgb(lamp::Green));
    EXPECT_EQ(lampColor(f.label("Panel41")), rgb(lamp::DarkGreen));
    // A full status answer lights the group lamps; the page lamps are left to their pages.
    for (const char* name : kGroupLamps)
        EXPECT_EQ(lampColor(f.label(name)), rgb(lamp::LightGreen)) << name;
    for (const char* name : kPageLamps)
        EXPECT_NE(lampColor(f.label(name)), rgb(lamp::LightGreen)) << name;
}

TEST(AnswerProcessor, WaitCodesWithoutStepsOnlyCheckTheHead)
{
    Fixture f;
    f.rd.setStatus("before");
    f.answer(statusAnswer());
    f.rd.KXnet.WaitCode = 15; // no step
    f.rd.AnswerTimerTimer();
    EXPECT_EQ(status(f), "before");
    EXPECT_EQ(f.rd.KXnet.WaitCode, 15);
    f.rd.KXnet.WaitCode = wcTraffic; // a step of a page still to come
    f.rd.AnswerTimerTimer();
    EXPECT_EQ(status(f), "IP Network Traffic Analyzer: answer step not built yet");
}

TEST(AnswerProcessor, AnalyzerInputCheck)
{
    {
        Fixture f;
        auto a = statusAnswer();
        f.answer(a);
        f.rd.KXnet.WaitCode = wcStreamerQuery;
        f.rd.AnswerTimerTimer();
        EXPECT_EQ(lampColor(f.label("Panel26")), rgb(lamp::Green));
        EXPECT_EQ(status(f), "Analyzer Input Unlocked");
        EXPECT_EQ(f.label("Label22")->text(), "Device Answer received - OK");
        // The same answer is shown as a status answer 300 ms later.
        EXPECT_EQ(f.rd.KXnet.WaitCode, wcQuery);
        EXPECT_TRUE(f.rd.AnswerTimer->isActive());
        EXPECT_EQ(f.rd.AnswerTimer->interval(), 300);
        int stepRuns = 0;
        f.rd.processor.registerStep(wcQuery, [&] { ++stepRuns; });
        f.rd.AnswerTimerTimer();
        EXPECT_EQ(stepRuns, 1);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> answer;
        int32_t datasize;
        uint32_t lamp;
        const char* comLab;
        const char* label22;
    } cases[] = {
        {"false answer", [] { auto a = statusAnswer(); a[24] = 0x03; return a; }(), 344, lamp::Orange,
         "False answer received !", "False Answer received !"},
        {"too short for the check", statusAnswer(24), 24, lamp::Orange, "False answer received !",
         "False Answer received !"},
        {"no answer", {}, 0, lamp::Red, "Device answer not received !      Check IP address and cable !",
         "Device answer not received !"},
        {"no network", {}, -1, lamp::Yellow, "Cannot connect to Network !", "Cannot connect to Network !"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.answer(c.answer);
        f.rd.KXnet.datasize = c.datasize;
        f.rd.KXnet.WaitCode = wcStreamerQuery;
        f.rd.AnswerTimerTimer();
        EXPECT_EQ(lampColor(f.label("Panel26")), rgb(c.lamp)) << c.name;
        EXPECT_EQ(status(f), c.comLab) << c.name;
        EXPECT_EQ(f.label("Label22")->text(), c.label22) << c.name;
        EXPECT_EQ(f.rd.KXnet.WaitCode, wcStreamerQuery) << c.name;
    }
}

TEST(AnswerProcessor, AStepThatThrowsIsReported)
{
    Fixture f;
    f.rd.processor.registerStep(wcQuery, [] { throw std::runtime_error("bad answer"); });
    f.answer(statusAnswer());
    f.rd.KXnet.WaitCode = wcQuery;
    f.rd.AnswerTimerTimer();
    EXPECT_EQ(status(f), "Answer processing failed: bad answer");
    EXPECT_EQ(f.rd.KXnet.WaitCode, wcQuery);
}
