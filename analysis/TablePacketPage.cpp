#include "TablePacketPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

TablePacketPage::TablePacketPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel55(makeLamp(this, "Panel55")), Label68(new QLabel(this)), rd_(rd)
{
    Panel55->hide();
    setObjectName("TabSheet13");
    Label68->setObjectName("Label68");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Label68, 0, Qt::AlignRight);
    layout->addStretch(1);
}

void TablePacketPage::FormatButtonsClick() {}
