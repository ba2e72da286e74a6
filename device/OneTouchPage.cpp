#include "OneTouchPage.h"

#include "widgets/Widgets.h"

OneTouchPage::OneTouchPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet20");
    addBackdrop(this, "Image6");
}
