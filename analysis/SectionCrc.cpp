#include <cstring>
#include <string>
#include <vector>

#include "analysis/PsiCapture.h"
#include "analysis/ReportFormat.h"
#include "device/Routines.h"

namespace {

constexpr const char* kCrcLabel = " Section CRC 32 \t\t\t";
constexpr int kDumpBytesPerLine = 8;

std::string hexBytes(const uint8_t* b, int n, const char* separator)
{
    std::string s;
    s.reserve(static_cast<size_t>(n) * (2 + std::strlen(separator)));
    for (int i = 0; i < n; ++i) {
        if (i)
            s += separator;
        AppendHex(s, b[i], 2);
    }
    return s;
}

std::string crcBytes(uint32_t crc)
{
    const uint8_t b[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                          static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    return hexBytes(b, 4, " ");
}

void appendDump(const MemStream& work, int total, std::vector<std::string>& lines)
{
    lines.emplace_back();
    lines.emplace_back(" Table Section (hexa):  ");
    for (int at = 0; at < total; at += kDumpBytesPerLine)
        lines.push_back(" " + hexBytes(work.data() + at, kDumpBytesPerLine, "\t"));
}

} // namespace

void SectionCrcReport(const MemStream& img, MemStream& work, int s, std::vector<std::string>& lines)
{
    SectionCrcLines(SectionOfImage(img, s), work, lines);
}

void SectionCrcLines(const AssembledSection& section, MemStream& work, std::vector<std::string>& lines)
{
    if (!section.found) {
        lines.push_back(std::string(kCrcLabel) + "Not checked - Section not found in the Sample !");
        return;
    }
    const int total = static_cast<int>(section.bytes.size());
    work.setSize(65536);
    StreamZeroFill(work);
    work.write(section.bytes);

    if (total < 3 + 4) {
        // Too short to carry a CRC_32 behind its head.
        lines.push_back(std::string(kCrcLabel) + "Not checked - Section too short for a CRC 32 !");
    } else {
        const uint32_t stored = work.u32be(total - 4);
        const uint32_t computed = Crc32Mpeg2(section.bytes.data(), static_cast<size_t>(total - 4));
        if (stored == computed) {
            lines.push_back(kCrcLabel + crcBytes(stored) + "   Correct");
        } else {
            lines.push_back(kCrcLabel + crcBytes(stored) + "   CRC Error !");
            lines.push_back(" Computed CRC 32 \t\t\t" + crcBytes(computed));
        }
    }
    appendDump(work, total, lines);
}
