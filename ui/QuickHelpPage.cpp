#include "QuickHelpPage.h"

#include "ui/Widgets.h"

QuickHelpPage::QuickHelpPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet19");
    addBackdrop(this, "Image24");
}
