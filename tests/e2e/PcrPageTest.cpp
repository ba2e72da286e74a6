// The PCR analyzer page against the simulated device: the ring of an input
// that carries a constant-rate stream made by ffmpeg is read, saved and
// analyzed; what the operator sees is checked against what ffprobe reads
// from the same file.

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <filesystem>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/Frames.h"
#include "device/WaitCodes.h"
#include "measure/PcrPage.h"
#include "platform/Seams.h"
#include "sim/PsiCaptureModel.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

// Test data folder under the source tree; it holds the transport stream the simulated input plays
// and the ffprobe report of that same file.
const std::string kData = std::string(RQ_SOURCE_DIR) + "/tests/data/";
constexpr int kInput = 5;

// Reads the PCR PID from the ffprobe JSON report; gives -1 when the file cannot be opened or the
// report does not list exactly one program, so callers that assert a positive PID stop there.
int ffprobePcrPid()
{
    QFile f(QString::fromStdString(kData + "cbr_one_program.ffprobe.json"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QJsonArray programs = QJsonDocument::fromJson(f.readAll()).object()["programs"].toArray();
    return programs.size() == 1 ? programs[0].toObject()["pcr_pid"].toInt() : -1;
}

// The number after the last tab of the report line that starts with `head`.
int64_t figure(const QString& memo, const QString& head)
{
    for (const QString& line : memo.split('\n'))
        if (line.startsWith(head)) {
            // Takes everything after the last tab and strips the units and the spaces before
            // parsing, so a cell such as "19 ms" or "-1 250 ns" yields 19 or -1250; text that
            // still does not parse yields 0 from toLongLong.
            QString v = line.mid(line.lastIndexOf('\t') + 1);
            v.remove(" ms").remove(" ns").remove(' ');
            return v.toLongLong();
        }
    ADD_FAILURE() << "no line " << head.toStdString();
    // INT64_MIN on a missing line makes every range check that follows fail as well, on top of the
    // recorded failure.
    return INT64_MIN;
}

struct PcrWithDevice : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    // A fixed clock makes the dates the page writes into its report predictable;
    // RedrawKeepsTheTimeTheDataWasReadOrLoaded moves it with set().
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(DateParts{2026, 12, 9, 10, 30, 0, 0});
    testutil::TempDir folder;
    PcrPage* page = nullptr;

    void SetUp() override
    {
        installDialogs(dialogs);
        installClock(clock);
        // The read saves PCRdata.dat into this PCR subfolder on its own;
        // FailedAutomaticSaveIsReportedAndTheReportStillBuilt removes it to make that save fail.
        std::filesystem::create_directory(folder.path() / "PCR");
        std::string error;
        // Only input 5 gets the file's packets; on failure the model is empty and error holds the
        // reason, which the assertion prints.
        auto model = sim::makeTsStreamModel({{kInput, kData + "cbr_one_program.ts"}}, {}, &error);
        ASSERT_TRUE(model) << error;
        device.setStreamModel(std::move(model));
        startBoth();
        // Program folder, analyzed input and measuring flag are set after both windows start, so
        // every read and save in these tests uses the temporary folder and input 5.
        rd->KXnet.ProgramDir = folder.path().string();
        rd->KXnet.Channel = kInput;
        rd->KXnet.MeasRunning = true;
        page = w->TabSheet5;
    }
    // Puts the system clock back so the fixed clock does not leak into later tests.
    void TearDown() override { installClock(std::make_shared<SystemClock>()); }

    // Reads the input's ring once, as "Single" does, up to the device time answer.
    std::vector<sim::Bytes> singleRead()
    {
        // The frame count before the click marks where this read's frames begin in the device's
        // log.
        const int first = device.frameCount();
        page->ReadPCRButton8->click();
        EXPECT_TRUE(waitForAnswerRun(*rd, 30000));
        // Stopping the read timer after the answer run keeps the poll loop from starting a further
        // read while the test inspects the result.
        rd->poll.ReadTimer->stop();
        return framesFrom(device, first);
    }
    QString memo() const { return page->Memo10->toPlainText(); }
    void choosePid(int pid)
    {
        // The drop-down fills the list from the data base, so the PID can only be found after it.
        page->ComboBox2DropDown();
        const int index = page->ComboBox2->findData(pid);
        ASSERT_GE(index, 0) << pid;
        page->ComboBox2Click(index);
    }
    std::string status() const { return rd->ComLab->text().toStdString(); }
    void load(const std::string& file)
    {
        // The scripted dialog hands out this file name when the load asks for one.
        dialogs->files = {file};
        page->LoadPCRDataBasefrom1Click();
    }
};

} // namespace

TEST_F(PcrWithDevice, SingleReadFindsThePcrPidFfprobeReportsAndItsRepetitionTime)
{
    const int pcrPid = ffprobePcrPid();
    ASSERT_GT(pcrPid, 0);
    // The device clock at 2026-12-09 10:30:15: milliseconds since 1899-12-30 × 200000.
    rd->sendCommand(wcSetDeviceTime, 200,
                    FrameBuilder(kFrameAddress).deviceTime(0x0B1E6A645C84AE00).answerRequest(0).bytes());
    ASSERT_TRUE(waitForAnswerRun(*rd));
    const auto frames = singleRead();
    // 130 frames read the ring and one more asks for page 0x10 with the device time.
    ASSERT_EQ(frames.size(), 131u);
    EXPECT_EQ(memoryReadPage(frames[1]), mm::pcrData(kInput));
    EXPECT_EQ(requestedPage(frames[130]), 0x10);
    // A single read leaves the poll loop in state 8, the state a real-time read also uses, with
    // the stop flag set so no second read follows.
    EXPECT_EQ(rd->poll.state, PollLoop::kStopRequested | 8);
    EXPECT_EQ(lampColor(page->Panel2), rgb(0x40A020));
    EXPECT_EQ(page->Label85->text(), "Channel 5");
    // The device clock ran on by the seconds of the read.
    EXPECT_TRUE(rd->Panel20->text().startsWith(" Device Time:  2026-12-09  10:30:"))
        << rd->Panel20->text().toStdString();
    EXPECT_EQ(lampColor(rd->Panel20), rgb(0x60D040));
    // The saved data base is 8192 records of 16 bytes, 131072 bytes.
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "PCR" / "PCRdata.dat"), 131072u);

    // Four upper-case hex digits, zero padded: PID 256 gives "0100".
    const QString hex = QString("%1").arg(pcrPid, 4, 16, QChar('0')).toUpper();
    EXPECT_TRUE(memo().contains(QString(" PCR PID 1\t\t%1\th%2").arg(pcrPid).arg(hex))) << memo().toStdString();
    EXPECT_TRUE(memo().contains(" Number of PCR PIDs \t1"));
    // No PID is chosen yet, so the report has none to analyze.
    EXPECT_TRUE(memo().contains(" Selected PCR PID\t\tNot found !"));

    choosePid(pcrPid);
    EXPECT_EQ(page->ComboBox2Tag, pcrPid);
    EXPECT_EQ(page->ComboBox2->itemText(0), QString("  %1   h%2").arg(pcrPid).arg(hex));
    EXPECT_TRUE(memo().contains(QString(" Selected PCR PID\t\t%1").arg(pcrPid)));
    EXPECT_GT(figure(memo(), " Number of PCR \t\t"), 2);
    // The muxer puts a PCR on the PID about every 20 ms, never 40 ms apart.
    EXPECT_GE(figure(memo(), " PCR Repetition Time \tmin"), 10);
    EXPECT_LT(figure(memo(), " PCR Repetition Time \tmax"), 40);
    // "awg" is the spelling the report uses for the average.
    const int64_t avg = figure(memo(), " PCR Repetition Time \tawg");
    EXPECT_GE(avg, 19);
    EXPECT_LE(avg, 20);
    EXPECT_EQ(page->Label88->text(), QString("PCR Repetition Time at PID = %1").arg(pcrPid));
    EXPECT_GT(page->Series6->count(), 2);
    EXPECT_EQ(status(), "Comment:");
}

TEST_F(PcrWithDevice, JitterOfTheArrivalStampsShowsInTheOverallJitter)
{
    const int pcrPid = ffprobePcrPid();
    singleRead();
    choosePid(pcrPid);
    // Overall jitter mode: the chart label checked at the end of the next test names it.
    page->RadioButton8->click();
    page->CheckBox13->click();
    ASSERT_TRUE(page->CheckBox13->isChecked());
    // The report gives the jitter figures in ns, so 5000 allows 5 us of spread.
    const int64_t quietMin = figure(memo(), " PCR Overall Jitter \t\tmin");
    const int64_t quietMax = figure(memo(), " PCR Overall Jitter \t\tmax");
    // Exact stamps still wander a little against the file's PCRs: the looped
    // file plays at its average packet spacing in whole 5 ns ticks, up to
    // 2.5 ns off per packet, so every two-second pass of 800 packets can
    // end up to 2 us away from the PCRs it carries.
    EXPECT_LT(quietMax - quietMin, 5000);

    // Each arrival stamp now wanders by up to 20000 ns, so the spread must grow well past the
    // quiet run's and still stay within the bounds below.
    device.setPcrJitterNs(20000);
    singleRead();
    const int64_t min = figure(memo(), " PCR Overall Jitter \t\tmin");
    const int64_t max = figure(memo(), " PCR Overall Jitter \t\tmax");
    EXPECT_GT(max - min, 10000);
    EXPECT_GE(min, -45000);
    EXPECT_LE(max, 45000);
    EXPECT_EQ(page->Label88->text(), QString("PCR Overall Jitter at PID = %1").arg(pcrPid));
}

TEST_F(PcrWithDevice, LostRingPageKeepsTheDataBaseAndItsFile)
{
    singleRead();
    const std::string file = (folder.path() / "PCR" / "PCRdata.dat").string();
    const std::string saved = testutil::readFile(file);
    const std::vector<uint8_t> before = rd->KXnet.PcrRecords.bytes(0, 131072);
    const QString report = memo();

    // Answer 60 falls inside the 130-answer ring read, so the read never completes; data base, its
    // file and the report must all stay as the first read left them.
    device.dropAnswerAt(device.answerCount() + 60);
    page->ReadPCRButton8->click();
    ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
    EXPECT_EQ(rd->KXnet.PcrRecords.bytes(0, 131072), before);
    EXPECT_EQ(testutil::readFile(file), saved);
    EXPECT_EQ(memo(), report);

    // A ring image cut short never reaches the data base either.
    rd->KXnet.SdramIndex = 128;
    rd->KXnet.SdramCount = 128;
    rd->KXnet.Sdram2Image.seek(1024 + 131072);
    rd->KXnet.SdramStart = mm::pcrData(kInput);
    page->pcrDataAnswer();
    EXPECT_EQ(status(), "PCR data of input 5 not completely received !   The PCR Data Base is unchanged.");
    EXPECT_EQ(rd->KXnet.PcrRecords.bytes(0, 131072), before);
    EXPECT_EQ(testutil::readFile(file), saved);
}

TEST_F(PcrWithDevice, ReadKeepsItsInputAndIsNeverStartedTwice)
{
    const int first = device.frameCount();
    // Changing Channel between clicks shows which input each queued read uses.
    page->ReadPCRButton8->click();
    rd->KXnet.Channel = 7;
    page->ReadPCRButton8->click(); // waits for the read of input 5, a third is refused
    rd->KXnet.Channel = 9;
    page->ReadPCRButton8->click();
    EXPECT_EQ(status(), TFormRd::kBusyText);
    ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
    const auto frames = framesFrom(device, first);
    // Two reads of 131 frames each: the third click was refused with the busy text.
    EXPECT_EQ(frames.size(), 262u);
    EXPECT_EQ(page->Label85->text(), "Channel 7");
}

TEST_F(PcrWithDevice, EraseAsksThenSendsTheInputsPages)
{
    // The first click is answered No, the second Yes; each click asks once.
    dialogs->answers = {Dialogs::Answer::No, Dialogs::Answer::Yes};
    int first = device.frameCount();
    page->ErasePCRSDRAMButton8->click();
    // After No, nothing goes to the device and the status is blanked.
    EXPECT_EQ(device.frameCount(), first);
    EXPECT_EQ(status(), " ");
    EXPECT_EQ(lampColor(page->Panel2), rgb(0xC0C0B0));
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].text, "Are you sure, would you like to erase the PCR Analyzer 5 Data Base ?");
    EXPECT_EQ(dialogs->asked[0].x, 300);
    EXPECT_EQ(dialogs->asked[0].y, 400);

    first = device.frameCount();
    page->ErasePCRSDRAMButton8->click();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    const auto frames = framesFrom(device, first);
    ASSERT_EQ(frames.size(), 1u);
    FrameBuilder expected(kFrameAddress);
    // Input 5's data base is erased as 128 consecutive pages, starting 4 × 128 pages past 0x14000,
    // all in one frame with the answer request at its end.
    for (uint32_t p = 0; p < 128; ++p)
        expected.memoryErase(0x14000 + 4 * 128 + p);
    expected.answerRequest(0);
    EXPECT_EQ(frames[0], expected.bytes());
    EXPECT_EQ(status(), "Erase PCR Analyzer 5 Data Base command to 127.0.0.2   Device received the command.");
    EXPECT_EQ(lampColor(page->Panel2), rgb(0x40A020));
}

TEST_F(PcrWithDevice, DataBaseAndReportFiles)
{
    singleRead();
    // Save the data base: the 131072 bytes as read.
    const std::string db = folder.file("PCR/saved.dat");
    // Each file dialog takes the next name from this list; with the list empty the dialog counts
    // as cancelled, as at the end of this test.
    dialogs->files = {db};
    page->SavePCRDataBaseas1Click();
    EXPECT_EQ(status(), "PCR Data Base saved as   " + db);
    EXPECT_EQ(testutil::bytesOf(testutil::readFile(db)), rd->KXnet.PcrRecords.bytes(0, 131072));
    ASSERT_EQ(dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Save PCR Data Base as ...");
    EXPECT_EQ(dialogs->fileDialogs[0].filter, "PCR Data files (*.dat)|*.dat|All files (*.*)|*.*");
    EXPECT_EQ(dialogs->fileDialogs[0].defaultExt, "dat");
    EXPECT_EQ(dialogs->fileDialogs[0].startDir, folder.path().string() + "/PCR/");

    load(db);
    // Loading from a file stops the poll loop's reads and marks the analysis as coming from the
    // file.
    EXPECT_EQ(status(), "PCR Data Base:   " + db + "   File Size: 131072 Byte");
    EXPECT_TRUE(page->OpenDialog5Tag);
    EXPECT_EQ(rd->poll.state & PollLoop::kStopRequested, PollLoop::kStopRequested);
    EXPECT_EQ(page->Label85->text(), "Data from File");
    EXPECT_TRUE(memo().contains(" Analized Channel \t\tData from File"));
    const std::vector<uint8_t> loaded = rd->KXnet.PcrRecords.bytes(0, 131072);
    EXPECT_EQ(loaded, testutil::bytesOf(testutil::readFile(db)));

    // A file that cannot be opened leaves the loaded records untouched.
    dialogs->files = {folder.file("missing.dat")};
    page->LoadPCRDataBasefrom1Click();
    EXPECT_EQ(status(), "Cannot open   " + folder.file("missing.dat"));
    EXPECT_EQ(rd->KXnet.PcrRecords.bytes(0, 131072), loaded);

    // The report as the memo shows it; a folder that does not exist cannot be written.
    const std::string report = folder.file("report.txt");
    // Two names for two saves: the first can be written, the second lies in a folder that does not
    // exist.
    dialogs->files = {report, folder.file("no/such/report.txt")};
    page->SavePCRReportAsButton8Click();
    EXPECT_EQ(QString::fromStdString(testutil::readFile(report)).trimmed(), memo().trimmed());
    page->SavePCRReportAsButton8Click();
    EXPECT_EQ(status(), "Cannot write   " + folder.file("no/such/report.txt"));

    // Cancelled dialogs change nothing but the status line.
    page->SavePCRDataBaseas1Click();
    EXPECT_EQ(status(), "Comment:");
}

TEST_F(PcrWithDevice, LoadRefusesAFileThatIsNoPcrDataBaseAndKeepsWhatIsShown)
{
    singleRead();
    const std::string real = testutil::readFile(rd->KXnet.ProgramDir + "/PCR/PCRdata.dat");
    ASSERT_EQ(real.size(), 131072u) << "the PCR Data Base the read saved";
    std::string stray = real;
    // Records are 16 bytes, an 8-byte stamp then an 8-byte PCR word, both big-endian; offset 10 is
    // in the PCR word of the last of the 8192 records.
    stray[16 * 8191 + 10] ^= 0x04; // bit 42 of the last PCR word: never set by the device
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"text of the size", QString(" PCR Analyzer Report\n").repeated(6242).left(131072).toStdString()},
                 {"short", real.substr(0, 131071)}, {"empty", ""}, {"long", real + '\0'},
                 {"garbage of the size", std::string(131072, '\xA5')}, {"stray bit", stray}, {"saved", real}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = memo();
        const std::vector<uint8_t> before = rd->KXnet.PcrRecords.bytes(0, 131072);
        const std::string file = folder.file("file.dat");
        testutil::writeFile(file, c.bytes);
        load(file);
        // Only the unchanged saved file loads; every other case must leave the records and the
        // report as they were.
        const bool loads = c.bytes == real;
        // Only a file larger than 131072 bytes is called too large; short, empty and wrong content
        // of the right size all get the same refusal.
        EXPECT_EQ(status(), loads                      ? "PCR Data Base:   " + file + "   File Size: 131072 Byte"
                            : c.bytes.size() > 131072 ? file + " is too large for a PCR Data Base"
                                                       : "Not a PCR Data Base:   " + file);
        EXPECT_EQ(page->OpenDialog5Tag, loads);
        if (!loads) {
            EXPECT_EQ(rd->KXnet.PcrRecords.bytes(0, 131072), before);
            EXPECT_EQ(memo(), shown);
        }
    }
}

TEST_F(PcrWithDevice, RedrawKeepsTheTimeTheDataWasReadOrLoaded)
{
    // Runs once with the report built from a read and once from a load made 11 minutes later.
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "read");
        clock->set({2026, 12, 9, 10, 30, 0, 0});
        singleRead();
        clock->set({2026, 12, 9, 10, 41, 7, 0});
        if (loaded)
            load(rd->KXnet.ProgramDir + "/PCR/PCRdata.dat");
        clock->set({2026, 12, 9, 11, 2, 59, 0});
        page->DrawButton8->click();
        EXPECT_EQ(memo().split('\n').value(3), loaded ? " Date (from PC) \t\t2026-12-09   10:41:07"
                                                      : " Date (from PC) \t\t2026-12-09   10:30:00");
    }
}

TEST_F(PcrWithDevice, FailedAutomaticSaveIsReportedAndTheReportStillBuilt)
{
    // Without the PCR folder the automatic save after the read cannot write its file, yet the
    // report must still list the PID.
    std::filesystem::remove_all(folder.path() / "PCR");
    singleRead();
    EXPECT_EQ(status(), "Cannot write   " + folder.path().string() + "/PCR/PCRdata.dat");
    EXPECT_TRUE(memo().contains(QString(" PCR PID 1\t\t%1\t").arg(ffprobePcrPid())));
}

TEST_F(PcrWithDevice, PidBoxTakesTheItemsPidOrTheTypedNumber)
{
    singleRead();
    const QString report = memo();
    // Index -1 chooses no item: the tag becomes -1 and the report stays as it was.
    page->ComboBox2Click(-1);
    EXPECT_EQ(page->ComboBox2Tag, -1);
    EXPECT_EQ(memo(), report);

    QLineEdit* edit = page->ComboBox2->lineEdit();
    edit->clear();
    // 9000 lies above the largest PID, 8191; while the typed text is pending the box is yellow.
    QTest::keyClicks(edit, "9000");
    EXPECT_EQ(page->ComboBox2->palette().color(QPalette::Base), rgb(0xFFFF00));
    QTest::keyClick(edit, Qt::Key_Return);
    // On Return the value is clamped to 8191 and becomes the box's single item, shown in decimal
    // and hex.
    EXPECT_EQ(page->ComboBox2Tag, 8191);
    EXPECT_EQ(page->ComboBox2->count(), 1);
    EXPECT_EQ(page->ComboBox2->currentText(), "  8191   h1FFF");
    EXPECT_EQ(page->ComboBox2->palette().color(QPalette::Base), rgb(0xCEDDFD));
    // No record of PID 8191: the report says so.
    EXPECT_TRUE(memo().contains(" Selected PCR PID\t\t8191  not found!"));
    EXPECT_EQ(status(), "Select the PCR PID !");
}

TEST_F(PcrWithDevice, ModesScalesAndChartButtons)
{
    singleRead();
    choosePid(ffprobePcrPid());
    EXPECT_EQ(page->modeWord(), 1);
    // The page is never shown in this test, so isVisible is always false; isHidden tells whether
    // the page itself hid the button.
    EXPECT_FALSE(page->PCR5000RB8->isVisible() && page->isVisible());
    EXPECT_TRUE(page->PCR5000RB8->isHidden());
    // Only this mode shows the 5000 ns scale button and hides CheckBox13; RadioButton8 shows the
    // check box again.
    page->RadioButton7->click();
    EXPECT_FALSE(page->PCR5000RB8->isHidden());
    EXPECT_TRUE(page->CheckBox13->isHidden());
    page->PCR5000RB8->click();
    EXPECT_EQ(page->modeWord(), 0x202);
    EXPECT_EQ(page->LeftAxis3->min(), -5000);
    EXPECT_EQ(page->LeftAxis3->max(), 5000);
    EXPECT_TRUE(page->Label88->text().startsWith("PCR Accuracy at PID = "));
    page->RadioButton8->click();
    EXPECT_FALSE(page->CheckBox13->isHidden());
    EXPECT_EQ(page->modeWord(), 0x204);

    // Clear empties the series and puts both axes back to their starting ranges, 0..200 and ±500.
    page->ClearButton8->click();
    EXPECT_EQ(page->Series6->count(), 0);
    EXPECT_EQ(page->BottomAxis3->min(), 0);
    EXPECT_EQ(page->BottomAxis3->max(), 200);
    EXPECT_EQ(page->LeftAxis3->min(), -500);
    EXPECT_EQ(page->LeftAxis3->max(), 500);
    // Each step of the spin control moves the bottom axis window by 200.
    page->UpDown1->stepUp();
    EXPECT_EQ(page->BottomAxis3->min(), 200);
    EXPECT_EQ(page->BottomAxis3->max(), 400);
    page->UpDown1->stepDown();
    EXPECT_EQ(page->BottomAxis3->min(), 0);

    // CheckBox12 stretches the bottom axis to the number of PCRs in the report.
    page->CheckBox12->click();
    const int64_t n = figure(memo(), " Number of PCR \t\t");
    EXPECT_EQ(page->BottomAxis3->max(), static_cast<double>(n));
}

TEST_F(PcrWithDevice, RealTimeReadsThroughThePollLoopUntilStop)
{
    const int first = device.frameCount();
    page->RealTimePCRButton8->click();
    // A real-time read puts the poll loop in state 8 and ticks every 2000 ms.
    EXPECT_EQ(rd->poll.state, 8u);
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 2000);
    EXPECT_EQ(status(), "Comment: Continuous ...");
    ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
    rd->poll.ReadTimer->stop();
    EXPECT_EQ(framesFrom(device, first).size(), 131u);
    rd->KXnet.PageIndex = 8;
    page->ComboBox2DropDown();
    ASSERT_GT(page->ComboBox2->count(), 0);
    page->ComboBox2Click(0);
    // Calling the timer handler directly starts the next real-time read; after the first the
    // interval drops to 1800 ms.
    rd->poll.ReadTimerTimer();
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 1800);
    // A failure the operator has still to read outlives the real-time reads.
    rd->setStatus("Cannot write   x.txt");
    ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
    EXPECT_EQ(framesFrom(device, first).size(), 262u);
    EXPECT_EQ(status(), "Cannot write   x.txt");

    page->StopPCRButton8->click();
    EXPECT_EQ(status(), "Comment: Stop");
    const int stopped = device.frameCount();
    // After Stop a timer tick starts nothing and sends no frame.
    rd->poll.ReadTimerTimer();
    EXPECT_FALSE(rd->busy());
    EXPECT_EQ(device.frameCount(), stopped);
    EXPECT_EQ(status(), "Comment: Stop");
}

TEST_F(PcrWithDevice, EveryPidOfAFileIsListedWhateverTheAnalysisHolds)
{
    // One record of each PID 1..6193 but 100, then 2000 records of PID 100,
    // 40 ms apart: a PID list longer than the room the repetition times leave
    // behind it in the work area when these start at 32768.
    std::string db(131072, '\0');
    // Writes one 16-byte record, stamp then PCR word, each big-endian.
    auto put = [&db](size_t record, uint64_t stamp, uint64_t pcrWord) {
        for (int i = 0; i < 8; ++i) {
            db[16 * record + static_cast<size_t>(i)] = static_cast<char>(stamp >> (56 - 8 * i));
            db[16 * record + 8 + static_cast<size_t>(i)] = static_cast<char>(pcrWord >> (56 - 8 * i));
        }
    };
    size_t record = 0;
    for (uint64_t pid = 1; pid <= 6193; ++pid)
        if (pid != 100)
            put(record++, 0, pid << 48);
    for (uint64_t i = 0; i < 2000; ++i)
        put(record++, i * 8'000'000, uint64_t{100} << 48 | (i * 3600) << 9);
    // 6192 single records plus 2000 records of PID 100 fill the data base's 8192 records exactly.
    ASSERT_EQ(record, 8192u);
    const std::string file = folder.file("PCR/many.dat");
    testutil::writeFile(file, db);
    dialogs->files = {file};
    page->LoadPCRDataBasefrom1Click();
    choosePid(100);
    EXPECT_EQ(figure(memo(), " PCR Repetition Time \tawg"), 40);
    page->ComboBox2DropDown();
    // 6192 PIDs plus PID 100, listed in ascending order from 1 whatever the repetition time
    // analysis wrote into the work area.
    ASSERT_EQ(page->ComboBox2->count(), 6193);
    for (int i = 0; i < page->ComboBox2->count(); ++i)
        ASSERT_EQ(page->ComboBox2->itemData(i).toInt(), i + 1) << i;
}

TEST_F(PcrWithDevice, ShortDeviceTimeAnswerShowsAQuestionMark)
{
    // The ring read takes 130 answers; the 131st is the counter page.
    device.shortAnswerAt(device.answerCount() + 131);
    singleRead();
    // A short answer to the device time page leaves the time unknown and the lamp grey, yet the
    // PCR report is built as usual.
    EXPECT_EQ(rd->Panel20->text(), " Device Time:   ? ");
    EXPECT_EQ(lampColor(rd->Panel20), rgb(0xB0B0A0));
    EXPECT_TRUE(memo().contains(" PCR PID 1\t\t"));
}
