/*
 * Maps a wait code to the name of the operation it belongs to, or to an empty string for a code
 * that no table lists. The two lists of single codes are searched first, then the range table in
 * its order, so the first match wins. isKnownWaitCode builds on the same lookup, so a code is
 * known exactly when it has a name.
 */
#include "WaitCodes.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the range table: every code from first to last, both ends included, is named by
// operation.
struct Known {
    int first, last; // a range of codes with one operation
    const char* operation;
};

// Codes without an entry here lead to no step.
const Known kKnown[] = {
    {wcQuery, wcQuery, "Device query"},
    {wcDiagReport, wcDeviceInfoTable, "Device diagnostics"},
    {wcKXnetAnswer, wcKXnetAnswer, "RE-Rez answer"},
    {wcSetControlIp, wcSetControlIp, "Device settings"},
    {wcSetAnalyzerIp, wcSetAnalyzerIp, "Device settings"},
    {wcSetControlMac, wcSetControlMac, "Device settings"},
    {wcSetAnalyzerMac, wcSetAnalyzerMac, "Device settings"},
    {wcSetControlGateway, wcSetControlGateway, "Device settings"},
    {wcSetAnalyzerGateway, wcSetAnalyzerGateway, "Device settings"},
    {wcLockControlInput, wcSetArpReportTime, "Device settings"},
    {wcIpConnListLoaded, wcIpConnListLoaded, "IP Connection List"},
    {wcPsiConfigChannel, wcPsiConfigChannelDone, "PSI Analyzer configuration"},
    {wcPsiConfigAll, wcPsiConfigAll3, "PSI Analyzer configuration"},
    {wcPsiConfigReadBack, wcPsiConfigReadBack, "PSI Analyzer configuration"},
    {wcErasePsiData, wcErasePsiData, "PSI data erase"},
    {wcEraseRingBuffer, wcEraseRingBuffer, "Ring buffer erase"},
    {wcEraseSdram, wcEraseSdram, "Device RAM erase"},
    {wcEraseCounters, wcEraseCounters, "Counter erase"},
    {wcCollectorStart, wcCollectorStart, "Packet collector"},
    {wcCollectorStop, wcCollectorStop, "Packet collector"},
    {wcCollectorRealTime, wcResetDiagCounters, "Packet collector / counters"},
    {wcIpConnList, wcIpConnListCompare, "IP Connection List"},
    {wcErasePidData, wcErasePidData2, "PID data erase"},
    {wcSetDeviceTime, wcStartStop, "Device timer"},
    {wcTraffic, wcTraffic, "IP Network Traffic Analyzer"},
    {wcInputDataRate, wcInputDataRate, "Input Data Rate Analyzer"},
    {wcIpDiag1, wcIpDiag2, "IP Network Diagnostics"},
    {wcPidRead1, wcPidRead1, "PID Analyzer"},
    {wcPidRead2, wcPidRead2, "PID Analyzer"},
    {wcPidReport, wcPidReport, "PID Analyzer"},
    {wcPsiDatabase, wcPsiDatabase, "PSI Analyzer data base"},
    {wcTsReport, wcTsReport, "TS Report"},
    {wcTsReportChannel, wcTsReportChannel, "TS Report"},
    {wcTsReportAll, wcTsReportAll, "TS Report"},
    {wcTsReportAll2, wcTsReportAll2, "TS Report"},
    {wcTsReportAll3, wcTsReportAll3, "TS Report"},
    {wcArrivalTime, wcArrivalTime, "Arrival Time Analyzer"},
    {wcEraseArrivalData, wcEraseArrivalData, "Arrival Time Analyzer"},
    {wcErasePcrData, wcErasePcrData, "PCR Analyzer"},
    {wcPcrData, wcPcrData, "PCR Analyzer"},
    {wcPcrDeviceTime, wcPcrDeviceTime, "PCR Analyzer"},
    {wcSample, wcSample, "TS Sample"},
    {wcSample2, wcSample2, "TS Sample"},
    {wcSample3, wcSample3, "TS Sample"},
};

// One Touch Configuration codes, listed one by one because they do not form one unbroken range.
const int kAutoConfig[] = {1000, 1010, 1020, 1030, 1040, 1100, 1102, 1104, 1106, 1108, 1180, 1190, 1200};
// Codes of the alarm cycle, also matched one by one; a code here takes this list's name even if a
// range row also covers it.
const int kAlarm[] = {wcAlarmCycle,          wcAlarmErased,         wcAlarmCountersReset,  wcAlarmCounters1,
                      wcAlarmCounters2,      wcAlarmInputCounters,  wcAlarmSearchPidPass,  wcAlarmSearchPidPage,
                      wcAlarmCrcPass,        wcAlarmCrcPage,        wcAlarmWatchedPidPass, wcAlarmWatchedPidPage,
                      wcAlarmAppearPidPass,  wcAlarmAppearPidPage,  wcAlarmCycleDone,      wcAlarmEnd};

// Linear search over the half-open range from first up to, but not including, last.
bool in(const int* first, const int* last, int code) { return std::find(first, last, code) != last; }

} // namespace

std::string waitCodeOperation(int code)
{
    if (in(std::begin(kAutoConfig), std::end(kAutoConfig), code))
        return "One Touch Configuration";
    if (in(std::begin(kAlarm), std::end(kAlarm), code))
        return "TR 101 290 Alarm cycle";
    // Rows are tried in table order with inclusive bounds, so a single-code row has first equal to
    // last and overlapping rows resolve to the earlier one.
    for (const auto& k : kKnown)
        if (code >= k.first && code <= k.last)
            return k.operation;
    // Unlisted codes give an empty name, which callers read as no step.
    return {};
}

// Costs a full lookup and a string build; known means a non-empty operation name.
bool isKnownWaitCode(int code) { return !waitCodeOperation(code).empty(); }
