#include "OneTouchPage.h"

#include <QLabel>

#include "widgets/Widgets.h"

OneTouchPage::OneTouchPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel81(makeLamp(this, "Panel81")), rd_(rd)
{
    setObjectName("TabSheet20");
    addBackdrop(this, "Image6");
    // The step lamps show with the configuration sequence that drives them.
    Panel81->hide();
}
