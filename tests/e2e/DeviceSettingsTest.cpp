// The operator changes the device's network settings from the device settings
// page: each command sends its frame after Yes, and the device's status answer
// then shows the new setting on the page.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "SimHarness.h"
#include "common/ScriptedDialogs.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/StatusAnswer.h"
#include "widgets/Palette.h"

using namespace e2e;

namespace {

// Each test gets the window and the simulated device started, with question dialogs answered from
// a script, and works on the device settings page taken from TabSheet8.
struct DeviceSettings : WindowAndDevice {
    // Shared with installDialogs, so the tests set the answers here and can later read back the
    // questions that were asked.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    DeviceSettingsPage* p = nullptr;

    void SetUp() override
    {
        installDialogs(dialogs);
        startBoth();
        p = w->TabSheet8;
    }
    // Presses a button, answers the question and returns the frames the device received.
    std::vector<sim::Bytes> press(QPushButton* b, Dialogs::Answer answer = Dialogs::Answer::Yes)
    {
        dialogs->answers = {answer};
        const int first = device.frameCount();
        b->click();
        EXPECT_TRUE(waitForAnswerRun(*rd));
        return framesFrom(device, first);
    }
};

// Bytes of the C string without its terminating zero. Cases that expect a terminator append
// Bytes{0} themselves.
sim::Bytes text(const char* t) { return sim::Bytes(t, t + std::strlen(t)); }
// The left side is taken by value and grown in place, and the comma operator hands back the grown
// copy, so a case can be written as head + text.
sim::Bytes operator+(sim::Bytes a, const sim::Bytes& b) { return a.insert(a.end(), b.begin(), b.end()), a; }
// Each command frame is expected to end with this request. The status answer it brings back is
// what the acknowledgement test parses.
const sim::Bytes kStatusRequest{0x00, 0x30, 0x00, 0x01, 0x00, 0x00};

} // namespace

// The cases run in order on one page, so widget values carry from case to case. For example,
// UpDown4 is 9 in "report times" and is then set to 0 by the last case, which the final label
// check depends on.
TEST_F(DeviceSettings, EachCommandSendsItsRecordsAsTheFieldsNormaliseThem)
{
    struct Case {
        const char* name;
        QPushButton* button;
        std::function<void()> set;
        sim::Bytes records; // after the frame head, built from the register table
        QLineEdit* field = nullptr;
        const char* shown = "";
    } cases[] = {
        {"clamped address", p->ReplaceIPAddressButton, [&] { p->Edit4->setText("300.1.x.7"); },
         {0x02, 0x30, 0, 3, 0x00, 0, 255, 1, 0, 7}, p->Edit4, "  255.1.0.7"},
        {"completed address", p->ReplaceIP_OutputButton, [&] { p->Edit5->setText("10.1"); },
         {0x02, 0x30, 0, 3, 0x01, 0, 10, 1, 0, 0}, p->Edit5, "  10.1.0.0"},
        {"automatic MAC", p->ReplaceInMACButton,
         [&] { p->CheckBox1->setChecked(true), p->Edit6->setText("1:2:3:4:5:6"); },
         {0x02, 0x20, 0, 4, 0x00, 0, 1, 2, 3, 4, 5, 6}},
        {"user MAC", p->ReplaceOutMACButton,
         [&] { p->CheckBox3->setChecked(false), p->Edit7->setText("a:b:c:d:e:ff"); },
         {0x02, 0x20, 0, 4, 0x01, 1, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xFF}, p->Edit7, " 0A:0B:0C:0D:0E:FF"},
        {"no gateway keeps the address", p->GW_Mask_In_Button,
         [&] { p->CheckBox4->setChecked(true), p->Edit8->setText("10.0.0.1"), p->Edit9->setText("255.255.0.0"); },
         {0x02, 0x00, 0, 3, 0x00, 0, 10, 0, 0, 1, 0x02, 0x10, 0, 3, 0x00, 0, 255, 255, 0, 0}},
        {"gateway used", p->SetOutputGatewayMaskButton,
         [&] { p->CheckBox5->setChecked(false), p->Edit10->setText("10.2.0.1"), p->Edit11->setText("255.0.0.0"); },
         {0x02, 0x00, 0, 3, 0x01, 1, 10, 2, 0, 1, 0x02, 0x10, 0, 3, 0x01, 0, 255, 0, 0, 0}},
        {"short key", p->InputLockButton, [&] { p->RadioButton1->setChecked(true), p->Edit12->setText("ABCDE"); },
         sim::Bytes{0x00, 0x50, 0, 8} + text("ABCDExxxxxxxxxxx"), p->Edit12, "ABCDExxxxxxxxxxx"},
        {"long key", p->InputLockButton,
         [&] { p->RadioButton2->setChecked(true), p->Edit12->setText("ABCDEFGHIJKLMNOPQRST"); },
         sim::Bytes{0x00, 0x60, 0, 8} + text("ABCDEFGHIJKLMNOP"), p->Edit12, "ABCDEFGHIJKLMNOP"},
        {"input configuration", p->SetOutputLockButton, [&] { p->CheckBox16->setChecked(false); },
         {0x01, 0x30, 0, 1, 0x00, 0x03}},
        {"empty user text", p->SetUserTextButton, [&] { p->Edit17->clear(); },
         sim::Bytes{0x01, 0x20, 0, 8} + text("Norvatelix Net_") + sim::Bytes{0}, p->Edit17, "Norvatelix Net_"},
        {"user text beyond Latin-1", p->SetUserTextButton, [&] { p->Edit17->setText("\xE2\x82\xAC\xF0\x9F\x98\x80"); },
         sim::Bytes{0x01, 0x20, 0, 8, 0x80, '?'} + text(".............") + sim::Bytes{0}, p->Edit17,
         "\xE2\x82\xAC?............."},
        {"key beyond Latin-1", p->InputLockButton,
         [&] { p->RadioButton1->setChecked(true), p->Edit12->setText("K\xE2\x80\xA6\xC2\x85\xC3\xA9"); },
         sim::Bytes{0x00, 0x50, 0, 8, 'K', 0x85, '?', 0xE9} + text("xxxxxxxxxxxx"), p->Edit12,
         "K\xE2\x80\xA6?\xC3\xA9xxxxxxxxxxxx"},
        {"short user text", p->SetUserTextButton, [&] { p->Edit17->setText("abc"); },
         sim::Bytes{0x01, 0x20, 0, 8} + text("abc............") + sim::Bytes{0}, p->Edit17, "abc............"},
        {"report times", p->SetARP_IGMP_ReportTimeButton,
         [&] { p->UpDown4->setValue(9), p->ARP_UpDown->setValue(0), p->IGMP_UpDown->setValue(255); },
         {0x02, 0x40, 0, 2, 0, 0, 0, 0x80, 0x02, 0x40, 0, 2, 1, 0, 0, 0, 0x03, 0x40, 0, 2, 1, 0, 0, 255}},
        {"control ARP time off", p->Button16, [&] { p->UpDown4->setValue(0); }, {0x02, 0x40, 0, 2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        const auto frames = press(c.button);
        ASSERT_EQ(frames.size(), 1u);
        // The first 22 bytes are the frame head; only the records that follow are compared.
        EXPECT_EQ(sim::Bytes(frames[0].begin() + 22, frames[0].end()), c.records + kStatusRequest);
        EXPECT_EQ(c.field ? c.field->text() : "", c.shown);
    }
    // After the last case set UpDown4 to 0, the label reports the control ARP report as off.
    EXPECT_EQ(p->Label84->text(), "ARP Report: Switched Off");
}

// The simulated device applies each command, and its status answer is parsed from the raw answer
// stream. Each check looks at both the parsed answer and the widgets refreshed from it, such as
// the analyzer address also appearing in TabSheet1's Edit3.
TEST_F(DeviceSettings, TheDevicesAcknowledgementShowsTheNewSettingOnThePage)
{
    using S = const StatusAnswer&;
    struct Case {
        const char* name;
        QPushButton* button;
        QLabel* lamp;
        std::function<void()> set;
        // Example for "user MAC": "2::6" reads as 2, 0, 6 and is completed with zeros, so byte 2
        // of the control MAC is 6. For "no gateway", mask "255" is completed to 0xFF000000.
        std::function<void(S)> check; // the device's answer, then the page
    } cases[] = {
        {"control IP, the device answers on", p->ReplaceIPAddressButton, p->Panel29,
         [&] { p->Edit4->setText("10.9.8.7"); }, [&](S s) { EXPECT_EQ(s.controlIp, 0x0A090807u); }},
        {"analyzer IP", p->ReplaceIP_OutputButton, p->Panel31, [&] { p->Edit5->setText("192.168.7.9"); },
         [&](S s) { EXPECT_EQ(s.analyzerIp, 0xC0A80709u); EXPECT_EQ(w->TabSheet1->Edit3->text(), "  192.168.7.9"); }},
        {"user MAC", p->ReplaceInMACButton, p->Panel33,
         [&] { p->CheckBox1->setChecked(false), p->Edit6->setText("2::6"); },
         [&](S s) { EXPECT_EQ(s.controlMac[2], 6); EXPECT_FALSE(p->CheckBox1->isChecked()); }},
        {"automatic MAC", p->ReplaceOutMACButton, p->Panel35, [&] { p->CheckBox3->setChecked(true); },
         [&](S s) { EXPECT_EQ(p->Edit7->text(), " " + qs(MacText(s.analyzerMac.data()))); }},
        {"gateway", p->GW_Mask_In_Button, p->Panel37,
         [&] { p->CheckBox4->setChecked(false), p->Edit8->setText("10.9.0.1"); },
         [&](S s) { EXPECT_EQ(s.controlGateway.ip, 0x0A090001u); EXPECT_EQ(p->Label34->text().right(5), "Known"); }},
        {"no gateway", p->SetOutputGatewayMaskButton, p->Panel39,
         [&] { p->CheckBox5->setChecked(true), p->Edit11->setText("255"); },
         [&](S s) { EXPECT_EQ(s.analyzerGateway.mask, 0xFF000000u); EXPECT_TRUE(p->CheckBox5->isChecked()); }},
        {"lock", p->InputLockButton, p->Panel43, [&] { p->RadioButton1->setChecked(true); },
         [&](S s) { EXPECT_EQ(s.lockState, 1); EXPECT_TRUE(p->RadioButton1->isChecked()); }},
        {"unlock", p->InputLockButton, p->Panel43, [&] { p->RadioButton2->setChecked(true); },
         [&](S s) { EXPECT_EQ(s.lockState, 0); EXPECT_TRUE(p->RadioButton2->isChecked()); }},
        {"input configuration", p->SetOutputLockButton, p->Panel45, [&] { p->CheckBox17->setChecked(false); },
         [&](S s) { EXPECT_EQ(s.analyzerInputConfig, 0x05); EXPECT_FALSE(p->CheckBox17->isChecked()); }},
        {"user text", p->SetUserTextButton, p->Panel50, [&] { p->Edit17->setText("Studio 4"); },
         [&](S s) { EXPECT_EQ(s.userText.substr(0, 15), "Studio 4......."); }},
        {"report times", p->SetARP_IGMP_ReportTimeButton, p->Panel54, [&] { p->ARP_UpDown->setValue(200); },
         [&](S s) { EXPECT_EQ(s.controlArpTime, 128); EXPECT_EQ(s.analyzerArpTime, 200); }},
        {"control ARP time", p->Button16, p->Panel94, [&] { p->UpDown4->setValue(7); },
         [&](S s) { EXPECT_EQ(s.controlArpTime, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        ASSERT_EQ(press(c.button).size(), 1u);
        StatusAnswer s;
        // A parse failure ends the whole test, not just this case, because ASSERT returns from the
        // test body.
        ASSERT_TRUE(readStatusAnswer(rd->KXnet.AnswerStream.data(), rd->KXnet.AnswerSize, s));
        c.check(s);
        EXPECT_EQ(lampColor(c.lamp), tColor(0x108020));
        // Only the tail of the status line is fixed; whatever precedes it may vary.
        EXPECT_TRUE(rd->ComLab->text().endsWith("   Device reveived the command."));
    }
}

TEST_F(DeviceSettings, WithoutAWholeAnswerThePageStaysAsTheCommandLeftIt)
{
    struct Case {
        const char* name;
        Dialogs::Answer answer;
        // A Simulator method that takes an answer's index; it is null when the question is
        // answered No.
        void (sim::Simulator::*fault)(int);
        uint32_t lamp;
        const char* status;
    } cases[] = {
        {"answered No", Dialogs::Answer::No, nullptr, 0xA0B0B0,
         "Gateway 10.1 taken as 10.1.0.0; Network Mask \"\" taken as 0.0.0.0"},
        // The answer processor shows a lost answer on every lamp of the page, in red.
        {"answer lost", Dialogs::Answer::Yes, &sim::Simulator::dropAnswerAt, 0x1030FF, AnswerProcessor::kNoAnswer},
        {"answer short", Dialogs::Answer::Yes, &sim::Simulator::shortAnswerAt, 0xA0B0B0, "False answer received !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->Label34->setText("unchanged");
        p->Edit8->setText("10.1");
        if (c.fault)
            (device.*c.fault)(device.answerCount() + 1);
        // A command frame goes out only after Yes.
        EXPECT_EQ(press(p->GW_Mask_In_Button, c.answer).size(), c.answer == Dialogs::Answer::Yes ? 1u : 0u);
        EXPECT_EQ(lampColor(p->Panel37), tColor(c.lamp));
        EXPECT_EQ(p->Label34->text(), "unchanged");
        EXPECT_EQ(p->Edit8->text(), "  10.1.0.0");
        // For No, the status line keeps the note made before the question. Edit9 is still empty
        // there, so its mask reads as "" taken as 0.0.0.0.
        EXPECT_EQ(rd->ComLab->text().toStdString(), c.status);
    }
    // front() is the first question recorded, asked by the "answered No" case that runs first.
    EXPECT_EQ(dialogs->asked.front().text, "Are you sure, would you like to set Gateway IP Address and "
                                           "Netmask of Controller ?");
}

// Every press is answered No, so nothing is sent. The status line only shows which fields were
// rewritten before the question.
TEST_F(DeviceSettings, FieldsNotTakenAsTypedAreNamedBeforeTheQuestion)
{
    // These partner fields are already in normal form, so each status line names only the field
    // under test.
    p->Edit9->setText("255.255.0.0"), p->Edit10->setText("10.2.0.1");
    const struct { const char* name; QPushButton* button; QLineEdit* field; const char *typed, *status; } cases[] = {
        {"clamped", p->ReplaceIPAddressButton, p->Edit4, "300.1.2.abc", "IP Address 300.1.2.abc taken as 255.1.2.0"},
        {"as the device shows it", p->ReplaceIPAddressButton, p->Edit4, "  10.0.0.1", ""},
        {"MAC", p->ReplaceInMACButton, p->Edit6, "zz:GG:1:2", "MAC Address zz:GG:1:2 taken as 00:00:01:02:00:00"},
        {"MAC in lower case", p->ReplaceOutMACButton, p->Edit7, "0a:0b:0c:0d:0e:ff", ""},
        {"gateway", p->GW_Mask_In_Button, p->Edit8, "10.0.0.1.5", "Gateway 10.0.0.1.5 taken as 10.0.0.1"},
        {"mask", p->SetOutputGatewayMaskButton, p->Edit11, "255.256", "Network Mask 255.256 taken as 255.255.0.0"},
    };
    // Worked examples: "10.0.0.1.5" drops its extra part, and in "255.256" the 256 is clamped and
    // the rest filled, giving 255.255.0.0. Text already in the device's own form, with leading
    // spaces or a lower-case MAC, gives an empty status.
    for (const auto& c : cases) {
        c.field->setText(c.typed);
        EXPECT_TRUE(press(c.button, Dialogs::Answer::No).empty()) << c.name;
        EXPECT_EQ(rd->ComLab->text().toStdString(), c.status) << c.name;
    }
}
