#include "AlarmSettingsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

AlarmSettingsPage::AlarmSettingsPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent),
      ViewAlarmSettingsSButton15(makeSpeedButton(this, "ViewAlarmSettingsSButton15", "View Alarm Settings")),
      SpeedButton4(makeSpeedButton(this, "SpeedButton4", "View Measured Data")), ViewButtons15(new SpeedButtonGroup(this)),
      StringGrid1(new QTableWidget(this)), Panel69(makeLamp(this, "Panel69")),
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

void AlarmSettingsPage::FillAlarmStatusGrid(MemStream&, QTableWidget*) {}

void AlarmSettingsPage::AlarmCodesToGrid(QTableWidget*) {}
