#include "analysis/ChannelDbBuilder.h"
#include "device/KXmainR.h"
void BuildChannelDatabase(TKXnet& k, int, const std::string&, const std::string&) { k.mFR.setSize(4096); }
std::string CheckChannelDatabase(const MemStream&) { return {}; }
