#include "AnswerProcessor.h"

#include "device/FormRd.h"

AnswerProcessor::AnswerProcessor(TFormRd& rd, QObject* parent) : QObject(parent), rd_(rd) {}

void AnswerProcessor::registerStep(int waitCode, Step step) { steps_[waitCode] = std::move(step); }

void AnswerProcessor::ProcessDeviceAnswer()
{
    auto it = steps_.find(rd_.KXnet.WaitCode);
    if (it != steps_.end())
        it->second();
}
