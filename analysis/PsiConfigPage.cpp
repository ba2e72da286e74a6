#include "PsiConfigPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "widgets/Widgets.h"

PsiConfigPage::PsiConfigPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel64(makeLamp(this, "Panel64")),
      RefreshPSIButton6(new QPushButton("Refresh PSI Analyzer Packets", this)), ConfigChButton6(new QPushButton(this)), TreeView1(new QTreeWidget(this)),
      Label7(new QLabel(this)), rd_(rd)
{
    setObjectName("TabSheet12");
    ConfigChButton6->setObjectName("ConfigChButton6");
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    Label7->setObjectName("Label7");
    RefreshPSIButton6->setObjectName("RefreshPSIButton6");
    showChannel(1);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(TreeView1, 0, 0, 4, 1);
    auto* refresh = new QHBoxLayout;
    refresh->addWidget(RefreshPSIButton6, 1);
    refresh->addWidget(Panel64);
    layout->addLayout(refresh, 0, 1);
    layout->addWidget(ConfigChButton6, 1, 1);
    layout->addWidget(Label7, 2, 1);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
}

void PsiConfigPage::showChannel(int channel)
{
    ConfigChButton6->setText(QString("Load Channel %1 Configuration").arg(channel));
}
