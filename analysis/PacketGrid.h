#pragma once
// What the packet grids show of a captured packet: the text of each byte in the
// chosen form, the colour and label of a packet's row by the table its PID
// carries, and the background of each byte cell in the chosen view. Pure
// routines, so every grid (the table packet grid, the sample grid) colours alike.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace packetgrid {

constexpr int kRows = 22;            // packet rows shown at a time
constexpr int kBytesPerRow = 188;
constexpr int kFirstByteColumn = 2;  // column c shows byte c - 2 (0-based)

// Colours are device-style values: blue in bits 16..23, red in bits 0..7.
constexpr uint32_t kGridColour = 0xB8EFEF;
constexpr uint32_t kErrorColour = 0x4060FF;
constexpr uint32_t kSelectedPidColour = 0x1C8DFF;
constexpr uint32_t kSectionColour = 0xFFD0FF;
constexpr uint32_t kHeaderColour = 0xD0D0A0;
// A row entry: the colour in bits 0..23, bit 24 when the packet starts a payload unit.
constexpr uint32_t kUnitStart = 1u << 24;
constexpr uint32_t kColourBits = 0xFFFFFF;

// Byte forms (format bits 8..9).
enum ByteForm : uint32_t { Hexa = 0, Ascii = 1, Dec = 2 };
// Views (format bits 16..23): bit 16 time columns, bit 17 row labels, bit 20 the
// selected PID marked; bits 20..22 the colouring mode.
enum View : uint32_t { TimeView = 0x01, PidView = 0x11, TableView = 0x32, SectionView = 0x21, HeaderView = 0x41 };
enum class Colouring { None = 0, Pid = 1, Section = 2, Table = 3, Header = 4 };

constexpr uint32_t formatWord(ByteForm form, View view)
{
    return static_cast<uint32_t>(kBytesPerRow) | (static_cast<uint32_t>(form) << 8) |
           (static_cast<uint32_t>(view) << 16);
}
inline int bytesPerRow(uint32_t format) { return static_cast<int>(format & 0xFF); }
inline ByteForm byteForm(uint32_t format) { return static_cast<ByteForm>((format >> 8) & 0x3); }
inline bool showsTimes(uint32_t format) { return (format & 0x10000) != 0; }
inline bool writesLabels(uint32_t format) { return (format & 0x20000) != 0; }
inline bool marksSelectedPid(uint32_t format) { return (format & 0x100000) != 0; }
inline Colouring colouring(uint32_t format) { return static_cast<Colouring>((format >> 20) & 0x7); }

// The text of one byte cell. The character form shows a control byte as "."
// so that a cell never holds a control character.
std::string byteText(uint8_t b, uint32_t format);

// How a grid decides a row's colour beyond the fixed PIDs.
struct RowRules {
    // The input's capture words (slots 1..128), searched for a PMT's PID; null
    // for a grid without PMT numbers (every other PID then gets no colour).
    const std::array<uint32_t, 128>* captureWords = nullptr;
    bool marksStartAndError = true; // the start flag and the transport error
    uint32_t defaultColour = kGridColour;
    int selectedPid = -1;           // marked when the view marks it
    uint32_t selectedColour = kSelectedPidColour;
};

struct RowMark {
    uint32_t entry = kGridColour; // colour and start flag
    std::string label;            // for the comment column in the table view
    bool error = false;           // transport error: the comment column says "Error!"
};

// The number of the PMT whose capture word (slots 9..128) holds the PID; 120 when none does.
int pmtNumberOf(int pid, const std::array<uint32_t, 128>& captureWords);

// Colour, start flag and label of a packet's row. `packet` holds at least the
// four header bytes; a shorter one (no packet there) keeps the default colour.
RowMark markRow(std::span<const uint8_t> packet, uint32_t format, const RowRules& rules);

// Backgrounds of the byte cells of a row with `entry`, in the colouring mode
// of the format: cells[i] for column kFirstByteColumn + i. The section and
// table views mark the pointer field and the eight section head bytes where
// this packet has them (behind any adaptation field, at the pointer's
// offset); the table view also marks the TS header and adaptation field. The
// packet's fields are found once for the whole row.
void cellColours(uint32_t format, uint32_t entry, std::span<const uint8_t> packet, std::span<uint32_t> cells);

// Background of the one byte cell `col` (>= 2) of such a row.
uint32_t cellColour(uint32_t format, int col, uint32_t entry, std::span<const uint8_t> packet);

// "Selected PMT": the first run of digits of the operator's text; below 1 or
// above 120 it becomes 120, and in extended mode above 110 it becomes 110.
int selectedPmtNumber(const std::string& text, bool extended);

} // namespace packetgrid
