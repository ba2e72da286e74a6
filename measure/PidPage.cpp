#include "PidPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/FormRd.h"

PidPage::PidPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), ReadTSdataButton4(new QPushButton(this)), EraseTSdataButton4(new QPushButton(this)), rd_(rd)
{
    setObjectName("TabSheet6");
    ReadTSdataButton4->setObjectName("ReadTSdataButton4");
    EraseTSdataButton4->setObjectName("EraseTSdataButton4");
    showChannel(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ReadTSdataButton4);
    buttons->addWidget(EraseTSdataButton4);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void PidPage::showChannel(int channel)
{
    ReadTSdataButton4->setText(QString("Refresh Channel %1 Data Base").arg(channel));
    EraseTSdataButton4->setText(QString("Erase Channel %1 Data Base").arg(channel));
}

bool PidPage::StartPidRead(int channel)
{
    if (!isDeviceInput(channel)) {
        rd_.setStatus(notAnInputText(channel));
        return false;
    }
    rd_.StepActivityGauge();
    TKXnet& kx = rd_.KXnet;
    const auto firstPage = static_cast<uint32_t>((channel - 1) * kPagesPerInput);
    return rd_.startExchange(kWaitPidData, kAnswerDelayMs, [&] {
        kx.PidChannel = channel;
        const bool started = rd_.link.StartSDRAMTRead(firstPage, kPagesPerInput, kx.IPaddress);
        if (!started)
            kx.PidChannel = 0;
        return started;
    });
}
