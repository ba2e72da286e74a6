// One NIT, BAT or SDT section, any bytes: the decode and the per-section report.
// The choice byte and the longest NIT, BAT or SDT section (1024 bytes).
// max_len: 1025
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "analysis/Nit.h"
#include "analysis/PsiCapture.h"
#include "analysis/Sdt.h"
#include "ReportLinesCheck.h"

// The first byte picks the table (its value mod 3: NIT, BAT, SDT) and whether the
// rest is handed over as the assembly leaves it (bit 7: section_length in 10 bits
// and exactly that many bytes behind the three head bytes) or as it stands, with a
// length field that need not match the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    AssembledSection section;
    section.found = true;
    section.pointerField = choice & 0x7F;
    if (choice & 0x80) {
        section.sectionLength = bytes.size() < 3 ? 0 : (bytes[1] & 0x03) << 8 | bytes[2];
        const size_t wanted = 3 + static_cast<size_t>(section.sectionLength);
        section.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), wanted)));
        section.bytes.resize(wanted);
    } else {
        section.sectionLength = bytes.size() < 3 ? 0 : (bytes[1] & 0x0F) << 8 | bytes[2];
        section.bytes.assign(bytes.begin(), bytes.end());
    }

    ReportLineList lines;
    switch (choice % 3) {
    case 0:
        DecodeNitSection(section.bytes);
        NitSectionReport(section, 0, lines);
        break;
    case 1:
        DecodeNitSection(section.bytes);
        BatSectionReport(section, 1, lines);
        break;
    default:
        DecodeSdtSection(section.bytes);
        SdtSectionReport(section, 255, lines);
        break;
    }
    checkLines(lines);
    return 0;
}
