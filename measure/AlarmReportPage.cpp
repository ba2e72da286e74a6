#include "AlarmReportPage.h"

#include "widgets/Widgets.h"

AlarmReportPage::AlarmReportPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet17");
    addBackdrop(this, "Image13");
}

void AlarmReportPage::attach(AlarmSettingsPage*) {}
