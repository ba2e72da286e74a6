#include "MeasurementCommands.h"

namespace {
// The device takes a pause between the steps of a start.
constexpr uint16_t kStepDelay = 0x000A;
} // namespace

Bytes buildSetTimerFrame(const std::string& frameAddress, uint64_t ticks)
{
    return FrameBuilder(frameAddress).deviceTime(ticks).answerRequest(apStatus).bytes();
}

Bytes buildStartFrame(const std::string& frameAddress, uint64_t ticks)
{
    return FrameBuilder(frameAddress)
        .counterReset(0x0003)
        .delay(kStepDelay)
        .deviceTime(ticks)
        .delay(kStepDelay)
        .sdramPrepare()
        .sdramErase()
        .delay(kStepDelay)
        .measStart(0x0001)
        .answerRequest(apStatus)
        .bytes();
}

Bytes buildStopFrame(const std::string& frameAddress)
{
    return FrameBuilder(frameAddress).measStop().answerRequest(apStatus).bytes();
}

Bytes buildEraseCountersFrame(const std::string& frameAddress)
{
    return FrameBuilder(frameAddress).counterReset(0xFFFF).answerRequest(apStatus).bytes();
}

Bytes buildEraseSdramFrame(const std::string& frameAddress)
{
    return FrameBuilder(frameAddress).sdramErase().answerRequest(apStatus).bytes();
}
