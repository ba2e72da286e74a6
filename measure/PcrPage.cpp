#include "PcrPage.h"

#include "widgets/Widgets.h"

PcrPage::PcrPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet5");
    addBackdrop(this, "Image11");
}
