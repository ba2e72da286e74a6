#include "IpDiagPage.h"

#include "device/FormRd.h"
#include "widgets/Widgets.h"

IpDiagPage::IpDiagPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet11");
    addBackdrop(this, "Image7");
}

void IpDiagPage::ContinueButton3Click() { rd_.poll.state = 4; }
