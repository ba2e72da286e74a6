// Answers of any length and content through the alarm cycle's evaluations:
// the three counter pages, the PID page passes of every input, then the grid
// texts and the report over the data base they leave.
// An answer datagram as long as the link takes: a counter page answer and
// what follows it.
// max_len: 8192
#include <cstddef>
#include <cstdint>
#include <span>

#include "measure/AlarmCycle.h"
#include "platform/MemStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> answer(data, size);
    MemStream db(tr290::kDataBaseSize);
    tr290::AlarmCodes codes{};
    for (int c = 1; c <= tr290::kInputs; ++c) {
        // Each input its own checks and limits, taken from the input's bytes where there are any.
        const size_t at = static_cast<size_t>(c) * 16;
        uint32_t word = 0;
        if (at + 4 <= size)
            word = static_cast<uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        // Input 1 runs every check, so a page of its PID 0 is read whatever the word says.
        codes[static_cast<size_t>(c - 1)] = c == 1 ? word | 0x80003FFFu : word;
        for (int k = 0; k < tr290::kChecks; ++k)
            tr290::setLimit(db, c, k, static_cast<int32_t>(word >> k));
    }
    for (int round = 0; round < 3; ++round) {
        // The last round follows a reset: a new base.
        tr290::ComputeCounterDeltas(answer, db, static_cast<uint32_t>(round / 2));
        tr290::ComputeCounterDeltas2(answer, db);
        tr290::ComputeInputRates(answer, db);
        for (auto pass : {tr290::Pass::SearchPid, tr290::Pass::Crc, tr290::Pass::WatchedPid, tr290::Pass::AppearPid})
            for (int c = tr290::nextInputOf(codes, pass, 1); c != 0; c = tr290::nextInputOf(codes, pass, c + 1))
                tr290::storePass(pass, answer, c, tr290::pidOfPass(db, c, pass), db);
        tr290::ReadErrorCounters(answer, round * 13);
        if (db.size() != tr290::kDataBaseSize)
            __builtin_trap();
    }
    for (int c = 1; c <= tr290::kInputs; ++c)
        tr290::statusRowTexts(db, c, codes[static_cast<size_t>(c - 1)]);
    const tr290::ReportRun run = tr290::errorReport(db, codes, 0, true);
    if (run.lines.size() < 8 || run.cycle != 0)
        __builtin_trap();
    return 0;
}
