// The operator's IP connection list against the simulated device: loaded from
// a list file, edited and compiled in the editor, downloaded in one frame,
// read back and compared, and kept in the program folder.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/ConfigPage.h"
#include "device/IpConnectionList.h"
#include "device/OneTouchPage.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

// End-to-end tests of the operator's IP connection list against the simulated device. entryOf,
// listFile and expectedEntry build a 64-input list file and the 16 bytes the program should hold
// for each input. The fixture fixes the clock, creates IPconPGM in a temporary folder, writes
// list.ini and the test settings there, and makes that folder the current one. TearDown destroys
// the window before it restores the folder and the system clock. The helpers script the dialog
// answers, then trigger loading, downloading or reading back, and return the frames the device
// received. The tests compare those frames, the program's table and the editor text.
struct Entry {
    std::string address;
    int port;
    int type;
    std::string comment;
};

// A list of every kind: multicast, unicast, disabled, ASI; ports 0 and
// 65535; comments of 0 and 8 characters.
Entry entryOf(int n)
{
    // Inputs 61..64 are ASI entries of type 3 with ports 1..4: for example, input 64 is port 4,
    // "ASI in 4".
    if (n > 60)
        return {"0.0.0.0", n - 60, 3, "ASI in " + std::to_string(n - 60)};
    switch (n % 4) {
    case 1:
        return {"239.1." + std::to_string(n) + ".1", 5000 + n, 1, "MC" + std::to_string(n)};
    case 2:
        return {"10.0.0." + std::to_string(n), 65535, 2, "Unicast8"};
    case 3:
        return {"10.0.1." + std::to_string(n), 0, 2, ""};
    default:
        return {"0.0.0.0", 0, 0, ""};
    }
}

// The list file as an operator's editor would hold it (CRLF, no date).
std::string listFile()
{
    std::string f = "[Project]\r\nProject Name=IP Connection List\r\n\r\n[IP Connection List]\r\n";
    for (int n = 1; n <= 64; ++n) {
        const Entry e = entryOf(n);
        const std::string k = std::to_string(n);
        f += "IP Address-" + k + "=" + e.address + "\r\nPort Number-" + k + "=" + std::to_string(e.port) +
             "\r\nStream Type-" + k + "=" + std::to_string(e.type) + "\r\nComment-" + k + "=" + e.comment + "\r\n";
    }
    return f;
}

// The 16 bytes the program keeps for an input of that list.
std::array<uint8_t, 16> expectedEntry(int n)
{
    // Layout: bytes 0..3 are the address octets, bytes 4..5 the port high byte first, byte 6 zero,
    // byte 7 the stream type, and bytes 8..15 the comment padded with spaces to 8 characters. For
    // example, port 65535 gives FF FF.
    const Entry e = entryOf(n);
    std::array<uint8_t, 16> b{};
    int octet[4] = {0, 0, 0, 0};
    std::sscanf(e.address.c_str(), "%d.%d.%d.%d", &octet[0], &octet[1], &octet[2], &octet[3]);
    for (int i = 0; i < 4; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(octet[i]);
    b[4] = static_cast<uint8_t>(e.port >> 8);
    b[5] = static_cast<uint8_t>(e.port);
    b[7] = static_cast<uint8_t>(e.type);
    std::string c = (e.comment + "        ").substr(0, 8);
    std::copy(c.begin(), c.end(), b.begin() + 8);
    return b;
}

struct IpConnectionList : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutil::TempDir dir;
    QString oldCurrent = QDir::currentPath();

    void SetUp() override
    {
        installDialogs(dialogs);
        installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 9, 11, 0, 0, 0}));
        std::filesystem::create_directories(dir.path() / "IPconPGM");
        testutil::writeFile(dir.file("list.ini"), listFile());
        testutil::writeTestSettings(dir.path());
        // The program folder is the current folder.
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
    }
    void TearDown() override
    {
        w.reset();
        QDir::setCurrent(oldCurrent);
        installClock(std::make_shared<SystemClock>());
    }
    void start()
    {
        startBoth();
        w->selectPage(0x10001);
    }

    ConfigPage* page() const { return w->TabSheet1; }
    QString status() const { return rd->ComLab->text(); }
    QStringList memo() const { return page()->Memo1->toPlainText().split('\n'); }
    std::array<uint8_t, 16> actual(int n) const
    {
        std::array<uint8_t, 16> b{};
        // Input n starts 16 × (n - 1) bytes into the program's table.
        std::copy_n(rd->KXnet.IPConnTable.data() + 16 * (n - 1), 16, b.begin());
        return b;
    }
    void loadListFile()
    {
        dialogs->files = {dir.file("list.ini")};
        w->menuEntry("Load IP Connection List from ... (*.ini)")->trigger();
    }
    std::vector<sim::Bytes> download()
    {
        const int first = device.frameCount();
        // The scripted Yes answers the download's confirmation question.
        dialogs->answers = {Dialogs::Answer::Yes};
        page()->LoadIPConnectionListButton->click();
        EXPECT_TRUE(waitForAnswerRun(*rd));
        return framesFrom(device, first);
    }
    std::vector<sim::Bytes> readBack()
    {
        const int first = device.frameCount();
        dialogs->answers = {Dialogs::Answer::Yes};
        w->menuEntry("IP Connection List")->trigger();
        EXPECT_TRUE(waitForAnswerRun(*rd));
        return framesFrom(device, first);
    }
};

} // namespace

TEST_F(IpConnectionList, DownloadedListIsReadBackTheSame)
{
    start();
    loadListFile();
    EXPECT_EQ(status().toStdString(), "Load IP Connection List from   " + dir.file("list.ini"));
    for (int n = 1; n <= 64; ++n)
        ASSERT_EQ(actual(n), expectedEntry(n)) << "input " << n;
    ASSERT_GE(memo().size(), 71);
    EXPECT_EQ(memo()[0], " IP Connection List");
    EXPECT_TRUE(memo()[6].contains("239.1.1.1") && memo()[6].contains("Multicast")) << memo()[6].toStdString();
    EXPECT_TRUE(memo()[69].contains("ASI-4")) << memo()[69].toStdString();

    const auto frames = download();
    EXPECT_EQ(dialogs->asked.back().text, "Are you sure, would you like to load new IP Connection List ?");
    ASSERT_EQ(frames.size(), 1u);
    const sim::Bytes& f = frames[0];
    // 1314 = a 22-byte head + 64 records of 20 bytes + a 12-byte tail.
    ASSERT_EQ(f.size(), 1314u);
    for (int i = 0; i < 64; ++i) {
        const uint8_t* r = f.data() + 22 + 20 * i;
        const auto e = expectedEntry(i + 1);
        // Each record starts 03 20 00 08, then the stream type and the input's index 0..63.
        // Address and port follow, then the 8 comment bytes; byte 6 of the table entry is not
        // sent.
        ASSERT_EQ(sim::Bytes(r, r + 6), sim::Bytes({0x03, 0x20, 0x00, 0x08, e[7], static_cast<uint8_t>(i)})) << i;
        EXPECT_EQ(sim::Bytes(r + 6, r + 12), sim::Bytes(e.begin(), e.begin() + 6)) << i;
        EXPECT_EQ(sim::Bytes(r + 12, r + 20), sim::Bytes(e.begin() + 8, e.end())) << i;
    }
    EXPECT_EQ(sim::Bytes(f.end() - 12, f.end()),
              sim::Bytes({0x03, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00}));
    // The simulator holds the same 16 bytes per input that the program built.
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(device.state().ipConnList[static_cast<size_t>(n - 1)], expectedEntry(n)) << "input " << n;
    EXPECT_EQ(status(), "IP Connection List successfully programmed.");
    EXPECT_EQ(lampColor(page()->QueryLED), tColor(0x20B040));
    EXPECT_EQ(page()->Label1->text(), "Device Answer received");

    const auto requests = readBack();
    ASSERT_EQ(requests.size(), 2u);
    // Reading back asks for two pages, 0 and then 1.
    EXPECT_EQ(requestedPage(requests[0]), 0);
    EXPECT_EQ(requestedPage(requests[1]), 1);
    const QString text = page()->Memo1->toPlainText();
    EXPECT_TRUE(text.contains(" IP Connection List from Device\n \n Actual IP Connection List and IP Connection List\n"
                              " from Device are same !\n \n \n My Comment: \n \n "))
        << text.toStdString();
    // The list read back is saved as ReadConn.ini in the IPconPGM subfolder of the current folder,
    // and it loads back equal to both tables.
    const std::string readConn = dir.file("IPconPGM/ReadConn.ini");
    EXPECT_EQ(status().toStdString(), "IP Connection List saved as:  " + readConn);
    IpConnTable saved{};
    ASSERT_TRUE(LoadIPConnectionList(readConn, saved).ok);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), rd->KXnet.DeviceIPConnTable.data()));
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), rd->KXnet.IPConnTable.data()));
}

TEST_F(IpConnectionList, DifferencesAreCountedByInputAndCommentsIgnored)
{
    start();
    loadListFile();
    download();
    // These edits change one port byte of input 7, one comment byte of input 9 and the type of
    // input 62. Only the port change counts as an error.
    rd->KXnet.IPConnTable.data()[16 * 6 + 5] ^= 1;  // input 7: another port
    rd->KXnet.IPConnTable.data()[16 * 8 + 9] = 'x'; // input 9: another comment
    rd->KXnet.IPConnTable.data()[16 * 61 + 7] = 0;  // ASI inputs are not compared
    readBack();
    const QString text = page()->Memo1->toPlainText();
    EXPECT_TRUE(text.contains(" Actual IP Connection List and \n IP Connection List from Device are different !\n"
                              " Number of errors: 1\n \n Error found at Input - 7\n \n My Comment: "))
        << text.toStdString();
}

TEST_F(IpConnectionList, ShortListAnswerIsNotReceivedAndComparesNothing)
{
    start();
    loadListFile();
    const QString before = page()->Memo1->toPlainText();
    // The read back's second answer comes cut short, so the editor keeps its text and no
    // ReadConn.ini is written.
    device.shortAnswerAt(device.answerCount() + 2);
    readBack();
    EXPECT_EQ(status(), "IP Connection List from Device not received !");
    EXPECT_EQ(page()->Memo1->toPlainText(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("IPconPGM/ReadConn.ini")));
}

TEST_F(IpConnectionList, DownloadAsksUnlessTheOneTouchSequenceRuns)
{
    start();
    loadListFile();
    // The typed X starts the editor's first line, and it shows whether the editor text was
    // compiled again.
    QTest::keyClicks(page()->Memo1, "X");
    dialogs->answers = {Dialogs::Answer::No};
    const int first = device.frameCount();
    page()->LoadIPConnectionListButton->click();
    EXPECT_FALSE(rd->busy());
    EXPECT_EQ(device.frameCount(), first);
    EXPECT_EQ(memo()[0], "X IP Connection List"); // a No keeps the edit not yet compiled
    download(); // Yes: the editor shows the list that goes to the device
    EXPECT_EQ(memo()[0], " IP Connection List");

    // State 0x2000F skips the question, and the download moves the sequence on to 0x3000F with the
    // timer running at 1000 ms.
    rd->poll.state = 0x2000F;
    const size_t asked = dialogs->asked.size();
    dialogs->answers.clear();
    page()->LoadIPConnectionListButton->click();
    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(dialogs->asked.size(), asked);
    // The frames are counted from before the refused download, which sent none.
    EXPECT_EQ(framesFrom(device, first).size(), 2u); // the confirmed download and this one
    EXPECT_EQ(rd->poll.state, 0x3000Fu);
    EXPECT_EQ(lampColor(w->TabSheet20->Panel81), tColor(0x108020));
    EXPECT_TRUE(rd->poll.ReadTimer->isActive());
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 1000);
    rd->poll.ReadTimer->stop();
}

TEST_F(IpConnectionList, EditorCompilesTheOperatorsRows)
{
    start();
    ConfigPage* c = page();
    QStringList lines = memo();
    ASSERT_GE(lines.size(), 71);
    lines[6 + 4] = " 5   10.1.2.3   1234  Multicast >Studio A";
    lines[6 + 5] = " 6  300.1.2.3  5000  Unicast >";
    const QString edited = lines.join('\n');
    c->Memo1->setPlainText(edited);
    // The key press marks the list modified, and the text is then set again to drop the typed X.
    QTest::keyClick(c->Memo1, Qt::Key_X);
    EXPECT_EQ(status(), "Channel Program modified !");
    c->Memo1->setPlainText(edited);

    // Ticked, the box guards the list.
    ASSERT_TRUE(c->IPconReadOnlyCheckBox2->isChecked());
    c->CompileIPconnectionListButton->click();
    EXPECT_EQ(status(), "Input Connection List Status: Read Only !");
    EXPECT_EQ(c->Memo1->palette().color(QPalette::Base), tColor(0x80B0FF));
    // Read-only, nothing is compiled: input 5's first byte stays 0.
    EXPECT_EQ(actual(5)[0], 0);

    c->IPconReadOnlyCheckBox2->click();
    EXPECT_EQ(memo()[2], " IP Connection List Status: Editable");
    rd->KXnet.Channel = 9;
    c->CompileIPconnectionListButton->click();
    const std::array<uint8_t, 16> studio = {10, 1, 2, 3, 0x04, 0xD2, 0, 1, 'S', 't', 'u', 'd', 'i', 'o', ' ', 'A'};
    EXPECT_EQ(actual(5), studio);
    // A successful compile resets the channel from 9 to 1.
    EXPECT_EQ(rd->KXnet.Channel, 1);
    EXPECT_EQ(memo()[2], " IP Connection List Status: Editable");
    EXPECT_TRUE(memo()[10].contains("10.1.2.3")) << memo()[10].toStdString();
    EXPECT_EQ(c->Memo1->palette().color(QPalette::Base), tColor(0xC6D5D7));
    EXPECT_EQ(status(), "Input 6: IP Address 300.1.2.3 taken as 255.1.2.3");

    // A row taken out: nothing compiled, the list stays.
    lines = memo();
    // Removing one row leaves 63 rows, so the compile refuses and the table keeps the compiled
    // bytes.
    lines.removeAt(10);
    c->Memo1->setPlainText(lines.join('\n'));
    c->CompileIPconnectionListButton->click();
    EXPECT_EQ(status().toStdString(), rowCountMessage(63));
    EXPECT_EQ(actual(5), studio);

    lines = memo();
    // Without its leading space the first line no longer matches the identifier.
    lines[0] = "IP Connection List";
    c->Memo1->setPlainText(lines.join('\n'));
    c->CompileIPconnectionListButton->click();
    EXPECT_EQ(status(), "Not found the identifier in the first line: IP Connection List !");
    EXPECT_EQ(memo()[1], " Identifier ( IP Connection List) not found  !");
    EXPECT_EQ(c->Memo1->palette().color(QPalette::Base), tColor(0x2060FF));
    EXPECT_EQ(actual(5), studio);
}

TEST_F(IpConnectionList, ProgramFolderListIsLoadedAtStartAndSavedOnClose)
{
    // A Connect.ini in the IPconPGM folder is loaded when the program starts.
    std::filesystem::copy_file(dir.file("list.ini"), dir.file("IPconPGM/Connect.ini"));
    start();
    for (int n = 1; n <= 64; ++n)
        ASSERT_EQ(actual(n), expectedEntry(n)) << "input " << n;
    EXPECT_TRUE(memo()[6].contains("239.1.1.1")) << memo()[6].toStdString();

    // The table is changed and the file removed; closing with Yes writes Connect.ini again, and it
    // holds the changed byte.
    rd->KXnet.IPConnTable.data()[0] = 238;
    std::filesystem::remove(dir.file("IPconPGM/Connect.ini"));
    dialogs->answers = {Dialogs::Answer::Yes};
    EXPECT_TRUE(w->FormCloseQuery());
    IpConnTable saved{};
    ASSERT_TRUE(LoadIPConnectionList(dir.file("IPconPGM/Connect.ini"), saved).ok);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), rd->KXnet.IPConnTable.data()));
    EXPECT_EQ(saved[0], 238);
}
