#include "TsReportPage.h"

#include "widgets/Widgets.h"

TsReportPage::TsReportPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet16");
    addBackdrop(this, "Image17");
}
