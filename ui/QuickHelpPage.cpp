#include "QuickHelpPage.h"

#include "widgets/Widgets.h"

QuickHelpPage::QuickHelpPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet19");
    addBackdrop(this, "Image24");
}
