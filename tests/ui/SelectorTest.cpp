// Choosing an input on the selector strip with the mouse: hover box, status
// line, chosen input and mask, and what the other pages do with the choice.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/TableSectionPage.h"
#include "device/ConfigPage.h"
#include "measure/PidPage.h"

class SelectorTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    void pointAndClick(int y)
    {
        QTest::mouseMove(w->Image10, QPoint(15, y));
        QTest::mouseClick(w->Image10, Qt::LeftButton, {}, QPoint(15, y));
    }
    std::string status() const { return w->FormRd->ComLab->text().toStdString(); }
    QRgb lampOf(QLabel* l) const { return l->palette().color(QPalette::Window).rgb(); }
};

TEST_F(SelectorTest, ChoosingInputs1_61_64SetsChannelAndMask)
{
    // Input 1 is chosen at start.
    pointAndClick(4);
    EXPECT_EQ(kx().Channel, 1);
    EXPECT_EQ(kx().ChannelMask, 1ULL);
    EXPECT_EQ(w->Image10->height(), 529);

    // Input 1's box covers rows 0..23; input 61 lies two bands lower, rows 496..503.
    pointAndClick(500);
    EXPECT_EQ(kx().Channel, 61);
    EXPECT_EQ(kx().ChannelMask, 1ULL << 60);

    // Input 61's box covers rows 480..503; input 64 follows at rows 520..527.
    pointAndClick(524);
    EXPECT_EQ(kx().Channel, 64);
    EXPECT_EQ(kx().ChannelMask, 1ULL << 63);
    // The strip now shows input 64 as the chosen box, in set B (green).
    EXPECT_EQ(w->Image10->pixmap().toImage().pixel(26, 8 * 64 + 12), qRgb(0, 0xFF, 0));
}

TEST_F(SelectorTest, ClickAlwaysSelectsExactlyOneInput)
{
    kx().ChannelMask = 0xFF00FF;
    kx().Channel = 2;
    w->redrawInputStrip();
    pointAndClick(52); // input 5, two bands below its place without a box
    EXPECT_EQ(kx().Channel, 5);
    EXPECT_EQ(kx().ChannelMask, 1ULL << 4);
}

TEST_F(SelectorTest, HoverBoxNamesIpInputsBelowAndAsiInputsAbove)
{
    kx().Channel = 0;
    w->redrawInputStrip();
    const int top = w->Image10->y();

    QTest::mouseMove(w->Image10, QPoint(15, 8 * 6 + 3)); // input 7
    EXPECT_TRUE(w->Panel61->isVisible());
    EXPECT_EQ(w->Panel61->text().toStdString(), "IP 7");
    EXPECT_EQ(w->Panel61->pos(), QPoint(8, top + 8 * 6 + 3 + 32));
    EXPECT_EQ(lampOf(w->Panel61), qRgb(0xB0, 0xB0, 0xFF));
    EXPECT_EQ(status(), "Channel: 7");
    EXPECT_EQ(w->Image10Tag, 7);
    EXPECT_TRUE(w->HelpTimer->isActive());

    QTest::mouseMove(w->Image10, QPoint(15, 8 * 60 + 1)); // input 61
    EXPECT_EQ(w->Panel61->text().toStdString(), "ASI 1");
    EXPECT_EQ(w->Panel61->pos(), QPoint(8, top + 8 * 60 + 1 - 15));
    EXPECT_EQ(lampOf(w->Panel61), qRgb(0xF0, 0xA0, 0x40));

    QTest::mouseMove(w->Image10, QPoint(15, 8 * 63 + 4)); // input 64
    EXPECT_EQ(w->Panel61->text().toStdString(), "ASI 4");
    EXPECT_EQ(status(), "Channel: 64");
    // Moving does not choose.
    EXPECT_EQ(kx().Channel, 0);
}

TEST_F(SelectorTest, HelpTimerHidesTheHoverBoxAndClearsTheStatusLine)
{
    QTest::mouseMove(w->Image10, QPoint(15, 100));
    ASSERT_TRUE(w->Panel61->isVisible());
    EXPECT_EQ(w->HelpTimer->interval(), 200);
    w->HelpTimerTimer();
    EXPECT_FALSE(w->Panel61->isVisible());
    EXPECT_FALSE(w->HelpTimer->isActive());
    EXPECT_EQ(status(), "");
}

TEST_F(SelectorTest, ClickNamesTheInputOnThePidAndPsiPages)
{
    w->TabSheet14->Memo9->setPlainText("old report");
    kx().PsiSampleCopy.seek(0);
    kx().PsiSampleCopy.write(std::vector<uint8_t>(100, 0x47));
    new QTreeWidgetItem(w->TabSheet12->TreeView1, QStringList{"PAT"});

    pointAndClick(8 * 13 + 3); // input 12, two bands below its place under input 1's box
    EXPECT_EQ(w->TabSheet6->ReadTSdataButton4->text().toStdString(), "Refresh Channel 12 Data Base");
    EXPECT_EQ(w->TabSheet6->EraseTSdataButton4->text().toStdString(), "Erase Channel 12 Data Base");
    EXPECT_EQ(w->TabSheet12->ConfigChButton6->text().toStdString(), "Load Channel 12 Configuration");
    EXPECT_EQ(w->TabSheet14->Memo9->toPlainText().toStdString(), " \n Refresh the Data Base !");
    EXPECT_EQ(w->TabSheet12->TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(kx().PsiSampleCopy.size(), 1024 * 1024);
    EXPECT_EQ(kx().PsiSampleCopy.byteAt(0), 0);
    EXPECT_EQ(kx().PsiSampleCopy.byteAt(99), 0);
}

TEST_F(SelectorTest, ClickOnThePidPageReadsOnlyWhenForcedAndRunning)
{
    w->selectPage(5);
    kx().MeasRunning = false;
    w->TabSheet1->CheckBox96->setChecked(true);
    pointAndClick(4);
    EXPECT_EQ(kx().WaitCode, 0);
    EXPECT_FALSE(w->FormRd->busy());

    kx().MeasRunning = true;
    kx().IPaddress = "127.0.0.2";
    pointAndClick(36); // input 3 below input 1's box: rows 32..39
    EXPECT_EQ(kx().Channel, 3);
    EXPECT_EQ(kx().WaitCode, 300);
    EXPECT_EQ(kx().PidChannel, 3);
    EXPECT_EQ(kx().SdramStart.load(), 512u);
    EXPECT_TRUE(w->FormRd->busy());

    // A second click while the read is open waits for it; a third is refused and said so.
    kx().WaitCode = 0;
    pointAndClick(8 * 5);
    pointAndClick(8 * 5);
    EXPECT_EQ(kx().WaitCode, 0);
    EXPECT_EQ(status(), TFormRd::kBusyText);
    ASSERT_TRUE(testutil::waitUntil([&] { return !w->FormRd->link.busy(); }, 5000));
}
