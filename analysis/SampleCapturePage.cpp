#include "SampleCapturePage.h"

#include "ui/Widgets.h"

SampleCapturePage::SampleCapturePage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet9");
    addBackdrop(this, "Image12");
}

void SampleCapturePage::ESScrollBar9Change() {}
