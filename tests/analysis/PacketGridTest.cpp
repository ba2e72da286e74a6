// The packet grid's decisions for one packet: the text of a byte, the row's
// colour and label by its PID, and the background of each byte cell, over
// packets built by hand from the MPEG-2 header layout.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "analysis/PacketGrid.h"

using namespace packetgrid;

namespace {

using Packet = std::array<uint8_t, 188>;

// A packet with header bytes b1 (TEI, PUSI, PID high bits), PID low byte and b3 (AFC, CC).
Packet packet(uint8_t b1, uint8_t pidLow, uint8_t b3)
{
    Packet p{};
    p.fill(0xFF);
    p[0] = 0x47;
    p[1] = b1;
    p[2] = pidLow;
    p[3] = b3;
    return p;
}

// PID 0x0100, unit start, adaptation field of 7 bytes with a PCR, then pointer 0 and a section.
Packet withAdaptationField()
{
    Packet p = packet(0x41, 0x00, 0x30);
    p[4] = 7;
    p[5] = 0x10;
    p[12] = 0; // pointer field
    p[13] = 0x02;
    return p;
}

// SDT/BAT PID, unit start, no adaptation field, pointer 100: the section starts at byte 105.
Packet withPointerInTheMiddle()
{
    Packet p = packet(0x40, 0x11, 0x10);
    p[4] = 100;
    p[105] = 0x42;
    return p;
}

// PAT PID with the transport error indicator and the start flag.
Packet withTransportError() { return packet(0xC0, 0x00, 0x10); }

constexpr uint32_t kPmt2Colour = 0xA2F9D1; // PMT 2: (2 + 1) mod 4 = 3
constexpr uint32_t kSdtColour = 0xDAE3B9;

} // namespace

TEST(PacketGrid, CellColoursFollowTheViewAndWhereThePacketHasItsFields)
{
    std::array<uint32_t, 128> words{};
    words[9] = 0x01000000; // slot 10 carries PID 0x0100: PMT 2
    RowRules rules;
    rules.captureWords = &words;
    const Packet af = withAdaptationField(), mid = withPointerInTheMiddle(), err = withTransportError();
    struct Case {
        const char* name;
        const Packet* p;
        View view;
        int col;
        uint32_t colour;
    };
    const Case cases[] = {
        // Adaptation field with PCR: the pointer sits at byte 12 (column 14).
        {"af pid view", &af, PidView, 2, kPmt2Colour},
        {"af section: adaptation field length", &af, SectionView, 6, kGridColour},
        {"af section: pointer", &af, SectionView, 14, kSectionColour},
        {"af section: last head byte", &af, SectionView, 22, kSectionColour},
        {"af section: behind the head", &af, SectionView, 23, kGridColour},
        {"af table: PCR byte", &af, TableView, 9, kSectionColour},
        {"af table: behind the head", &af, TableView, 23, kPmt2Colour},
        {"af header: last header byte", &af, HeaderView, 5, kHeaderColour},
        {"af header: first byte behind", &af, HeaderView, 6, kPmt2Colour},
        {"af time view", &af, TimeView, 14, kGridColour},
        // Pointer 100: pointer at column 6, section head at columns 107..114.
        {"mid section: pointer", &mid, SectionView, 6, kSectionColour},
        {"mid section: previous section's tail", &mid, SectionView, 7, kGridColour},
        {"mid section: before the head", &mid, SectionView, 106, kGridColour},
        {"mid section: first head byte", &mid, SectionView, 107, kSectionColour},
        {"mid section: last head byte", &mid, SectionView, 114, kSectionColour},
        {"mid section: behind the head", &mid, SectionView, 115, kGridColour},
        {"mid table: header", &mid, TableView, 2, kSectionColour},
        {"mid table: previous section's tail", &mid, TableView, 14, kSdtColour},
        {"mid section: arrival time column", &mid, SectionView, 190, kGridColour},
        // Transport error: red in every colouring, and no start flag left.
        {"error pid view", &err, PidView, 40, kErrorColour},
        {"error section: no start", &err, SectionView, 6, kGridColour},
        {"error table: no start", &err, TableView, 2, kErrorColour},
        {"error header", &err, HeaderView, 3, kHeaderColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t format = formatWord(Hexa, c.view);
        const RowMark mark = markRow(*c.p, format, rules);
        EXPECT_EQ(cellColour(format, c.col, mark.entry, *c.p), c.colour);
    }
}

TEST(PacketGrid, RowColourLabelAndStartFlagComeFromThePid)
{
    std::array<uint32_t, 128> words{};
    words[7] = 0x00200000;   // slot 8 is no PMT slot: its PID stays unknown
    words[8] = 0x00200000;   // slot 9: PMT 1
    words[127] = 0x1FFE0000; // slot 128: PMT 120
    struct Case {
        const char* name;
        Packet p;
        int selectedPid;
        View view;
        uint32_t entry;
        const char* label;
        bool error;
    };
    Packet noSync = packet(0x40, 0x10, 0x10);
    noSync[0] = 0x00;
    const Case cases[] = {
        {"empty record", packet(0x00, 0x00, 0x00), -1, TimeView, kGridColour, "", false},
        {"PAT", packet(0x40, 0x00, 0x10), -1, TimeView, 0x39FD79 | kUnitStart, " PAT", false},
        {"null packet starts nothing", packet(0x5F, 0xFF, 0x10), -1, TimeView, 0xC4C2BD, " Null", false},
        {"PMT 1", packet(0x00, 0x20, 0x10), -1, TimeView, 0xFDDFE0, " PMT 1", false},
        {"PMT 120", packet(0x1F, 0xFE, 0x10), -1, TimeView, 0xFFCCFF, " PMT 120", false},
        {"unknown PID", packet(0x03, 0x33, 0x10), -1, TimeView, 0xFFCCFF, " PMT 120", false},
        {"no sync: no colour, still a start", noSync, -1, TimeView, kGridColour | kUnitStart, "", false},
        {"error", withTransportError(), -1, TimeView, kErrorColour, " PAT", true},
        {"selected in the PID view", packet(0x00, 0x11, 0x10), 0x11, PidView, kSelectedPidColour, " SDT-BAT", false},
        {"selected in the table view", packet(0x40, 0x11, 0x10), 0x11, TableView, kSelectedPidColour, " SDT-BAT", false},
        {"selected, section view", packet(0x00, 0x11, 0x10), 0x11, SectionView, kSdtColour, " SDT-BAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowRules rules;
        rules.captureWords = &words;
        rules.selectedPid = c.selectedPid;
        const RowMark mark = markRow(c.p, formatWord(Hexa, c.view), rules);
        EXPECT_EQ(mark.entry, c.entry);
        EXPECT_EQ(mark.label, c.label);
        EXPECT_EQ(mark.error, c.error);
    }
    // No packet at all: the default colour and nothing read.
    EXPECT_EQ(markRow({}, formatWord(Hexa, TimeView), {}).entry, kGridColour);
}

TEST(PacketGrid, ByteTextsInEachFormNeverHoldAControlCharacter)
{
    struct Case {
        uint8_t b;
        ByteForm form;
        const char* text;
    };
    const Case cases[] = {
        {0x47, Hexa, "  47"}, {0x0A, Hexa, "  0A"},    {0xFF, Dec, " 255"},        {0x00, Dec, " 0"},
        {0x47, Ascii, "   G"}, {0x00, Ascii, "   ."}, {0x1F, Ascii, "   ."},       {0x7F, Ascii, "   ."},
        {0x9B, Ascii, "   ."}, {0x20, Ascii, "    "}, {0xE9, Ascii, "   \xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(byteText(c.b, formatWord(c.form, TimeView)), c.text) << int(c.b);
}

TEST(PacketGrid, SelectedPmtNumberIsKeptInsideTheCapturedPmts)
{
    struct Case {
        const char* text;
        bool extended;
        int n;
    };
    const Case cases[] = {{" 1", true, 1},     {"0", false, 120},   {"0", true, 110},    {"200", false, 120},
                          {"200", true, 110},  {"115", false, 115}, {"115", true, 110},  {"PMT 7", true, 7},
                          {"", false, 120},    {"120", false, 120}};
    for (const Case& c : cases)
        EXPECT_EQ(selectedPmtNumber(c.text, c.extended), c.n) << c.text << " " << c.extended;
}
