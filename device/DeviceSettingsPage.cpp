/*
 * Builds the device settings page as a scrollable two-column grid of twelve group boxes, each with
 * its lamp in the top-right cell, and fills the fields from a status answer. showStatusAnswer
 * passes the MAC, gateway and input configuration parts to showMac, showGateway and
 * showAnalyzerInputConfig. Those are public, so each can also show one part on its own. Check
 * boxes and spin boxes are written with their signals blocked, so code connected to them does not
 * run when the device's state is shown. The report time labels are therefore set directly
 * alongside their spin boxes.
 */
#include "DeviceSettingsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "device/Routines.h"
#include "device/StatusAnswer.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// Builds the seconds control for one report time with a range of 0..255. A value of 0 is shown by
// arpText and igmpText as switched off.
QSpinBox* makeSeconds(const char* name, int initial)
{
    auto* s = named(new QSpinBox, name);
    s->setRange(0, 255);
    s->setValue(initial);
    return s;
}

// Turns the gateway state byte into the text of a gateway status label, and any state above 2
// reads as No Data. The byte is used whole, so a state of 8 gives No Data here while the report's
// gatewayStatus masks it to 0 and prints No Gateway.
QString gatewayStatusText(uint8_t state)
{
    switch (state) {
    case 0:
        return "Gateway Status: No Gateway";
    case 1:
        return "Gateway Status: Known";
    case 2:
        return "Gateway Status: Searching MAC";
    default:
        return "Gateway Status: No Data";
    }
}

// Ticks or clears the box while the QSignalBlocker holds back its toggled signal, so any slot
// connected to the box does not run. The blocker releases when it leaves scope.
void setTicked(QCheckBox* box, bool ticked)
{
    QSignalBlocker block(box);
    box->setChecked(ticked);
}

// Works like setTicked for a spin box. valueChanged is held back, so the label update connected in
// the constructor does not run, and the caller must set the label itself. QSpinBox keeps the value
// within the box's 0..255 range.
void setSeconds(QSpinBox* box, int seconds)
{
    QSignalBlocker block(box);
    box->setValue(seconds);
}

} // namespace

// A value of 0 reads as switched off. Any other value is printed as seconds, so 180 gives "ARP
// Report Time:  180 s" with its two spaces.
QString DeviceSettingsPage::arpText(int seconds)
{
    return seconds == 0 ? QString("ARP Report: Switched Off") : QString("ARP Report Time:  %1 s").arg(seconds);
}

// Uses the same rule as arpText: 0 reads as switched off, and 120 gives "IGMP Report Time: 120 s".
QString DeviceSettingsPage::igmpText(int seconds)
{
    return seconds == 0 ? QString("IGMP Report: Switched Off") : QString("IGMP Report Time: %1 s").arg(seconds);
}

// Creates the lamp through the caller's reference, so the member pointer is set before lampRow
// uses it, then returns a new box with the title. The lamp is not placed in the box here; lampRow
// does that.
QGroupBox* DeviceSettingsPage::group(const char* lampName, QLabel*& lamp, const QString& title)
{
    lamp = makeLamp(nullptr, lampName);
    return new QGroupBox(title);
}

// Builds the members in the initializer list in their header order. The three spin boxes start at
// 180, 180 and 120 seconds, and their labels are made from the same numbers, so each label matches
// its control before any answer arrives. The group lamps Panel29 to Panel22 are created later by
// group() in the body.
DeviceSettingsPage::DeviceSettingsPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel41(makeLamp(nullptr, "Panel41")),
      Button2(named(new QPushButton("Query - Read Settings from Device"), "Button2")), Edit4(named(new QLineEdit, "Edit4")),
      Edit5(named(new QLineEdit, "Edit5")), Edit6(named(new QLineEdit, "Edit6")), Edit7(named(new QLineEdit, "Edit7")),
      CheckBox1(named(new QCheckBox("Use Norvatelix Auto MAC Address"), "CheckBox1")),
      CheckBox3(named(new QCheckBox("Use Norvatelix Auto MAC Address"), "CheckBox3")),
      Edit8(named(new QLineEdit, "Edit8")), Edit9(named(new QLineEdit, "Edit9")), Edit10(named(new QLineEdit, "Edit10")),
      Edit11(named(new QLineEdit, "Edit11")), CheckBox4(named(new QCheckBox("No Gateway"), "CheckBox4")),
      CheckBox5(named(new QCheckBox("No Gateway"), "CheckBox5")), Label34(named(new QLabel, "Label34")),
      Label35(named(new QLabel, "Label35")), Label39(named(new QLabel, "Label39")), Label40(named(new QLabel, "Label40")),
      UpDown4(makeSeconds("UpDown4", 180)), ARP_UpDown(makeSeconds("ARP_UpDown", 180)),
      IGMP_UpDown(makeSeconds("IGMP_UpDown", 120)), Label84(named(new QLabel(arpText(180)), "Label84")),
      Label58(named(new QLabel(arpText(180)), "Label58")), Label59(named(new QLabel(igmpText(120)), "Label59")),
      Edit12(named(new QLineEdit("PLOVERHAND GATE4"), "Edit12")),
      RadioButton1(named(new QRadioButton("Controller Locked"), "RadioButton1")),
      RadioButton2(named(new QRadioButton("Controller Unlocked"), "RadioButton2")),
      CheckBox15(named(new QCheckBox("Enable Analyzer Input Communication"), "CheckBox15")),
      CheckBox16(named(new QCheckBox("Enable Analyzer Input MAC Filter"), "CheckBox16")),
      CheckBox17(named(new QCheckBox("Enable ASI Input"), "CheckBox17")), Edit17(named(new QLineEdit, "Edit17")),
      Button12(named(new QPushButton("Erase all of  Device Counters"), "Button12")),
      Button11(named(new QPushButton("Erase all of  Device SDRAM"), "Button11")),
      Button6(named(new QPushButton("Set Device Timer"), "Button6")),
      ReplaceIPAddressButton(named(new QPushButton("Replace Control IP Address"), "ReplaceIPAddressButton")),
      ReplaceIP_OutputButton(named(new QPushButton("Replace Analyzer IP Address"), "ReplaceIP_OutputButton")),
      ReplaceInMACButton(named(new QPushButton("Replace Control Input MAC"), "ReplaceInMACButton")),
      ReplaceOutMACButton(named(new QPushButton("Replace Analyzer Input MAC"), "ReplaceOutMACButton")),
      GW_Mask_In_Button(named(new QPushButton("Set Gateway + Mask"), "GW_Mask_In_Button")),
      SetOutputGatewayMaskButton(named(new QPushButton("Set Gateway + Mask"), "SetOutputGatewayMaskButton")),
      InputLockButton(named(new QPushButton("Set  C - Lock"), "InputLockButton")),
      SetOutputLockButton(named(new QPushButton("Set  Analyzer Input Configuration"), "SetOutputLockButton")),
      SetUserTextButton(named(new QPushButton("Set User Text"), "SetUserTextButton")),
      SetARP_IGMP_ReportTimeButton(named(new QPushButton("Set ARP and  IGMP Time"), "SetARP_IGMP_ReportTimeButton")),
      Button16(named(new QPushButton("Set Control Input  ARP Time"), "Button16")), Panel50(makeLamp(nullptr, "Panel50")),
      rd_(rd)
{
    setObjectName("TabSheet8");
    addBackdrop(this, "Image2");
    // RadioButton2 starts checked, so the page shows the controller as unlocked, and the three
    // input configuration boxes start ticked until an answer says otherwise.
    RadioButton2->setChecked(true);
    for (QCheckBox* c : {CheckBox15, CheckBox16, CheckBox17})
        c->setChecked(true);
    // The user text field takes at most 15 characters, which is the length the report reads as
    // user text from the answer.
    Edit12->setMaxLength(16);
    Edit17->setMaxLength(15);

    // Lays one captioned row into columns 0 to 2 of a group's grid and leaves column 3 for the
    // lamp. An extra widget, such as a No Gateway box or a report time label, goes into column 2.
    auto addRow = [](QGridLayout* g, int row, const QString& label, QWidget* w, QWidget* extra = nullptr) {
        // The row's caption keeps its width; the field beside it gives way.
        auto* caption = new QLabel(label);
        caption->setMinimumWidth(caption->sizeHint().width());
        g->addWidget(caption, row, 0);
        g->addWidget(w, row, 1);
        if (extra)
            g->addWidget(extra, row, 2);
    };
    // Gives a box its grid and places the lamp at row 0, column 3. The rows that follow span
    // columns 0..1 or 0..2, so they never cover the lamp's cell.
    auto lampRow = [](QGroupBox* box, QLabel* lamp) {
        auto* g = new QGridLayout(box);
        g->addWidget(lamp, 0, 3, Qt::AlignRight | Qt::AlignTop);
        return g;
    };

    // Every group is built the same way: group() creates the lamp and box, lampRow gives the box
    // its grid with the lamp, and then the fields and the command button are added. g is reused
    // for each box.
    QGridLayout* g = nullptr;
    QGroupBox* controlIp = group("Panel29", Panel29, "Replace IP Address of Device Control");
    g = lampRow(controlIp, Panel29);
    addRow(g, 0, "IP Address", Edit4);
    g->addWidget(ReplaceIPAddressButton, 1, 0, 1, 3);
    QGroupBox* analyzerIp = group("Panel31", Panel31, "Replace IP Address of TS Analyzer Input");
    g = lampRow(analyzerIp, Panel31);
    addRow(g, 0, "IP Address", Edit5);
    g->addWidget(ReplaceIP_OutputButton, 1, 0, 1, 3);
    QGroupBox* controlMac = group("Panel33", Panel33, "Replace MAC of Device Control Input");
    g = lampRow(controlMac, Panel33);
    addRow(g, 0, "MAC Address", Edit6);
    g->addWidget(CheckBox1, 1, 0, 1, 3);
    g->addWidget(ReplaceInMACButton, 2, 0, 1, 3);
    QGroupBox* analyzerMac = group("Panel35", Panel35, "Replace MAC of TS Analyzer Input");
    g = lampRow(analyzerMac, Panel35);
    addRow(g, 0, "MAC Address", Edit7);
    g->addWidget(CheckBox3, 1, 0, 1, 3);
    g->addWidget(ReplaceOutMACButton, 2, 0, 1, 3);
    QGroupBox* controlGw = group("Panel37", Panel37, "Set Controller Gateway and Netmask");
    g = lampRow(controlGw, Panel37);
    addRow(g, 0, "Gateway", Edit8, CheckBox4);
    addRow(g, 1, "Network Mask", Edit9);
    g->addWidget(Label34, 2, 0, 1, 3);
    g->addWidget(Label35, 3, 0, 1, 3);
    g->addWidget(GW_Mask_In_Button, 4, 0, 1, 3);
    QGroupBox* analyzerGw = group("Panel39", Panel39, "Set Analyzer Gateway and Netmask");
    g = lampRow(analyzerGw, Panel39);
    addRow(g, 0, "Gateway", Edit10, CheckBox5);
    addRow(g, 1, "Network Mask", Edit11);
    g->addWidget(Label39, 2, 0, 1, 3);
    g->addWidget(Label40, 3, 0, 1, 3);
    g->addWidget(SetOutputGatewayMaskButton, 4, 0, 1, 3);
    QGroupBox* lock = group("Panel43", Panel43, "Device Controller Lock");
    g = lampRow(lock, Panel43);
    addRow(g, 0, "Key", Edit12);
    g->addWidget(RadioButton1, 1, 0, 1, 2);
    g->addWidget(RadioButton2, 2, 0, 1, 2);
    g->addWidget(InputLockButton, 3, 0, 1, 3);
    QGroupBox* inputConfig = group("Panel45", Panel45, "TS Analyzer Input Configuration");
    g = lampRow(inputConfig, Panel45);
    g->addWidget(CheckBox15, 0, 0, 1, 3);
    g->addWidget(CheckBox16, 1, 0, 1, 3);
    g->addWidget(CheckBox17, 2, 0, 1, 3);
    g->addWidget(SetOutputLockButton, 3, 0, 1, 3);
    addRow(g, 4, "User Text", Edit17);
    g->addWidget(SetUserTextButton, 5, 0, 1, 3);
    // The user text command has its own second lamp, placed in the lamp column beside its button.
    g->addWidget(Panel50, 5, 3, Qt::AlignRight);
    QGroupBox* ram = group("Panel47", Panel47, "Device RAM and Counter Controller");
    g = lampRow(ram, Panel47);
    g->addWidget(Button12, 0, 0, 1, 2);
    g->addWidget(Button11, 1, 0, 1, 2);
    QGroupBox* reportTimes = group("Panel54", Panel54, "Set Analyzer ARP and IGMP Report Time");
    g = lampRow(reportTimes, Panel54);
    addRow(g, 0, "ARP", ARP_UpDown, Label58);
    addRow(g, 1, "IGMP", IGMP_UpDown, Label59);
    g->addWidget(SetARP_IGMP_ReportTimeButton, 2, 0, 1, 3);
    QGroupBox* controlArp = group("Panel94", Panel94, "Set Device Control ARP Report Time");
    g = lampRow(controlArp, Panel94);
    addRow(g, 0, "ARP", UpDown4, Label84);
    g->addWidget(Button16, 1, 0, 1, 3);
    QGroupBox* timer = group("Panel22", Panel22, "Device Timer Controller");
    // The timer group holds only its button, so its grid is used once and not kept.
    lampRow(timer, Panel22)->addWidget(Button6, 0, 0, 1, 2);

    auto* grid = new QGridLayout;
    // The array order sets each box's place: index i goes to row i/2, column i%2. For example,
    // lock at index 8 lands at row 4, column 0, and timer at index 11 at row 5, column 1.
    QGroupBox* boxes[] = {controlIp,  analyzerIp, controlMac, analyzerMac, controlGw,   analyzerGw,
                          controlArp, reportTimes, lock,      inputConfig, ram,         timer};
    // The count of 12 must match the number of entries in the array.
    for (int i = 0; i < 12; ++i)
        grid->addWidget(boxes[i], i / 2, i % 2);

    // The query lamp and button sit above the grid, and the trailing stretch keeps them at the
    // left.
    auto* query = new QHBoxLayout;
    query->addWidget(Panel41);
    query->addWidget(Button2);
    query->addStretch(1);

    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->addLayout(query);
    inner->addLayout(grid);
    inner->addStretch(1);
    // The content scrolls when the page is smaller than the grid, and the resizable setting lets
    // the content widen with the page.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(scroll);

    // A change to a spin box updates its label at once. Values set from an answer go through
    // setSeconds with signals blocked, so those paths set the label themselves.
    connect(UpDown4, &QSpinBox::valueChanged, this, [this](int v) { Label84->setText(arpText(v)); });
    connect(ARP_UpDown, &QSpinBox::valueChanged, this, [this](int v) { Label58->setText(arpText(v)); });
    connect(IGMP_UpDown, &QSpinBox::valueChanged, this, [this](int v) { Label59->setText(igmpText(v)); });
}

// Input 0 writes the control fields Edit6 and CheckBox1, and any other value writes the analyzer
// fields. The auto MAC box is ticked when bit 0 of mode is clear: 0x00 ticks it and 0x01 clears
// it, matching the report's User Defined for a set bit.
void DeviceSettingsPage::showMac(int input, uint8_t mode, const uint8_t* mac)
{
    (input == 0 ? Edit6 : Edit7)->setText(" " + qs(MacText(mac)));
    setTicked(input == 0 ? CheckBox1 : CheckBox3, (mode & 0x01) == 0);
}

void DeviceSettingsPage::showGateway(int input, const GatewayBlock& g)
{
    // Fills one side's status label, No Gateway box, MAC label, gateway field and mask field. The
    // No Gateway box is ticked when g.used is false, and the two text fields get two leading
    // spaces.
    const bool control = input == 0;
    (control ? Label34 : Label39)->setText(gatewayStatusText(g.state));
    setTicked(control ? CheckBox4 : CheckBox5, !g.used);
    (control ? Label35 : Label40)->setText("Gateway MAC:  " + qs(MacText(g.mac.data())));
    (control ? Edit8 : Edit10)->setText("  " + qs(DottedText(g.ip)));
    (control ? Edit9 : Edit11)->setText("  " + qs(DottedText(g.mask)));
}

// A set bit 0 checks Locked, otherwise Unlocked is checked. Both buttons are siblings in the same
// box, so checking one clears the other.
void DeviceSettingsPage::showLockState(uint8_t state)
{
    (state & 0x01 ? RadioButton1 : RadioButton2)->setChecked(true);
}

// Bit 0 is communication, bit 2 the MAC filter and bit 1 ASI, so the box order differs from the
// bit order. For example, 0x05 ticks communication and the filter and clears ASI.
void DeviceSettingsPage::showAnalyzerInputConfig(uint8_t config)
{
    setTicked(CheckBox15, (config & 0x01) != 0);
    setTicked(CheckBox16, (config & 0x04) != 0);
    setTicked(CheckBox17, (config & 0x02) != 0);
}

// Shows the addresses, both MACs, both gateways, the input configuration and the three report
// times. The lock state, the lock key and the user text are left as they were.
void DeviceSettingsPage::showStatusAnswer(const StatusAnswer& s)
{
    const QString analyzerIp = "  " + qs(DottedText(s.analyzerIp));
    Edit4->setText("  " + qs(DottedText(s.controlIp)));
    Edit5->setText(analyzerIp);
    showMac(0, s.controlMacMode, s.controlMac.data());
    showMac(1, s.analyzerMacMode, s.analyzerMac.data());
    showGateway(0, s.controlGateway);
    showGateway(1, s.analyzerGateway);
    showAnalyzerInputConfig(s.analyzerInputConfig);

    // Each raw time is converted once by reportSeconds, and the result feeds both the spin box and
    // its label. The label is set by hand because setSeconds blocks the valueChanged connection.
    const int controlArp = reportSeconds(s.controlArpTime);
    const int analyzerArp = reportSeconds(s.analyzerArpTime);
    const int igmp = reportSeconds(s.analyzerIgmpTime);
    setSeconds(UpDown4, controlArp);
    Label84->setText(arpText(controlArp));
    setSeconds(ARP_UpDown, analyzerArp);
    Label58->setText(arpText(analyzerArp));
    setSeconds(IGMP_UpDown, igmp);
    Label59->setText(igmpText(igmp));
}
