// Time the simulator takes to build PID memory pages and the alarm counter
// page from the inputs' streams, with every damage switched on: the
// program's two back-to-back reads of an input's 256 pages, single pages
// as the alarm cycle reads them, and page 0x13 over all 64 inputs.
//
//   sim_pid_memory [FILE.ts]   input 1 plays the file (else the built-in stream)

#include "sim/PsiCaptureModel.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace sim;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr uint64_t kSecond = 200'000'000;
constexpr uint64_t kNoon = (uint64_t{61222 - 15018} * 86400 + 12 * 3600) * kSecond;

// One page: the entries of 32 PIDs, as the device fills them.
void readPage(const StreamModel& model, int input, uint32_t page, uint64_t from, uint64_t until, uint64_t& sink)
{
    for (uint32_t e = 0; e < 32; ++e)
        sink += model.pidCounts(input, static_cast<uint16_t>(page * 32 + e), from, until).packets;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<int, std::string> files;
    if (argc > 1)
        files[1] = argv[1];
    std::string error;
    auto model = makeTsStreamModel(files, {}, &error);
    if (!model) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int input = 1; input <= 64; ++input)
        model->setDamage(input, {true, true, true});
    uint64_t sink = 0;
    // A first answer builds the inputs' streams; time the reads after it.
    model->inputErrors(1, kNoon, kNoon + kSecond);
    for (int input = 1; input <= 64; ++input)
        model->packetsBetween(input, kNoon, kNoon + kSecond);

    const uint64_t erased = kNoon - 3600 * kSecond;
    auto t0 = Clock::now();
    for (int read = 0; read < 2; ++read)
        for (uint32_t page = 0; page < 256; ++page)
            readPage(*model, 1, page, erased, kNoon + read * kSecond / 10, sink);
    const double wholeInput = msSince(t0) / 512;

    t0 = Clock::now();
    constexpr int kSingles = 1000;
    for (int i = 0; i < kSingles; ++i)
        readPage(*model, 1 + i % 64, static_cast<uint32_t>(i % 16), kNoon - 10 * kSecond, kNoon + i * kSecond / 100, sink);
    const double single = msSince(t0) / kSingles;

    t0 = Clock::now();
    constexpr int kAlarmPages = 20;
    for (int i = 0; i < kAlarmPages; ++i)
        for (int input = 1; input <= 64; ++input)
            sink += model->inputErrors(input, erased, kNoon + static_cast<uint64_t>(i) * kSecond).ccErrors;
    const double alarm = msSince(t0) / kAlarmPages;

    std::printf("PID page of input 1 (%s): %.3f ms in a whole-input read, %.3f ms alone; page 0x13 of 64 inputs "
                "%.3f ms (%llu)\n",
                argc > 1 ? argv[1] : "built-in stream", wholeInput, single, alarm,
                static_cast<unsigned long long>(sink % 10));
    return 0;
}
