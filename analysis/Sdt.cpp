#include "Sdt.h"

#include <algorithm>
#include <array>
#include <string>

#include "analysis/Descriptors.h"
#include "analysis/Names.h"
#include "analysis/Nit.h"

namespace {

constexpr std::array<TableName, 2> kSdtNames{{{0x42, "SDT - Actual TS"}, {0x46, "SDT - Other TS"}}};

// A one-bit or small field in decimal-and-hex form, then its meaning.
std::string flagLine(const char* label, uint8_t value, const char* meaning)
{
    return label + DecHex(value, 1) + "\t" + meaning;
}

void addServiceLines(size_t index, const SdtService& sv, ReportLineList& lines)
{
    lines.emplace_back(" ");
    lines.push_back(" #" + std::to_string(index) + " Service Identifier \t\t" + DecHex(sv.serviceId, 4));
    lines.push_back(" Reversed Bits (111111) \t\t" + DecHex(sv.reserved, 2));
    lines.push_back(flagLine(" EIT Shedule Flag       \t\t", sv.eitSchedule,
                             sv.eitSchedule ? "EIT Shedule information is present" : ""));
    lines.push_back(flagLine(" EIT Present Following Flag \t\t", sv.eitPresentFollowing,
                             sv.eitPresentFollowing ? "EIT Present Following information is present" : ""));
    lines.push_back(flagLine(" Running Status \t\t\t", sv.runningStatus, RunningStatusText(sv.runningStatus)));
    lines.push_back(flagLine(" Free CA Mode   \t\t\t", sv.freeCaMode,
                             sv.freeCaMode ? "May be controlled by a CA system" : "Not scrambled"));
    lines.push_back(" Descriptors Loop Length \t\t" + DecHex(sv.descriptorsLength, 3));
    if (sv.descriptorsPastSection)
        lines.emplace_back(kLoopPastSection);
    lines.emplace_back(" ");
    DecodeDescriptorLoop(sv.descriptors, lines);
}

SdtService readService(SectionReader& r)
{
    SdtService sv;
    sv.serviceId = r.u16();
    const uint8_t b0 = r.u8();
    const uint8_t b1 = r.u8();
    const uint8_t b2 = r.u8();
    sv.reserved = static_cast<uint8_t>(b0 >> 2);
    sv.eitSchedule = (b0 >> 1) & 1;
    sv.eitPresentFollowing = b0 & 1;
    sv.runningStatus = static_cast<uint8_t>(b1 >> 5);
    sv.freeCaMode = (b1 >> 4) & 1;
    // Ten bits are enough for a section of at most 1024 bytes.
    sv.descriptorsLength = static_cast<uint16_t>((b1 & 0x03) << 8 | b2);
    sv.descriptorsPastSection = !r.canRead(sv.descriptorsLength);
    sv.descriptors = r.bytes(std::min<size_t>(sv.descriptorsLength, r.remaining()));
    return sv;
}

} // namespace

SdtSection DecodeSdtSection(std::span<const uint8_t> section)
{
    SdtSection sdt;
    SectionReader r(section);
    sdt.header = ReadLongSectionHeader(r);
    r.pushRange(LoopBytesBeforeCrc(sdt.header, 0));
    sdt.originalNetworkId = r.u16();
    sdt.reserved = r.u8();
    sdt.serviceLoopPastSection = r.error();
    // The service loop runs to the CRC; an entry needs more than its 4 fixed bytes
    // left, and a descriptors loop length past the section ends it.
    int64_t remaining = static_cast<int64_t>(LoopBytesBeforeCrc(sdt.header, 3));
    if (remaining > static_cast<int64_t>(r.remaining())) {
        sdt.serviceLoopPastSection = true;
        remaining = static_cast<int64_t>(r.remaining());
    }
    while (remaining > 4) {
        sdt.services.push_back(readService(r));
        remaining -= 5 + sdt.services.back().descriptorsLength;
    }
    r.popRange();
    return sdt;
}

void SdtSectionReport(const AssembledSection& section, int s, ReportLineList& lines)
{
    AddSiSectionHeaderBlock(section, s, " Transport Stream Identifier \t\t", kSdtNames, lines);
    const SdtSection sdt = DecodeSdtSection(section.bytes);
    lines.push_back(" Original Network Identifier \t\t" + DecHex(sdt.originalNetworkId, 4));
    lines.push_back(" Reversed Bits (11111111) \t\t" + DecHex(sdt.reserved, 2));
    for (size_t i = 0; i < sdt.services.size(); ++i)
        addServiceLines(i + 1, sdt.services[i], lines);
    // A service whose descriptors ran past the end has said so already.
    const bool entryDamaged = std::any_of(sdt.services.begin(), sdt.services.end(),
                                          [](const SdtService& sv) { return sv.descriptorsPastSection; });
    if (sdt.serviceLoopPastSection && !entryDamaged)
        lines.emplace_back(kLoopPastSection);
    lines.emplace_back(" ");
    AddSectionCrc(section, lines);
    lines.emplace_back(" ");
}

void SdtReport(TKXnet& k, ReportLineList& lines, int64_t startPos, int64_t endPos)
{
    SiTableReport(k, lines, startPos, endPos,
                  {"\t\t\tSDT - Service Description Table Analyzer", " ----------------------", "SDT",
                   SdtSectionReport, false});
}
