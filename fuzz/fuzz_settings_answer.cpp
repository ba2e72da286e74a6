// The device's answer to a network settings command or to the settings
// query, through its answer step: the operator presses one of the twelve
// buttons of the device settings page (byte 0 picks it), then any datagram
// comes back. Only a whole status answer confirms a command: its lamp turns
// green and the fields it reads back show the answer's bytes, every other
// field as it was; the query shows every setting of the answer. Anything
// else changes no field of the page and sends nothing.
// Byte 0, then a datagram as long as the link takes.
// max_len: 8193
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <map>

#include "AnswerHarness.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/WaitCodes.h"

namespace {

using Datagram = std::span<const uint8_t>;

QString dotted(Datagram a, size_t at)
{
    return QString("  %1.%2.%3.%4").arg(a[at]).arg(a[at + 1]).arg(a[at + 2]).arg(a[at + 3]);
}

QString mac(Datagram a, size_t at)
{
    char t[18];
    std::snprintf(t, sizeof t, "%02X:%02X:%02X:%02X:%02X:%02X", a[at], a[at + 1], a[at + 2], a[at + 3], a[at + 4],
                  a[at + 5]);
    return t;
}

QString gatewayState(uint8_t b)
{
    const char* texts[] = {"Gateway Status: No Gateway", "Gateway Status: Known", "Gateway Status: Searching MAC"};
    return (b & 7) < 3 ? texts[b & 7] : "Gateway Status: No Data";
}

QString ticked(bool on) { return QString::number(on); }

// What the step of a command shows of a whole status answer, by component name.
std::map<QString, QString> readBack(int code, Datagram a)
{
    auto gateway = [&a](size_t at, const char* state, const char* none, const char* gwMac, const char* ip,
                        const char* mask) {
        return std::map<QString, QString>{{state, gatewayState(a[at])},
                                          {none, ticked((a[at + 1] & 1) == 0)},
                                          {gwMac, "Gateway MAC:  " + mac(a, at + 2)},
                                          {ip, dotted(a, at + 8)},
                                          {mask, dotted(a, at + 12)}};
    };
    auto seconds = [&a](size_t at, const char* upDown, const char* label, const char* report) {
        const int n = std::min(a[at] << 8 | a[at + 1], 255);
        return std::map<QString, QString>{
            {upDown, QString::number(n)},
            {label, n == 0 ? QString(report) + " Report: Switched Off"
                           : QString(report) + " Report Time: " + (report[0] == 'A' ? " " : "") + QString::number(n) + " s"}};
    };
    switch (code) {
    case wcQuery: {
        // The settings query shows every setting the status answer holds.
        std::map<QString, QString> all = {{"Edit4", dotted(a, 258)}};
        for (int c : {wcSetAnalyzerIp, wcSetControlMac, wcSetAnalyzerMac, wcSetControlGateway, wcSetAnalyzerGateway,
                      wcSetAnalyzerInputConfig})
            all.merge(readBack(c, a));
        all.merge(seconds(264, "UpDown4", "Label84", "ARP"));
        all.merge(seconds(280, "ARP_UpDown", "Label58", "ARP"));
        all.merge(seconds(342, "IGMP_UpDown", "Label59", "IGMP"));
        return all;
    }
    case wcSetAnalyzerIp:
        return {{"Edit5", dotted(a, 274)}};
    case wcSetControlMac:
        return {{"Edit6", " " + mac(a, 252)}, {"CheckBox1", ticked((a[251] & 1) == 0)}};
    case wcSetAnalyzerMac:
        return {{"Edit7", " " + mac(a, 268)}, {"CheckBox3", ticked((a[267] & 1) == 0)}};
    case wcSetControlGateway:
        return gateway(218, "Label34", "CheckBox4", "Label35", "Edit8", "Edit9");
    case wcSetAnalyzerGateway:
        return gateway(234, "Label39", "CheckBox5", "Label40", "Edit10", "Edit11");
    case wcLockControlInput:
        return {{"RadioButton1", ticked(a[162] & 1)}, {"RadioButton2", ticked(!(a[162] & 1))}};
    case wcSetAnalyzerInputConfig:
        return {{"CheckBox15", ticked(a[163] & 1)}, {"CheckBox16", ticked(a[163] & 4)}, {"CheckBox17", ticked(a[163] & 2)}};
    default:
        return {};
    }
}

// The value part of a shown entry: its tick without the enabled flag for buttons.
QString valueOf(const QString& entry, const QWidget* w)
{
    const QString v = entry.section('=', 1);
    return qobject_cast<const QAbstractButton*>(w) ? v.left(1) : v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TFormR& w = answers::window();
    TFormRd& rd = answers::record();
    DeviceSettingsPage* page = w.TabSheet8;
    struct Command {
        int code;
        QPushButton* button;
        QLabel* lamp;
    } const commands[] = {
        {wcSetControlIp, page->ReplaceIPAddressButton, page->Panel29},
        {wcSetAnalyzerIp, page->ReplaceIP_OutputButton, page->Panel31},
        {wcSetControlMac, page->ReplaceInMACButton, page->Panel33},
        {wcSetAnalyzerMac, page->ReplaceOutMACButton, page->Panel35},
        {wcSetControlGateway, page->GW_Mask_In_Button, page->Panel37},
        {wcSetAnalyzerGateway, page->SetOutputGatewayMaskButton, page->Panel39},
        {wcLockControlInput, page->InputLockButton, page->Panel43},
        {wcSetAnalyzerInputConfig, page->SetOutputLockButton, page->Panel45},
        {wcSetUserText, page->SetUserTextButton, page->Panel50},
        {wcSetReportTimes, page->SetARP_IGMP_ReportTimeButton, page->Panel54},
        {wcSetArpReportTime, page->Button16, page->Panel94},
        {wcQuery, page->Button2, page->Panel41},
    };
    const Command& c = commands[data[0] % std::size(commands)];
    answers::operatorDoes([&] { c.button->click(); });
    const bool query = c.code == wcQuery;
    if (rd.KXnet.WaitCode != c.code || (!query && answers::bgr(c.lamp) != 0xA0B0B0))
        __builtin_trap();
    const std::vector<QString> before = answers::shown(page, false);
    const QString edit3 = w.TabSheet1->Edit3->text();
    const QString status = rd.ComLab->text();

    const Datagram answer(data + 1, std::min(size - 1, kMaxDatagram));
    const answers::Outcome o = answers::deliver(answer);
    if (o.sent)
        __builtin_trap();
    const std::vector<QString> after = answers::shown(page, false);
    if (!answers::fullStatus(o, answer)) {
        // The command stays unconfirmed: no field changed, the lamp not green.
        if (after != before || w.TabSheet1->Edit3->text() != edit3 || answers::bgr(c.lamp) == 0x108020)
            __builtin_trap();
        if (o.taken && rd.ComLab->text() != "False answer received !")
            __builtin_trap();
        return 0;
    }
    if (query ? rd.ComLab->text() != status
              : answers::bgr(c.lamp) != 0x108020 || rd.ComLab->text() != status + "   Device reveived the command.")
        __builtin_trap();
    const std::map<QString, QString> expected = readBack(c.code, answer);
    if (after.size() != before.size())
        __builtin_trap();
    for (size_t i = 0; i < after.size(); ++i) {
        const QString name = after[i].section('=', 0, 0);
        const auto it = expected.find(name);
        if (it == expected.end() ? after[i] != before[i]
                                 : valueOf(after[i], page->findChild<QWidget*>(name)) != it->second)
            __builtin_trap();
    }
    const QString shownIp = w.TabSheet1->Edit3->text();
    if (c.code == wcSetAnalyzerIp || query ? shownIp != dotted(answer, 274) : shownIp != edit3)
        __builtin_trap();
    return 0;
}
