// Field decoders of the satellite, cable and terrestrial delivery system descriptors.

#include <array>

#include "analysis/Descriptors.h"
#include "device/Routines.h"

namespace {

// BCD fields are shown by their nibbles, so "01175000" becomes "011,75000".
std::string bcdDigits(uint64_t value, int digits) { return HexDigits(value, digits); }

std::string pick(const auto& texts, size_t i) { return i < texts.size() ? texts[i] : texts.back(); }

constexpr std::array<const char*, 16> kInnerFec{{
    "0000   not defined", "0001   1/2 Conv. Code Rate", "0010   2/3 Conv. Code Rate", "0011   3/4 Conv. Code Rate",
    "0100   5/6 Conv. Code Rate", "0101   7/8 Conv. Code Rate", "0110   8/9 Conv. Code Rate",
    "0111   3/5 Conv. Code Rate", "1000   4/5 Conv. Code Rate", "1001   9/10 Conv. Code Rate", "1010   Reserved",
    "1011   Reserved", "1100   Reserved", "1101   Reserved", "1110   Reserved", "1111   No Conv. Coding",
}};

// Symbol rate (7 BCD digits) and the inner FEC nibble behind it.
void addSymbolRateAndFec(SectionReader& b, ReportLineList& lines)
{
    const uint32_t field = b.u32();
    const std::string digits = bcdDigits(field, 8);
    lines.push_back("\tSymbol Rate    \t\t" + digits.substr(0, 3) + "," + digits.substr(3, 4) + " MS/s");
    lines.push_back(std::string("\tInner FEC Scheme \t\t") + kInnerFec[field & 0x0F]);
}

constexpr std::array<const char*, 4> kPolarization{
    {"00 Linear - Horizontal", "01 Linear - Vertical", "10 Circular - Left", "11 Circular - Right"}};
constexpr std::array<const char*, 4> kS2RollOff{{"00   a = 0,35", "01   a = 0,25", "10   a = 0,2", "11   Reserved"}};
constexpr std::array<const char*, 4> kSatModulation{{"00 Auto", "01 QPSK", "10 8PSK", "11 16QAM"}};

constexpr std::array<const char*, 3> kOuterFec{
    {"0000   Not defined", "0001   No Outher FEC Coding", "0010   RS (204/188)"}};
constexpr std::array<const char*, 6> kCableModulation{
    {"0x00   Not defined", "0x01   16-QAM", "0x02   32-QAM", "0x03   64-QAM", "0x04   128-QAM", "0x05   256-QAM"}};

constexpr std::array<const char*, 5> kBandwidth{{"8 MHz", "7 MHz", "6 MHz", "5 MHz", "Reserved"}};
constexpr std::array<const char*, 4> kConstellation{{"QPSK", "16QAM", "64QAM", "Reserved"}};
constexpr std::array<const char*, 8> kHierarchy{{
    "non - hierarchical, native interleaver", "alpha = 1 native interleaver", "alpha = 2 native interleaver",
    "alpha = 4 native interleaver", "non - hierarchical, in - depth interleaver", "alpha = 1 in - depth interleaver",
    "alpha = 2 in - depth interleaver", "alpha = 4 in - depth interleaver",
}};
constexpr std::array<const char*, 6> kCodeRate{{"1/2", "2/3", "3/4", "5/6", "7/8", "Reserved"}};
constexpr std::array<const char*, 4> kGuardInterval{{"1/32", "1/16", "1/8", "1/4"}};
constexpr std::array<const char*, 4> kTransmissionMode{{"2k", "8k", "4k", "Reserved"}};

} // namespace

void DecodeSatelliteDelivery(SectionReader& b, ReportLineList& lines)
{
    const std::string frequency = bcdDigits(b.u32(), 8);
    lines.push_back("\tFrequency    \t\t" + frequency.substr(0, 3) + "," + frequency.substr(3, 5) + " GHz ");
    const std::string orbit = bcdDigits(b.u16(), 4);
    lines.push_back("\tOrbital Position \t\t" + orbit.substr(0, 3) + "," + orbit.substr(3, 1) + " degress ");
    const uint8_t flags = b.u8();
    lines.push_back((flags & 0x80) ? "\tWest East Flag \t\t1 (Eastern position)"
                                   : "\tWest East Flag \t\t0 (Western position)");
    lines.push_back(std::string("\tPolarization \t\t") + kPolarization[(flags >> 5) & 3]);
    const unsigned rollOff = (flags >> 3) & 3;
    if (flags & 0x04) {
        lines.emplace_back("\tModulation System \t\t1   DVB-S2");
        lines.push_back(std::string("\tRoll Off \t\t\t") + kS2RollOff[rollOff]);
    } else {
        lines.emplace_back("\tModulation System \t\t0   DVB-S");
        lines.push_back("\tRoll Off \t\t\t0x" + HexDigits(rollOff, 1) + (rollOff == 0 ? "   OK" : "   warning"));
    }
    lines.push_back(std::string("\tModulation Type \t\t") + kSatModulation[flags & 3]);
    addSymbolRateAndFec(b, lines);
}

void DecodeCableDelivery(SectionReader& b, ReportLineList& lines)
{
    const std::string frequency = bcdDigits(b.u32(), 8);
    lines.push_back("\tFrequency    \t\t" + frequency.substr(0, 4) + "," + frequency.substr(4, 4) + " MHz ");
    const unsigned outer = b.u16() & 0x0F;
    lines.push_back(outer < kOuterFec.size() ? std::string("\tFEC Outher \t\t") + kOuterFec[outer]
                                             : "\tFEC Outher \t\t" + std::to_string(outer) + " Reserved");
    const uint8_t modulation = b.u8();
    lines.push_back(modulation < kCableModulation.size()
                        ? std::string("\tModulation Scheme \t\t") + kCableModulation[modulation]
                        : "\tModulation Scheme \t\t0x" + HexDigits(modulation, 2) + "   Reserved");
    addSymbolRateAndFec(b, lines);
}

void DecodeTerrestrialDelivery(SectionReader& b, ReportLineList& lines)
{
    // Centre frequency in 10 Hz units; in 64 bits so no frequency overflows.
    const int64_t hz = static_cast<int64_t>(b.u32()) * 10;
    lines.push_back("\tFrequency    \t\t" + FormatThousands(hz) + " Hz");

    const uint8_t first = b.u8();
    lines.push_back("\tBandwith \t\t\t" + pick(kBandwidth, first >> 5));
    lines.push_back((first & 0x10) ? "\tPriority \t\t\t1   HP Stream" : "\tPriority \t\t\t0   LP Stream");
    lines.push_back((first & 0x08) ? "\tTime Slicing Indicator \t1   Time Slicing not used"
                                   : "\tTime Slicing Indicator \t0   ES use Time Slicing");
    lines.push_back((first & 0x04) ? "\tMPE-FEC Indicator    \t1   MPE-FEC not used"
                                   : "\tMPE-FEC Indicator    \t0   ES use MPE-FEC");
    lines.push_back("\tReserved Bits (11)    \t" + DecHex(first & 3, 1));

    const uint8_t second = b.u8();
    lines.push_back("\tConstellation  \t\t" + pick(kConstellation, second >> 6));
    lines.push_back("\tHierarchy Information \t" + pick(kHierarchy, (second >> 3) & 7));
    lines.push_back("\tCode Rate HP Stream \t" + pick(kCodeRate, second & 7));

    const uint8_t third = b.u8();
    lines.push_back("\tCode Rate LP Stream \t" + pick(kCodeRate, third >> 5));
    lines.push_back("\tGuard Interval    \t\t" + pick(kGuardInterval, (third >> 3) & 3));
    lines.push_back("\tTransmission Mode   \t" + pick(kTransmissionMode, (third >> 1) & 3));
    lines.push_back("\tOther Frequency Flag   \t" + std::to_string(third & 1));

    lines.push_back("\tReserved Bits (1 ... 1) \t0x" + HexBytes(b.span(4)));
}
