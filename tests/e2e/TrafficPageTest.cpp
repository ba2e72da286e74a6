// The IP network traffic page against the simulated device: the poll loop's
// counter page reads become bars, rates and error counts on the page.

#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QTabWidget>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>

#include "SimHarness.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/WaitCodes.h"
#include "measure/CounterPage.h"
#include "measure/InputDataRatePage.h"
#include "measure/IpDiagPage.h"
#include "measure/TrafficPage.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

struct TrafficWithDevice : WindowAndDevice {
    TrafficPage* page = nullptr;

    void SetUp() override
    {
        startBoth();
        // TabSheet10 is the traffic page. SetUp marks a measurement as running and sets the page
        // index and poll state that the traffic tests start from, so a poll tick reads this page's
        // counters.
        page = w->TabSheet10;
        rd->KXnet.MeasRunning = true;
        rd->KXnet.PageIndex = 2;
        rd->poll.state = 2;
    }
    // One poll tick on the traffic page and its answer; the answer as the program took it.
    std::vector<uint8_t> tick()
    {
        // The frame count is taken before the tick, so framesFrom returns only the request this
        // tick sent.
        const int before = device.frameCount();
        // The timer handler is called directly instead of waiting for the timer. The timer is
        // stopped once the answer is in, so no extra poll can send a frame between the test's
        // steps.
        rd->poll.ReadTimerTimer();
        EXPECT_TRUE(waitForAnswerRun(*rd));
        rd->poll.ReadTimer->stop();
        auto frames = framesFrom(device, before);
        // Each tick must send exactly one request, and it must ask for page 0x10, the counter
        // page.
        EXPECT_EQ(frames.size(), 1u);
        if (!frames.empty()) {
            EXPECT_EQ(requestedPage(frames[0]), 0x10);
        }
        const TKXnet& k = rd->KXnet;
        // Returns a copy of the first AnswerSize bytes. The next tick overwrites AnswerStream, so
        // the copy keeps this answer for the later rate comparison.
        return {k.AnswerStream.data(), k.AnswerStream.data() + k.AnswerSize};
    }
    // A missing bar gives -1e18 instead of a null dereference, so any comparison with a real rate
    // fails.
    double barValue(int i) const { return page->bar(i) ? page->bar(i)->at(0) : -1e18; }
    std::string text(QLabel* l) const { return l->text().toStdString(); }
};

// If the answer holds no device time, the EXPECT records a failure and the function returns 0.
uint64_t deviceTime(const std::vector<uint8_t>& a)
{
    uint64_t t = 0;
    EXPECT_TRUE(counters::deviceTimeOf(a, t));
    return t;
}

// Works out the rate the page should show. The device time difference is divided by 200000 and
// held at 1 or more, so equal times divide by 1, not 0. Example: times 0 and 200000000 give dt =
// 1000; a counter rise of 500 with scale 1000 gives 500 * 1000 / 1000 = 500. The difference is
// taken as signed, so a counter that fell gives a negative rate.
int64_t rate(const std::vector<uint8_t>& a1, const std::vector<uint8_t>& a2, int k, int64_t scale)
{
    const int64_t dt = std::max<int64_t>(1, static_cast<int64_t>(deviceTime(a2) - deviceTime(a1)) / 200000);
    return static_cast<int64_t>(counters::tableA(a2, k) - counters::tableA(a1, k)) * scale / dt;
}

// The bars bottom up: label, the counter it shows (at byte 34 + 8 k of the counter page), colour.
const std::tuple<const char*, int, uint32_t> kBars[] = {
    {"IPTV/RTP", 14, 0x80A0F0}, {"IPTV/UDP", 13, 0xA0B0A0}, {"IGMP", 12, 0xF0B0F0},    {"ICMP", 11, 0xF0E0E0},
    {"TCP", 10, 0xFFA080},      {"UDP", 9, 0xD0D0D0},       {"ARP", 8, 0x60C020},       {"IPv6", 7, 0xFF80B0},
    {"IPv4", 6, 0xC0C0C0},      {"Unicast", 5, 0x40B010},   {"Multicast", 4, 0x90A090}, {"Broadcast", 3, 0xF0F020},
    {"Input Packets", 2, 0x80A0F0}};

} // namespace

// Two answers are needed because every rate is the difference between two counter pages.
TEST_F(TrafficWithDevice, TwoCounterAnswersBecomeBarsRatesAndCounts)
{
    const std::vector<uint8_t> first = tick();
    ASSERT_TRUE(counters::isCounterPage(first));
    const std::vector<uint8_t> second = tick();
    ASSERT_TRUE(counters::isCounterPage(second));

    // There are 13 bars from kBars plus one at index 13, which holds the kept maximum of the input
    // packet rate, as the checks on Series2Tag below show.
    ASSERT_EQ(page->barCount(), 14);
    for (int b = 0; b < 13; ++b) {
        const auto [label, k, colour] = kBars[b];
        EXPECT_EQ(page->bar(b)->label().toStdString(), label);
        EXPECT_EQ(page->bar(b)->color(), rgb(colour)) << label;
        // Each bar's value is the rate of its counter between the two answers, with scale 1000
        // giving counts per second over a dt in milliseconds.
        EXPECT_EQ(barValue(b), static_cast<double>(rate(first, second, k, 1000))) << label;
    }
    // Indices 4 and 5 are TCP and UDP in kBars, so the two must show different rates.
    EXPECT_NE(barValue(4), barValue(5)) << "the simulated traffic tells TCP from UDP";
    const int64_t inputRate = rate(first, second, counters::kInputPackets, 1000);
    EXPECT_GT(inputRate, 0);
    // The first answer compared with zero counters; the kept maximum holds the larger rate.
    EXPECT_GE(barValue(13), static_cast<double>(inputRate));
    EXPECT_EQ(page->Series2Tag, static_cast<int64_t>(barValue(13)));
    // The axis top is the larger of min + 10 and the input rate plus a tenth. Example: with min 0
    // and an input rate of 5000, the top is max(10, 5500) = 5500. With a rate of 0 it is 10, as
    // FlatHistoryKeepsTheAxisTenWide checks.
    EXPECT_EQ(page->ValueAxis2->max(), std::max<double>(page->ValueAxis2->min() + 10, inputRate + inputRate / 10));
    EXPECT_EQ(page->ValueAxis2->tickType(), QValueAxis::TicksDynamic);

    // Scale 8000 over a dt in milliseconds is 8 times the per-second rise, and the label shows it
    // in bit/s grouped by FormatThousands.
    EXPECT_EQ(text(page->Label52),
              "IP Input Data Rate: " + FormatThousands(rate(first, second, counters::kIpInputData, 8000)) + " bit/s");
    // The ASI rate uses its own scale, 188 * 8000, on the same device time difference.
    EXPECT_EQ(text(page->Label55), "ASI Inputs Data Rate: " +
                                       FormatThousands(rate(first, second, counters::kAsiInputsData, 188 * 8000)) +
                                       " bit/s");
    // The error counts are the raw counter values of the second answer, not differences.
    EXPECT_EQ(text(page->Label53),
              "Number of RX Errors: " + std::to_string(counters::tableA(second, counters::kRxErrors)));
    EXPECT_EQ(text(page->Label54),
              "Number of CRC Errors: " + std::to_string(counters::tableA(second, counters::kCrcErrors)));
    EXPECT_EQ(text(page->TimeLabel2), "Time: 0 s");
    std::string deviceTime;
    MemStream s;
    s.write(second);
    // The expected panel text is the second answer's device time, formatted by the same helper the
    // program uses.
    ASSERT_TRUE(FormatCounterDateTime(-1, 34, deviceTime, s));
    EXPECT_EQ(rd->Panel20->text().toStdString(), " Device Time:  " + deviceTime);
    // A received counter answer turns the device time panel's lamp to this colour.
    EXPECT_EQ(lampColor(rd->Panel20), rgb(0x60D040));
}

// Checks that setBars and ticks change values in the bar sets that already exist instead of
// building new ones, and where the figures are drawn.
TEST_F(TrafficWithDevice, AnswersChangeTheBarsInTheirOwnSets)
{
    tick();
    const QList<QBarSet*> sets = page->Series2->barSets();
    tick();
    // The list of bar-set pointers is the same after the second tick, so a tick updates the bars
    // in place.
    EXPECT_EQ(page->Series2->barSets(), sets);

    // The figure texts group thousands with spaces and keep the sign. Example: 6747950 becomes "6
    // 747 950" and -1234567 becomes "-1 234 567".
    struct Case {
        std::vector<TrafficPage::Bar> bars;
        std::vector<const char*> texts; // written on the bars
    } cases[] = {
        {{{"B", 0x405060, 5}, {"A", 0x102030, 0}}, {"5", "0"}},
        {{{"D", 0xFF0000, 7}, {"E", 0x00FF00, 8}, {"Packets max", 0xD0A080, 6747950}}, {"7", "8", "6 747 950"}},
        {{{"after a counter reset", 0xFF0000, -1234567}}, {"-1 234 567"}},
    };
    EXPECT_FALSE(page->Series2->isLabelsVisible()) << "the page writes the figures itself";
    // The window is shown and the page made current so the chart is laid out. Without this the
    // plot area and figure positions could not be checked.
    w->show();
    w->PageControl1->setTabVisible(w->PageControl1->indexOf(page), true);
    w->PageControl1->setCurrentWidget(page);
    for (const Case& c : cases) {
        const std::vector<TrafficPage::Bar>& bars = c.bars;
        // The sets before the call are kept so the test can check that every index that already
        // existed reuses its set.
        const QList<QBarSet*> before = page->Series2->barSets();
        page->setBars(bars);
        // Processing events lets the chart lay out the new bars before positions are read.
        QApplication::processEvents();
        ASSERT_EQ(page->barCount(), static_cast<int>(bars.size()));
        // Going from three bars to one must remove the figures of the bars that went, so the index
        // past the end gives nullptr.
        EXPECT_EQ(page->barText(static_cast<int>(bars.size())), nullptr) << "no figure of a bar that went";
        const QRectF area = page->Chart2->chart()->plotArea();
        // The first figure's centre must lie above the plot area's bottom, and each next figure
        // must lie above the one before, in bar order.
        double below = area.bottom() + 1; // the figures go up from the first bar at the bottom
        for (size_t i = 0; i < bars.size(); ++i) {
            const QGraphicsSimpleTextItem* text = page->barText(static_cast<int>(i));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text().toStdString(), c.texts[i]);
            const QRectF box = text->mapRectToParent(text->boundingRect());
            EXPECT_TRUE(text->isVisible() && area.contains(box.center())) << c.texts[i];
            EXPECT_LT(box.center().y(), below) << c.texts[i];
            below = box.center().y();
            QBarSet* set = page->bar(static_cast<int>(i));
            EXPECT_EQ(set->label(), bars[i].label);
            EXPECT_EQ(set->color(), rgb(bars[i].colour));
            // The border colour is the fill colour darkened by factor 130.
            EXPECT_EQ(set->borderColor(), rgb(bars[i].colour).darker(130));
            EXPECT_EQ(set->count(), 1);
            EXPECT_EQ(barValue(static_cast<int>(i)), bars[i].value);
            // Indices that existed before setBars keep the same QBarSet object. Only new indices
            // may get new sets.
            if (static_cast<qsizetype>(i) < before.size()) {
                EXPECT_EQ(set, before[static_cast<qsizetype>(i)]);
            }
        }
    }
}

// After Clear, the same answer is fed again. dt falls back to 1 and no counter changed, so every
// rate is 0 and the axis shrinks from Clear's 100 to min + 10 = 10.
TEST_F(TrafficWithDevice, FlatHistoryKeepsTheAxisTenWide)
{
    tick();
    page->ClearButton1Click();
    // The same answer once more: equal device times and counters, every rate 0.
    page->trafficAnswer();
    ASSERT_EQ(page->barCount(), 14);
    // Bar 12 is Input Packets and bar 13 is the kept maximum. Clear reset the maximum, so both
    // stay 0.
    EXPECT_EQ(barValue(12), 0.0);
    EXPECT_EQ(barValue(13), 0.0);
    EXPECT_EQ(page->ValueAxis2->min(), 0.0);
    EXPECT_EQ(page->ValueAxis2->max(), 10.0);
}

// A short answer must change only the status line. The bars and rate labels keep the previous
// tick's values.
TEST_F(TrafficWithDevice, ForeignAnswerChangesNothingButTheStatus)
{
    tick();
    const double before = barValue(12);
    const std::string rates = text(page->Label52);
    // Makes the very next answer the device sends a short one.
    device.shortAnswerAt(device.answerCount() + 1);
    rd->poll.ReadTimerTimer();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(rd->ComLab->text(), "False answer received !");
    EXPECT_EQ(barValue(12), before);
    EXPECT_EQ(text(page->Label52), rates);
}

// Stop sets the stop bit on the poll state, but the timer keeps running at 1000 ms. Ticks then
// send nothing and leave the link idle until Continue clears the bit.
TEST_F(TrafficWithDevice, StopContinueClearAndCounterReset)
{
    page->StopButton1->click();
    EXPECT_EQ(text(page->Label90), "Real - Time Analyzer Mode Switched Off");
    // Stop on this page also writes the mode text on TabSheet11's label.
    EXPECT_EQ(text(w->TabSheet11->Label91), "Real - Time Analyzer Mode Switched Off");
    EXPECT_EQ(rd->ComLab->text(), "Comment: Stop");
    EXPECT_EQ(rd->poll.state, 2u | PollLoop::kStopRequested);
    EXPECT_TRUE(rd->poll.ReadTimer->isActive());
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 1000);
    // Stopped: a tick sends nothing.
    const int before = device.frameCount();
    rd->poll.ReadTimerTimer();
    EXPECT_FALSE(rd->busy());
    EXPECT_EQ(device.frameCount(), before);

    page->ContinueButton1->click();
    EXPECT_EQ(rd->ComLab->text(), "Comment:");
    EXPECT_EQ(text(page->Label90), "Real - Time Analyzer Mode Switched On");
    // Continue clears only the stop bit, so the state returns to 2.
    EXPECT_EQ(rd->poll.state, 2u);
    tick();

    // Clear sets all 14 bars to 0, the axis to 0..100 and the kept maximum to 0, and cuts the
    // labels back to their captions.
    page->ClearButton1->click();
    ASSERT_EQ(page->barCount(), 14);
    for (int b = 0; b < 14; ++b)
        EXPECT_EQ(barValue(b), 0.0);
    EXPECT_EQ(page->ValueAxis2->min(), 0.0);
    EXPECT_EQ(page->ValueAxis2->max(), 100.0);
    EXPECT_EQ(page->Series2Tag, 0);
    EXPECT_EQ(text(page->Label52), "IP Input Data Rate: ");
    EXPECT_EQ(text(page->Label53), "Number of RX Errors: ");
    EXPECT_EQ(text(page->Label54), "Number of CRC Errors: ");
    EXPECT_EQ(text(page->Label55), "ASI Inputs Data Rate: ");

    // Reset Counters sends one frame: a counter reset with mask 0x0003 followed by an answer
    // request. The simulated device records the mask it received.
    const int first = device.frameCount();
    page->ResetCountersButton1->click();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    const auto frames = framesFrom(device, first);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], FrameBuilder(kFrameAddress).counterReset(0x0003).answerRequest(0).bytes());
    EXPECT_EQ(device.state().lastCounterResetMask, 0x0003);
    EXPECT_TRUE(rd->ComLab->text().startsWith("Stop !    Reset Counters command to 127.0.0.2"));
    // After the reset command the stop bit is set again, so polling stays stopped.
    EXPECT_EQ(rd->poll.state & PollLoop::kStopRequested, PollLoop::kStopRequested);
}

// Leaving for the data rate page and coming back must not produce a rate from answers that are far
// apart. The first answer back only sets a new base.
TEST_F(TrafficWithDevice, BackFromTheDataRatePageTheFirstAnswerIsOnlyANewBase)
{
    // Pages are switched as the operator does, without forced measurements; the test ticks the poll loop itself.
    auto choose = [&](const char* node) {
        // The node is found by its exact text anywhere in the tree. Choosing it may start the poll
        // timer, so the lambda stops the timer again.
        const auto found = w->TreeView2->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << node;
        w->TreeView2->setCurrentItem(found.first());
        rd->poll.ReadTimer->stop();
    };
    tick();
    tick();
    // The IP rate text and the kept maximum from before leaving must survive the first answer
    // after the return.
    const std::string ipRate = text(page->Label52);
    const int64_t packetsMax = page->Series2Tag;
    // The data rate page's Stop zeroes the shared counters, its readings then take the device time.
    choose("Input Data Rate Analyzer");
    // Continue on the data rate page starts its measurement, and the one tick there reads with the
    // shared counters that that page's Stop has zeroed.
    w->TabSheet3->ContinueSButton2->click();
    rd->poll.ReadTimer->stop();
    tick();
    choose("IP Network Traffic Analyzer");
    page->ContinueButton1->click();
    rd->poll.ReadTimer->stop();
    const std::vector<uint8_t> first = tick();
    // The first answer back leaves the label and the maximum unchanged.
    EXPECT_EQ(text(page->Label52), ipRate);
    EXPECT_EQ(page->Series2Tag, packetsMax);
    // Only the second answer after the return gives a rate, computed from the first and second
    // answers.
    const std::vector<uint8_t> second = tick();
    EXPECT_EQ(text(page->Label52),
              "IP Input Data Rate: " + FormatThousands(rate(first, second, counters::kIpInputData, 8000)) + " bit/s");
}
