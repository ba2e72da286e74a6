#include "TablePacketPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

TablePacketPage::TablePacketPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel55(makeLamp(this, "Panel55")),
      RefreshPSIButton7(new QPushButton("Refresh PSI Analyzer Packets", this)), Label68(new QLabel(this)), rd_(rd)
{
    setObjectName("TabSheet13");
    Label68->setObjectName("Label68");
    RefreshPSIButton7->setObjectName("RefreshPSIButton7");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* refresh = new QHBoxLayout;
    refresh->addWidget(RefreshPSIButton7);
    refresh->addWidget(Panel55);
    refresh->addStretch(1);
    layout->addLayout(refresh);
    layout->addWidget(Label68, 0, Qt::AlignRight);
    layout->addStretch(1);
}

void TablePacketPage::FormatButtonsClick() {}
