#include "ReservedPage.h"

ReservedPage::ReservedPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet18");
}
