// The 64-input selector strip of the main window: hover box, status line
// and the choice of the input that the analyzer pages work on.

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include "analysis/PsiConfigPage.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "device/ConfigPage.h"
#include "measure/PidPage.h"
#include "ui/Base1.h"
#include "ui/InputStrip.h"
#include "widgets/Palette.h"

namespace {

constexpr int kIpInputs = 60;
constexpr uint32_t kIpHoverColour = 0xFFB0B0;  // 0xBBGGRR
constexpr uint32_t kAsiHoverColour = 0x40A0F0; // 0xBBGGRR
constexpr int kHoverLeft = 8;
constexpr int kBelowPointer = 32;
constexpr int kAbovePointer = 15;
constexpr uint32_t kPidDataPage = 5;

} // namespace

void TFormR::redrawInputStrip()
{
    const TKXnet& kx = FormRd->KXnet;
    DrawInputBar(Image10, kx.Channel, 0, kx.ChannelMask, 0);
}

bool TFormR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image10) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            Image10MouseMove(p.x(), p.y());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton && Image10->rect().contains(e->position().toPoint()))
                Image10Click();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormR::Image10MouseMove(int, int y)
{
    const int n = InputUnderMouse(y, FormRd->KXnet.Channel);
    const int pointer = Image10->y() + y;
    // The ASI inputs at the bottom show their box above the pointer.
    if (n <= kIpInputs) {
        Panel61->move(kHoverLeft, pointer + kBelowPointer);
        setLamp(Panel61, tColor(kIpHoverColour), QString("IP %1").arg(n));
    } else {
        Panel61->move(kHoverLeft, pointer - kAbovePointer);
        setLamp(Panel61, tColor(kAsiHoverColour), QString("ASI %1").arg(n - kIpInputs));
    }
    Panel61->show();
    Panel61->raise();
    Image10Tag = n;
    FormRd->setStatus("Channel: " + std::to_string(n));
    if (!HelpTimer->isActive())
        HelpTimer->start();
}

void TFormR::HelpTimerTimer()
{
    HelpTimer->stop();
    Panel61->hide();
    FormRd->setStatus("");
}

void TFormR::Image10Click()
{
    TKXnet& kx = FormRd->KXnet;
    const int channel = Image10Tag;
    kx.Channel = channel;
    kx.ChannelMask = inputBit(channel); // a click always selects exactly one input
    DrawInputBar(Image10, channel, 0, kx.ChannelMask, 0);

    TabSheet6->showChannel(channel);
    if (forcedMeasurements() && kx.MeasRunning && FormRd->poll.state == kPidDataPage) {
        FormRd->poll.restart(1000);
        TabSheet6->StartPidRead(channel);
    }

    TabSheet12->showChannel(channel);
    {
        QSignalBlocker block(TabSheet14->Memo9);
        TabSheet14->Memo9->setPlainText(" \n Refresh the Data Base !");
    }
    TabSheet12->TreeView1->clear();
    kx.PsiSampleCopy.zeroFill();
    TabSheet13->FormatButtonsClick();
}
