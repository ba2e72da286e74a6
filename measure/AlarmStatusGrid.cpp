#include "AlarmSettingsPage.h"

#include "platform/MemStream.h"

void AlarmSettingsPage::FillAlarmStatusGrid(MemStream&, QTableWidget*) {}
