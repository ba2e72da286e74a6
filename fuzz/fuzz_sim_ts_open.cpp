// The simulator's opening of a .ts file as its command line gives it
// ("--input N=FILE.ts", N by the file's length): any bytes as the file,
// through the command line and the stream model its start makes. A file
// refused is named with its input and why, as the bytes themselves would be
// refused; a file taken plays on input N and on no other: input N carries
// the file's PIDs only and captures the PSI of the file's PAT, the next input
// the built-in stream.
// A .ts as long as the program saves a loaded one (8 MB).
// max_len: 8388608
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "sim/Clock.h"
#include "sim/CommandLine.h"
#include "sim/PsiCaptureModel.h"
#include "sim/Simulator.h"
#include "sim/TsFileSource.h"
#include "sim/WireBytes.h"

namespace {

constexpr uint64_t kDeviceClock = 631169280000000000ULL; // 1 January 2000
constexpr size_t kRecordBytes = 256;
constexpr size_t kSlotRecords = 32;

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

// The PSI capture of the input under the capture words the simulator gives
// an input the program has not configured: an empty slot for a word switched
// off, and every record of a slot a packet of its word's PID, stamped before
// the read, with the input in place of its sync byte.
void checkCapture(sim::StreamModel& model, int input, uint64_t now)
{
    const auto words = sim::defaultCaptureWords(model, input);
    std::vector<uint8_t> capture(sim::kPsiSlots * kSlotRecords * kRecordBytes);
    model.fillPsiCapture(input, words, now, capture.data());
    for (size_t r = 0; r < capture.size() / kRecordBytes; ++r) {
        const uint8_t* rec = &capture[r * kRecordBytes];
        if (std::all_of(rec, rec + kRecordBytes, [](uint8_t b) { return b == 0; }))
            continue;
        const sim::CaptureWord w = sim::CaptureWord::decode(words[r / kSlotRecords]);
        check(w.enabled() && rec[0] == input - 1 && (sim::getBE(rec + 1, 2) & 0x1FFF) == w.pid);
        check(sim::getBE(rec + 192, 8) < now);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = harnessFolder() + "/input.ts";
    if (!writeFile(file, data, size))
        return 0;
    const int input = static_cast<int>(size % 64) + 1;
    sim::Options options;
    std::string error;
    check(sim::parseCommandLine({"--input", std::to_string(input) + "=" + file}, options, error));
    const std::unique_ptr<sim::StreamModel> model =
        sim::makeTsStreamModel(options.inputFiles, options.ccDamageInputs, &error);
    std::string bytesError;
    const auto bytes = sim::TsFileSource::fromBytes(std::span<const uint8_t>(data, size), &bytesError);
    if (!model) {
        check(!bytes && error == "input " + std::to_string(input) + ": " + file + ": " + bytesError);
        return 0;
    }
    check(bytes != nullptr);

    // A second to ten minutes of the stream, by the file's length. Every
    // packet of the input is one of the file's PIDs: the counts of its PIDs
    // add up to the input's (tried when it carries at most 64), and a PID it
    // does not carry counts nothing. Once a packet's time has passed, a packet came.
    const uint64_t from = kDeviceClock, until = from + (1 + size % 600) * sim::kTicksPerSecond;
    const uint64_t packets = model->packetsBetween(input, from, until);
    check(packets > 0 || bytes->packetTicks() > sim::kTicksPerSecond);
    const std::vector<uint16_t> pids = bytes->pids();
    uint64_t sum = 0;
    for (size_t i = 0; i < std::min<size_t>(pids.size(), 64); ++i)
        sum += model->pidCounts(input, pids[i], from, until).packets;
    uint16_t notCarried = 0;
    while (notCarried < 8191 && std::binary_search(pids.begin(), pids.end(), notCarried))
        ++notCarried;
    check(pids.size() > 64 ? sum <= packets : sum == packets);
    check(std::binary_search(pids.begin(), pids.end(), notCarried) ||
          model->pidCounts(input, notCarried, from, until).packets == 0);
    checkCapture(*model, input, until);
    // The next input plays the built-in stream, whose PAT is on PID 0.
    check(model->pidCounts(input % 64 + 1, 0, from, until).packets > 0);
    return 0;
}
