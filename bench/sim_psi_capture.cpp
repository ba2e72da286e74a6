// Time to fill the PSI capture of the simulator's inputs from the built-in
// stream: the first read of an input (its stream and filters built) and the
// reads after it.

#include "sim/PsiCaptureModel.h"

#include <chrono>
#include <cstdio>
#include <vector>

int main()
{
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const uint64_t noon = (uint64_t{61222 - 15018} * 86400 + 12 * 3600) * 200'000'000;
    auto model = sim::makeTsStreamModel({}, {}, nullptr);
    std::vector<uint8_t> capture(sim::kPsiCaptureSize);
    double first = 0, again = 0;
    for (int input = 1; input <= 64; ++input) {
        auto words = sim::defaultCaptureWords(*model, input);
        auto t0 = Clock::now();
        model->fillPsiCapture(input, words, noon, capture.data());
        auto t1 = Clock::now();
        model->fillPsiCapture(input, words, noon + 200'000'000, capture.data());
        auto t2 = Clock::now();
        first += ms(t1 - t0);
        again += ms(t2 - t1);
    }
    std::printf("PSI capture of one input, default words: first read %.2f ms, later reads %.2f ms (mean of 64 inputs)\n",
                first / 64, again / 64);
    return 0;
}
