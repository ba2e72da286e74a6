// A PSI capture in device layout, any bytes, as the table packet grid shows it
// after a read or a loaded data base file: every unpacked packet gets its row
// colour, label and byte cell texts and backgrounds, each packet in another
// form and view, with capture words taken from the capture itself.
// A whole 1 MB capture: 128 slots of 32 records of 256 bytes.
// max_len: 1048576
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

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
        // The packet on its own, as the grid reads it: no read runs past it unseen.
        std::array<uint8_t, psi::kPacketSize> p;
        std::memcpy(p.data(), std::as_const(copy).data() + int64_t{n} * psi::kPacketSize, p.size());
        const uint32_t format = formatWord(kForms[n % 3], kViews[(n / 3) % 5]);
        RowRules rules;
        rules.captureWords = n % 2 ? &words : nullptr;
        rules.selectedPid = n % 8192;
        const RowMark mark = markRow(p, format, rules);
        if (mark.error && mark.entry != kErrorColour && !marksSelectedPid(format))
            __builtin_trap();
        // Every cell's colour is known when none of them sets a bit beyond the colour.
        std::array<uint32_t, kBytesPerRow + 1> colours;
        cellColours(format, mark.entry, p, colours);
        uint32_t all = 0;
        for (const uint32_t c : colours)
            all |= c;
        if (!knownColour(all))
            __builtin_trap();
    }
    // A byte's text depends on the byte and the format alone: every byte in
    // every format stands for every cell text of any capture.
    for (const ByteForm form : kForms)
        for (const View view : kViews)
            for (int b = 0; b < 256; ++b)
                for (char c : byteText(static_cast<uint8_t>(b), formatWord(form, view)))
                    if (static_cast<unsigned char>(c) < 0x20)
                        __builtin_trap();
    return 0;
}
