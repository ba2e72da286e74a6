#include "SampleCapturePage.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "device/StatusAnswer.h"
#include "widgets/Widgets.h"

SampleCapturePage::SampleCapturePage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel3(makeLamp(this, "Panel3")), Memo7(new QPlainTextEdit(this)),
      ReadSettingsESButton9(new QPushButton("Query - Read Settings from Device", this)),
      RGroup9(named(new QGroupBox(" Packet Collector Selector ", this), "RGroup9")),
      RGroup9Items(new QButtonGroup(RGroup9)), rd_(rd)
{
    setObjectName("TabSheet9");
    addBackdrop(this, "Image12");
    Memo7->setObjectName("Memo7");
    Memo7->setReadOnly(true);
    ReadSettingsESButton9->setObjectName("ReadSettingsESButton9");
    auto* items = new QHBoxLayout(RGroup9);
    for (int i = 0; i < 5; ++i) {
        auto* item = new QRadioButton(i < 4 ? QString::number(i + 1) : QStringLiteral("File"), RGroup9);
        RGroup9Items->addButton(item, i);
        items->addWidget(item);
    }
    RGroup9Items->button(0)->setChecked(true);
    connect(RGroup9Items, &QButtonGroup::idClicked, this, &SampleCapturePage::RGroup9Click);
    auto* query = new QHBoxLayout;
    query->addWidget(RGroup9);
    query->addWidget(ReadSettingsESButton9);
    query->addWidget(Panel3);
    query->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(query);
    layout->addWidget(Memo7, 1);
}

void SampleCapturePage::showCollectorSettings(const StatusAnswer& s)
{
    Memo7->clear();
    Memo7->appendPlainText(" Packet Collector Settings");
    Memo7->appendPlainText(" ");
    for (size_t n = 0; n < s.collectors.size(); ++n) {
        const CollectorSetting& c = s.collectors[n];
        Memo7->appendPlainText(QString(" Packet Collector %1").arg(n + 1));
        Memo7->appendPlainText(c.enabled() ? " Enabled  - Start" : " Disabled - Stop");
        Memo7->appendPlainText(QString(" Channel %1").arg(c.channel()));
        Memo7->appendPlainText(QString(" PID = %1").arg(c.pid()));
        Memo7->appendPlainText(c.allPids() ? " Collect all PIDs - On" : " Collect all PIDs - Off");
        Memo7->appendPlainText(c.ringBuffer() ? " Ring Buffer - On" : " Ring Buffer - Off");
        Memo7->appendPlainText(" ");
        CollectorTable[n].Mode = c.mode();
        RGroup9Click();
    }
    ReloadMemoLines(Memo7, rd_.KXnet.MemoScratch);
}

void SampleCapturePage::ESScrollBar9Change() {}

void SampleCapturePage::RGroup9Click() {}

int SampleCapturePage::RGroup9ItemIndex() const { return RGroup9Items->checkedId(); }

void SampleCapturePage::setRGroup9ItemIndex(int i)
{
    if (QAbstractButton* item = RGroup9Items->button(i)) {
        QSignalBlocker block(RGroup9Items);
        item->setChecked(true);
    }
}
