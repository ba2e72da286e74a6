#include "Descriptors.h"

#include <algorithm>
#include <array>

#include "analysis/DvbText.h"
#include "analysis/MjdUtc.h"
#include "analysis/Names.h"
#include "device/Routines.h"

namespace {

constexpr const char* kLoopEnd = "\t_____________________________________";
constexpr const char* kNoDescriptor = " Number of Descriptors \t\t0 (Descriptor not found)";
constexpr const char* kLengthPastLoop = "\tDescriptor Length runs past the Descriptor Loop - Loop damaged !";
constexpr const char* kBodyTooShort = "\tDescriptor too short for its fields - Descriptor damaged !";
constexpr size_t kDumpBytesPerLine = 16;

std::string text(std::span<const uint8_t> bytes) { return ConvertDvbText(bytes); }

void decodeCa(SectionReader& b, ReportLineList& lines)
{
    const uint16_t system = b.u16();
    const uint16_t pid = b.u16() & 0x1FFF;
    lines.push_back("\tCA System Identifier \t\t" + DecHex(system, 4));
    lines.push_back("\tCA PID \t\t\t" + DecHex(pid, 4));
}

void decodeLanguage(SectionReader& b, ReportLineList& lines)
{
    while (b.canRead(4)) {
        const std::string code = CodeText(b.span(3));
        lines.push_back("\tLanguage Code \t\t" + code + "\tAudio Type: " + std::to_string(b.u8()));
    }
}

void decodeMaximumBitrate(SectionReader& b, ReportLineList& lines)
{
    const uint64_t rate = (b.u24() & 0x3FFFFF) * uint64_t{400};
    lines.push_back("\tMaximum Bitrate \t\t" + std::to_string(rate) + " bit/s");
}

void decodeNetworkName(SectionReader& b, ReportLineList& lines)
{
    lines.push_back("\tNetwork Name    \t\t" + text(b.rest()));
}

void decodeBouquetName(SectionReader& b, ReportLineList& lines)
{
    lines.push_back("\tBouquet Name \t\t" + text(b.rest()));
}

void decodeService(SectionReader& b, ReportLineList& lines)
{
    const uint8_t type = b.u8();
    lines.push_back("\tService Type    \t\t" + std::to_string(type) + "\t" + ServiceTypeText(type));
    const uint8_t providerLength = b.u8();
    lines.push_back("\tService Provider Name    \t\t" + text(b.span(providerLength)));
    const uint8_t nameLength = b.u8();
    lines.push_back("\tService Name \t\t\t" + text(b.span(nameLength)));
}

void decodeCountryAvailability(SectionReader& b, ReportLineList& lines)
{
    const uint8_t flags = b.u8();
    lines.push_back("\tCountry Availability Flag \t" + std::to_string(flags >> 7));
    lines.push_back("\tReserved Bits (1111111)  \t" + DecHex(flags & 0x7F, 2));
    lines.push_back("\tCountry Code \t\t" + CodeText(b.rest()));
}

void decodeStreamIdentifier(SectionReader& b, ReportLineList& lines)
{
    lines.push_back("\tComponent Tag   \t\t" + DecHex(b.u8(), 2));
}

void decodeParentalRating(SectionReader& b, ReportLineList& lines)
{
    if (!b.canRead(4))
        return;
    lines.push_back("\tCountry Code    \t\t" + CodeText(b.span(3)));
    const uint8_t rating = b.u8();
    if (rating == 0)
        lines.emplace_back("\tRating  \t\t\tUndefined");
    else if (rating <= 0x0F)
        lines.push_back("\tRating (minimum age) \t" + std::to_string(rating + 3));
    else
        lines.emplace_back("\tRating  \t\t\tDefined by the Broadcaster");
}

void decodeTeletext(SectionReader& b, ReportLineList& lines)
{
    while (b.canRead(5)) {
        lines.push_back("\tLanguage Code \t\t" + CodeText(b.span(3)));
        const uint8_t typeAndMagazine = b.u8();
        lines.push_back("\tTeletext Type   \t\t" + std::to_string(typeAndMagazine >> 3));
        lines.push_back("\tMagazine Number \t\t" + std::to_string(typeAndMagazine & 0x07));
        lines.push_back("\tPage Number     \t\t" + std::to_string(b.u8()));
    }
}

std::string hourMinute(SectionReader& b)
{
    const uint8_t hour = b.u8();
    const uint8_t minute = b.u8();
    return HexDigits(hour, 2) + ":" + HexDigits(minute, 2) + "   (hour:min)";
}

void decodeLocalTimeOffset(SectionReader& b, ReportLineList& lines)
{
    while (b.canRead(13)) {
        lines.push_back("\tCountry Code \t\t" + CodeText(b.span(3)));
        const uint8_t region = b.u8();
        lines.push_back("\tCountry Region Id \t\t" + std::to_string(region >> 2));
        lines.push_back("\tReserved Bit (1)  \t\t" + std::to_string((region >> 1) & 1));
        lines.push_back("\tLocal Time Offset Polarity  \t" + std::to_string(region & 1) +
                        "   (0 - positive, 1 - negative)");
        lines.push_back("\tLocal Time Offset \t\t" + hourMinute(b));
        const auto change = b.span(5);
        lines.push_back("\tTime of Change \t\t0x" + HexBytes(change));
        ReportLineList date;
        MjdUtcReport(change[0], change[1], change[2], date, change[4], change[3]);
        AppendIndented(lines, date, "\t");
        lines.push_back("\tNext Time Offset \t\t" + hourMinute(b));
    }
}

void decodeExtension(SectionReader& b, ReportLineList& lines)
{
    lines.push_back("\tDescriptor Tag Extension \t" + DecHex(b.u8(), 2));
    lines.push_back("\tSelector Byte \t\t" + HexBytes(b.rest()));
}

constexpr std::array<const char*, 17> kMpegNames{{
    "Video Stream Descriptor", "Audio Stream Descriptor", "Hierarchy Descriptor", "Registration Descriptor",
    "Data Stream Alignment Descriptor", "Target Background Grid Descriptor", "Video Window Descriptor",
    "CA Descriptor", "ISO 639 Language Descriptor", "System Clock Descriptor",
    "Multiplex Buffer Utilization Descriptor", "Copyright Descriptor", "Maximum Bitrate Descriptor",
    "Private Data Indicator Descriptor", "Smoothing Buffer Descriptor", "STD Descriptor", "IBP Descriptor",
}};

constexpr std::array<const char*, 18> kMpeg4Names{{
    "MPEG-4 Video Descriptor", "MPEG-4 Audio Descriptor", "IOD Descriptor", "SL Descriptor", "FMC Descriptor",
    "External ES Id Descriptor", "MuxCode Descriptor", "Fmx Buffer Size Descriptor", "Multiplex Buffer Descriptor",
    "Content Labeling Descriptor", "Metadata Pointer  Descriptor", "Metadata Descriptor",
    "Metadata STD Descriptor", "AVC Video Descriptor", "IPMP Descriptor", "AVC Timing and HRD Descriptor",
    "MPEG-2 AAC Audio Descriptor", "FlexMux Timing Descriptor",
}};

constexpr std::array<const char*, 64> kDvbNames{{
    "Network Name Descriptor", "Service List Descriptor", "Stuffing Descriptor",
    "Satellite Delivery System Descriptor", "Cable Delivery System Descriptor", "VBI Data Descriptor",
    "VBI Teletext Descriptor", "Bouguet Name Descriptor", "Service Descriptor", "Country Availability Descriptor",
    "Linkage Descriptor", "NVOD Reference Descriptor", "Time Shifted Service Descriptor", "Short Event Descriptor",
    "Extended Event Descriptor", "Time Shifted Event Descriptor", "Component Descriptor", "Mosaic Descriptor",
    "Stream Identifier Descriptor", "CA Identifier Descriptor", "Content Descriptor", "Parental Rating Descriptor",
    "Teletext Descriptor", "Telephone Descriptor", "Local Time Offset Descriptor", "Subtitling Descriptor",
    "Terrestrial Delivery System Descriptor", "Multilinqual Network Name Descriptor",
    "Multilinqual Bouquet Name Descriptor", "Multilinqual Service Name Descriptor",
    "Multilinqual Component Descriptor", "Private Data Specifier Descriptor", "Service Move Descriptor",
    "Short Smoothing Buffer Descriptor", "Frequency List Descriptor", "Partial TS Descriptor",
    "Data Broadcast Descriptor", "Scrambling Descriptor", "Data Broadcast Id Descriptor",
    "Transport Stream Descriptor", "DSNG Descriptor", "PDC Descriptor", "AC-3 Descriptor",
    "Ancillary Data Descriptor", "Cell List Descriptor", "Cell Frequency Link Descriptor",
    "Announcement Support Descriptor", "Application Signalling Descriptor", "Adaptation Field Data Descriptor",
    "Service Identifier Descriptor", "Service Availability Descriptor", "Default Authority Descriptor",
    "Related Content Descriptor", "TVA Id Descriptor", "Content Identifier Descriptor",
    "Time Slice FEC Id Descriptor", "ECM Repetition Rate Descriptor", "S2 Sat Delivery System Descriptor",
    "Enhanced AC-3 Descriptor", "DTS Descriptor", "AAC Descriptor", "XAIT Location Descriptor",
    "FTA Content Management Descriptor", "Extension Descriptor",
}};

struct DecodedTag {
    int tag;
    DescriptorFieldDecoder decode;
};

constexpr std::array<DecodedTag, 15> kDecoders{{
    {0x09, decodeCa},
    {0x0A, decodeLanguage},
    {0x0E, decodeMaximumBitrate},
    {0x40, decodeNetworkName},
    {0x43, DecodeSatelliteDelivery},
    {0x44, DecodeCableDelivery},
    {0x47, decodeBouquetName},
    {0x48, decodeService},
    {0x49, decodeCountryAvailability},
    {0x52, decodeStreamIdentifier},
    {0x55, decodeParentalRating},
    {0x56, decodeTeletext},
    {0x58, decodeLocalTimeOffset},
    {0x5A, DecodeTerrestrialDelivery},
    {0x7F, decodeExtension},
}};

std::string nameOfTag(int tag)
{
    if (tag >= 2 && tag <= 18)
        return kMpegNames[static_cast<size_t>(tag - 2)];
    if (tag >= 27 && tag <= 44)
        return kMpeg4Names[static_cast<size_t>(tag - 27)];
    if (tag >= 64 && tag <= 127)
        return kDvbNames[static_cast<size_t>(tag - 64)];
    if (tag == 0 || tag == 1)
        return "Reserved";
    if ((tag >= 19 && tag <= 26) || (tag >= 45 && tag <= 47))
        return " Descriptor";
    if (tag >= 128 && tag <= 254)
        return "User Defined Descriptor";
    if (tag == 255)
        return "Forbidden";
    return "...";
}

std::array<DescriptorKind, 256> buildKinds()
{
    std::array<DescriptorKind, 256> kinds;
    for (int tag = 0; tag < 256; ++tag)
        kinds[static_cast<size_t>(tag)].name = nameOfTag(tag);
    for (const auto& d : kDecoders)
        kinds[static_cast<size_t>(d.tag)].decode = d.decode;
    return kinds;
}

void addHead(int index, int tag, int length, ReportLineList& lines)
{
    lines.emplace_back(" ");
    lines.push_back("   >D" + std::to_string(index) + "\tDescriptor Tag \t\t" + DecHex(static_cast<uint64_t>(tag), 2));
    lines.push_back(" \tDescriptor Length \t\t" + DecHex(static_cast<uint64_t>(length), 2));
}

void addBodyDump(std::span<const uint8_t> body, ReportLineList& lines)
{
    std::string prefix = "\tDescriptor Info (hexa) \t";
    size_t at = 0;
    do {
        const size_t n = std::min(kDumpBytesPerLine, body.size() - at);
        lines.push_back(prefix + HexBytes(body.subspan(at, n)));
        prefix = "\t\t\t\t";
        at += n;
    } while (at < body.size());
}

} // namespace

const DescriptorKind& DescriptorKindOf(int tag)
{
    static const std::array<DescriptorKind, 256> kinds = buildKinds();
    static const DescriptorKind outside{"...", nullptr};
    return (tag >= 0 && tag < 256) ? kinds[static_cast<size_t>(tag)] : outside;
}

void DescriptorName(int tag, std::string& name) { name = DescriptorKindOf(tag).name; }

bool DecodeDescriptor(SectionReader& loop, int index, ReportLineList& lines)
{
    const uint8_t tag = loop.u8();
    const uint8_t length = loop.u8();
    const bool fits = loop.canRead(length);
    SectionReader body = loop.sub(length);
    addHead(index, tag, length, lines);
    addBodyDump(body.unread(), lines);
    const DescriptorKind& kind = DescriptorKindOf(tag);
    lines.push_back("\tDescriptor Name \t\t" + kind.name);
    if (!fits) {
        lines.emplace_back(kLengthPastLoop);
        return false;
    }
    if (kind.decode) {
        kind.decode(body, lines);
        if (body.error())
            lines.emplace_back(kBodyTooShort);
    }
    return true;
}

void DecodeDescriptorLoop(std::span<const uint8_t> loop, ReportLineList& lines)
{
    if (loop.size() < 2) {
        lines.emplace_back(kNoDescriptor);
        return;
    }
    SectionReader r(loop);
    for (int index = 1; r.remaining() > 1; ++index) {
        if (!DecodeDescriptor(r, index, lines))
            break;
    }
    lines.emplace_back(kLoopEnd);
}

void DecodeDescriptors(const MemStream& source, int64_t length, ReportLineList& lines)
{
    const int64_t n = std::max<int64_t>(0, std::min(length, source.size()));
    DecodeDescriptorLoop(std::span(source.data(), static_cast<size_t>(n)), lines);
}

bool DecodeDescriptor(const MemStream& source, int64_t& pos, int64_t& remaining, ReportLineList& lines, int& index)
{
    const int64_t from = std::clamp<int64_t>(pos, 0, source.size());
    const int64_t n = std::clamp<int64_t>(remaining, 0, source.size() - from);
    SectionReader r(source.data() + from, static_cast<size_t>(n));
    const bool whole = DecodeDescriptor(r, index, lines);
    pos += static_cast<int64_t>(r.position());
    remaining -= static_cast<int64_t>(r.position());
    return whole;
}
