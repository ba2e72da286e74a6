#include "AlarmReportPage.h"

#include "ui/Widgets.h"

AlarmReportPage::AlarmReportPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet17");
    addBackdrop(this, "Image13");
}
