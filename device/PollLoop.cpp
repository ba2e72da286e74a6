#include "PollLoop.h"

#include <QTimer>

#include "device/FormRd.h"

PollLoop::PollLoop(TFormRd& rd, QObject* parent) : QObject(parent), ReadTimer(new QTimer(this)), rd_(rd)
{
    ReadTimer->setObjectName("ReadTimer");
    ReadTimer->setInterval(1000);
    connect(ReadTimer, &QTimer::timeout, this, &PollLoop::ReadTimerTimer);
}

void PollLoop::restart(int ms)
{
    ReadTimer->setInterval(ms);
    ReadTimer->start();
}

void PollLoop::ReadTimerTimer() { (void)rd_; }
