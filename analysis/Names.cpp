/*
 * Maps DVB service_type and MPEG-2 stream_type values to display names and picture indices.
 * Service types below the table size are looked up directly by value; the others fall back to
 * "User Defined" or "Reserved" with a shared picture. Stream types 0x00..0x14 come from a fixed
 * table, and the rest are matched against value ranges and named by "h", their hex value and a
 * description. The Text forms drop the picture, and RunningStatusText names a 3-bit status.
 */
#include "Names.h"

#include <array>

#include "device/Routines.h"

namespace {

struct NamedType {
    const char* name;
    int picture;
};

// Service types up to the last one the DVB service information defines; the
// reserved ones among them read "Reserved".
constexpr int kOtherServicePicture = 17;
// Indexed directly by service_type, so entry n must stay the name of value n; a new type goes at
// the end, and the array size grows with it.
constexpr std::array<NamedType, 0x21> kServiceTypes{{
    {"Unknown", 17},
    {"Digital Television Service", 9},
    {"Digital Radio Sound Service", 10},
    {"Teletext Service", 14},
    {"NVOD Reference Service", 12},
    {"NVOD Time-shifted Service", 12},
    {"Mosaic Service", 12},
    {"PAL Coded Signal", 9},
    {"SECAM Coded Signal", 9},
    {"D/D2-MAC", 9},
    {"FM Radio", 10},
    {"NTSC Coded Signal", 9},
    {"Data Broadcast Service", 11},
    {"Reserved for CI Usage", 17},
    {"RCS Map", 17},
    {"RCS FLS", 17},
    {"DVB MHP Service", 17},
    {"MPEG-2 HD Digital Television Service", kOtherServicePicture},
    {"Reserved", kOtherServicePicture},
    {"Reserved", kOtherServicePicture},
    {"Reserved", kOtherServicePicture},
    {"Reserved", kOtherServicePicture},
    {"H.264/AVC SD Digital Television Service", kOtherServicePicture},
    {"H.264/AVC SD NVOD Time-shifted Service", kOtherServicePicture},
    {"H.264/AVC SD NVOD Reference Service", kOtherServicePicture},
    {"H.264/AVC HD Digital Television Service", kOtherServicePicture},
    {"H.264/AVC HD NVOD Time-shifted Service", kOtherServicePicture},
    {"H.264/AVC HD NVOD Reference Service", kOtherServicePicture},
    {"H.264/AVC Frame Compatible Plano-stereoscopic HD Digital Television Service", kOtherServicePicture},
    {"H.264/AVC Frame Compatible Plano-stereoscopic HD NVOD Time-shifted Service", kOtherServicePicture},
    {"H.264/AVC Frame Compatible Plano-stereoscopic HD NVOD Reference Service", kOtherServicePicture},
    {"HEVC Digital Television Service", kOtherServicePicture},
    {"HEVC UHD Digital Television Service with HDR and/or a Frame Rate of 100 Hz, 120 000/1 001 Hz, or 120 Hz, "
     "or any Combination of HDR and these Frame Rates",
     kOtherServicePicture},
}};

// Stream types 0x00..0x14 have fixed names (two blanks after the digits).
constexpr std::array<NamedType, 0x15> kFixedStreamTypes{{
    {"h00  ITU-T/ISO/IEC Reserved", 16},
    {"h01  ISO/IEC 11172 Video Stream", 12},
    {"h02  ITU-T Rec. H.262 Video Stream", 12},
    {"h03  ISO/IEC 11172 Audio Stream ", 13},
    {"h04  ISO/IEC 13818-3 Audio Stream ", 13},
    {"h05  ITU-T Rec. H.222.0 Private Sections", 32},
    {"h06  ITU-T Rec. H.222.0 Private Data", 49},
    {"h07  ISO/IEC 13522 MHEG", 33},
    {"h08  ITU-T Rec. H.222.0", 33},
    {"h09  ITU-T Rec. H.222.1", 33},
    {"h0A  ISO/IEC 13818-6 type A", 33},
    {"h0B  ISO/IEC 13818-6 type B", 33},
    {"h0C  ISO/IEC 13818-6 type C", 33},
    {"h0D  ISO/IEC 13818-6 type D", 33},
    {"h0E  ISO/IEC 13818-1 auxiliary", 33},
    {"h0F  ISO/IEC 13818-7 Audio + ADTS", 13},
    {"h10  ISO/IEC 14496-2 Visual", 12},
    {"h11  ISO/IEC 14496-3 Audio + LATM", 13},
    {"h12  ISO/IEC 14496-1 SL packetized or FlexMux", 12},
    {"h13  ISO/IEC 14496-1 SL packetized or FlexMux", 12},
    {"h14  ISO/IEC 13818-6 Synchronized Download Protocol", 11},
}};

// The other stream types by range: a description behind "h" and the two hex digits.
struct StreamTypeRange {
    int first, last;
    const char* description;
    int picture;
};

// The ranges run without a gap from 0x15 to 0xFE and are scanned in order; the first match wins.
constexpr std::array<StreamTypeRange, 7> kStreamTypeRanges{{
    {0x15, 0x19, " Metadata", 33},
    {0x1A, 0x1A, " IPMP stream", 33},
    {0x1B, 0x1B, " AVC video stream H.264", 12},
    {0x1C, 0x7E, " ITU-T Rec. H.222.0 Reserved", 33},
    {0x7F, 0x7F, " IPMP stream", 33},
    {0x80, 0xFD, " User Private", 32},
    {0xFE, 0xFE, " Separated PCR", 28},
}};

// Reached only for 0xFF, the one value no range covers.
constexpr NamedType kLastStreamType{" User Private", 32};

} // namespace

void ServiceTypeName(int serviceType, int& imageIndex, std::string& name)
{
    // Negative values fail the first test and fall through to "Reserved".
    if (serviceType >= 0 && serviceType < static_cast<int>(kServiceTypes.size())) {
        name = kServiceTypes[static_cast<size_t>(serviceType)].name;
        imageIndex = kServiceTypes[static_cast<size_t>(serviceType)].picture;
        return;
    }
    // Every type outside the table shares one picture. Example: 0x21 and 0x7F read "Reserved",
    // 0x80 and 0xFE "User Defined", and 0xFF "Reserved".
    imageIndex = kOtherServicePicture;
    // 0x80..0xFE are the broadcaster's to define; the rest the standard keeps for itself.
    const bool userDefined = serviceType >= 0x80 && serviceType <= 0xFE;
    name = userDefined ? "User Defined" : "Reserved";
}

void StreamTypeName(uint8_t streamType, int& imageIndex, std::string& name)
{
    // Values 0x00..0x14 take the table name as it stands, hex digits included.
    if (streamType < kFixedStreamTypes.size()) {
        name = kFixedStreamTypes[streamType].name;
        imageIndex = kFixedStreamTypes[streamType].picture;
        return;
    }
    // Example: 0x24 gives "h24", and the range 0x1C..0x7E adds " ITU-T Rec. H.222.0 Reserved" with
    // picture 33.
    const std::string head = "h" + HexDigits(streamType, 2);
    for (const auto& r : kStreamTypeRanges) {
        if (streamType >= r.first && streamType <= r.last) {
            name = head + r.description;
            imageIndex = r.picture;
            return;
        }
    }
    name = head + kLastStreamType.name;
    imageIndex = kLastStreamType.picture;
}

std::string ServiceTypeText(int serviceType)
{
    // The picture is filled in but dropped; only the name is returned.
    int picture = 0;
    std::string name;
    ServiceTypeName(serviceType, picture, name);
    return name;
}

std::string StreamTypeText(uint8_t streamType)
{
    int picture = 0;
    std::string name;
    StreamTypeName(streamType, picture, name);
    return name;
}

const char* RunningStatusText(int status)
{
    static constexpr const char* kTexts[8] = {"Undefined", "Not running", "Starts in a few seconds", "Pausing",
                                              "Running",   "Service off-air", "Reserved", "Reserved"};
    // The mask keeps the index inside the eight texts, so bits above the third are ignored: 9
    // reads as 1, "Not running".
    return kTexts[status & 7];
}
