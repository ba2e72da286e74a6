#pragma once
// The check of the simulator's opening of a .ts file that the harnesses of
// ordinary and of full-size files share.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "sim/Clock.h"
#include "sim/CommandLine.h"
#include "sim/PsiCaptureModel.h"
#include "sim/Simulator.h"
#include "sim/TsFileSource.h"
#include "sim/TsSections.h"
#include "sim/WireBytes.h"

namespace tsopen {

inline constexpr uint64_t kDeviceClock = 631169280000000000ULL; // 1 January 2000
inline constexpr size_t kRecordBytes = 256;
inline constexpr size_t kSlotRecords = 32;

inline void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

// The PSI capture of the input under the capture words the simulator gives
// an input the program has not configured: an empty slot for a word switched
// off, and every record of a slot a packet of its word's PID, stamped before
// the read, with the input in place of its sync byte.
inline void checkCapture(sim::StreamModel& model, int input, uint64_t now)
{
    static const uint8_t kEmpty[kRecordBytes] = {};
    const auto words = sim::defaultCaptureWords(model, input);
    static std::vector<uint8_t> capture(sim::kPsiSlots * kSlotRecords * kRecordBytes);
    model.fillPsiCapture(input, words, now, capture.data());
    for (size_t r = 0; r < capture.size() / kRecordBytes; ++r) {
        const uint8_t* rec = &capture[r * kRecordBytes];
        if (std::memcmp(rec, kEmpty, kRecordBytes) == 0)
            continue;
        const sim::CaptureWord w = sim::CaptureWord::decode(words[r / kSlotRecords]);
        check(w.enabled() && rec[0] == input - 1 && (sim::getBE(rec + 1, 2) & 0x1FFF) == w.pid);
        check(sim::getBE(rec + 192, 8) < now);
    }
}

// Marks in `seen` (a bit a PID) the PIDs that follow a sync byte in the `n`
// bytes at `b`. Read eight bytes at a time and without the checks of the
// build, which would not let a call be made inline here: a check of the
// harness over its own buffer, run over 8 MB files.
#if defined(__clang__)
__attribute__((no_sanitize("address", "undefined", "coverage")))
#endif
inline void markPidsAfterSyncBytes(const uint8_t* b, size_t n, uint64_t* seen)
{
    if (n < 3)
        return;
    const size_t starts = n - 2; // a PID needs the two bytes after its sync byte
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    size_t at = 0;
    while (at < starts) {
        size_t to = starts;
        if (at + 8 <= starts) {
            uint64_t word;
            __builtin_memcpy(&word, b + at, 8);
            // Zero in a byte of x where the word holds a sync byte.
            const uint64_t x = word ^ (kOnes * 0x47);
            if (((x - kOnes) & ~x & kHighs) == 0) {
                at += 8;
                continue;
            }
            to = at + 8;
        }
        for (; at < to; ++at)
            if (b[at] == 0x47) {
                const unsigned pid = (b[at + 1] & 0x1Fu) << 8 | b[at + 2];
                seen[pid / 64] |= uint64_t{1} << (pid % 64);
            }
    }
}

// The PIDs a file can carry: a packet begins with the sync byte, so each of
// its PIDs follows a 0x47 somewhere in the bytes.
inline std::bitset<sim::kNullPid + 1> pidsAfterSyncBytes(const std::vector<uint8_t>& bytes)
{
    static_assert(sim::kSyncByte == 0x47 && sim::kNullPid + 1 == 8192);
    uint64_t seen[8192 / 64] = {};
    markPidsAfterSyncBytes(bytes.data(), bytes.size(), seen);
    std::bitset<sim::kNullPid + 1> pids;
    for (size_t pid = 0; pid <= sim::kNullPid; ++pid)
        pids[pid] = (seen[pid / 64] >> (pid % 64)) & 1;
    return pids;
}

// Opens `bytes` as the simulator's command line opens a .ts file
// ("--input N=FILE.ts", N by the file's length) and checks the stream model
// its start makes. A file refused is named with its input and why, as the
// bytes themselves would be refused; a file taken plays on input N and on no
// other: input N carries the file's packets, each counted for one PID, and
// captures the PSI of the file's PAT, the next input the built-in stream.
inline void checkOpening(const std::vector<uint8_t>& bytes)
{
    static const std::string file = harnessFolder() + "/input.ts";
    if (!rewriteFile(file, bytes.data(), bytes.size()))
        return;
    const int input = static_cast<int>(bytes.size() % 64) + 1;
    sim::Options options;
    std::string error;
    check(sim::parseCommandLine({"--input", std::to_string(input) + "=" + file}, options, error));
    const std::unique_ptr<sim::StreamModel> model =
        sim::makeTsStreamModel(options.inputFiles, options.ccDamageInputs, &error);
    // What the bytes themselves give, read only where the model has no answer to compare.
    auto fromBytes = [&](std::string* why) { return sim::TsFileSource::fromBytes(bytes, why); };
    if (!model) {
        std::string bytesError;
        check(!fromBytes(&bytesError) && error == "input " + std::to_string(input) + ": " + file + ": " + bytesError);
        return;
    }

    // A second to ten minutes of the stream, by the file's length. Every
    // packet of the input is counted for exactly one PID: the counts of the
    // PIDs the file can carry add up to the input's, and a PID it cannot
    // carry counts nothing. Once a packet's time has passed, a packet came.
    const uint64_t from = kDeviceClock, until = from + (1 + bytes.size() % 600) * sim::kTicksPerSecond;
    const uint64_t packets = model->packetsBetween(input, from, until);
    check(packets > 0 || fromBytes(nullptr)->packetTicks() > sim::kTicksPerSecond);
    const auto carried = pidsAfterSyncBytes(bytes);
    uint64_t sum = 0;
    uint16_t notCarried = sim::kNullPid + 1;
    for (uint16_t pid = 0; pid <= sim::kNullPid; ++pid) {
        if (carried[pid])
            sum += model->pidCounts(input, pid, from, until).packets;
        else if (notCarried > sim::kNullPid)
            notCarried = pid;
    }
    check(sum == packets);
    check(notCarried > sim::kNullPid || model->pidCounts(input, notCarried, from, until).packets == 0);
    checkCapture(*model, input, until);
    // The next input plays the built-in stream, whose PAT is on PID 0.
    check(model->pidCounts(input % 64 + 1, 0, from, until).packets > 0);
}

} // namespace tsopen
