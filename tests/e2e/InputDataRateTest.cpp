// The input data rate page against the simulated device: readings, the
// history file, its playback through the poll loop, the marker and Reset Counters.

#include <QApplication>
#include <QAreaSeries>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "SimHarness.h"
#include "measure/AlarmData.h"
#include "measure/CounterPage.h"
#include "measure/InputDataRatePage.h"
#include "measure/TrafficPage.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

// End-to-end tests of the input data rate page against the simulator: real-time readings, the
// history file of 1024-byte records, playback of that file through the poll loop, the marker, and
// Reset Counters. The fixture starts the device with built-in streams, points ProgramDir at a
// temporary folder that has a DataRate subfolder, and marks measurements running on page index 3.
// The history file is therefore <folder>/DataRate/Input_DR.dat. tick() runs one poll tick and
// waits up to 60 s until the poll mode is 0 and the reader is idle. It then stops the timer and
// returns the first AnswerSize bytes of the answer stream. Because every test moves the loop only
// through tick() or direct ReadTimerTimer calls, counts of readings, records and frames are exact.
struct DataRateWithDevice : WindowAndDevice {
    InputDataRatePage* page = nullptr;
    testutil::TempDir folder;
    std::string file;

    void SetUp() override
    {
        startWithBuiltInStreams();
        page = w->TabSheet3;
        rd->KXnet.ProgramDir = folder.path().string();
        std::filesystem::create_directory(folder.path() / "DataRate");
        file = rd->KXnet.ProgramDir + "/DataRate/Input_DR.dat";
        rd->KXnet.MeasRunning = true;
        rd->KXnet.PageIndex = 3;
    }
    // One poll tick; for a reading, its answer.
    std::vector<uint8_t> tick()
    {
        rd->poll.ReadTimerTimer();
        EXPECT_TRUE(testutil::waitUntil([&] { return rd->poll.ReadTimerMode == 0 && !rd->busy(); }, 60000));
        rd->poll.ReadTimer->stop();
        return {rd->KXnet.AnswerStream.data(), rd->KXnet.AnswerStream.data() + rd->KXnet.AnswerSize};
    }
    std::string status() const { return rd->ComLab->text().toStdString(); }
    std::string memo() const { return page->Memo4->toPlainText().toStdString(); }
};

} // namespace

TEST_F(DataRateWithDevice, ReadingsShowTheSimulatorsRatesAndSixteenSavedAppendOneBlock)
{
    // The file is given content so that the erase message and the zero size afterwards show that
    // Restart emptied it.
    testutil::writeFile(file, "x");
    page->CheckBox2->setChecked(true);
    page->RTanalSButton2->click();
    EXPECT_EQ(status(), file + "  file erased.");
    // Pressed again while down: it stays down and restarts once more.
    testutil::writeFile(file, "x");
    rd->setStatus("");
    page->RTanalSButton2->click();
    EXPECT_TRUE(page->RTanalSButton2->isChecked());
    EXPECT_EQ(status(), file + "  file erased.");
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    rd->setStatus(""); // the readings write their line on an idle line
    // State 3 is the data rate reading state; every tick below takes one reading.
    ASSERT_EQ(rd->poll.state, 3u);
    std::vector<std::vector<uint8_t>> answers;
    for (int n = 0; n < 16; ++n)
        answers.push_back(tick());
    const auto& a = answers[14];
    const auto& b = answers[15];
    uint64_t ta = 0, tb = 0;
    ASSERT_TRUE(counters::deviceTimeOf(a, ta) && counters::deviceTimeOf(b, tb));
    // The device time difference is divided by 200000 and clamped to at least 1, so two readings
    // closer than that divide by 1 rather than by zero.
    const int64_t dt = std::max<int64_t>(1, static_cast<int64_t>(tb - ta) / 200000);
    // Each packet counts 1504: for example, 2 packets with dt 1 give 3008 kbit/s.
    const int64_t rate = static_cast<int64_t>(counters::inputPackets(b, 1) - counters::inputPackets(a, 1)) * 1504 / dt;
    EXPECT_GT(rate, 0);
    ASSERT_EQ(page->Series13Line->count(), 15) << "the first reading is only the base";
    // The fifteenth rate sits at x = 15, because the first of the sixteen readings only gave the
    // base.
    EXPECT_EQ(page->Series13Line->at(14), QPointF(15, static_cast<double>(rate)));
    // An rfind at position 0 that returns 0 means the status starts with this text.
    EXPECT_EQ(status().rfind(" Input1      Data Rate: " + FormatThousands(rate) + " kbit/s", 0), 0u) << status();
    EXPECT_EQ(w->TabSheet10->TimeLabel2->text(), "Time: 15 s");
    w->show();
    QWidget* traffic = w->TabSheet10;
    // Showing the data rate page, then traffic, then data rate again moves the single time label
    // onto whichever page is current.
    for (QWidget* shown : {static_cast<QWidget*>(page), traffic, static_cast<QWidget*>(page)}) {
        w->PageControl1->setTabVisible(w->PageControl1->indexOf(shown), true);
        w->PageControl1->setCurrentWidget(shown);
        EXPECT_EQ(w->TabSheet10->TimeLabel2->parentWidget(), shown) << "one time label on the page shown";
    }
    // 16 readings × 1024 bytes = 16384: the sixteenth reading appends one whole block of sixteen
    // records.
    EXPECT_EQ(std::filesystem::file_size(file), 16384u);
    const std::string saved = testutil::readFile(file);
    // Record bytes 8..15 hold answer bytes 26..33, and bytes 512..519 of a record hold answer
    // bytes 546..553; the second check looks at record 15, the last reading.
    EXPECT_EQ(saved.substr(8, 8), std::string(answers[0].begin() + 26, answers[0].begin() + 34));
    EXPECT_EQ(saved.substr(15 * 1024 + 512, 8), std::string(b.begin() + 546, b.begin() + 554));

    const int before = device.frameCount();
    page->ResetCountersButton2->click();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    const auto frames = framesFrom(device, before);
    ASSERT_EQ(frames.size(), 1u);
    const sim::Bytes tail = {0x06, 0x10, 0x00, 0x01, 0x00, 0x03, 0x00, 0x30, 0x00, 0x01, 0x00, 0x12};
    ASSERT_GE(frames[0].size(), tail.size());
    // Reset Counters sends exactly one frame, and these are its last 12 bytes.
    EXPECT_EQ(sim::Bytes(frames[0].end() - 12, frames[0].end()), tail);
    // After the reset the page is stopped; Continue resumes it and clears the status to
    // "Comment:".
    EXPECT_TRUE(page->StopSButton2->isChecked());
    page->ContinueSButton2->click();
    EXPECT_EQ(status(), "Comment:");
    tick();
    EXPECT_EQ(page->Series13Line->count(), 15) << "after a counter reset the reading is only a base";
    for (int n = 0; n < 15; ++n)
        tick();
    page->DfromFileSButton2->click();
    // Playback stops at "End of Data Base", or after 10 ticks if that text never appears.
    for (int ticks = 0; status() != "End of Data Base" && ticks < 10; ++ticks)
        rd->poll.ReadTimerTimer();
    EXPECT_EQ(page->Series13Line->count(), 31) << "played back, the pair of records across the reset charts nothing";
}

TEST_F(DataRateWithDevice, ReadingsNotSavedAndAFailedEraseAreSaidOnce)
{
    struct Case {
        const char* name;
        const char* button; // pressed with "Save to file" ticked, then readings taken
        int readings;
        int64_t diskSpace;  // -1: enough
        int mode;           // of the empty file; 0: no file
        std::string said;
    } cases[] = {{"Restart over a read-only file", "RTanalSButton2", 0, -1, 0400, "Cannot open  " + file},
                 {"a full disk", "ContinueSButton2", 16, 0, 0600, datarate::blockNotSavedText(file)},
                 {"no file", "ContinueSButton2", 1, -1, 0, datarate::historyMissingText(file)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the file and creates it only when it has a mode.
        std::filesystem::remove(file);
        if (c.mode) {
            testutil::writeFile(file, "");
            std::filesystem::permissions(file, static_cast<std::filesystem::perms>(c.mode));
        }
        page->CheckBox2->setChecked(true);
        // The disk space limit lasts only for this case's readings and is lifted right after them.
        limitDiskSpaceForTests(c.diskSpace);
        page->findChild<QAbstractButton*>(c.button)->click();
        for (int n = 0; n < c.readings; ++n)
            tick();
        limitDiskSpaceForTests(-1);
        EXPECT_EQ(status(), c.said);
    }
    // Said once: 17 more readings and the block due leave the line alone; said again once the file came and went.
    rd->setStatus("other");
    for (int n = 0; n < 17; ++n)
        tick();
    EXPECT_EQ(status(), "other");
    // The file appears for one tick and is gone on the next, so the missing-file message is due
    // again.
    testutil::writeFile(file, "");
    tick();
    std::filesystem::remove(file);
    tick();
    EXPECT_EQ(status(), datarate::historyMissingText(file));
}

TEST_F(DataRateWithDevice, FileViewPlaysBackThroughThePollLoopAndTheMarkerReports)
{
    struct Case {
        const char* name;
        int records;
        int ticks; // to End of Data Base
        int marker;
        const char* memoStart;
        int packets = 2;         // input 1's packets a reading
        int64_t maximum = 3008;  // the running maximum shown, kbit/s; 0: nothing plotted
        int input = 1;           // chosen once the file is loaded
    } cases[] = {{"two records", 2, 3, 1, " Data Base not found !\n Size of Data Base: \t2048"},
                 {"250 records", 250, 5, 10, " Data Rate of Input Streams\n \n Analyzer Mode \tData from File"},
                 {"one record: no rate", 1, 2, 1, " Data Base not found !\n Size of Data Base: \t1024", 2, 0},
                 {"rates below 100: the maximum starts at 100", 16, 3, 5, " Data Rate of Input Streams", 0, 100},
                 {"input 3 chosen while playing: its rates, no packets", 16, 3, 5, " Data Rate of Input Streams", 2,
                  100, 3},
                 {"16 records, the marker past the last", 16, 3, 16,
                  " Data Rate of Input Streams\n \n Analyzer Mode \tData from File\n File Name: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every record is 1024 zero bytes except the device time and input 1's packet count
        // written below.
        std::string bytes(static_cast<size_t>(c.records) * 1024, '\0');
        for (int r = 0; r < c.records; ++r) {
            const size_t at = static_cast<size_t>(r) * 1024;
            bytes[at + 8] = 1;                     // device time 2^56 + r × 65536 ticks
            bytes[at + 13] = static_cast<char>(r);
            // Input 1's packet count is stored high byte first at record bytes 518..519 and grows
            // by packets for each record.
            bytes[at + 512 + 6] = static_cast<char>(c.packets * r >> 8); // input 1
            bytes[at + 512 + 7] = static_cast<char>(c.packets * r & 0xFF);
        }
        testutil::writeFile(file, bytes);
        rd->KXnet.Channel = 1;
        page->DfromFileSButton2->click();
        // Pressing the file view button puts the poll loop on state 0x20003.
        ASSERT_EQ(rd->poll.state, 0x20003u);
        // The first tick loads the file, so the count of ticks starts at 1.
        rd->poll.ReadTimerTimer();
        EXPECT_EQ(page->Series13->color(), tColor(0xF04010)) << "the file view's colours";
        rd->KXnet.Channel = c.input;
        int ticks = 1;
        while (status() != "End of Data Base" && ticks < 10) {
            rd->poll.ReadTimerTimer();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(page->ChartTitleLabel->text().toStdString(),
                  "Data Rate of Input Stream " + std::to_string(c.input) + " from file");
        const std::string maxShown = c.maximum ? FormatThousands(c.maximum) + " kbit/s" : "";
        // Each reading of input 1 is 2 packets more than the one before, of the other inputs none.
        const std::string minShown = !c.maximum ? "" : c.packets && c.input == 1 ? "3 008 kbit/s" : "0 kbit/s";
        EXPECT_EQ(page->Label12->text().toStdString() + "|" + page->Label60->text().toStdString() + "|" +
                      page->Label61->text().toStdString(),
                  "Data Rate max: " + maxShown + "|Data Rate min: " + minShown + "|Marker: ")
            << "this file's extremes and no marker yet";
        if (c.records > 1) {
            EXPECT_TRUE(rd->Panel20->text().startsWith(" Time from file:  ")) << rd->Panel20->text().toStdString();
            EXPECT_LE(rd->Panel20->sizeHint().width(), rd->Panel20->width()) << "the whole time is shown";
        }
        EXPECT_TRUE(page->StopSButton2->isChecked());
        // The chart points are the file's records: a 0 point followed by records - 1 rates.
        EXPECT_EQ(page->chartPoints().size(), static_cast<size_t>(c.records)) << "a 0 point and n - 1 rates";
        // At most 51 points are in view, so 250 records still give 51.
        EXPECT_EQ(page->Series13Line->count(), std::min(c.records, 51)) << "the chart holds what is in view";
        // The history buffer stays at 16 records × 1024 bytes however large the file is; 250
        // records would be 256000 bytes.
        EXPECT_EQ(rd->KXnet.DataRateHistory.size(), 16384) << "the file is not held in memory";
        EXPECT_NE(memo().find(" End of Data Base"), std::string::npos);
        w->TabSheet10->ScrollBar4->setValue(c.marker);
        // The change handler is called directly after the value is set, and the data rate page's
        // scroll bar follows the traffic page's value.
        w->TabSheet10->ScrollBar4Change();
        EXPECT_EQ(page->ScrollBar1->value(), c.marker);
        EXPECT_EQ(page->Label61->text().toStdString(), "Marker: " + std::to_string(c.marker));
        rd->poll.ReadTimerTimer();
        EXPECT_EQ(page->ScrollBar1->value(), c.marker) << "a stopped playback takes no step";
        EXPECT_EQ(memo().rfind(c.memoStart, 0), 0u) << memo();
        EXPECT_EQ(page->Label12->text().toStdString(), "Data Rate max: " + maxShown);
    }
    // 2 packets in 0.33 ms, taken as 1 ms: 2 × 1504 = 3008 kbit/s.
    EXPECT_EQ(page->Series13Line->at(10).y(), 3008);
    EXPECT_EQ(w->TabSheet10->TimeLabel2->text() + " | " + page->Label12->text(),
              "Marker: 15 sec | Data Rate max: 3 008 kbit/s");
    // Byte 13 of the window's second record holds 15, the value written into the file's last
    // record.
    EXPECT_EQ(rd->KXnet.DataRateWindow.byteAt(1024 + 13), 15);

    page->ContinueSButton2->click();
    rd->KXnet.Channel = 2;
    tick();
    // Continue leaves the file view; the next reading starts an empty chart and the history buffer
    // goes back to position 0.
    EXPECT_EQ(page->Series13Line->count(), 0) << "real time after a file view starts a new history";
    EXPECT_EQ(page->ChartTitleLabel->text(), "Data Rate of Input Stream 2");
    EXPECT_EQ(QList<QColor>({page->Series13->color(), page->Series14->color(), page->Series3->color()}),
              QList<QColor>({tColor(0xF080FF), tColor(0x2040FF), tColor(0x20FF40)}))
        << "real time draws in its own colours";
    EXPECT_EQ(rd->KXnet.DataRateHistory.position(), 0);
}

// Each page is read twice to give a difference, then the device restarts; the value shown after
// the next reading must not change.
TEST_F(DataRateWithDevice, AfterADeviceRestartEveryPageStartsANewBaseAndRestartMovesNothing)
{
    TrafficPage* traffic = w->TabSheet10;
    // The differences each page shows.
    const std::function<QString()> dataRate = [&] {
        return page->Label12->text() + QString::number(page->Series13Line->count());
    };
    const std::function<QString()> trafficRates = [&] { return traffic->Label52->text() + traffic->Label55->text(); };
    const std::function<QString()> alarm = [&] {
        return QString::number(rd->KXnet.m290.u32le(tr290::measuredAt(1, tr290::InputRateMin)));
    };
    const struct {
        const char* name;
        uint32_t page;
        std::function<QString()> shown;
        // Reset Counters first: the restart's counts run on past those since the reset.
        bool resetFirst = false;
    } rows[] = {
        {"data rate", 3, dataRate},
        {"traffic", 2, trafficRates},
        {"alarm", 11, alarm},
        {"data rate, restarted soon after Reset Counters", 3, dataRate, true},
        {"traffic, restarted soon after Reset Counters", 2, trafficRates, true},
        {"alarm, restarted soon after Reset Counters", 11, alarm, true},
    };
    w->show();
    w->PageControl1->setTabVisible(w->PageControl1->indexOf(page), true);
    w->PageControl1->setCurrentWidget(page);
    auto places = [&] {
        QApplication::processEvents();
        return QList<QRect>{page->ClearButton_2->geometry(), page->Chart10->geometry(), traffic->TimeLabel2->geometry()};
    };
    const QList<QRect> before = places();
    page->RTanalSButton2->click();
    rd->KXnet.m290.putU32le(tr290::kCycleNumberAt, 1); // counters since the device's power-on, not a reset of cycle 0
    // The alarm cycle is never reported as stopped, so the alarm page keeps reading.
    rd->poll.hooks.alarmCycleStopped = [] { return false; };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.resetFirst) {
            traffic->ResetCountersButton1->click();
            ASSERT_TRUE(waitForAnswerRun(*rd));
            rd->poll.ReadTimer->stop();
        }
        // The page index and the poll state are set together to the row's page.
        rd->KXnet.PageIndex = static_cast<int>(rd->poll.state = r.page);
        // The first tick gives a base and the second a difference, which is the value remembered
        // in shown.
        tick();
        tick();
        const QString shown = r.shown();
        // After the device restarts, its counters begin again, and the next reading must not
        // change what the page shows.
        device.stop();
        ASSERT_TRUE(device.start());
        tick();
        EXPECT_EQ(r.shown().toStdString(), shown.toStdString());
    }
    // None of the readings moved the clear button, the chart or the time label.
    EXPECT_EQ(places(), before);
    // The time label is wide enough for its longest text.
    EXPECT_LE(traffic->TimeLabel2->fontMetrics().horizontalAdvance("Cursor: out of data"), traffic->TimeLabel2->width());
}

TEST_F(DataRateWithDevice, AFileCutShortWhilePlayingEndsThePlaybackWithAMessage)
{
    std::string bytes(250 * 1024, '\0');
    for (size_t r = 0; r < 250; ++r) {
        bytes[r * 1024 + 8] = 1; // device time 2^56 + r × 65536 ticks
        bytes[r * 1024 + 13] = static_cast<char>(r);
    }
    testutil::writeFile(file, bytes);
    page->DfromFileSButton2->click();
    rd->poll.ReadTimerTimer(); // loads
    rd->poll.ReadTimerTimer(); // plays records 0..100
    // The cut leaves 150 whole records and half of record 150, so the next playback step fails at
    // record 150.
    std::filesystem::resize_file(file, 150 * 1024 + 512);
    rd->poll.ReadTimerTimer();
    EXPECT_EQ(status(), datarate::unreadableText(file, 150));
    EXPECT_TRUE(page->StopSButton2->isChecked());
    // The 0 point plus the rates of records 1..149 make 150 points; the unread records add no zero
    // rates.
    EXPECT_EQ(page->chartPoints().size(), 150u) << "the 0 point and the rates of the records read, no zeros";
}
