#pragma once
// Names of DVB service types and MPEG-2 stream types, each with the picture
// index the TS tree shows beside such a node.

#include <cstdint>
#include <string>

void ServiceTypeName(int serviceType, int& imageIndex, std::string& name);
void StreamTypeName(uint8_t streamType, int& imageIndex, std::string& name);

// Convenience forms for reports that need only the text.
std::string ServiceTypeText(int serviceType);
std::string StreamTypeText(uint8_t streamType);
// The running_status of a service or event (3 bits).
const char* RunningStatusText(int status);
