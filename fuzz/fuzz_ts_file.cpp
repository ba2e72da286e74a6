// .ts input files of the simulator: any bytes are loaded, and a loaded
// stream's PAT, default capture words and PSI capture are built from them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "sim/PsiCaptureModel.h"
#include "sim/TsFileSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto source = sim::TsFileSource::fromBytes(std::span<const uint8_t>(data, size), nullptr);
    if (!source)
        return 0;
    if (source->passPackets() * sim::kTsPacketSize + source->skippedBytes() != size)
        __builtin_trap();
    std::map<int, std::unique_ptr<sim::TsSource>> files;
    files[1] = std::move(source);
    sim::PsiCaptureModel model(std::move(files), {1});
    const auto words = sim::defaultCaptureWords(model, 1);
    static std::vector<uint8_t> capture(sim::kPsiCaptureSize);
    model.fillPsiCapture(1, words, 631169280000000000ULL, capture.data());
    return 0;
}
