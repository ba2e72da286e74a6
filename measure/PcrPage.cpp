#include "PcrPage.h"

#include <QLabel>

#include "widgets/Widgets.h"

PcrPage::PcrPage(TFormRd& rd, QWidget* parent) : QWidget(parent), Panel2(makeLamp(this, "Panel2")), rd_(rd)
{
    setObjectName("TabSheet5");
    addBackdrop(this, "Image11");
    Panel2->hide();
}
