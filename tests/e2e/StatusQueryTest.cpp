/*
 * Drives the whole window against the simulated device by clicking its controls, then reads back
 * the labels, lamp colours and communication fields. Each fixture starts the simulator, builds the
 * window on one page and keeps the poll timer off, so only the exchanges a test starts reach the
 * device. A test's frame counts therefore come from its own clicks. Faults are armed on the
 * simulator for the next answer before the click that should meet them. A test then waits until
 * the link is no longer busy before it checks anything.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "analysis/SampleCapturePage.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/WaitCodes.h"
#include "ui/Base1.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

struct WindowWithDevice : WindowAndDevice {
    ConfigPage* page = nullptr;

    void SetUp() override
    {
        startBoth();
        page = w->TabSheet1;
        w->selectPage(0x20001);
        // Stopped once more after the page is chosen, so no poll exchange is running when a test
        // begins its own clicks.
        rd->poll.ReadTimer->stop();
    }
    // Sends one query the way the operator does and returns once its answer has been processed.
    // The query answer reports running measurements, which starts the poll loop, so the timer is
    // stopped again to keep later frame counts exact.
    void clickQuery()
    {
        QTest::mouseClick(page->QueryButton, Qt::LeftButton);
        ASSERT_TRUE(waitForAnswerRun(*rd));
        rd->poll.ReadTimer->stop();
    }
    QString text(const char* name) { return w->findChild<QLabel*>(name)->text(); }
};

} // namespace

TEST_F(WindowWithDevice, QueryFillsTheDevicePages)
{
    clickQuery();
    const sim::DeviceState st = device.state();
    EXPECT_EQ(rd->Panel71->text(), "Communication: OK");
    EXPECT_EQ(lampColor(rd->Panel71), rgb(lamp::GreenComm));
    EXPECT_EQ(lampColor(page->QueryLED), rgb(lamp::Green));
    EXPECT_EQ(page->Label1->text(), "Device Answer received");
    EXPECT_EQ(page->Label41->text(), "IP Address: 127.0.0.2");
    EXPECT_TRUE(page->VerLabel->text().startsWith("Software Version: \t"));
    EXPECT_TRUE(page->TypeLabel->text().startsWith("Type: \t\t\tKX-"));
    EXPECT_TRUE(page->SrNoLabel->text().startsWith("Serial Number: \t\t"));
    // Checked as a number as well as text: a serial of 0 would mean the answer's bytes were never
    // decoded into the page.
    EXPECT_GT(page->serialNumber, 0u);
    EXPECT_EQ(rd->ComLab->text(), "Query Command to  127.0.0.2");
    // The device listens on 127.0.0.2 with both inputs.
    EXPECT_EQ(rd->KXnet.AnalyzerIP, "127.0.0.2");
    EXPECT_EQ(page->Edit3->text(), "  127.0.0.2");
    DeviceSettingsPage* settings = w->TabSheet8;
    EXPECT_EQ(settings->Edit4->text(), "  127.0.0.2");
    EXPECT_EQ(settings->Edit5->text(), "  127.0.0.2");
    EXPECT_TRUE(settings->Label34->text().startsWith("Gateway Status: "));
    EXPECT_TRUE(settings->Label84->text().startsWith("ARP Report"));
    EXPECT_EQ(lampColor(settings->Panel41), rgb(lamp::DarkGreen));
    EXPECT_EQ(lampColor(settings->Panel29), rgb(lamp::LightGreen));
    // The device measures from the start: the poll loop runs.
    EXPECT_TRUE(rd->KXnet.MeasRunning);
    EXPECT_EQ(rd->Panel77->text(), "Measurements: Running");
    EXPECT_FALSE(page->StartSpeedButton->isEnabled());
    EXPECT_TRUE(page->StopSpeedButton->isEnabled());
    // The collector settings go to the collector page.
    const QString collectors = w->TabSheet9->Memo7->toPlainText();
    EXPECT_TRUE(collectors.startsWith(" Packet Collector Settings\n \n Packet Collector 1\n"));
    EXPECT_EQ(collectors.count("\n Packet Collector "), 4);
    // Once the exchange ends, the wait code is left at the query value.
    EXPECT_EQ(rd->KXnet.WaitCode, wcQuery);
}

TEST_F(WindowWithDevice, LostAnswerTurnsTheLampRed)
{
    // Shown and exposed so the width check below measures a laid-out window rather than an unshown
    // widget.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Arms the next answer to be lost: with answerCount() at 0, answer 1 is dropped. The query
    // then ends only after the 2000 ms answer wait set in connectTo.
    device.dropAnswerAt(device.answerCount() + 1);
    clickQuery();
    QApplication::processEvents();
    // The long status text of a lost answer is cut in the status line; the window keeps its width.
    EXPECT_EQ(w->width(), 1000);
    EXPECT_EQ(lampColor(rd->Panel71), rgb(lamp::RedComm));
    EXPECT_EQ(rd->Panel71->text(), "Device Answer not received !");
    EXPECT_EQ(rd->ComLab->text(), "Device answer not received !      Check IP address and cable !");
    EXPECT_EQ(lampColor(page->QueryLED), rgb(lamp::Red));
    EXPECT_EQ(page->Label1->text(), "Device Answer not received !");
    // The device fields fall back to their bare captions, so nothing from an earlier answer stays
    // on the page.
    EXPECT_EQ(page->NameLabel->text(), "Name:");
}

TEST_F(WindowWithDevice, ShortAndForeignAnswersAreRefused)
{
    // Pass 0 cuts the next answer short and pass 1 gives it a foreign head. Both must end the same
    // way. The pass number is streamed into each failure so the two can be told apart.
    for (int fault = 0; fault < 2; ++fault) {
        if (fault == 0)
            device.shortAnswerAt(device.answerCount() + 1);
        else
            device.wrongHeadAnswerAt(device.answerCount() + 1);
        clickQuery();
        EXPECT_EQ(rd->Panel71->text(), "Communication: False Answer") << fault;
        EXPECT_EQ(page->Label1->text(), "False Answer received !") << fault;
        EXPECT_EQ(page->NameLabel->text(), "Name:") << fault;
        EXPECT_EQ(page->VerLabel->text(), "Software Version:") << fault;
    }
}

TEST_F(WindowWithDevice, AnalyzerInputQueryShowsTheStatusAnswer)
{
    QTest::mouseClick(page->StreamerQueryButton, Qt::LeftButton);
    // The input query is done when the wait code returns to wcQuery, which comes before the link's
    // exchange ends. The checks here therefore see only the input answer.
    ASSERT_TRUE(testutil::waitUntil([&] { return rd->KXnet.WaitCode == wcQuery; }, 5000));
    EXPECT_EQ(lampColor(page->Panel26), rgb(lamp::Green));
    EXPECT_EQ(page->Label22->text(), "Device Answer received - OK");
    EXPECT_EQ(rd->ComLab->text(), "Analyzer Input Unlocked");
    // 300 ms later the same answer fills the page as a status answer.
    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(page->Label1->text(), "Device Answer received");
}

TEST_F(WindowWithDevice, ResetThenQuery)
{
    QTest::mouseClick(page->ResetButton, Qt::LeftButton);
    // The shown reset time is text only; the link itself waits the 1000 ms reset wait set in
    // connectTo.
    EXPECT_EQ(rd->ComLab->text(), "Reset Command to  127.0.0.2     Device Reset time: 5 sec");
    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(rd->ComLab->text(), "Reset Process finished");
    EXPECT_EQ(lampColor(page->QueryLED), rgb(lamp::LightGrey));
    // The query succeeds after the reset because the simulator restarts within 100 ms, well inside
    // that wait.
    clickQuery();
    EXPECT_EQ(rd->Panel71->text(), "Communication: OK");
}

TEST_F(WindowWithDevice, ASecondCommandWhileOneIsOpenIsRefused)
{
    QTest::mouseClick(page->QueryButton, Qt::LeftButton);
    QTest::mouseClick(page->ResetButton, Qt::LeftButton);
    QTest::mouseClick(page->QueryButton, Qt::LeftButton);
    // The last click finds the exchange still open and is answered with the busy text instead of a
    // frame.
    EXPECT_EQ(rd->ComLab->text(), TFormRd::kBusyText);
    ASSERT_TRUE(waitForAnswerRun(*rd));
    EXPECT_EQ(device.frameCount(), 2);
    // The page ends with the query's answer, so the refused clicks did not replace it.
    EXPECT_EQ(page->Label1->text(), "Device Answer received");
}

TEST_F(WindowWithDevice, AddressChoice)
{
    // A host number in the fixed network of the device: the settings' address 127.0.0.2 gave host 2.
    page->UseKXnetCheckBox->setChecked(true);
    page->UseKXnetCheckBoxClick();
    // The host number comes from the last octet of the current address, 2, placed in the fixed
    // network.
    EXPECT_EQ(rd->KXnet.IPaddress, "10.123.13.2");
    page->IPUpDown1->setValue(7); // the operator's step runs the handler
    EXPECT_EQ(rd->KXnet.IPaddress, "10.123.13.7");
    EXPECT_EQ(page->IPcombo->currentText(), " 10.123.13.7");
    EXPECT_EQ(page->Label41->text(), "IP Address: 10.123.13.7");
    // A typed address, ended with Enter, where the shown window delivers the keys.
    page->UseKXnetCheckBox->setChecked(false);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Cleared first so the typed keys are not appended to the current text.
    page->IPcombo->setEditText("");
    page->IPcombo->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "  192.168.300.12x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The typed octet 300 is expected as 255 and the trailing x is dropped; the host control
    // follows the last octet.
    EXPECT_EQ(rd->KXnet.IPaddress, "192.168.255.12");
    EXPECT_EQ(page->IPUpDown1->value(), 12);
    // A listed address: the host number follows it, the timer restores the text.
    page->IPcombo->setCurrentIndex(1);
    page->IPcomboClick();
    EXPECT_EQ(rd->KXnet.IPaddress, "192.168.1.101");
    EXPECT_EQ(page->IPUpDown1->value(), 101);
    EXPECT_TRUE(page->IPcomboTimer->isActive());
    // Called directly instead of waiting for the timer to fire.
    page->IPcomboTimerTimer();
    EXPECT_FALSE(page->IPcomboTimer->isActive());
    EXPECT_EQ(page->IPcombo->currentText(), " 192.168.1.101");
}

TEST_F(WindowWithDevice, AddressControlsWaitWhileAnExchangeIsOpen)
{
    // One entry for each way the address can be changed, each run in turn while the same query is
    // still open.
    struct Action {
        const char* name;
        std::function<void()> act;
    } actions[] = {
        {"host number stepped", [&] { page->IPUpDown1->setValue(7); }},
        {"listed address chosen",
         [&] {
             page->IPcombo->setCurrentIndex(1);
             page->IPcomboClick();
         }},
        {"typed address ended with Enter",
         [&] {
             page->IPcombo->setEditText(" 10.1.1.9");
             QTest::keyClick(page->IPcombo->lineEdit(), Qt::Key_Return);
         }},
        {"fixed network ticked",
         [&] {
             page->UseKXnetCheckBox->setChecked(true);
             page->UseKXnetCheckBoxClick();
         }},
    };
    // The query's answer is lost, so the exchange stays open for the whole wait.
    device.dropAnswerAt(device.answerCount() + 1);
    QTest::mouseClick(page->QueryButton, Qt::LeftButton);
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(rd->busy());
        // Clearing the status first means the busy text checked below must come from this action,
        // not from an earlier one.
        rd->setStatus("");
        a.act();
        EXPECT_EQ(rd->ComLab->text(), TFormRd::kBusyText);
        EXPECT_EQ(rd->KXnet.IPaddress, "127.0.0.2");
        EXPECT_EQ(page->IPcombo->currentText(), " 127.0.0.2");
        EXPECT_EQ(page->IPUpDown1->value(), 2);
        // The tick set by the action is expected to be undone, so the box must not show a state
        // the address does not follow.
        EXPECT_FALSE(page->UseKXnetCheckBox->isChecked());
    }
    ASSERT_TRUE(waitForAnswerRun(*rd));
    // A single frame proves that none of the refused actions sent anything.
    EXPECT_EQ(device.frameCount(), 1);
    // Once the exchange is over the controls choose again.
    page->IPUpDown1->setValue(7);
    // Stepping now keeps the network of the current address and changes only the host, 2 to 7.
    EXPECT_EQ(rd->KXnet.IPaddress, "127.0.0.7");
}
