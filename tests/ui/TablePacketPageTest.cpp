// The table packet page as the operator uses it: slot buttons choose what the
// grid scrolls over, the grid shows the packets of the capture streams with
// their times, labels and colours, a click selects a PID, and the selection
// is saved as a transport stream file.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "WindowFixture.h"
#include "analysis/PacketGrid.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "widgets/ByteGrid.h"
#include "widgets/Palette.h"

namespace {

struct TablePacketPageTest : WindowTest {
    TablePacketPage* page() { return w->TabSheet13; }
    QString cell(int col, int row) { return page()->DGrid7->cells()->text(row, col); }
    QColor colour(int col, int row) { return page()->DGrid7->cells()->background(row, col); }

    // Packet n of the capture streams: PID, error and start flags, and its stamp in 5 ns ticks.
    void putPacket(int n, int pid, uint8_t b1Flags, int64_t ticks)
    {
        uint8_t p[188] = {0x47, static_cast<uint8_t>(b1Flags | (pid >> 8)), static_cast<uint8_t>(pid), 0x10};
        for (MemStream* s : {&kx().PsiSampleCopy, &kx().PsiSample}) {
            s->seek(int64_t{n} * 188);
            s->write(p, 188);
        }
        kx().PsiArrivalTimes.seek(int64_t{n} * 8);
        kx().PsiArrivalTimes.write(&ticks, 8);
    }
    // The time base of packet n: its stamp, most significant byte first, at byte 4 of its record trailer.
    void putTimeBase(int n, uint64_t ticks)
    {
        uint8_t be[8];
        for (int b = 0; b < 8; ++b)
            be[b] = static_cast<uint8_t>(ticks >> (56 - 8 * b));
        kx().PsiSampleInfo.seek(int64_t{n} * 68 + 4);
        kx().PsiSampleInfo.write(be, 8);
    }
};

} // namespace

TEST_F(TablePacketPageTest, SlotButtonsChooseTheSlotsTheGridScrollsOver)
{
    struct Case {
        const char* button;
        bool extended;
        const char* pmtText;
        int first, count;
    };
    const Case cases[] = {{"ViewPATButton7", true, "", 0, 32},           {"ViewPMTButton7", true, "", 256, 110 * 32},
                          {"ViewPMTButton7", false, "", 256, 120 * 32},  {"ViewSelPMTButton7", false, "0", 127 * 32, 32},
                          {"ViewSelPMTButton7", true, "111", 117 * 32, 32}, {"ViewSelPMTButton7", true, "200", 117 * 32, 32}, {"RNTButton7", true, "", 127 * 32, 32},
                          {"ViewPacketsButton7", true, "", 0, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.pmtText);
        w->setExtendedPsiMode(c.extended);
        if (*c.pmtText)
            page()->Edit14->setText(c.pmtText);
        page()->DgridSBar7->setValue(5);
        page()->findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(page()->selectionFirst, c.first);
        EXPECT_EQ(page()->selectionCount, c.count);
        EXPECT_EQ(page()->DgridSBar7->maximum(), c.count - 22);
        EXPECT_EQ(page()->DgridSBar7->value(), 0);
    }
    EXPECT_EQ(page()->Edit14->text(), " 110"); // the last "Selected PMT" shows the number it used
}

TEST_F(TablePacketPageTest, ExtendedModeIsOneStateOnBothPages)
{
    TableSectionPage* section = w->TabSheet14;
    auto expectMode = [&](bool on) {
        EXPECT_EQ(page()->ExPSI1_CheckBox8->isChecked(), on);
        EXPECT_EQ(section->ExPSI2_CheckBox8->isChecked(), on);
        EXPECT_EQ(page()->Panel12->isHidden(), !on);
        EXPECT_EQ(section->Panel24->isHidden(), !on);
        EXPECT_EQ(kx().ExtendedPsiMode, on);
    };
    expectMode(true);
    page()->ExPSI1_CheckBox8->click();
    expectMode(false);
    section->ExPSI2_CheckBox8->click();
    expectMode(true);
}

TEST_F(TablePacketPageTest, GridShowsThePacketsTimesLabelsAndColoursOfTheSlot)
{
    kx().Channel = 1;
    kx().PsiConfTable[0][8] = 0x71000001; // PMT 1 on PID 0x1100
    kx().PsiSampleCopy.setSize(4096 * 188);
    kx().PsiArrivalTimes.setSize(4096 * 8);
    putPacket(0, 0x0000, 0x40, 0);
    putPacket(1, 0x1100, 0x40, 200000 * 1234 + 1);
    putPacket(2, 0x0000, 0x80, -7);
    putTimeBase(0, 200000 * int64_t{90000000}); // one day and one hour after day 0
    putTimeBase(32, 200000 * int64_t{86400000 * 2 + 1000});
    w->selectPage(0x20006);
    page()->ViewCATButton7->click();
    EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), "Time Base (Time = 0 ms): 1900-01-01  00:00:01");
    page()->ViewPATButton7->click();
    EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), "Time Base (Time = 0 ms): 1899-12-31  01:00:00");

    EXPECT_EQ(cell(3, 2), "  51");
    EXPECT_EQ(cell(1, 2).trimmed(), "1 234");
    EXPECT_EQ(cell(190, 2).trimmed(), "1 234 000 005");
    EXPECT_EQ(cell(1, 3), "Error!");
    EXPECT_EQ(cell(190, 3).trimmed(), "0");

    page()->SpeedButton12->click(); // Dec
    page()->SpeedButton15->click(); // Table
    EXPECT_EQ(cell(3, 1), " 64");
    EXPECT_EQ(cell(1, 1), " PAT");
    EXPECT_EQ(cell(1, 2), " PMT 1");
    EXPECT_EQ(cell(1, 4), " ");
    EXPECT_EQ(colour(2, 2), tColor(packetgrid::kSectionColour));
    EXPECT_EQ(colour(20, 2), tColor(0xFDDFE0));
    // No PID is selected yet: the PAT, an error and an empty record keep their colours.
    for (const auto& [row, expected] : {std::pair{1, 0x39FD79u}, {3, packetgrid::kErrorColour}, {4, packetgrid::kGridColour}})
        EXPECT_EQ(colour(20, row), tColor(expected)) << row;

    // A click on a row selects its PID, which the table view marks.
    page()->DGrid7->resize(800, 500);
    const QModelIndex at = page()->DGrid7->model()->index(2, 5);
    QTest::mouseClick(page()->DGrid7->viewport(), Qt::LeftButton, {}, page()->DGrid7->visualRect(at).center());
    EXPECT_EQ(page()->Panel74->text(), "Selected PID:  4352");
    EXPECT_EQ(colour(20, 2), tColor(packetgrid::kSelectedPidColour));
}

TEST_F(TablePacketPageTest, PmtLabelsFollowTheInputTheCaptureWasReadFor)
{
    // PID 0x1100 is PMT 1 in the words of input 3 and PMT 2 in those of input 7.
    kx().PsiConfTable[2][8] = 0x71000001;
    kx().PsiConfTable[6][9] = 0x71000002;
    kx().PsiSampleCopy.setSize(4096 * 188);
    putPacket(0, 0x1100, 0x40, 0);
    struct Case {
        const char* name;
        int captured, chosen;
        const char* label;
    };
    const Case cases[] = {
        {"input 3's capture, input 7 chosen", 3, 7, " PMT 1"},
        {"input 7's capture, input 3 chosen", 7, 3, " PMT 2"},
        {"no capture held: the chosen input", 0, 7, " PMT 2"},
    };
    page()->SpeedButton15->click(); // Table
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx().PsiCaptureInput = c.captured;
        kx().Channel = c.chosen;
        page()->ViewPATButton7->click();
        EXPECT_EQ(cell(1, 1).toStdString(), c.label);
    }
}

TEST_F(TablePacketPageTest, TimeBaseShowsNoDateWithoutAStamp)
{
    w->selectPage(0x20006);
    struct Case {
        const char* name;
        QPushButton* button;
        int firstPacket;
        uint64_t ticks; // 0: the record's stamp is left as it is
        const char* status;
    };
    const Case cases[] = {
        {"no capture yet", page()->ViewPATButton7, 0, 0, "Time Base: unknown"},
        {"one tick after day 0", page()->ViewCATButton7, 32, 1, "Time Base (Time = 0 ms): 1899-12-30  00:00:00"},
        {"empty first record of the slot", page()->ViewNITButton7, 64, 0, "Time Base: unknown"},
    };
    // The records around the NIT's first one hold stamps; its own is empty.
    putTimeBase(63, 200000 * int64_t{1000});
    putTimeBase(65, 200000 * int64_t{1000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ticks)
            putTimeBase(c.firstPacket, c.ticks);
        c.button->click();
        EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), c.status);
    }
}

TEST_F(TablePacketPageTest, RowsPastTheStreamStayEmpty)
{
    // Only 10 packets were unpacked: the rest of the slot is not read.
    kx().PsiSampleCopy.setSize(10 * 188);
    for (int n = 0; n < 10; ++n)
        putPacket(n, 0x11, 0, 0);
    page()->ViewPATButton7->click();
    for (int col : {0, 2, 190})
        EXPECT_EQ(cell(col, 11), "") << col;
    EXPECT_EQ(page()->SlotRowColours[10], packetgrid::kGridColour);
}

TEST_F(TablePacketPageTest, SelectionIsSavedAsATransportStreamFile)
{
    testutil::TempDir dir;
    putPacket(63, 0x01, 0x00, 0);
    page()->ViewCATButton7->click();
    const std::string file = dir.file("cat.ts");
    dialogs->files = {file, dir.file("no/such/folder/cat.ts")};
    w->selectPage(0x20006);
    w->menuEntry("Save TS Sample as ... (*.ts)")->trigger();
    EXPECT_EQ(testutil::readFile(file).substr(31 * 188, 3), std::string("\x47\x00\x01", 3));
    EXPECT_EQ(w->FormRd->ComLab->text(),
              QString::fromStdString("Selected TS Sample saved as   " + file + "     Sample Size 6016 byte"));
    w->menuEntry("Save TS Sample as ... (*.ts)")->trigger();
    EXPECT_EQ(w->FormRd->ComLab->text(), QString::fromStdString("Cannot write   " + dir.file("no/such/folder/cat.ts")));
}
