// The settings of the program folder against the simulated device: the
// automatic query at start, and "Load Settings" while an exchange is open.

#include <QDir>
#include <QPlainTextEdit>

#include "SimHarness.h"
#include "device/ConfigPage.h"
#include "device/IpConnectionList.h"

using namespace e2e;

namespace {

struct SettingsWithDevice : WindowAndDevice {
    testutil::TempDir folder;
    QString was = QDir::currentPath();

    // A program folder whose settings point at the simulator.
    void startIn(bool autoQuery)
    {
        ASSERT_TRUE(device.start());
        std::filesystem::create_directories(folder.path() / "Settings");
        testutil::writeFile(folder.file("Settings/RQ6203a.ini"),
                            "[IP Address]\r\nUse RE-Rez=0\r\nUser Defined IP=127.0.0.2\r\nportCom=" +
                                std::to_string(device.port()) + "\r\n[Settings]\r\nAuto Query=" +
                                (autoQuery ? "1" : "0") + "\r\n");
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
        w = std::make_unique<TFormR>();
        w->FormCreate();
        rd = w->FormRd;
        rd->poll.ReadTimer->stop();
    }
    void TearDown() override
    {
        w.reset();
        QDir::setCurrent(was);
    }
};

} // namespace

// Every other test starts with the query switched off and sends nothing at start.
TEST_F(SettingsWithDevice, QueryAtStartWhenTheSettingsAskForIt)
{
    startIn(true);
    ASSERT_TRUE(waitForAnswerRun(*rd));
    const auto frames = device.receivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(requestedPage(frames[0]), 0x00);
    EXPECT_EQ(w->TabSheet1->Label1->text(), "Device Answer received");
}

TEST_F(SettingsWithDevice, LoadSettingsWaitsForTheOpenExchange)
{
    startIn(false);
    connectTo(*rd, device);
    IpConnTable table = IpConnTableFromIni({});
    table[0] = 238;
    std::filesystem::create_directories(folder.path() / "IPconPGM");
    ASSERT_TRUE(SaveIPConnectionList(folder.file("IPconPGM/Connect.ini"), table, {}).ok);
    testutil::writeFile(folder.file("Settings/RQ6203a.ini"),
                        "[IP Address]\r\nUse RE-Rez=0\r\nUser Defined IP=127.0.0.9\r\n");

    w->TabSheet1->QueryButtonClick();
    ASSERT_TRUE(rd->busy());
    w->LoadSettings1Click();
    EXPECT_EQ(rd->KXnet.IPaddress, "127.0.0.2"); // not under the running exchange
    EXPECT_TRUE(rd->ComLab->text().endsWith(TFormRd::kWaitText));
    w->LoadSettings1Click();
    EXPECT_EQ(rd->ComLab->text(), TFormRd::kBusyText);

    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(device.frameCount(), 1);
    EXPECT_EQ(rd->KXnet.IPaddress, "127.0.0.9");
    EXPECT_EQ(rd->KXnet.IPConnTable.byteAt(0), 238); // the list of the program folder, too
}
