#include "StartPage.h"

#include <QFrame>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

StartPage::StartPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel13(new QFrame(this)), Panel16(new QFrame(this)), rd_(rd)
{
    setObjectName("TabSheet7");
    Panel13->setObjectName("Panel13");
    Panel13->setFrameShape(QFrame::StyledPanel);
    addBackdrop(Panel13, "Image1");
    Panel16->setObjectName("Panel16");
    Panel16->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Panel13, 1);
    layout->addWidget(Panel16, 1);
}
