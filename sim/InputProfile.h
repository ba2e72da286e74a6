#pragma once
// The plain stream every input of the simulator carries until a stream
// model replaces it: three programs (PMT, video with PCR, audio), PAT, TDT
// and null packets at fixed rates, so that counters, PID data, PCR and
// arrival records and collected packets all tell the same story.

#include <cstdint>
#include <vector>

#include "sim/Sections.h"

namespace sim {

constexpr int kInputs = 64;
constexpr int kFirstAsiInput = 61;

struct PidStream {
    uint16_t pid;
    int64_t packetsPerSecond;
    bool carriesPcr;
};

struct InputProfile {
    uint16_t transportStreamId = 0;
    std::vector<ProgramEntry> programs;
    std::vector<PidStream> pids; // ascending PID
    int64_t packetsPerSecond = 0;
    // One second of the stream, packet by packet: the PID of each packet and
    // how many packets of that PID came before it within the second.
    std::vector<uint16_t> schedulePid;
    std::vector<uint32_t> scheduleOccurrence;

    const PidStream* find(uint16_t pid) const;
    // The elementary streams of program p (index into programs).
    std::vector<EsEntry> streamsOf(size_t p) const;
    uint16_t pcrPidOf(size_t p) const;
};

// The profile of input 1..64.
const InputProfile& inputProfile(int input);

} // namespace sim
