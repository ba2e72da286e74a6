// The arrival time analyzer page against the simulated device: ring reads
// through the poll loop grow the data base with the input's packet
// distances, full bases are saved as numbered files, and the erase command
// carries the input's 128 ring pages.

#include <QApplication>
#include <QCheckBox>
#include <QResizeEvent>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/Frames.h"
#include "measure/ArrivalTimePage.h"
#include "platform/Seams.h"
#include "sim/InputProfile.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

constexpr int kInput = 62; // an ASI input: one arrival record per packet

struct ArrivalWithDevice : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutil::TempDir folder;
    ArrivalTimePage* page = nullptr;

    void SetUp() override
    {
        installDialogs(dialogs);
        startBoth();
        rd->KXnet.ProgramDir = folder.path().string();
        rd->KXnet.Channel = kInput;
        rd->KXnet.MeasRunning = true;
        rd->KXnet.PageIndex = 7;
        page = w->TabSheet2;
    }
    // One tick of the poll loop on the page, up to the processed answer.
    std::vector<sim::Bytes> tick()
    {
        const int first = device.frameCount();
        rd->poll.ReadTimerTimer();
        EXPECT_TRUE(waitForAnswerRun(*rd, 30000));
        rd->poll.ReadTimer->stop();
        return framesFrom(device, first);
    }
    int64_t end() const { return arrival::endPosition(rd->KXnet.ArrivalTimeData); }
    std::string status() const { return rd->ComLab->text().toStdString(); }
};

} // namespace

TEST_F(ArrivalWithDevice, RingReadsGrowTheBaseAtTheInputsPacketRate)
{
    device.holdTime(); // moved on by the step below alone: the ring is never overrun between two reads
    page->RealTimeSButton7->click();
    EXPECT_EQ(rd->poll.state, 7u);
    page->CheckBox10->click();
    const auto frames = tick();
    ASSERT_EQ(frames.size(), 130u);
    EXPECT_EQ(memoryReadPage(frames[1]), mm::arrivalData(kInput));
    const int64_t first = end();
    ASSERT_GT(first, 32);
    const uint32_t lastBefore = rd->KXnet.ArrivalTimeData.u32le(first - 4);
    EXPECT_FALSE(rd->KXnet.ArrivalBusy);
    EXPECT_EQ(lampColor(page->Panel76), rgb(0x40A020));

    // The window's distances are the input's packet spacing, in whole microseconds.
    const double spacing = 1e6 / static_cast<double>(sim::inputProfile(kInput).packetsPerSecond);
    const QList<QPointF> points = page->Series5->points();
    ASSERT_GT(points.size(), 10);
    for (qsizetype i = 2; i < points.size() - 1; ++i)
        EXPECT_NEAR(points[i].y(), spacing, 1.0) << i;
    EXPECT_TRUE(page->Memo2->isVisible() || !page->isVisible());
    EXPECT_TRUE(page->Memo2->toPlainText().contains("  Packet 2\t"));

    device.stepTime(100);
    tick();
    EXPECT_GT(end(), first);
    EXPECT_EQ(rd->KXnet.ArrivalTimeData.u32le(first - 4), lastBefore);
    EXPECT_NEAR(rd->KXnet.ArrivalTimeData.u32le(first) - lastBefore, spacing, 1.0);
}

TEST_F(ArrivalWithDevice, FullBaseIsSavedUnderTheNextFileNumber)
{
    struct Case {
        const char* name;
        bool folderThere;
        int32_t number;
        const char* file;
        int32_t next;
        const char* status;
    } cases[] = {
        {"number 999999 wraps to 1", true, 999999, "AT999999.dat", 1, "Arrival Time saved as "},
        {"a number outside counts as 1", true, 0, "AT1.dat", 2, "Arrival Time saved as "},
        {"a failed save keeps the number", false, 7, "AT7.dat", 7, "Cannot write "},
    };
    page->CheckBox8->click();
    rd->setStatus(""); // the poll's texts show on an idle line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path() / "ArrTime");
        if (c.folderThere)
            std::filesystem::create_directory(folder.path() / "ArrTime");
        rd->KXnet.ArrivalFileNumber = c.number;
        rd->KXnet.ArrivalTimeData.putU32le(0, arrival::kFullEnd + 3);
        tick();
        const std::filesystem::path file = folder.path() / "ArrTime" / c.file;
        EXPECT_EQ(std::filesystem::exists(file), c.folderThere);
        EXPECT_EQ(rd->KXnet.ArrivalFileNumber, c.next);
        EXPECT_EQ(status().rfind(c.status + file.string(), 0), 0u) << status();
        EXPECT_EQ(end(), 0);
        EXPECT_FALSE(rd->KXnet.ArrivalBusy);
    }
}

TEST_F(ArrivalWithDevice, EraseSendsTheInputsRingPages)
{
    dialogs->answers = {Dialogs::Answer::Yes};
    const int first = device.frameCount();
    page->EraseArSDRAMButton7Click();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    const auto frames = framesFrom(device, first);
    ASSERT_EQ(frames.size(), 1u);
    const sim::Bytes& f = frames[0];
    ASSERT_EQ(f.size(), 22u + 128 * 8 + 6);
    for (size_t k = 0; k < 128; ++k) {
        const size_t at = 22 + 8 * k;
        EXPECT_EQ(f[at] << 8 | f[at + 1], 0x0621) << k;
        EXPECT_EQ(static_cast<uint32_t>(f[at + 4] << 24 | f[at + 5] << 16 | f[at + 6] << 8 | f[at + 7]),
                  mm::arrivalData(kInput) + k)
            << k;
    }
    EXPECT_EQ(requestedPage(f), 0);
    EXPECT_EQ(status(), "TS Packet Arrival Time Channel 62 Data Base erased");
    EXPECT_EQ(lampColor(page->Panel76), rgb(0x40A020));
}

TEST_F(ArrivalWithDevice, StartTimeIsTheDeviceDateOfTheFirstPacket)
{
    // The vertical title runs up the image's left edge, x 1..17, to its top rows: the caption leaves it whole.
    QResizeEvent laidOut(QSize(arrival::kImageWidth + 4, 160), {});
    QApplication::sendEvent(page->DiagramPanel, &laidOut); // the page draws its empty diagram
    const auto titleStrip = [&] { return page->Image8->pixmap().toImage().copy(1, 1, 17, 14); };
    const QImage title = titleStrip();
    page->RealTimeSButton7->click();
    tick();
    // The device time after the read, moved back to the first stamp over its low 40 bits.
    const uint64_t now = device.deviceClock(), stamp = ReadCounter64BE(2, 0, rd->KXnet.ArrivalTimeData);
    std::string date;
    FormatTicksDateTime(date, static_cast<int64_t>(now - ((now - stamp) & ((uint64_t{1} << 40) - 1))));
    dialogs->files = {folder.path().string() + "/AT.dat"};
    rd->KXnet.ArrivalTimeData.saveToFile(dialogs->files[0]);
    struct Case { const char* name; bool loaded; std::string line; } cases[] = {
        {"read from the device", false, " Start Time: " + date}, {"loaded: no date", true, " Start Time: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.loaded ? page->LoadPacketArrivalTimefromATxxxdat1Click() : page->ShowArrivalTimeDiagram();
        EXPECT_EQ(rd->KXnet.ReportLines2.at(2), c.line);
        EXPECT_EQ(titleStrip(), title);
    }
}
