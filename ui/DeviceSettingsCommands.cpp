// The network settings that the device keeps: addresses, MACs, gateways and
// masks of its two inputs, the lock of the control input, the analyzer input
// configuration, the report times and the user text. Each command normalises
// its fields, names what it did not take as typed, asks, sends one frame and, when the device confirms it with a
// whole status answer, shows what the device now reports.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <vector>

#include "Acknowledge.h"
#include "Base1.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/Frames.h"
#include "device/IpConnectionList.h"
#include "device/Routines.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "platform/Text.h"
#include "widgets/Palette.h"

namespace {

// Only settingsAnswer turns a lamp to kLampDone. A lamp set to this colour stays so when the
// operator answers No, or when the device sends no usable status answer.
constexpr uint32_t kLampAsked = 0xA0B0B0; // the command is under way
constexpr uint32_t kLampDone = 0x108020;  // the device acknowledged the command

// Where the questions of these commands appear over the main window.
constexpr int kQuestionX = 300;
// Both coordinates go to theDialogs().ask in settingsCommand, so every question of this page opens
// at the same place.
constexpr int kQuestionY = 200;

// The control input's ARP report time that the combined report time command always sets.
constexpr uint8_t kControlArpSeconds = 0x80;

// The text comes back as UTF-8 and is not trimmed, so takePadded sends leading and trailing spaces
// as part of a key or user text.
std::string text(const QLineEdit* e) { return e->text().toStdString(); }

// What the fields of a command did not take as typed, named in the status
// line before the question: a typing slip in an address must not go out unseen.
using Corrections = std::vector<std::string>;

// An address field: clamped and completed, written back as the device will take it.
uint32_t takeAddress(QLineEdit* e, const char* field, Corrections& corrections)
{
    // The text is trimmed before it is compared. The two leading spaces written back below
    // therefore do not count as a correction when the same field is sent again.
    const std::string typed = e->text().trimmed().toStdString();
    uint32_t value = 0;
    std::string prefix;
    // The value left by the parser is what goes out. Any part of the typed text it did not take
    // shows up as a difference between typed and the dotted form of that value.
    ParseIpAddress(typed, value, prefix);
    const std::string used = DottedText(value);
    // The comparison is plain text, so any difference in spelling from DottedText's form is named,
    // even one that gives the same address.
    if (typed != used)
        corrections.push_back(takenAsText(field, typed, used));
    // The field is written back in the form the device will receive. The two leading spaces match
    // the way settingsAnswer writes the analyzer address.
    e->setText("  " + qs(used));
    return value;
}

// A MAC field: six bytes, written back with two upper-case digits each; the
// case of the digits is no correction.
uint64_t takeMac(QLineEdit* e, const char* field, Corrections& corrections)
{
    const QString typed = e->text().trimmed();
    uint64_t value = 0;
    std::string rebuilt;
    ParseMacAddress(typed.toStdString(), value, rebuilt);
    // Only typed is upper-cased, so lower-case digits equal to the rebuilt text count as no
    // correction. Any other difference is named with both spellings.
    if (typed.toUpper().toStdString() != rebuilt)
        corrections.push_back(takenAsText(field, typed.toStdString(), rebuilt));
    e->setText(" " + qs(rebuilt));
    return value;
}

// A text the device keeps: Windows-1252 bytes, padded with fill characters
// and cut to the field's length. The field shows exactly the characters sent,
// '?' where a character has no Windows-1252 byte.
struct DeviceText {
    std::string bytes; // as sent
    std::string shown; // the same characters as UTF-8
};
DeviceText takePadded(QLineEdit* e, char fill, size_t length)
{
    // The bytes are padded with 20 fill characters and then cut to length. A short text is filled
    // and a long one cut. For example, "abc" with 'x' and 16 gives "abc" followed by 13 x's. Both
    // callers use lengths below 20, so the padding always reaches the length.
    DeviceText t{utf8ToWindows1252(text(e)) + std::string(20, fill), {}};
    t.bytes.resize(length);
    // The shown text is rebuilt from the cut bytes, so the field, question and status show exactly
    // what is sent, fill included.
    t.shown = windows1252ToUtf8(t.bytes);
    e->setText(qs(t.shown));
    return t;
}

// The same description feeds both the status line and the question. It names the three switches in
// a fixed order that differs from their bit order in the frame.
std::string analyzerConfigText(bool communication, bool macFilter, bool asi)
{
    return std::string(communication ? "Communication Enabled," : "Communication Disabled,") +
           (macFilter ? " MAC Filter Switched On," : " MAC Filter Switched Off,") +
           (asi ? " ASI Input Enabled" : " ASI Input Disabled");
}

// The spin box value is taken modulo 256. For example, 300 is sent as 44 and -1 as 255.
uint8_t reportSecondsOf(const QSpinBox* s) { return static_cast<uint8_t>(s->value() & 0xFF); }

} // namespace

// Each button is wired to its handler, and every wait code is registered with settingsAnswer. One
// answer routine therefore serves all eleven commands and tells them apart by the code alone.
// TabSheet8 and FormRd must already exist.
void TFormR::connectDeviceSettings()
{
    DeviceSettingsPage* s = TabSheet8;
    const std::pair<QPushButton*, void (TFormR::*)()> buttons[] = {
        {s->ReplaceIPAddressButton, &TFormR::ReplaceIPAddressButtonClick},
        {s->ReplaceIP_OutputButton, &TFormR::ReplaceIP_OutputButtonClick},
        {s->ReplaceInMACButton, &TFormR::ReplaceInMACButtonClick},
        {s->ReplaceOutMACButton, &TFormR::ReplaceOutMACButtonClick},
        {s->GW_Mask_In_Button, &TFormR::GW_Mask_In_ButtonClick},
        {s->SetOutputGatewayMaskButton, &TFormR::SetOutputGatewayMaskButtonClick},
        {s->InputLockButton, &TFormR::InputLockButtonClick},
        {s->SetOutputLockButton, &TFormR::SetOutputLockButtonClick},
        {s->SetUserTextButton, &TFormR::SetUserTextButtonClick},
        {s->SetARP_IGMP_ReportTimeButton, &TFormR::SetARP_IGMP_ReportTimeButtonClick},
        {s->Button16, &TFormR::Button16Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);

    // The code is captured by value, so each registered step passes settingsAnswer the command it
    // answers.
    for (int code :
         {wcSetControlIp, wcSetAnalyzerIp, wcSetControlMac, wcSetAnalyzerMac, wcSetControlGateway, wcSetAnalyzerGateway,
          wcLockControlInput, wcSetAnalyzerInputConfig, wcSetUserText, wcSetReportTimes, wcSetArpReportTime})
        FormRd->processor.registerStep(code, [this, code] { settingsAnswer(code); });
}

// Any answer but Yes returns at once. Nothing is sent and the status is left as the caller set it,
// corrections included, and the lamp stays in its asked colour. On Yes, the frame is addressed to
// KXnet.FrameAddress and filled by the caller's records.
void TFormR::settingsCommand(const std::string& question, const std::string& status, int waitCode,
                             const std::function<void(FrameBuilder&)>& records)
{
    TFormRd& rd = *FormRd;
    // The false argument is passed as the default of the question.
    if (theDialogs().ask(question, false, kQuestionX, kQuestionY) != Dialogs::Answer::Yes)
        return;
    rd.setStatus(status);
    FrameBuilder frame(rd.KXnet.FrameAddress);
    records(frame);
    // The status request is added after the command records. settingsAnswer needs a whole status
    // answer to confirm anything, so a frame without it would never turn a lamp to done.
    frame.answerRequest(apStatus);
    rd.sendCommand(waitCode, 500, frame.bytes());
}

void TFormR::ReplaceIPAddressButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    // The current control address is read before the send, so the question names both the old
    // address and the new one.
    const std::string& device = FormRd->KXnet.IPaddress;
    setLampColor(s->Panel29, tColor(kLampAsked));
    Corrections corrections;
    const uint32_t ip = takeAddress(s->Edit4, "IP Address", corrections);
    // Corrections are named before the question, so the operator sees them while deciding.
    FormRd->showStatus(correctionsNote(corrections));
    const std::string to = DottedText(ip);
    settingsCommand("Are you sure, would you like to replace IP Address of Device Control\nfrom " + device + " to " +
                        to + " ?",
                    "Replace IP Command to  " + device + "        New IP Address: " + to, wcSetControlIp,
                    [ip](FrameBuilder& f) { f.ipAddress(niControl, ip); });
}

void TFormR::ReplaceIP_OutputButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    // The question names the analyzer input's current address. The status names the control
    // address the frame is sent to.
    const TKXnet& k = FormRd->KXnet;
    setLampColor(s->Panel31, tColor(kLampAsked));
    Corrections corrections;
    const uint32_t ip = takeAddress(s->Edit5, "IP Address", corrections);
    FormRd->showStatus(correctionsNote(corrections));
    settingsCommand("Are you sure, would you like to replace IP Address of TS Analyzer Input\nfrom " + k.AnalyzerIP +
                        " to " + DottedText(ip) + " ?",
                    "Replace TS Analyzer Input IP Command to  " + k.IPaddress, wcSetAnalyzerIp,
                    [ip](FrameBuilder& f) { f.ipAddress(niAnalyzer, ip); });
}

void TFormR::ReplaceInMACButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel33, tColor(kLampAsked));
    Corrections corrections;
    const uint64_t mac = takeMac(s->Edit6, "MAC Address", corrections);
    FormRd->showStatus(correctionsNote(corrections));
    // Mode is 0 when the box is checked and 1 otherwise, and goes into the frame as it stands.
    const uint8_t mode = s->CheckBox1->isChecked() ? 0 : 1;
    settingsCommand("Are you sure, would you like to replace MAC Address of Device Controller ?",
                    "Replace MAC Command to  " + FormRd->KXnet.IPaddress, wcSetControlMac,
                    [mac, mode](FrameBuilder& f) { f.macAddress(niControl, mode, mac); });
}

void TFormR::ReplaceOutMACButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel35, tColor(kLampAsked));
    Corrections corrections;
    const uint64_t mac = takeMac(s->Edit7, "MAC Address", corrections);
    FormRd->showStatus(correctionsNote(corrections));
    const uint8_t mode = s->CheckBox3->isChecked() ? 0 : 1;
    settingsCommand("Are you sure, would you like to replace MAC Address of Analyzer Input ?",
                    "Replace MAC Command to  " + FormRd->KXnet.IPaddress, wcSetAnalyzerMac,
                    [mac, mode](FrameBuilder& f) { f.macAddress(niAnalyzer, mode, mac); });
}

void TFormR::GW_Mask_In_ButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel37, tColor(kLampAsked));
    Corrections corrections;
    // The field tags keep the taken gateway and mask even when the operator then answers No.
    const uint32_t gateway = s->Edit8Tag = takeAddress(s->Edit8, "Gateway", corrections);
    const uint32_t mask = s->Edit9Tag = takeAddress(s->Edit9, "Network Mask", corrections);
    FormRd->showStatus(correctionsNote(corrections));
    // As with the MAC mode, a checked box gives 0.
    const uint8_t used = s->CheckBox4->isChecked() ? 0 : 1;
    settingsCommand("Are you sure, would you like to set Gateway IP Address and Netmask of Controller ?",
                    "Set Controller Gateway IP and Netmask Command to  " + FormRd->KXnet.IPaddress, wcSetControlGateway,
                    [=](FrameBuilder& f) {
                        f.gateway(niControl, used, gateway);
                        f.netMask(niControl, mask);
                    });
}

void TFormR::SetOutputGatewayMaskButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel39, tColor(kLampAsked));
    Corrections corrections;
    const uint32_t gateway = s->Edit10Tag = takeAddress(s->Edit10, "Gateway", corrections);
    const uint32_t mask = s->Edit11Tag = takeAddress(s->Edit11, "Network Mask", corrections);
    FormRd->showStatus(correctionsNote(corrections));
    const uint8_t used = s->CheckBox5->isChecked() ? 0 : 1;
    settingsCommand("Are you sure, would you like to set Gateway IP Address and Netmask of Analyzer Input ?",
                    "Set Analyzer Gateway IP and Netmask Command to  " + FormRd->KXnet.IPaddress, wcSetAnalyzerGateway,
                    [=](FrameBuilder& f) {
                        f.gateway(niAnalyzer, used, gateway);
                        f.netMask(niAnalyzer, mask);
                    });
}

void TFormR::InputLockButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel43, tColor(kLampAsked));
    FormRd->setStatus("");
    // The key is padded with 'x' to 16 bytes. For example, "abc" goes out as "abc" followed by 13
    // x's, and the status line shows the key as sent.
    const DeviceText typed = takePadded(s->Edit12, 'x', 16);
    const std::string key = typed.bytes;
    // The first radio button chooses lock; any other state unlocks with the same key.
    const bool lock = s->RadioButton1->isChecked();
    settingsCommand(lock ? "Are you sure you would like to Lock the Controller Input ?"
                         : "Are you sure you would like to Unlock the Controller Input ?",
                    std::string(lock ? "Lock" : "Unlock") + " Input Command (key: " + typed.shown + ") to " +
                        FormRd->KXnet.IPaddress,
                    wcLockControlInput, [key, lock](FrameBuilder& f) {
                        if (lock)
                            f.lockControlInput(key);
                        else
                            f.unlockControlInput(key);
                    });
}

void TFormR::SetOutputLockButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel45, tColor(kLampAsked));
    const bool communication = s->CheckBox15->isChecked();
    const bool macFilter = s->CheckBox16->isChecked();
    const bool asi = s->CheckBox17->isChecked();
    // The bits are communication 0x01, ASI 0x02 and MAC filter 0x04. For example, communication
    // and MAC filter on with ASI off gives 0x05.
    const auto config = static_cast<uint8_t>((communication ? 0x01 : 0) | (asi ? 0x02 : 0) | (macFilter ? 0x04 : 0));
    const std::string description = analyzerConfigText(communication, macFilter, asi);
    // This status stays when the operator answers No. On Yes, settingsCommand replaces it.
    FormRd->setStatus("New Configuration: " + description);
    settingsCommand("Are you sure, would you like to modify the configuration of Analyzer Input ?\n(" + description +
                        ")",
                    "Set Analyzer Lock command to " + FormRd->KXnet.IPaddress, wcSetAnalyzerInputConfig,
                    [config](FrameBuilder& f) { f.analyzerInputConfig(config); });
}

void TFormR::SetUserTextButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel50, tColor(kLampAsked));
    FormRd->setStatus("");
    // An empty field is filled with a default text first, so the device never gets a text made
    // only of fill characters.
    if (s->Edit17->text().isEmpty())
        s->Edit17->setText("Norvatelix Net_");
    // The user text is padded with '.' to 15 bytes.
    const DeviceText typed = takePadded(s->Edit17, '.', 15);
    const std::string userText = typed.bytes;
    settingsCommand("Are you sure, would you like to modify the User Text ?\n(" + typed.shown + ")",
                    "Set User Text Command to  " + FormRd->KXnet.IPaddress, wcSetUserText,
                    [userText](FrameBuilder& f) { f.userText(userText); });
}

void TFormR::SetARP_IGMP_ReportTimeButtonClick()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel54, tColor(kLampAsked));
    FormRd->setStatus("");
    // Two separate spin boxes give the analyzer input's ARP time and the IGMP time, each cut to a
    // byte.
    const uint8_t arp = reportSecondsOf(s->ARP_UpDown);
    const uint8_t igmp = reportSecondsOf(s->IGMP_UpDown);
    settingsCommand("Are you sure you would like to modify the ARP and IGMP Report Time ?",
                    "Set ARP and IGMP Report Time Command to " + FormRd->KXnet.IPaddress, wcSetReportTimes,
                    [arp, igmp](FrameBuilder& f) {
                        // The control input's ARP time in this frame is always kControlArpSeconds,
                        // whatever the spin boxes hold.
                        f.arpReportTime(niControl, kControlArpSeconds);
                        f.arpReportTime(niAnalyzer, arp);
                        f.igmpReportTime(igmp);
                    });
}

void TFormR::Button16Click()
{
    DeviceSettingsPage* s = TabSheet8;
    setLampColor(s->Panel94, tColor(kLampAsked));
    FormRd->setStatus("");
    // Only the control input's ARP time is set here, from its own spin box and under its own wait
    // code.
    const uint8_t arp = reportSecondsOf(s->UpDown4);
    settingsCommand("Are you sure you would like to modify the ARP Report Time ?",
                    "Set ARP Report Time Command to " + FormRd->KXnet.IPaddress, wcSetArpReportTime,
                    [arp](FrameBuilder& f) { f.arpReportTime(niControl, arp); });
}

// Nothing changes unless the answer is acknowledged and parses as a status answer of AnswerSize
// bytes. Only then is the lamp of the command turned to done, the confirmation appended and the
// reported values shown.
void TFormR::settingsAnswer(int waitCode)
{
    TFormRd& rd = *FormRd;
    DeviceSettingsPage* page = TabSheet8;
    StatusAnswer s;
    const TKXnet& k = rd.KXnet;
    // The status answer is read only when acknowledged succeeds. AnswerSize is read atomically,
    // since the poll loop writes it.
    if (!acknowledged(rd, nullptr) ||
        !readStatusAnswer(k.AnswerStream.data(), static_cast<size_t>(k.AnswerSize.load()), s))
        return;
    const std::pair<int, QLabel*> lamps[] = {
        {wcSetControlIp, page->Panel29},      {wcSetAnalyzerIp, page->Panel31},
        {wcSetControlMac, page->Panel33},     {wcSetAnalyzerMac, page->Panel35},
        {wcSetControlGateway, page->Panel37}, {wcSetAnalyzerGateway, page->Panel39},
        {wcLockControlInput, page->Panel43},  {wcSetAnalyzerInputConfig, page->Panel45},
        {wcSetUserText, page->Panel50},       {wcSetReportTimes, page->Panel54},
        {wcSetArpReportTime, page->Panel94},
    };
    // Only the lamp whose code matches waitCode changes. A code not in the table changes no lamp.
    for (const auto& [code, lamp] : lamps)
        if (code == waitCode)
            setLampColor(lamp, tColor(kLampDone));
    // The device's operators know this confirmation as it reads.
    appendStatus(rd, "   Device reveived the command.");

    // The control address, user text and both report time commands have no case here. They show
    // only the lamp and the appended status.
    switch (waitCode) {
    case wcSetAnalyzerIp: {
        // The address reported by the device, not the typed one, goes both to the configuration
        // page and to this page's field.
        const QString ip = "  " + qs(DottedText(s.analyzerIp));
        TabSheet1->Edit3->setText(ip);
        page->Edit5->setText(ip);
        break;
    }
    case wcSetControlMac:
        // Index 0 selects the control input and index 1 the analyzer input, here and for the
        // gateway.
        page->showMac(0, s.controlMacMode, s.controlMac.data());
        break;
    case wcSetAnalyzerMac:
        page->showMac(1, s.analyzerMacMode, s.analyzerMac.data());
        break;
    case wcSetControlGateway:
        page->showGateway(0, s.controlGateway);
        break;
    case wcSetAnalyzerGateway:
        page->showGateway(1, s.analyzerGateway);
        break;
    case wcLockControlInput:
        page->showLockState(s.lockState);
        break;
    case wcSetAnalyzerInputConfig:
        page->showAnalyzerInputConfig(s.analyzerInputConfig);
        break;
    default:
        break;
    }
}
