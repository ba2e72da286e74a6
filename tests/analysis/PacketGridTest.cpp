// The packet grid's decisions for one packet: the text of a byte, the row's
// colour and label by its PID, and the background of each byte cell, over
// packets built by hand from the MPEG-2 header layout.
#include <gtest/gtest.h>

#include <array>

#include "analysis/PacketGrid.h"

using namespace packetgrid;

namespace {

using Packet = std::array<uint8_t, 188>;

// A packet with header bytes b1 (TEI, PUSI, PID high bits), PID low byte and
// b3 (AFC, CC), byte 4 (pointer or adaptation field length) and byte 5.
Packet packet(uint8_t b1, uint8_t pidLow, uint8_t b3, uint8_t b4 = 0, uint8_t b5 = 0xFF)
{
    Packet p{};
    p = {0x47, b1, pidLow, b3, b4, b5};
    std::fill(p.begin() + 6, p.end(), uint8_t{0xFF});
    return p;
}

constexpr uint32_t kPmt2Colour = 0xA2F9D1; // PMT 2: (2 + 1) mod 4 = 3
constexpr uint32_t kSdtColour = 0xDAE3B9;

} // namespace

TEST(PacketGrid, CellColoursFollowTheViewAndWhereThePacketHasItsFields)
{
    std::array<uint32_t, 128> words{};
    words[9] = 0x01000000; // slot 10 carries PID 0x0100: PMT 2
    RowRules rules;
    rules.captureWords = &words;
    // PID 0x0100 starting a unit behind a 7-byte adaptation field with a PCR:
    // the pointer sits at byte 12 (column 14), the section head at columns 15..22.
    Packet af = packet(0x41, 0x00, 0x30, 7, 0x10);
    af[12] = 0;
    // SDT/BAT PID, pointer 100: the pointer at column 6, the section head at columns 107..114.
    const Packet mid = packet(0x40, 0x11, 0x10, 100);
    // PAT PID with the transport error indicator and the start flag.
    const Packet err = packet(0xC0, 0x00, 0x10);
    struct Case {
        const char* name;
        const Packet* p;
        View view;
        int col;
        uint32_t colour;
    };
    const Case cases[] = {
        {"af section: adaptation field length", &af, SectionView, 6, kGridColour},
        {"af section: pointer", &af, SectionView, 14, kSectionColour},
        {"af section: behind the head", &af, SectionView, 23, kGridColour},
        {"af table: PCR byte", &af, TableView, 9, kSectionColour},
        {"af table: behind the head", &af, TableView, 23, kPmt2Colour},
        {"af header: last header byte", &af, HeaderView, 5, kHeaderColour},
        {"af header: first byte behind the header", &af, HeaderView, 6, kPmt2Colour},
        {"mid section: pointer", &mid, SectionView, 6, kSectionColour},
        {"mid section: previous section's tail", &mid, SectionView, 7, kGridColour},
        {"mid section: first head byte", &mid, SectionView, 107, kSectionColour},
        {"mid section: behind the head", &mid, SectionView, 115, kGridColour},
        {"mid table: previous section's tail", &mid, TableView, 14, kSdtColour},
        {"error pid view", &err, PidView, 40, kErrorColour},
        {"error table: no start", &err, TableView, 2, kErrorColour},
        {"af table: last byte", &af, TableView, 189, kPmt2Colour},
        {"mid section: right of the packet", &mid, SectionView, 190, kGridColour},
    };
    for (const Case& c : cases) {
        const uint32_t format = formatWord(Hexa, c.view);
        EXPECT_EQ(cellColour(format, c.col, markRow(*c.p, format, rules).entry, *c.p), c.colour) << c.name;
    }
}

TEST(PacketGrid, RowColourLabelAndStartFlagComeFromThePid)
{
    std::array<uint32_t, 128> words{};
    words[7] = 0x00200000;   // slot 8 is no PMT slot: its PID stays unknown
    words[8] = 0x00200000;   // slot 9: PMT 1
    Packet noSync = packet(0x40, 0x10, 0x10);
    noSync[0] = 0x00;
    struct Case {
        const char* name;
        Packet p;
        int selectedPid;
        View view;
        uint32_t entry;
        const char* label;
    };
    const Case cases[] = {
        {"empty record", packet(0x00, 0x00, 0x00), -1, TimeView, kGridColour, ""},
        {"PAT", packet(0x40, 0x00, 0x10), -1, TimeView, 0x39FD79 | kUnitStart, " PAT"},
        {"null packet starts nothing", packet(0x5F, 0xFF, 0x10), -1, TimeView, 0xC4C2BD, " Null"},
        {"PMT 1", packet(0x00, 0x20, 0x10), -1, TimeView, 0xFDDFE0, " PMT 1"},
        {"unknown PID", packet(0x03, 0x33, 0x10), -1, TimeView, 0xFFCCFF, " PMT 120"},
        {"no sync: no colour, still a start", noSync, -1, TimeView, kGridColour | kUnitStart, ""},
        {"error", packet(0xC0, 0x00, 0x10), -1, TimeView, kErrorColour, " PAT"},
        {"selected in the table view", packet(0x40, 0x11, 0x10), 0x11, TableView, kSelectedPidColour, " SDT-BAT"},
        {"selected, section view", packet(0x00, 0x11, 0x10), 0x11, SectionView, kSdtColour, " SDT-BAT"},
    };
    for (const Case& c : cases) {
        RowRules rules;
        rules.captureWords = &words;
        rules.selectedPid = c.selectedPid;
        const RowMark mark = markRow(c.p, formatWord(Hexa, c.view), rules);
        EXPECT_EQ(mark.entry, c.entry) << c.name;
        EXPECT_EQ(mark.label, c.label) << c.name;
        EXPECT_EQ(mark.error, c.entry == kErrorColour) << c.name;
    }
    EXPECT_EQ(markRow({}, formatWord(Hexa, TimeView), {}).entry, kGridColour); // no packet: nothing read
}

TEST(PacketGrid, ByteTextsInEachFormNeverHoldAControlCharacter)
{
    const std::tuple<uint8_t, ByteForm, const char*> cases[] = {
        {0x0A, Hexa, "  0A"},  {0xFF, Dec, " 255"},   {0x47, Ascii, "   G"}, {0x00, Ascii, "   ."},
        {0x7F, Ascii, "   ."}, {0x9B, Ascii, "   ."}, {0x20, Ascii, "    "}, {0xE9, Ascii, "   \xC3\xA9"},
    };
    for (const auto& [b, form, text] : cases)
        EXPECT_EQ(byteText(b, formatWord(form, TimeView)), text) << int(b);
}
