#include "AlarmSettingsPage.h"

#include <QHBoxLayout>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

AlarmSettingsPage::AlarmSettingsPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent),
      ViewAlarmSettingsSButton15(makeSpeedButton(this, "ViewAlarmSettingsSButton15", "View Alarm Settings")),
      SpeedButton4(makeSpeedButton(this, "SpeedButton4", "View Measured Data")), ViewButtons15(new SpeedButtonGroup(this)),
      StringGrid1(new QTableWidget(this)), rd_(rd)
{
    setObjectName("TabSheet15");
    ViewButtons15->add(ViewAlarmSettingsSButton15);
    ViewButtons15->add(SpeedButton4);
    ViewButtons15->putDown(SpeedButton4);
    StringGrid1->setObjectName("StringGrid1");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ViewAlarmSettingsSButton15);
    buttons->addWidget(SpeedButton4);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(StringGrid1, 1);
}

void AlarmSettingsPage::SetupAlarmGrid(QTableWidget*) {}

void AlarmSettingsPage::FillAlarmStatusGrid(MemStream&, QTableWidget*) {}

void AlarmSettingsPage::AlarmCodesToGrid(QTableWidget*) {}
