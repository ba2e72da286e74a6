#pragma once
// Frames of the commands that control the device's measurements as a whole:
// set the device timer, start and stop, erase all counters, erase the
// measurement memory. The device answers each with its status page.

#include <cstdint>
#include <string>

#include "device/Frames.h"

// Device time, then the status page request.
Bytes buildSetTimerFrame(const std::string& frameAddress, uint64_t ticks);
// Counters of the traffic and error groups reset, the timer set, the
// measurement memory prepared and erased, then the measurements started.
Bytes buildStartFrame(const std::string& frameAddress, uint64_t ticks);
Bytes buildStopFrame(const std::string& frameAddress);
// Every counter group of the device.
Bytes buildEraseCountersFrame(const std::string& frameAddress);
// The whole measurement memory, without the prepare step of a start.
Bytes buildEraseSdramFrame(const std::string& frameAddress);
