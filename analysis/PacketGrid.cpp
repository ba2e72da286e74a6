#include "PacketGrid.h"

#include <algorithm>
#include <vector>

#include "device/Routines.h"

namespace packetgrid {
namespace {

struct PidColour {
    int pid;
    const char* label;
    uint32_t colour;
};

// The PIDs the DVB and MPEG standards fix for their tables, and the null packets.
constexpr PidColour kFixedPids[] = {
    {0x0000, " PAT", 0x39FD79},     {0x0001, " CAT", 0xFFAEC9},  {0x0002, " TSD", 0x98DEFC},
    {0x0010, " NIT", 0xF1D8B1},     {0x0011, " SDT-BAT", 0xDAE3B9}, {0x0012, " EIT Act", 0x00FFFF},
    {0x0013, " RST", 0xFFAEC9},     {0x0014, " TDT-TOT", 0xA5EFD1}, {0x0015, " MIB", 0xB7B3D9},
    {0x001C, " IBS", 0xF0C040},     {0x001D, " Meas", 0xEEBFEE}, {0x001E, " DIT", 0xB5B7FB},
    {0x001F, " SIT", 0xACABA4},     {0x1FFF, " Null", 0xC4C2BD},
};
// PMT n is coloured by (n + 1) mod 4.
constexpr uint32_t kPmtColours[4] = {0x8ACBFF, 0xFFCCFF, 0xFDDFE0, 0xA2F9D1};

constexpr int kFirstPmtWord = 8; // capture slot 9, 1-based
constexpr int kNoPmt = 120;

int pidOf(std::span<const uint8_t> p) { return (p[1] & 0x1F) << 8 | p[2]; }

// Byte positions in a packet that starts a payload unit: where the payload
// (the pointer field) begins, and where the section the pointer points to begins.
struct StartPositions {
    int headerEnd = 4; // behind the TS header and any adaptation field
    int payload = kBytesPerRow; // the pointer field; kBytesPerRow: no payload
    int section = kBytesPerRow;
};

StartPositions startPositions(std::span<const uint8_t> p)
{
    StartPositions at;
    if (p.size() < static_cast<size_t>(kBytesPerRow))
        return at;
    const int control = (p[3] >> 4) & 0x3;
    if (control & 0x2)
        at.headerEnd = std::min(5 + p[4], kBytesPerRow);
    if ((control & 0x1) && at.headerEnd < kBytesPerRow) {
        at.payload = at.headerEnd;
        at.section = at.payload + 1 + p[static_cast<size_t>(at.payload)];
    }
    return at;
}

// The colour of a row's cells where no field of the packet is marked.
uint32_t plainColour(Colouring mode, uint32_t entry)
{
    const bool rowColoured = mode == Colouring::Pid || mode == Colouring::Header || mode == Colouring::Table;
    return rowColoured ? entry & kColourBits : kGridColour;
}

} // namespace

std::string byteText(uint8_t b, uint32_t format)
{
    switch (byteForm(format)) {
    case Ascii: {
        const bool control = b < 0x20 || (b >= 0x7F && b < 0xA0);
        // Latin-1 text: the byte is the character; as UTF-8 it takes one or two bytes.
        std::string text = "   ";
        if (control)
            text += '.';
        else if (b < 0x80)
            text += static_cast<char>(b);
        else {
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
        return text;
    }
    case Dec: return " " + std::to_string(b);
    default: {
        // Thousands of cells a screen: the two digits without formatting.
        constexpr char kHex[] = "0123456789ABCDEF";
        return {' ', ' ', kHex[b >> 4], kHex[b & 0xF]};
    }
    }
}

int pmtNumberOf(int pid, const std::array<uint32_t, 128>& captureWords)
{
    for (int w = kFirstPmtWord; w < static_cast<int>(captureWords.size()); ++w)
        if (static_cast<int>((captureWords[static_cast<size_t>(w)] >> 16) & 0x1FFF) == pid)
            return w + 1 - kFirstPmtWord;
    return kNoPmt;
}

RowMark markRow(std::span<const uint8_t> packet, uint32_t format, const RowRules& rules)
{
    RowMark mark;
    mark.entry = rules.defaultColour;
    if (packet.size() < 4)
        return mark;
    const int pid = pidOf(packet);
    if (packet[0] == 0x47) {
        const auto fixed = std::find_if(std::begin(kFixedPids), std::end(kFixedPids),
                                        [pid](const PidColour& c) { return c.pid == pid; });
        if (fixed != std::end(kFixedPids)) {
            // An empty record of the capture reads as PID 0 with all header bits clear.
            if (pid != 0 || packet[3] != 0) {
                mark.entry = fixed->colour;
                mark.label = fixed->label;
            }
        } else if (rules.captureWords) {
            const int n = pmtNumberOf(pid, *rules.captureWords);
            mark.entry = kPmtColours[(n + 1) % 4];
            mark.label = " PMT " + std::to_string(n);
        }
    }
    if (rules.marksStartAndError) {
        if ((packet[1] & 0x40) != 0 && pid < 0x1FFF)
            mark.entry |= kUnitStart;
        if ((packet[1] & 0x80) != 0) {
            mark.entry = kErrorColour;
            mark.error = true;
        }
    }
    if (marksSelectedPid(format) && pid == rules.selectedPid)
        mark.entry = rules.selectedColour;
    return mark;
}

void cellColours(uint32_t format, uint32_t entry, std::span<const uint8_t> packet, std::span<uint32_t> cells)
{
    const Colouring mode = colouring(format);
    const bool table = mode == Colouring::Table;
    std::fill(cells.begin(), cells.end(), plainColour(mode, entry));
    // Cells [from, to) of the packet's bytes take `colour`.
    const auto mark = [cells](int from, int to, uint32_t colour) {
        const int end = std::min({to, kBytesPerRow, static_cast<int>(cells.size())});
        for (int at = std::max(from, 0); at < end; ++at)
            cells[static_cast<size_t>(at)] = colour;
    };
    if (mode == Colouring::Header)
        mark(0, 4, kHeaderColour);
    if ((mode == Colouring::Section || table) && (entry & kUnitStart) != 0) {
        const StartPositions p = startPositions(packet);
        if (table)
            mark(0, p.headerEnd, kSectionColour);
        mark(p.payload, p.payload + 1, kSectionColour);
        mark(p.section, p.section + 8, kSectionColour);
    }
}

uint32_t cellColour(uint32_t format, int col, uint32_t entry, std::span<const uint8_t> packet)
{
    const int at = col - kFirstByteColumn;
    if (at < 0)
        return plainColour(colouring(format), entry);
    std::vector<uint32_t> cells(static_cast<size_t>(at) + 1);
    cellColours(format, entry, packet, cells);
    return cells.back();
}

int selectedPmtNumber(const std::string& text, bool extended)
{
    int n = ExtractNumber(text);
    if (n < 1 || n > kNoPmt)
        n = kNoPmt;
    if (extended && n > 110)
        n = 110;
    return n;
}

} // namespace packetgrid
