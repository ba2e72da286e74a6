#include "OneTouchPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "widgets/Widgets.h"

namespace {

constexpr uint32_t kLampReset = 0xB0C0C0;

struct Row {
    const char* box;
    const char* caption;
    const char* lamp;
    bool used;
};

constexpr Row kRowTexts[OneTouchPage::kRows] = {
    {"CheckBox18", "Load IP Connection List", "Panel81", true},
    {"CheckBox19", "Set IGMP and ARP Repetition Time Automatically", "Panel82", true},
    {"CheckBox20", "Set Analyzer Input Configuration (MAC Filter - On)", "Panel83", true},
    {"CheckBox21", "Set Send Query automatically at Software Start", "Panel84", true},
    {"CheckBox22", "Set Device Timer", "Panel85", true},
    {"CheckBox23", "Not used", "Panel86", false},
    {"CheckBox24", "Not used", "Panel87", false},
    {"CheckBox25", "Configure the PSI Analyzers automatically", "Panel88", true},
    {"CheckBox26", "Not used", "Panel89", false},
    {"CheckBox27", "Reset Device Counters", "Panel90", true},
    {"CheckBox28", "Erase all of SDRAM Data Base", "Panel91", true},
    {"CheckBox29", "Restart the Measurements", "Panel92", true},
};

} // namespace

OneTouchPage::OneTouchPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet20");
    addBackdrop(this, "Image6");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < kRows; ++i) {
        const Row& r = kRowTexts[i];
        auto* box = named(new QCheckBox(r.caption, this), r.box);
        box->setChecked(true);
        box->setEnabled(r.used);
        QLabel* lamp = makeLamp(this, r.lamp);
        setLampColor(lamp, tColor(kLampReset));
        grid->addWidget(lamp, i, 0);
        grid->addWidget(box, i, 1);
        boxes_[static_cast<size_t>(i)] = box;
        lamps_[static_cast<size_t>(i)] = lamp;
    }
    AutoConfigButton20 = makeButton(this, "AutoConfigButton20", "One Touch Device Configuration");
    grid->addWidget(AutoConfigButton20, kRows + 1, 1, Qt::AlignLeft);
    grid->setRowStretch(kRows + 2, 1);
    grid->setColumnStretch(2, 1);

    CheckBox18 = boxes_[0], CheckBox19 = boxes_[1], CheckBox20 = boxes_[2], CheckBox21 = boxes_[3];
    CheckBox22 = boxes_[4], CheckBox23 = boxes_[5], CheckBox24 = boxes_[6], CheckBox25 = boxes_[7];
    CheckBox26 = boxes_[8], CheckBox27 = boxes_[9], CheckBox28 = boxes_[10], CheckBox29 = boxes_[11];
    Panel81 = lamps_[0], Panel82 = lamps_[1], Panel83 = lamps_[2], Panel84 = lamps_[3];
    Panel85 = lamps_[4], Panel86 = lamps_[5], Panel87 = lamps_[6], Panel88 = lamps_[7];
    Panel89 = lamps_[8], Panel90 = lamps_[9], Panel91 = lamps_[10], Panel92 = lamps_[11];
}
