#include "DeviceSettingsPage.h"

#include "ui/Widgets.h"

DeviceSettingsPage::DeviceSettingsPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet8");
    addBackdrop(this, "Image2");
}
