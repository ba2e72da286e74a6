#include "InputDataRatePage.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "widgets/Widgets.h"

namespace {
constexpr uint32_t kRealTime = 3; // page 3, refreshed every tick
}

InputDataRatePage::InputDataRatePage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), ContinueSButton2(makeSpeedButton(this, "ContinueSButton2", "Continue")),
      StopSButton2(makeSpeedButton(this, "StopSButton2", "Stop")), ModeButtons2(new SpeedButtonGroup(this)), rd_(rd)
{
    setObjectName("TabSheet3");
    ModeButtons2->add(ContinueSButton2);
    ModeButtons2->add(StopSButton2);
    connect(ContinueSButton2, &QToolButton::clicked, this, &InputDataRatePage::InputDRButtons2Click);
    connect(StopSButton2, &QToolButton::clicked, this, &InputDataRatePage::InputDRButtons2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ContinueSButton2);
    buttons->addWidget(StopSButton2);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void InputDataRatePage::InputDRButtons2Click()
{
    if (ContinueSButton2->isChecked())
        rd_.poll.state = kRealTime;
    else if (StopSButton2->isChecked())
        rd_.poll.state |= PollLoop::kStopRequested;
}
