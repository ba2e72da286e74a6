// The operator's road to an input's tables: choose the input, press "Refresh
// PSI Analyzer Packets", and the capture read from the simulated device is
// unpacked, built into the channel data base and shown on the page.
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "SimHarness.h"
#include "analysis/ChannelDb.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/TsReportFile.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "common/ScriptedDialogs.h"
#include "device/AnswerProcessor.h"
#include "device/Frames.h"
#include "platform/Seams.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsGenerator.h"
#include "widgets/ByteGrid.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

constexpr int kInput = 3;

struct PsiDatabase : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutil::TempDir dir;

    void SetUp() override
    {
        installDialogs(dialogs);
        // Both builds of a data base carry the same creation time.
        installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 9, 10, 30, 0, 0}));
        startWithBuiltInStreams();
    }
    void TearDown() override { installClock(std::make_shared<SystemClock>()); }

    void chooseInput(int input)
    {
        w->Image10Tag = input;
        w->Image10Click();
    }
    // Presses the page's refresh button and waits until the answer was processed.
    void refresh(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    }
    QColor lamp(QLabel* l) const { return l->palette().color(QPalette::Window); }
    std::vector<QLabel*> lamps() const { return {w->TabSheet12->Panel64, w->TabSheet13->Panel55, w->TabSheet14->Panel25}; }
    QString memo() const { return w->TabSheet14->Memo9->toPlainText(); }
    Bytes database() const { return rd->KXnet.mFR.bytes(0, rd->KXnet.mFR.size()); }
};

} // namespace

TEST_F(PsiDatabase, RefreshReadsTheCaptureOfTheChosenInputAndShowsItsTables)
{
    w->selectPage(0x30006);
    chooseInput(kInput);
    EXPECT_EQ(memo(), " \n Refresh the Data Base !");
    QTest::mouseClick(w->TabSheet14->ViewPATButton8, Qt::LeftButton);
    EXPECT_TRUE(memo().contains("Section not found"));

    const int firstFrame = device.frameCount();
    QTest::mouseClick(w->TabSheet14->RefreshPSIButton8, Qt::LeftButton);
    EXPECT_EQ(rd->ComLab->text(), "Read PSI Data Base command to  127.0.0.2");
    chooseInput(7); // the operator clicks another input before the answer is processed
    for (QLabel* l : lamps())
        EXPECT_EQ(lamp(l), tColor(0xA0B0B0));
    ASSERT_TRUE(waitForAnswerRun(*rd, 60000));

    // The whole capture of input 3 was read, page by page in order.
    const auto frames = framesFrom(device, firstFrame);
    ASSERT_EQ(frames.size(), 1024u);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(memoryReadPage(frames[i]), mm::psiData(kInput) + i) << i;
    for (QLabel* l : lamps())
        EXPECT_EQ(lamp(l), tColor(0x20A040)) << l->objectName().toStdString();

    // The PAT shown before is shown again, now from the input's stream.
    EXPECT_FALSE(memo().contains("Section not found")) << memo().toStdString();
    EXPECT_TRUE(memo().contains(QString("0x%1").arg(kInput, 4, 16, QChar('0')))) << memo().toStdString();
    EXPECT_TRUE(memo().contains("Channel   3 ")) << memo().toStdString();
    QTest::mouseClick(w->TabSheet14->ViewCATButton8, Qt::LeftButton);
    EXPECT_FALSE(memo().contains("Section not found")) << memo().toStdString();
    QTest::mouseClick(w->TabSheet14->ViewPMTButton8, Qt::LeftButton);
    EXPECT_TRUE(memo().contains("<<<<< PMT - 2 >>>>>")) << memo().toStdString();

    // The TS tree shows the input's transport stream.
    const QTreeWidget* tree = w->TabSheet12->TreeView1;
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith(QString("Transport Stream  Identifier:   %1 ").arg(kInput)))
        << tree->topLevelItem(0)->text(0).toStdString();
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).endsWith("Channel 3"));

    // The data base holds the input's transport stream and a PMT record per service.
    const MemStream& db = rd->KXnet.mFR;
    ASSERT_EQ(CheckChannelDatabase(db), "");
    const int64_t body = chdb::kFullHeaderSize;
    EXPECT_EQ(db.u32le(body + chdb::kRepIdAt), static_cast<uint32_t>(kInput));
    EXPECT_EQ(db.u32le(body + chdb::kTsIdAt), static_cast<uint32_t>(kInput));
    const auto services = sim::TsGenerator::servicesOf(kInput);
    const int64_t pmts = body + db.u32le(body + chdb::kPmtSlot);
    for (size_t i = 0; i < services.size(); ++i) {
        const int64_t record = pmts + 4096 * static_cast<int64_t>(i);
        EXPECT_EQ(db.u32le(record + 24), 0x10000u | services[i].serviceId) << i;
        EXPECT_EQ(db.u32le(record + 36), 2u) << i;
        EXPECT_EQ(db.u32le(record + 60), services[i].serviceType) << i;
        EXPECT_EQ(db.bytes(record + 764, static_cast<int64_t>(services[i].name.size())), services[i].name) << i;
    }
}

TEST_F(PsiDatabase, CaptureSavedAndLoadedAgainBuildsTheSameDataBase)
{
    w->selectPage(0x20006);
    chooseInput(kInput);
    refresh(w->TabSheet13->RefreshPSIButton7);
    EXPECT_EQ(memo(), " New Data Base found !\n \n Select a Table !\n ");
    const Bytes built = database();
    ASSERT_GT(built.size(), 4096u);

    // Both files are chosen while a poll exchange is open: each is used once the link is free.
    rd->KXnet.MeasRunning = true;
    rd->KXnet.PageIndex = rd->poll.state = 2; // the traffic page polls
    const std::string file = dir.file("input3.dat");
    dialogs->files = {file};
    rd->poll.ReadTimerTimer();
    w->menuEntry("Save PSI Analyzer Data Base as ... (*.dat)")->trigger();
    ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
    ASSERT_EQ(testutil::readFile(file).size(), 1048576u);

    chooseInput(5);
    refresh(w->TabSheet13->RefreshPSIButton7); // the loaded file names its input, not this read's
    dialogs->files = {file};
    rd->poll.ReadTimerTimer();
    w->menuEntry("Load PSI Analyzer Data Base from ... (*.dat)")->trigger();
    ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
    EXPECT_EQ(rd->KXnet.Channel, kInput);
    EXPECT_TRUE(database() == built);
}

TEST_F(PsiDatabase, AnswerLostInTheMiddleOfTheReadBuildsNothing)
{
    w->selectPage(0x10006);
    chooseInput(kInput);
    const Bytes before = database();
    device.dropAnswerAt(device.answerCount() + 500);
    refresh(w->TabSheet12->RefreshPSIButton6);
    EXPECT_EQ(rd->ComLab->text(), AnswerProcessor::kNoAnswer);
    EXPECT_TRUE(database() == before);
    for (QLabel* l : lamps())
        EXPECT_NE(lamp(l), tColor(0x20A040));
    // Nothing to save from a capture read in part.
    w->menuEntry("Save PSI Analyzer Data Base as ... (*.dat)")->trigger();
    EXPECT_TRUE(dialogs->fileDialogs.empty());

    // The next press reads the whole capture.
    refresh(w->TabSheet12->RefreshPSIButton6);
    EXPECT_EQ(CheckChannelDatabase(rd->KXnet.mFR), "");
    EXPECT_GT(rd->KXnet.mFR.size(), 4096);

    // A read lost in the middle keeps that capture: its data base, its tables and its file.
    w->selectPage(0x30006);
    const Bytes built = database();
    const Bytes capture = rd->KXnet.PsiCapture.bytes(0, 1048576);
    QTest::mouseClick(w->TabSheet14->ViewPMTButton8, Qt::LeftButton);
    const QString pmts = memo();
    ASSERT_TRUE(pmts.contains("<<<<< PMT - 1 >>>>>")) << pmts.toStdString();
    device.dropAnswerAt(device.answerCount() + 500);
    refresh(w->TabSheet14->RefreshPSIButton8);
    EXPECT_EQ(rd->ComLab->text(), AnswerProcessor::kNoAnswer);
    EXPECT_TRUE(database() == built);
    QTest::mouseClick(w->TabSheet14->ViewPMTButton8, Qt::LeftButton);
    EXPECT_EQ(memo(), pmts);
    const std::string file = dir.file("kept.dat");
    dialogs->files = {file};
    w->menuEntry("Save PSI Analyzer Data Base as ... (*.dat)")->trigger();
    const std::string saved = testutil::readFile(file);
    EXPECT_TRUE(Bytes(saved.begin(), saved.end()) == capture);
}

TEST_F(PsiDatabase, PacketGridShowsTheReadCaptureAndSavesItsSlotsAsTransportStreams)
{
    w->selectPage(0x20006);
    chooseInput(kInput);
    refresh(w->TabSheet13->RefreshPSIButton7);
    TablePacketPage* page = w->TabSheet13;
    auto saveAs = [&](QPushButton* button, const char* name) {
        QTest::mouseClick(button, Qt::LeftButton);
        dialogs->files = {dir.file(name)};
        w->menuEntry("Save TS Sample as ... (*.ts)")->trigger();
        return testutil::readFile(dir.file(name));
    };

    // The PAT slot's records by arrival stamp, each with its sync byte, are the file's packets.
    const std::string pat = saveAs(page->ViewPATButton7, "pat.ts");
    std::multimap<uint64_t, std::string> records;
    for (int r = 0; r < 32; ++r) {
        const Bytes rec = rd->KXnet.PsiCapture.bytes(r * 256, 256);
        std::string packet(rec.begin(), rec.begin() + 188);
        packet[0] = 0x47;
        records.emplace(rd->KXnet.PsiCapture.u64be(r * 256 + 192), packet);
    }
    std::string inOrder;
    for (const auto& r : records)
        inOrder += r.second;
    EXPECT_TRUE(pat == inOrder);

    // The whole sample is a stream whose programs ffprobe finds without a complaint.
    if (std::system("command -v ffprobe > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    ASSERT_EQ(saveAs(page->ViewPacketsButton7, "sample.ts").size(), 4096u * 188u);
    const std::string probe = "ffprobe -v error -show_entries program=program_id -of csv '" + dir.file("sample.ts") +
                              "' > '" + dir.file("programs.txt") + "' 2> '" + dir.file("errors.txt") + "'";
    EXPECT_EQ(std::system(probe.c_str()), 0);
    EXPECT_EQ(testutil::readFile(dir.file("errors.txt")), "");
    std::set<int> found, wanted;
    std::istringstream lines(testutil::readFile(dir.file("programs.txt")));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("program,", 0) == 0)
            found.insert(std::atoi(line.c_str() + 8));
    for (const auto& s : sim::TsGenerator::servicesOf(kInput))
        wanted.insert(s.serviceId);
    EXPECT_EQ(found, wanted);
}

// A newcomer's program folder, made from the shipped data/, holds nothing of
// the device's configuration: another PC or an earlier session configured
// the device's capture from the input's PAT. Refresh alone shows every
// program of that PAT in the PMT report, the TS tree and a TS report.
TEST(PsiDatabaseNewcomer, RefreshWithoutConfigurationShowsEveryProgramOfThePat)
{
    sim::Simulator device{simOptions()};
    std::string error;
    auto model = sim::makeTsStreamModel({}, {}, &error);
    ASSERT_TRUE(model) << error;
    device.setStreamModel(std::move(model));
    ASSERT_TRUE(device.start());
    testutil::TempDir dir;
    std::filesystem::copy(RQ_SOURCE_DIR "/data", dir.path(), std::filesystem::copy_options::recursive);
    // The simulator listens on a port of its own beside the other tests.
    const std::string settingsFile = dir.file("Settings/RQ6203a.ini");
    std::string settings = testutil::readFile(settingsFile);
    const size_t port = settings.find("portCom=64947");
    ASSERT_NE(port, std::string::npos);
    settings.replace(port, 13, "portCom=" + std::to_string(device.port()));
    testutil::writeFile(settingsFile, settings);
    auto dialogs = std::make_shared<ScriptedDialogs>();
    installDialogs(dialogs);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    struct Back {
        QString dir;
        ~Back() { QDir::setCurrent(dir); }
    } back{before};

    TFormR w;
    w.FormCreate(); // the start query finds the simulated device running
    TFormRd& rd = *w.FormRd;
    rd.poll.ReadTimer->stop();
    rd.link.answerWaitMs = kAnswerWaitMs;
    ASSERT_TRUE(waitForAnswerRun(rd));
    ASSERT_TRUE(rd.KXnet.MeasRunning);
    ASSERT_EQ(rd.KXnet.Channel, 1);

    w.selectPage(0x30006);
    QTest::mouseClick(w.TabSheet14->RefreshPSIButton8, Qt::LeftButton);
    ASSERT_TRUE(waitForAnswerRun(rd, 60000));
    QTest::mouseClick(w.TabSheet14->ViewPMTButton8, Qt::LeftButton);
    const QString pmt = w.TabSheet14->Memo9->toPlainText();
    EXPECT_TRUE(pmt.contains("<<<<< PMT - 3 >>>>>")) << pmt.toStdString();
    EXPECT_FALSE(pmt.contains("<<<<< PMT - 4 >>>>>"));
    // Input 1 carries the services 11, 12 and 13, their PMTs on PIDs 0x0100, 0x0200 and 0x0300.
    for (const char* line : {" Service (Program) Identifier \t\t11\t 0x000B", " Service (Program) Identifier \t\t12\t 0x000C",
                             " Service (Program) Identifier \t\t13\t 0x000D"})
        EXPECT_TRUE(pmt.contains(line)) << line;

    const QTreeWidgetItem* services = w.TabSheet12->TreeView1->topLevelItem(3);
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->text(0).toStdString(), "   Number of Services: 3");
    for (int i = 0; i < 3; ++i) {
        const std::string text = services->child(i)->text(0).toStdString();
        EXPECT_EQ(text.rfind("Service Id: " + std::to_string(11 + i) + "   Service Type: ", 0), 0u) << text;
        EXPECT_NE(text.find("   Service Name: "), std::string::npos) << text;
    }

    const std::string file = dir.file("Reports/input1.srp");
    dialogs->files = {file};
    w.menuEntry("Create and save Channel TS Report as ... (*.srp)")->trigger();
    ASSERT_TRUE(waitForAnswerRun(rd, 120000)); // the capture, the PID pages and the save
    EXPECT_EQ(rd.ComLab->text().toStdString(), "Channel 1 TS Report saved as   " + file);
    MemStream report;
    ASSERT_EQ(LoadTsReportFile(file, report), "");
    for (int service : {11, 12, 13}) {
        int64_t pmtStart = 0;
        EXPECT_EQ(FindDatabaseRecord(report, service, pmtStart), service - 11) << service;
    }
}
