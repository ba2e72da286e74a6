/*
 * Builds the Qt page used to set up a multi-channel TS report. The page has 64 input check boxes
 * in a six-column grid, buttons that select all, none or the inputs enabled in the IP connection
 * list, the project name and report Id fields, a progress panel, and the create and stop buttons.
 * Each selection change goes through selectChannel, which sets the check state and the caption
 * colour together. The IP-list selection reads the connection table of the TFormRd passed to the
 * constructor. The stop button only raises StopReportButtonTag.
 */
#include "TsReportPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// Example: input 12 reads "Channel 12", and input 62 reads "Ch 62 (ASI 2)".
QString captionOf(int input)
{
    // Inputs 61..64 are the ASI inputs.
    return input <= 60 ? QString("Channel %1").arg(input) : QString("Ch %1 (ASI %2)").arg(input).arg(input - 60);
}

// Example: input 60 lands in row 9, column 5; inputs 61..64 fill row 10, columns 0..3.
constexpr int kColumns = 6; // ten rows of IP inputs, the ASI inputs in the last

} // namespace

// Edit20 starts with leading spaces; CheckTsReportId and BuildTsReportHead use only its first run
// of digits.
TsReportPage::TsReportPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Button17(makeButton(this, "Button17", "Select all")),
      Button18(makeButton(this, "Button18", "Deselect all")),
      Button19(makeButton(this, "Button19", "Select Enabled Inputs from IP Connection List")),
      Edit19(named(new QLineEdit("   My first TS Report for ...", this), "Edit19")),
      Edit20(named(new QLineEdit("  2011001", this), "Edit20")), Panel96(named(new QLabel("Comment:", this), "Panel96")),
      CreateTSreportButton(
          makeButton(this, "CreateTSreportButton", "Create TS Report from Selected Channels and save as ...")),
      StopReportButton(makeButton(this, "StopReportButton", "Stop and save the TS Report")), rd_(rd)
{
    setObjectName("TabSheet16");
    addBackdrop(this, "Image17");

    auto* boxes = named(new QGroupBox("Channels", this), "ReportChannelsBox");
    auto* grid = new QGridLayout(boxes);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int input = 1; input <= kChannels; ++input) {
        // Object names run from CheckBox31 for input 1 to CheckBox94 for input 64.
        const std::string name = "CheckBox" + std::to_string(kFirstBox - 1 + input);
        auto* box = named(new QCheckBox(captionOf(input), boxes), name.c_str());
        // channelBox reads this array with input - 1, so inputs must stay within 1..64.
        channelBoxes[static_cast<size_t>(input - 1)] = box;
        grid->addWidget(box, (input - 1) / kColumns, (input - 1) % kColumns);
    }

    Panel96->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel96->setMinimumHeight(22);
    setLampColor(Panel96, rgb(lamp::Pale));

    auto* selection = new QHBoxLayout;
    selection->addWidget(Button17);
    selection->addWidget(Button18);
    selection->addWidget(Button19);
    selection->addStretch(1);
    auto* fields = new QGridLayout;
    fields->addWidget(named(new QLabel("Project Name", this), "ProjectNameLabel"), 0, 0);
    fields->addWidget(Edit19, 0, 1);
    fields->addWidget(named(new QLabel("TS Report Id", this), "ReportIdLabel"), 1, 0);
    fields->addWidget(Edit20, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* run = new QHBoxLayout;
    run->addWidget(CreateTSreportButton);
    run->addWidget(StopReportButton);
    run->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(boxes);
    layout->addLayout(selection);
    layout->addLayout(fields);
    layout->addWidget(Panel96);
    layout->addLayout(run);
    layout->addStretch(1);

    connect(Button17, &QPushButton::clicked, this, &TsReportPage::Button17Click);
    connect(Button18, &QPushButton::clicked, this, &TsReportPage::Button18Click);
    connect(Button19, &QPushButton::clicked, this, &TsReportPage::Button19Click);
    connect(StopReportButton, &QPushButton::clicked, this, &TsReportPage::StopReportButtonClick);
}

bool TsReportPage::channelChecked(int input) const { return channelBox(input)->isChecked(); }

// WindowText and ButtonText get the same colour so the caption shows it in either role. tColor
// converts the 0xBBGGRR value.
void TsReportPage::setChannelFont(int input, uint32_t bbggrr)
{
    QCheckBox* box = channelBox(input);
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, tColor(bbggrr));
    p.setColor(QPalette::ButtonText, tColor(bbggrr));
    box->setPalette(p);
}

// Only WindowText is read back; setChannelFont keeps both roles equal.
QColor TsReportPage::channelFont(int input) const { return channelBox(input)->palette().color(QPalette::WindowText); }

void TsReportPage::selectChannel(int input, bool on)
{
    channelBox(input)->setChecked(on);
    // Checked boxes get black captions (0x000000) and cleared boxes get 0x404090.
    setChannelFont(input, on ? kChosenFont : kDeselectedFont);
}

void TsReportPage::Button17Click()
{
    for (int input = 1; input <= kChannels; ++input)
        selectChannel(input, true);
}

void TsReportPage::Button18Click()
{
    for (int input = 1; input <= kChannels; ++input)
        selectChannel(input, false);
}

void TsReportPage::Button19Click()
{
    // Byte 7 of an input's 16-byte connection entry: its stream type, 0 when switched off.
    const MemStream& table = rd_.KXnet.IPConnTable;
    // Only the low nibble of byte 7 is tested. Example: 0x21 selects the input and 0x30 does not.
    // The 64 entries span bytes 0..1023 of the table.
    for (int input = 1; input <= kChannels; ++input)
        selectChannel(input, (table.byteAt(16 * (input - 1) + 7) & 0x0F) != 0);
}

// Only raises the flag; this handler stops nothing itself.
void TsReportPage::StopReportButtonClick() { StopReportButtonTag = 1; }
