#include "AlarmSettingsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

AlarmSettingsPage::AlarmSettingsPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent),
      ViewAlarmSettingsSButton15(makeSpeedButton(this, "ViewAlarmSettingsSButton15", "View Alarm Settings")),
      SpeedButton4(makeSpeedButton(this, "SpeedButton4", "View Measured Data")), ViewButtons15(new SpeedButtonGroup(this)),
      StringGrid1(new QTableWidget(this)),
      Write290LButton(makeButton(this, "Write290LButton", "Apply and Save Alarm Settings")),
      Restart290_Button(makeButton(this, "Restart290_Button", "Restart")),
      Stop290_Button(makeButton(this, "Stop290_Button", "Stop")),
      Continue290_Button(makeButton(this, "Continue290_Button", "Continue")), Panel69(makeLamp(this, "Panel69")),
      Edit21(named(new QLineEdit("  233 sec", this), "Edit21")), Label97(named(new QLabel(this), "Label97")), rd_(rd)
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
    buttons->addWidget(Panel69);
    buttons->addWidget(Edit21);
    buttons->addWidget(Label97);
    for (QWidget* cycle : {static_cast<QWidget*>(Panel69), static_cast<QWidget*>(Edit21), static_cast<QWidget*>(Label97)})
        cycle->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(StringGrid1, 1);
}

void AlarmSettingsPage::SetupAlarmGrid(QTableWidget*) {}

void AlarmSettingsPage::AlarmCodesToGrid(QTableWidget*) {}
void AlarmSettingsPage::GridToAlarmCodes(QTableWidget*) {}
int AlarmSettingsPage::stopFlag() const { return 0; }
bool AlarmSettingsPage::viewingSettings() const { return ViewAlarmSettingsSButton15->isChecked(); }
void AlarmSettingsPage::LoadAlarmLimits(const std::string&, QTableWidget*, MemStream&) {}
bool AlarmSettingsPage::SaveAlarmLimits(const std::string&, QTableWidget*) { return false; }
void AlarmSettingsPage::ViewAlarmSettingsSButton15Click() {}
void AlarmSettingsPage::Write290LButtonClick() {}
void AlarmSettingsPage::Restart290_ButtonClick() {}
void AlarmSettingsPage::Stop290_ButtonClick() {}
void AlarmSettingsPage::Continue290_ButtonClick() {}
void AlarmSettingsPage::LoaddefaultlimitsandsettingsforAlarmPlatform1Click() {}
void AlarmSettingsPage::SaveAlarmSettingsasini1Click() {}
void AlarmSettingsPage::LoadAlarmSettingsfromini1Click() {}
