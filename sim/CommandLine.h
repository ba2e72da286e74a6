#pragma once
// The simulator's command line:
// rq6203-sim [--address A] [--port P] [--input N=FILE.ts]... [--drop N]
//            [--short N] [--wrong-head N] [--late N[:MS]] [--cc-damage N]
//            [--tei-damage N] [--scramble N] [--pcr-jitter NS]
//            [--arrival-jitter NS] [--arrival-gap MS] [--help]
// N of --input and of the damage switches is an input 1..64, N of the fault switches
// the n-th answer; MS of --late the milliseconds the answer is held back; NS
// of --pcr-jitter and --arrival-jitter the most nanoseconds a stamp moves;
// MS of --arrival-gap the pause at the end of each second; switches may repeat.

#include <string>
#include <vector>

#include "sim/Simulator.h"

namespace sim {

// The longest a late answer is held back: ten minutes.
constexpr int kMaxLateMs = 600000;

// Reads the arguments (without the program name) into options; false with
// the reason in error for the first bad argument. "--help" in place of a
// switch ends the reading: the rest is not read and *usage becomes true.
bool parseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error,
                      bool* usage = nullptr);

std::string usageText();

} // namespace sim
