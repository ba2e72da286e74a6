// One section or descriptor loop, any bytes: the PAT, PMT and CAT decoders and
// section reports, and the descriptor decoder over a stream.
// The choice byte and the longest section of these tables (1024 bytes).
// max_len: 1025
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "analysis/Cat.h"
#include "analysis/Descriptors.h"
#include "analysis/Pat.h"
#include "analysis/Pmt.h"
#include "analysis/PsiCapture.h"
#include "ReportLinesCheck.h"

namespace {

// The section as the assembly leaves it in the image: section_length in 10 bits
// and exactly that many bytes behind the three head bytes.
AssembledSection assembled(std::span<const uint8_t> bytes)
{
    AssembledSection a;
    a.found = true;
    a.sectionLength = bytes.size() < 3 ? 0 : (bytes[1] & 0x03) << 8 | bytes[2];
    a.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(
                                                      bytes.size(), 3 + static_cast<size_t>(a.sectionLength))));
    a.bytes.resize(3 + static_cast<size_t>(a.sectionLength));
    return a;
}

} // namespace

// The first byte picks what the rest is read as: a descriptor loop or a PAT, PMT or
// CAT section to report, as the assembly leaves it or with bytes that do not
// match its length field. Every decoder reads the rest as its section.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    DecodePatSection(bytes);
    DecodePmtSection(bytes);
    DecodeCatSection(bytes);

    ReportLineList lines;
    if (choice % 4 == 0) {
        DecodeDescriptorLoop(bytes, lines);
        MemStream loop;
        loop.write(bytes.data(), static_cast<int64_t>(bytes.size()));
        int64_t pos = choice >> 2;
        int64_t remaining = static_cast<int64_t>(bytes.size()) + 3;
        for (int index = 1; remaining > 1 && index < 300; ++index)
            if (!DecodeDescriptor(loop, pos, remaining, lines, index))
                break;
        checkLines(lines);
        return 0;
    }
    AssembledSection section;
    if (choice & 0x80) {
        section = assembled(bytes);
    } else {
        section.found = true;
        section.pointerField = choice;
        section.sectionLength = bytes.size() < 3 ? 0 : (bytes[1] & 0x0F) << 8 | bytes[2];
        section.bytes.assign(bytes.begin(), bytes.end());
    }
    if (choice % 4 == 1)
        PatSectionReport(section, 0, lines);
    else if (choice % 4 == 2)
        PmtSectionReport(section, 1, lines);
    else
        CatSectionReport(section, 255, lines);
    checkLines(lines);
    return 0;
}
