// A PSI capture in device layout, any bytes, as the table packet grid shows it
// after a read or a loaded data base file: every unpacked packet gets its row
// colour, label and byte cell texts and backgrounds, each packet in another
// form and view, with capture words taken from the capture itself.
// A whole 1 MB capture: 128 slots of 32 records of 256 bytes.
// max_len: 1048576
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "analysis/PacketGrid.h"
#include "analysis/PsiCapture.h"

using namespace packetgrid;

namespace {

bool knownColour(uint32_t c)
{
    // Cells take the grid's colours or a row colour; no start flag reaches a cell.
    return (c & ~kColourBits) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemStream sample, info, copy, times;
    UnpackPsiSample(std::span<const uint8_t>(data, size), {sample, info, copy, times});
    std::array<uint32_t, 128> words{};
    std::memcpy(words.data(), data, std::min(size, sizeof words));
    constexpr ByteForm kForms[] = {Hexa, Ascii, Dec};
    constexpr View kViews[] = {TimeView, PidView, TableView, SectionView, HeaderView};
    for (int n = 0; n < psi::kCapturePackets; ++n) {
        const std::vector<uint8_t> p = copy.bytes(int64_t{n} * psi::kPacketSize, psi::kPacketSize);
        const uint32_t format = formatWord(kForms[n % 3], kViews[(n / 3) % 5]);
        RowRules rules;
        rules.captureWords = n % 2 ? &words : nullptr;
        rules.selectedPid = n % 8192;
        const RowMark mark = markRow(p, format, rules);
        if (mark.error && mark.entry != kErrorColour && !marksSelectedPid(format))
            __builtin_trap();
        for (int col = kFirstByteColumn; col < kBytesPerRow + 3; ++col)
            if (!knownColour(cellColour(format, col, mark.entry, p)))
                __builtin_trap();
        for (uint8_t b : p)
            for (char c : byteText(b, format))
                if (static_cast<unsigned char>(c) < 0x20)
                    __builtin_trap();
    }
    return 0;
}
