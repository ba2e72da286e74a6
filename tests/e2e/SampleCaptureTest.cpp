// The packet collectors against the simulated device: a collector started on
// an input that carries a stream made by ffmpeg, stopped and read back into
// the sample files; a ring buffer erased; a large sample and a large file.

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sys/stat.h>

#include "SimHarness.h"
#include "analysis/SampleCapturePage.h"
#include "common/ScriptedDialogs.h"
#include "platform/Seams.h"
#include "sim/PsiCaptureModel.h"

using namespace e2e;

namespace {

const std::string kData = std::string(RQ_SOURCE_DIR) + "/tests/data/";

// Splits a file into 188-byte packets and gives each packet's 13-bit PID from the low 5 bits of
// byte 1 and all of byte 2, or -1 when byte 0 is not the sync byte 0x47. A trailing partial packet
// is ignored. For example, 0x47 0x42 0x02 gives (0x02 << 8) | 0x02 = 0x202.
std::vector<int> pidsOfPackets(const std::string& file)
{
    const std::string bytes = testutil::readFile(file);
    std::vector<int> pids;
    for (size_t p = 0; p + 188 <= bytes.size(); p += 188)
        pids.push_back(static_cast<uint8_t>(bytes[p]) == 0x47 ? (bytes[p + 1] & 0x1F) << 8 | static_cast<uint8_t>(bytes[p + 2])
                                                                 : -1);
    return pids;
}

// Input 1 of the simulated device carries two_programs.ts, and the program folder is a temporary
// directory, so each sample lands in its TSsample subfolder, where sampleFile looks.
struct SampleWithDevice : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutil::TempDir folder;
    SampleCapturePage* page = nullptr;

    void SetUp() override
    {
        installDialogs(dialogs);
        // The folder is made before the device and window start, because the page writes
        // Sample<n>.ts and Sample<n>.tst into it.
        std::filesystem::create_directory(folder.path() / "TSsample");
        std::string error;
        auto model = sim::makeTsStreamModel({{1, kData + "two_programs.ts"}}, {}, &error);
        ASSERT_TRUE(model) << error;
        device.setStreamModel(std::move(model));
        startBoth();
        rd->KXnet.ProgramDir = folder.path().string();
        page = w->TabSheet9;
    }
    // Writes the entry before the radio button is clicked, so the page's response to the selection
    // sees the new channel, size and PID. Item is 0-based: item 0 is collector 1.
    void choose(int item, TCollectorEntry e)
    {
        rd->KXnet.CollectorTable[static_cast<size_t>(item)] = e;
        page->RGroup9Items->button(item)->click();
    }
    // Each press waits for its answer run, so the frames of one step never mix with the next.
    void click(QAbstractButton* b)
    {
        b->click();
        ASSERT_TRUE(waitForAnswerRun(*rd, 60000));
    }
    // The device collects for as long as the stream needs to bring the sample.
    void collectFor(int ms)
    {
        // Waits on wall time only; waitUntil returns once ms have passed, with one spare second as
        // its limit.
        QElapsedTimer t;
        t.start();
        testutil::waitUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
    }
    // Numbered from 1, so item 0 writes Sample1.ts.
    std::string sampleFile(int n) const { return (folder.path() / "TSsample" / ("Sample" + std::to_string(n) + ".ts")).string(); }
    std::string status() const { return rd->ComLab->text().toStdString(); }
};

// Offsets count from the 22 bytes that precede a frame's first record.
Bytes recordAt(const sim::Bytes& f, size_t at, size_t n) { return Bytes(f.begin() + 22 + at, f.begin() + 22 + at + n); }

} // namespace

TEST_F(SampleWithDevice, StartStopAndReadSaveTheCollectedPacketsOfOnePid)
{
    struct Case {
        const char* name;
        int item, pid, size;
        // Points to the button that starts the collector, so one loop covers both modes.
        QToolButton* SampleCapturePage::*start;
        // For the once case this is the PID's high byte 0x02 alone; in ring buffer mode it is 0x02
        // with 0x40 added, giving 0x42.
        uint8_t pidHigh;
    };
    const Case cases[] = {
        {"collector 1, once", 0, 0x202, 100, &SampleCapturePage::StartSButton9, 0x02},
        {"collector 4, ring buffer mode", 3, 0x200, 60, &SampleCapturePage::RealTimeSButton9, 0x42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.item, {.Channel = 1, .SampleSize = c.size, .PID = c.pid});
        const int first = device.frameCount();
        click(page->*c.start);
        collectFor(2500);
        click(page->StopButton9);
        click(page->ReadSampleButton9);
        const auto frames = framesFrom(device, first);
        // The start, stop and page request frames come first, then one read frame per four
        // packets: 100 packets give 3 + 25 = 28 frames, and 60 give 18.
        ASSERT_EQ(frames.size(), 3u + static_cast<size_t>(c.size / 4));
        const auto k = static_cast<uint8_t>(c.item);
        EXPECT_EQ(recordAt(frames[0], 0, 8), (Bytes{0x06, 0x40, 0x00, 0x02, k, 0x00, c.pidHigh, static_cast<uint8_t>(c.pid)}));
        EXPECT_EQ(recordAt(frames[1], 0, 12), (Bytes{0x06, 0x41, 0x00, 0x01, 0x00, k, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00}));
        EXPECT_EQ(requestedPage(frames[2]), 4);
        // Collector k's memory begins 8192 pages after collector k-1's, so item 3 reads from
        // 0x18000 + 3 * 8192 = 0x1E000.
        EXPECT_EQ(memoryReadPage(frames[3]), 0x18000u + 8192u * k);
        EXPECT_EQ(pidsOfPackets(sampleFile(c.item + 1)), std::vector<int>(static_cast<size_t>(c.size), c.pid));
        EXPECT_EQ(std::filesystem::file_size(sampleFile(c.item + 1) + "t"), 256u * 1024);
        EXPECT_EQ(rd->KXnet.CollectorTable[static_cast<size_t>(c.item)].Mode, 2);
        EXPECT_EQ(status(), "TS Sample saved as  " + sampleFile(c.item + 1));
        std::string tref; // the sample's first stamp as date and time
        // The first stamp is a 64-bit tick count stored as two little-endian 32-bit words, with
        // the low word at offset 0 and the high word at offset 4.
        FormatTicksDateTime(tref, rd->KXnet.TsSampleTimes.u32le(0) | int64_t{rd->KXnet.TsSampleTimes.u32le(4)} << 32);
        EXPECT_EQ(page->Label74->text().toStdString(), "Tref: " + tref);
    }
}

TEST_F(SampleWithDevice, EraseOfRingBuffer2ErasesItsPagesInOrder)
{
    choose(1, {.Channel = 7, .SampleSize = 100, .PID = 201});
    dialogs->answers = {Dialogs::Answer::Yes};
    const int first = device.frameCount();
    click(page->EraseRingBButton9);
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].text, "Are you sure, would you like to erase the Ring Buffer 2 ?\r(connected to Channel 7)");
    const auto frames = framesFrom(device, first);
    // One frame for the collector command, then 64 erase frames of 128 page records each, which is
    // 8192 pages.
    ASSERT_EQ(frames.size(), 65u);
    EXPECT_EQ(recordAt(frames[0], 0, 6), (Bytes{0x06, 0x41, 0x00, 0x01, 0x00, 0x01}));
    // Item 1 is collector 2, whose pages run from 0x18000 + 8192 up to but not including 0x18000 +
    // 2 * 8192, as checked after the loop.
    uint32_t erased = 0x18000 + 8192;
    for (size_t f = 1; f < frames.size(); ++f) {
        // 22 bytes before the records, 128 records of 8 bytes, and 6 bytes after them.
        ASSERT_EQ(frames[f].size(), 22u + 128 * 8 + 6) << f;
        for (size_t r = 0; r < 128; ++r, ++erased)
            ASSERT_EQ(recordAt(frames[f], r * 8, 8),
                      (Bytes{0x06, 0x21, 0x00, 0x02, static_cast<uint8_t>(erased >> 24),
                             static_cast<uint8_t>(erased >> 16), static_cast<uint8_t>(erased >> 8),
                             static_cast<uint8_t>(erased)}))
                << f << " " << r;
    }
    EXPECT_EQ(erased, 0x18000u + 2 * 8192);
    EXPECT_EQ(status(), "SDRAM of TS Collector 2  erased.");
    EXPECT_TRUE(page->StopButton9->isChecked());
    EXPECT_EQ(rd->KXnet.CollectorTable[1].Mode, 2);
}

// What ffprobe reads in a sample of all PIDs: the streams of the file the input carries.
TEST_F(SampleWithDevice, SampleOfAllPidsIsATransportStreamFfprobeReads)
{
    if (std::system("command -v ffprobe > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    // PID -1 selects all PIDs, so the sample holds every packet of the input's stream.
    choose(0, {.Channel = 1, .SampleSize = 800, .PID = -1});
    click(page->StartSButton9);
    collectFor(4000);
    click(page->ReadSampleButton9);
    QProcess probe;
    // With csv=p=0 each output line holds the stream id alone; section below still keeps only the
    // first comma field.
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=id", "-of", "csv=p=0",
                            QString::fromStdString(sampleFile(1))});
    ASSERT_TRUE(probe.waitForFinished(30000));
    // A sample begins inside a group of pictures, so the video decoder finds
    // pictures before their sequence header; the transport stream itself
    // must give ffprobe nothing to say.
    for (const QByteArray& line : probe.readAllStandardError().split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("[mpeg2video @")) << line.toStdString();
    std::set<QString> ids;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            ids.insert(QString::fromLatin1(line.trimmed()).section(',', 0, 0));
    // The stream ids of tests/data/two_programs.ffprobe.json.
    EXPECT_EQ(ids, (std::set<QString>{"0x200", "0x201", "0x202", "0x203"}));
    // The sample holds exactly the 800 packets that were asked for.
    EXPECT_EQ(pidsOfPackets(sampleFile(1)).size(), 800u);
}

TEST_F(SampleWithDevice, SampleAbove8150PacketsIsReadIntoAnEightMegabyteImage)
{
    // 8152 packets is above 8150, so the read goes into the 8 MiB image; the index reached is 8152
    // / 4 = 2038, one step per four packets.
    choose(2, {.Channel = 1, .SampleSize = 8152, .PID = 0x202});
    // Only the read is pressed; the collector is never started here.
    click(page->ReadSampleButton9);
    EXPECT_EQ(rd->KXnet.SdramIndex, 2038);
    EXPECT_EQ(rd->KXnet.SdramImage.size(), 8 * 1024 * 1024);
    EXPECT_EQ(std::filesystem::file_size(sampleFile(3)), 8152u * 188);
}

TEST_F(SampleWithDevice, LoadedFileAbove8MegabytesIsCutAndItsWholeSizeShown)
{
    const std::string file = (folder.path() / "big.ts").string();
    {
        std::ofstream out(file, std::ios::binary);
        const std::string packet = std::string("\x47\x01\x00\x10", 4) + std::string(184, '\xFF');
        // 44700 packets of 188 bytes make 8 403 600 bytes, which is more than 8 MiB.
        for (int n = 0; n < 44700; ++n)
            out << packet;
    }
    // Selecting a collector before any sample exists shows "Tref:" with no date.
    page->RGroup9Click();
    EXPECT_EQ(page->Label74->text().toStdString(), "Tref:"); // no sample yet, no date
    // A stale stamp file is left in place so the load can be seen to overwrite it with zeros.
    std::ofstream(sampleFile(5) + "t") << "stamps of another file";
    dialogs->files = {file};
    page->LoadCollectedPacketsfromts1Click();
    EXPECT_EQ(status(), "Collected TS Packets from  " + file + "      File Size: 8 403 600 Bytes");
    // The file has no stamp file: no stamps, no date.
    EXPECT_EQ(testutil::readFile(sampleFile(5) + "t").substr(0, 22), std::string(22, '\0'));
    EXPECT_EQ(page->Label74->text().toStdString(), "Tref:");
    // The sample is cut at 8 MiB, and the whole packets in it are 8388608 / 188 = 44620, the
    // collector's new size.
    EXPECT_EQ(std::filesystem::file_size(sampleFile(5)), 8388608u);
    EXPECT_EQ(rd->KXnet.CollectorTable[4].SampleSize, 44620);
    EXPECT_EQ(page->RGroup9ItemIndex(), 4);
    EXPECT_FALSE(page->ReadSampleButton9->isEnabled());
    EXPECT_EQ(page->Edit15->text(), " TS from File");
}

TEST_F(SampleWithDevice, LoadTakesATransportStreamWithStampsThatFitAndElseKeepsTheSampleShown)
{
    std::string good;
    for (int n = 0; n < 30; ++n)
        good += std::string("\x47\x01\x00\x10", 4) + std::string(184, '\xFF');
    // Packet 3's sync byte is spoilt at offset 2 * 188. The stamp file holds 8 bytes for each
    // packet of the 44620 that fit in 8 MiB, and its first byte is marked 5 so a load that takes
    // the stamps can be seen.
    std::string lost = good, stamps(44620 * 8, '\0'); // the stamps of an 8 MB sample
    lost[2 * 188] = stamps[0] = 5;
    const std::string file = folder.file("file.ts"), loaded = "Collected TS Packets from  " + file + "      File Size: 5 640 Bytes";
    const std::string notTs = "Not a Transport Stream:   " + file + "   (";
    // Only a stamp file of exactly that size is taken; one byte longer, or a FIFO, leaves the
    // first stamp 0. The first three cases load the 30 good packets, and each later case must
    // leave them shown.
    struct Case { const char* name; std::optional<std::string> ts, tst; std::string says; char stamp; } cases[] = {
        {"stamps of the longest sample", good, stamps, loaded, 5},
        {"stamps one byte longer", good, stamps + '\0', loaded, 0},
        {"stamps from a FIFO", good, std::nullopt, loaded, 0},
        {"text", std::string(400, 'x'), "", notTs + "packet 1 does not begin with the sync byte 0x47)", 0},
        {"sync lost in packet 3", lost, "", notTs + "packet 3 does not begin with the sync byte 0x47)", 0},
        {"shorter than a packet", std::string(187, '\x47'), "", notTs + "no whole packet of 188 bytes)", 0},
        {"a FIFO", std::nullopt, "", "Cannot open   " + file, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For each case, a missing content makes a FIFO in place of a file. The comma expression
        // gives 0 after a write, so both branches compare with 0.
        for (auto [path, bytes] : {std::pair{file, c.ts}, {file + "t", c.tst}}) {
            // Removed first because mkfifo fails on an existing path.
            std::filesystem::remove(path);
            EXPECT_EQ(bytes ? (testutil::writeFile(path, *bytes), 0) : ::mkfifo(path.c_str(), 0600), 0);
        }
        dialogs->files = {file};
        page->LoadCollectedPacketsfromts1Click();
        EXPECT_EQ(status(), c.says);
        // A loaded file goes to collector 5 (item 4), so a refusal must leave both the buffer and
        // Sample5.ts holding the last good load.
        EXPECT_EQ(rd->KXnet.TsSample.bytes(0, 1 << 20), testutil::bytesOf(good)) << "a refused file keeps the sample";
        EXPECT_EQ(testutil::readFile(sampleFile(5)), good);
        EXPECT_EQ(rd->KXnet.CollectorTable[4].SampleSize, 30);
        EXPECT_EQ(rd->KXnet.TsSampleTimes.byteAt(0), c.stamp);
    }
}
