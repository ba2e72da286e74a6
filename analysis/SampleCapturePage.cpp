#include "SampleCapturePage.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "device/StatusAnswer.h"
#include "widgets/Widgets.h"

SampleCapturePage::SampleCapturePage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel3(makeLamp(this, "Panel3")), Memo7(new QPlainTextEdit(this)),
      ReadSettingsESButton9(new QPushButton("Query - Read Settings from Device", this)), rd_(rd)
{
    setObjectName("TabSheet9");
    addBackdrop(this, "Image12");
    Memo7->setObjectName("Memo7");
    Memo7->setReadOnly(true);
    ReadSettingsESButton9->setObjectName("ReadSettingsESButton9");
    auto* query = new QHBoxLayout;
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
