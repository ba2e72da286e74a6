// A PSI capture loaded from a data base file, any bytes: the input's 8 KB
// chunks become the slots of the PAT, the first PMTs and the SI tables, the
// rest of the 1 MB stays empty. The data base built from it must always be a
// consistent container whose size word is its size.
// The twelve 8 KB slots the harness fills.
// max_len: 98304
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "analysis/ChannelDbBuilder.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiConfig.h"
#include "device/KXmainR.h"

namespace {
// PAT, the first two PMTs, SDT, CAT, NIT, BAT, TDT/TOT, EIT, then further PMTs.
constexpr std::array<int, 12> kSlotOrder = {0, 8, 3, 9, 1, 2, 4, 5, 6, 10, 11, 12};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TKXnet* k = [] {
        auto* kx = new TKXnet;
        CreateKXnetBuffers(*kx);
        return kx;
    }();
    k->PsiCapture.zeroFill();
    uint8_t* capture = k->PsiCapture.data();
    for (size_t i = 0; i < kSlotOrder.size() && i * psi::kSlotRecordBytes < size; ++i) {
        const size_t at = i * psi::kSlotRecordBytes;
        const size_t n = std::min<size_t>(psi::kSlotRecordBytes, size - at);
        std::copy_n(data + at, n, capture + kSlotOrder[i] * psi::kSlotRecordBytes);
    }
    k->PsiCapture.seek(1048576);
    // The IP connection entry of the input comes from the input's first bytes too.
    k->IPConnTable.seek(0);
    k->IPConnTable.write(data, static_cast<int64_t>(std::min<size_t>(size, 16)));
    // The input's capture words as the configuration download derives them from this PAT.
    BuildPmtPidList(PsiConfRowOf(*k, 1), {capture, static_cast<size_t>(psi::kSlotRecordBytes)}, k->ExtendedPsiMode);
    UnpackPsiSample(*k);
    BuildChannelDatabase(*k, 1, "Channel 1", "fuzz");
    if (!CheckChannelDatabase(k->mFR).empty() || k->mFR.u32le(0) != static_cast<uint32_t>(k->mFR.size()))
        __builtin_trap();
    return 0;
}
