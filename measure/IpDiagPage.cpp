#include "IpDiagPage.h"

#include <QLabel>

#include "device/FormRd.h"
#include "measure/RealTime.h"
#include "widgets/Widgets.h"

IpDiagPage::IpDiagPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Label91(named(new QLabel("Real - Time Analyzer Mode Switched Off", this), "Label91")), rd_(rd)
{
    setObjectName("TabSheet11");
    addBackdrop(this, "Image7");
    Label91->hide();
}

void IpDiagPage::ContinueButton3Click() { continueRealTime(rd_, "Label91", 4); }
