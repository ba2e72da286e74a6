// The operator controls the device's measurements from the configuration and
// device settings pages: set the timer, start and stop, erase counters and
// memory. Each command reaches the simulated device once, and only after Yes.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <set>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/Routines.h"
#include "platform/Seams.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

// The fixed PC time that every timer command and question in these tests shows.
const DateParts kPcTime{2026, 12, 9, 10, 30, 15, 0};

// The register of a frame's first record.
int firstRegister(const sim::Bytes& f) { return f.size() >= 24 ? f[22] << 8 | f[23] : -1; }

struct MeasurementControl : WindowAndDevice {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    void SetUp() override
    {
        // Dialogs and clock are installed before startBoth, so the window uses the scripted
        // answers and the fixed time.
        installDialogs(dialogs);
        installClock(std::make_shared<FixedClock>(kPcTime));
        startBoth();
        w->selectPage(0x30001);
        // The operator's first query shows the device's measurement state.
        press(page()->QueryButton);
        // The query can start the poll timer; stopping it keeps polls from adding frames to the
        // commands under test.
        rd->poll.ReadTimer->stop();
        ASSERT_FALSE(page()->StopSpeedButton->isChecked());
    }
    // Puts the system clock back so that the fixed time does not carry over into other tests.
    void TearDown() override { installClock(std::make_shared<SystemClock>()); }

    ConfigPage* page() const { return w->TabSheet1; }
    QString status() const { return rd->ComLab->text(); }
    // Presses a button and returns the frames the device received for it.
    std::vector<sim::Bytes> press(QAbstractButton* b)
    {
        // Frames are counted from just before the click, so only this press's frames are returned.
        const int first = device.frameCount();
        b->click();
        EXPECT_TRUE(waitForAnswerRun(*rd));
        return framesFrom(device, first);
    }
};

} // namespace

TEST_F(MeasurementControl, SetTimerSendsThePcTimeAfterYes)
{
    // Both timer buttons, one on the configuration page and one on the device settings page, must
    // behave alike.
    for (QPushButton* button : {page()->SetTimerButton, w->TabSheet8->Button6}) {
        // With No, nothing is sent and the lamp keeps its colour.
        dialogs->answers = {Dialogs::Answer::No};
        EXPECT_TRUE(press(button).empty());
        EXPECT_EQ(lampColor(w->TabSheet8->Panel22), tColor(0xA0B0B0));
        EXPECT_EQ(dialogs->asked.back().text,
                  "Are you sure you would like to modify the Device Timer?\nCurrent Time: 2026-12-09   10:30:15");

        dialogs->answers = {Dialogs::Answer::Yes};
        const auto frames = press(button);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(firstRegister(frames[0]), 0x0602);
        // The tick count is computed from the fixed PC time and must match, byte for byte, what
        // register 0x0602 received.
        const auto ticks = static_cast<uint64_t>(DeviceTicksFromDate(kPcTime));
        EXPECT_EQ(device.state().lastWrite.at(0x0602), sim::Bytes({0x0B, 0x1E, 0x6A, 0x64, 0x5C, 0x84, 0xAE, 0x00}));
        // Days since 30 December 1899 to the PC time, in 5 ns ticks (worked out by hand).
        EXPECT_EQ(ticks, 0x0B1E6A645C84AE00ull);
        // The device clock runs on from the time set.
        EXPECT_GE(device.deviceClock(), ticks);
        // The device clock has run on from the set time by less than 60 s.
        EXPECT_LT(device.deviceClock(), ticks + 60ull * 1000 * TicksPerMs);
        EXPECT_EQ(status(), "Set Device Timer Command to 127.0.0.2       Time Counter: 0B1E6A645C84AE00"
                            "       Current Time: 2026-12-09   10:30:15   ...");
        EXPECT_EQ(lampColor(w->TabSheet8->Panel22), tColor(0x108020));
    }
}

TEST_F(MeasurementControl, StopThenStartFollowTheDevicesState)
{
    ConfigPage* c = page();
    ASSERT_NE(device.state().measState & 3, 0) << "the simulated device measures from power-on";

    // A stop writes register 0x0601, stops the poll timer and enables only Start.
    const auto stop = press(c->StopSpeedButton);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(firstRegister(stop[0]), 0x0601);
    EXPECT_EQ(device.state().measState & 3, 0);
    EXPECT_FALSE(rd->KXnet.MeasRunning);
    EXPECT_FALSE(rd->poll.ReadTimer->isActive());
    EXPECT_TRUE(c->StartSpeedButton->isEnabled());
    EXPECT_FALSE(c->StartSpeedButton->isChecked());
    EXPECT_FALSE(c->StopSpeedButton->isEnabled());
    EXPECT_EQ(c->Label1->text(), "Device Answer received");
    EXPECT_EQ(lampColor(c->QueryLED), tColor(0x20B040));

    // A start is one frame that writes 0x0610 with counter mask 0x0003 and the timer 0x0602, then
    // starts the poll timer.
    const auto start = press(c->StartSpeedButton);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(firstRegister(start[0]), 0x0610);
    EXPECT_EQ(device.state().lastCounterResetMask, 0x0003);
    // A start sets the device timer too.
    EXPECT_EQ(device.state().lastWrite.at(0x0602), sim::Bytes({0x0B, 0x1E, 0x6A, 0x64, 0x5C, 0x84, 0xAE, 0x00}));
    EXPECT_NE(device.state().measState & 3, 0);
    EXPECT_TRUE(rd->KXnet.MeasRunning);
    EXPECT_TRUE(rd->poll.ReadTimer->isActive());
    EXPECT_FALSE(c->StartSpeedButton->isEnabled());
    EXPECT_TRUE(c->StopSpeedButton->isEnabled());
    EXPECT_TRUE(status().startsWith("Set Device Timer, Reset Counters and Start Measurements Command to 127.0.0.2"));
    rd->poll.ReadTimer->stop();

    // The one-touch configuration waits for a stop, then runs on each second.
    rd->poll.state = 0x1000F;
    press(c->StopSpeedButton);
    EXPECT_EQ(rd->poll.state, 0x2000Fu);
    EXPECT_TRUE(rd->poll.ReadTimer->isActive());
    EXPECT_EQ(rd->poll.ReadTimer->interval(), 1000);
    rd->poll.ReadTimer->stop();
}

TEST_F(MeasurementControl, BothSpeedButtonsUpSendNothing)
{
    ConfigPage* c = page();
    // With both buttons up and Stop disabled, the handler sends no frame and only enables both
    // buttons again.
    c->StopSpeedButton->setChecked(false);
    c->StartSpeedButton->setChecked(false);
    c->StopSpeedButton->setEnabled(false);
    const int first = device.frameCount();
    w->StartStopSpeedButtonClick();
    EXPECT_FALSE(rd->busy());
    EXPECT_EQ(device.frameCount(), first);
    EXPECT_TRUE(c->StartSpeedButton->isEnabled());
    EXPECT_TRUE(c->StopSpeedButton->isEnabled());
}

TEST_F(MeasurementControl, EraseCommandsAskAndAreAcknowledged)
{
    struct Case {
        QPushButton* button;
        int reg;
        const char* question;
        const char* done;
    } cases[] = {
        {page()->EraseCountersButton1, 0x0610,
         "Are you sure, would you like to erase all of Counters\n(Packet Counters, Error Counters, ...) in the Device ?",
         "Erase Device Counters command to 127.0.0.2      Device Counters erased."},
        {w->TabSheet8->Button12, 0x0610, nullptr, "Erase Device Counters command to 127.0.0.2      Device Counters erased."},
        {page()->EraseSDRAMButton1, 0x0622,
         "Are you sure, would you like to erase all of Data \nand TS Packets in the Device SDRAM ?",
         "Erase Device SDRAM command to 127.0.0.2      Device SDRAM erased."},
        {w->TabSheet8->Button11, 0x0622, nullptr, "Erase Device SDRAM command to 127.0.0.2      Device SDRAM erased."},
    };
    for (const Case& c : cases) {
        dialogs->answers = {Dialogs::Answer::No};
        EXPECT_TRUE(press(c.button).empty()) << c.done;
        // After No the lamp stays 0xC0D0D0; only the buttons on the configuration page ask the
        // question shown.
        EXPECT_EQ(lampColor(w->TabSheet8->Panel47), tColor(0xC0D0D0));
        if (c.question) {
            EXPECT_EQ(dialogs->asked.back().text, c.question);
        }

        dialogs->answers = {Dialogs::Answer::Yes};
        const auto frames = press(c.button);
        ASSERT_EQ(frames.size(), 1u) << c.done;
        EXPECT_EQ(firstRegister(frames[0]), c.reg);
        EXPECT_EQ(status(), c.done);
        EXPECT_EQ(lampColor(w->TabSheet8->Panel47), tColor(0x108020));
        EXPECT_EQ(lampColor(page()->QueryLED), tColor(0x20B040));
    }
    // The counter erases leave mask 0xFFFF, and the SDRAM erases that come after them do not
    // change it.
    EXPECT_EQ(device.state().lastCounterResetMask, 0xFFFF);
}

TEST_F(MeasurementControl, ShortAcknowledgementLeavesTheLampsAsTheCommandSetThem)
{
    dialogs->answers = {Dialogs::Answer::Yes};
    // The command frame is sent, but its short answer gives a false-answer status and leaves the
    // lamp unchanged.
    device.shortAnswerAt(device.answerCount() + 1);
    press(page()->EraseSDRAMButton1);
    EXPECT_EQ(lampColor(w->TabSheet8->Panel47), tColor(0xC0D0D0));
    EXPECT_EQ(status(), "False answer received !");

    device.shortAnswerAt(device.answerCount() + 1);
    // Stop stays enabled, because the measurement state is not taken from a short answer.
    ASSERT_EQ(press(page()->StopSpeedButton).size(), 1u);
    EXPECT_EQ(lampColor(page()->QueryLED), tColor(0xC0D0D0));
    EXPECT_TRUE(page()->StopSpeedButton->isEnabled()) << "the measurement state is not taken from a short answer";
}

TEST_F(MeasurementControl, CommandsPressedWhileAPollIsOnTheWireReachTheDevice)
{
    struct Case {
        const char* button;
        int input;       // chosen at the click; input 9 right after it
        sim::Bytes head; // the command frame's first record, by hand
    } cases[] = {
        {"ResetCountersButton1", 1, {0x06, 0x10, 0, 1, 0x00, 0x03}},
        {"EraseCountersButton1", 1, {0x06, 0x10, 0, 1, 0xFF, 0xFF}},
        {"EraseSDRAMButton1", 1, {0x06, 0x22, 0, 1, 0x00, 0x00}},
        {"SetTimerButton", 1, {0x06, 0x02, 0, 4, 0x0B, 0x1E, 0x6A, 0x64, 0x5C, 0x84, 0xAE, 0}},
        {"ErasePCRSDRAMButton8", 5, {0x06, 0x21, 0, 2, 0x00, 0x01, 0x42, 0x00}}, // 0x14000 + 4 x 128
        {"EraseTSdataButton4", 3, {0x06, 0x21, 0, 2, 0, 0, 0x02, 0}},            // 2 x 256
        {"LoadIPConnectionListButton", 1, {0x03, 0x20, 0, 8}},
        {"RefreshPSIButton6", 2, {0x06, 0x20, 0, 2, 0, 0, 0x44, 0}}, // 0x4000 + 1 x 1024
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        dialogs->answers = {Dialogs::Answer::Yes};
        const int first = device.frameCount();
        // The poll's answer is held back 300 ms, so the command is clicked while the poll's
        // exchange is still open and must wait its turn.
        device.lateAnswerAt(device.answerCount() + 1, 300); // the traffic poll's exchange stays open
        rd->KXnet.PageIndex = 2;
        rd->poll.state = 2;
        rd->poll.ReadTimerTimer();
        // Channel is set just before the click and changed to 9 right after, which proves that the
        // command takes its input at the click.
        rd->KXnet.Channel = c.input;
        w->findChild<QAbstractButton*>(c.button)->click();
        rd->KXnet.Channel = 9;
        EXPECT_TRUE(status().endsWith(TFormRd::kWaitText));
        ASSERT_TRUE(waitForAnswerRun(*rd, 30000));
        const auto frames = framesFrom(device, first);
        ASSERT_GE(frames.size(), 2u);
        // The poll of page 0x10 goes first; the command frame is the second frame, checked from
        // byte 22.
        EXPECT_EQ(requestedPage(frames[0]), 0x10);
        EXPECT_EQ(sim::Bytes(frames[1].begin() + 22, frames[1].begin() + 22 + c.head.size()), c.head);
    }
}

TEST_F(MeasurementControl, SpeedButtonGroupsKeepAPressedButtonDown)
{
    struct Case {
        const char* name;
        std::vector<const char*> buttons;
        bool allUpAllowed;
    } cases[] = {
        {"start and stop", {"StartSpeedButton", "StopSpeedButton"}, true},
        {"data rate modes", {"DfromFileSButton2", "RTanalSButton2", "StopSButton2", "ContinueSButton2"}, false},
        {"arrival time modes", {"RealTimeSButton7", "ContinueSButton7", "StopSButton7"}, false},
        {"alarm views", {"ViewAlarmSettingsSButton15", "SpeedButton4"}, false},
        {"collector modes", {"StartSButton9", "StopButton9", "RealTimeSButton9"}, false},
        {"sample formats", {"SpeedButton1", "SpeedButton2", "SpeedButton3"}, false},
        {"table packet formats", {"SpeedButton10", "SpeedButton11", "SpeedButton12"}, false},
        {"table packet views", {"SpeedButton13", "SpeedButton14", "SpeedButton15", "SpeedButton16", "SpeedButton17"},
         false},
    };
    testutil::TempDir folder; // no stored data rate history, no alarm settings file
    // An empty folder means there is no stored data rate history and no alarm settings file for
    // the buttons to load.
    rd->KXnet.ProgramDir = folder.path().string();
    // Every speed button of the window is in one of the groups (the traffic and PCR pages have none).
    std::set<std::string> listed, found;
    for (const Case& c : cases)
        listed.insert(c.buttons.begin(), c.buttons.end());
    for (const QToolButton* b : w->findChildren<QToolButton*>())
        if (b->isCheckable())
            found.insert(b->objectName().toStdString());
    EXPECT_EQ(found, listed);

    for (const Case& c : cases)
        for (const char* name : c.buttons) {
            SCOPED_TRACE(std::string(c.name) + ": " + name);
            auto* pressed = w->findChild<QToolButton*>(name);
            ASSERT_NE(pressed, nullptr);
            for (const char* other : c.buttons) {
                QToolButton* b = w->findChild<QToolButton*>(other);
                // Signals are blocked while the group is set up, so that no handler runs before
                // the press.
                QSignalBlocker quiet(b);
                b->setChecked(b == pressed);
                b->setEnabled(true); // a running device disables Start
            }
            // downInHandler starts as the opposite of what is expected, so a handler that never
            // runs fails the check.
            bool downInHandler = c.allUpAllowed;
            auto seen = QObject::connect(pressed, &QToolButton::clicked, [&] { downInHandler = pressed->isChecked(); });
            press(pressed);
            QObject::disconnect(seen);
            EXPECT_EQ(downInHandler, !c.allUpAllowed) << "what the handler sees";
            for (const char* other : c.buttons) {
                // Start and Stop both up: the handler only enables them again.
                const bool down = std::string(other) == name && !c.allUpAllowed;
                EXPECT_EQ(w->findChild<QToolButton*>(other)->isChecked(), down) << other;
            }
        }
}
