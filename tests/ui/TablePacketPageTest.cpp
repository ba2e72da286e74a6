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
    void click(QAbstractButton* b) { b->click(); }

    // Packet n of the capture copy: PID, start flag and a stamp of n ms + 5 ns ticks.
    void putPacket(int n, int pid, uint8_t b1Flags, int64_t ticks)
    {
        uint8_t p[188];
        std::fill(std::begin(p), std::end(p), uint8_t{0xFF});
        p[0] = 0x47;
        p[1] = static_cast<uint8_t>(b1Flags | (pid >> 8));
        p[2] = static_cast<uint8_t>(pid);
        p[3] = 0x10;
        p[4] = 0x00;
        for (MemStream* s : {&kx().PsiSampleCopy, &kx().PsiSample}) {
            s->seek(int64_t{n} * 188);
            s->write(p, 188);
        }
        kx().PsiArrivalTimes.seek(int64_t{n} * 8);
        kx().PsiArrivalTimes.write(&ticks, 8);
    }
};

} // namespace

TEST_F(TablePacketPageTest, SlotButtonsChooseTheSlotsTheGridScrollsOver)
{
    struct Case {
        const char* button;
        bool extended;
        const char* pmtText;
        int first;
        int count;
    };
    const Case cases[] = {
        {"ViewPATButton7", true, "", 0, 32},
        {"ViewMIPButton7", true, "", 7 * 32, 32},
        {"ViewPMTButton7", true, "", 8 * 32, 110 * 32},
        {"ViewPMTButton7", false, "", 8 * 32, 120 * 32},
        {"ViewSelPMTButton7", true, " 3", 10 * 32, 32},
        {"ViewSelPMTButton7", false, "0", 127 * 32, 32},
        {"ViewSelPMTButton7", true, "200", 117 * 32, 32},
        {"TSDTButton7", true, "", 118 * 32, 32},
        {"ViewEITotherButton7", true, "", 126 * 32, 32},
        {"RNTButton7", true, "", 127 * 32, 32},
        {"ViewPacketsButton7", true, "", 0, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.pmtText);
        w->setExtendedPsiMode(c.extended);
        if (*c.pmtText)
            page()->Edit14->setText(c.pmtText);
        page()->DgridSBar7->setValue(5);
        auto* b = page()->findChild<QPushButton*>(c.button);
        ASSERT_TRUE(b);
        b->click();
        EXPECT_EQ(page()->selectionFirst, c.first);
        EXPECT_EQ(page()->selectionCount, c.count);
        EXPECT_EQ(page()->DgridSBar7->maximum(), c.count - 22);
        EXPECT_EQ(page()->DgridSBar7->value(), 0);
    }
    EXPECT_EQ(page()->Edit14->text(), " 110");
    EXPECT_EQ(page()->selectedPmt, 110);
}

TEST_F(TablePacketPageTest, ExtendedModeIsOneStateOnBothPages)
{
    TableSectionPage* section = w->TabSheet14;
    w->selectPage(0x20006);
    ASSERT_TRUE(page()->ExPSI1_CheckBox8->isChecked());
    EXPECT_TRUE(section->ExPSI2_CheckBox8->isChecked());
    click(page()->ExPSI1_CheckBox8);
    EXPECT_FALSE(section->ExPSI2_CheckBox8->isChecked());
    EXPECT_TRUE(page()->Panel12->isHidden());
    EXPECT_TRUE(section->Panel24->isHidden());
    EXPECT_FALSE(kx().ExtendedPsiMode);

    w->selectPage(0x30006);
    click(section->ExPSI2_CheckBox8);
    EXPECT_TRUE(page()->ExPSI1_CheckBox8->isChecked());
    EXPECT_FALSE(page()->Panel12->isHidden());
    EXPECT_FALSE(section->Panel24->isHidden());
    EXPECT_TRUE(kx().ExtendedPsiMode);
}

TEST_F(TablePacketPageTest, GridShowsThePacketsTimesLabelsAndColoursOfTheSlot)
{
    kx().Channel = 1;
    kx().PsiConfTable[0][8] = 0x61000001; // PMT 1 on PID 0x0100
    kx().PsiSampleCopy.setSize(4096 * 188);
    kx().PsiArrivalTimes.setSize(4096 * 8);
    putPacket(0, 0x0000, 0x40, 0);
    putPacket(1, 0x0100, 0x40, 200000 * 1234 + 1);
    putPacket(2, 0x0100, 0x80, -7);
    w->selectPage(0x20006);
    click(page()->ViewPATButton7);

    EXPECT_EQ(cell(0, 0), "Packet");
    EXPECT_EQ(cell(1, 0), " Time (ms)");
    EXPECT_EQ(cell(2, 0), "1");
    EXPECT_EQ(cell(189, 0), "188");
    EXPECT_EQ(cell(190, 0), "  Arrival Time (ns)");
    EXPECT_EQ(cell(0, 2), " 2");
    EXPECT_EQ(cell(3, 2), "  41");
    EXPECT_EQ(cell(4, 2), "  00");
    EXPECT_EQ(cell(1, 2).trimmed(), "1 234");
    EXPECT_EQ(cell(190, 2).trimmed(), "1 234 000 005");
    EXPECT_EQ(cell(1, 3), "Error!");
    EXPECT_EQ(cell(190, 3).trimmed(), "0");
    EXPECT_TRUE(w->FormRd->ComLab->text().startsWith("Time Base")) << w->FormRd->ComLab->text().toStdString();

    click(page()->SpeedButton12); // Dec
    click(page()->SpeedButton15); // Table
    EXPECT_EQ(page()->formatTag, packetgrid::formatWord(packetgrid::Dec, packetgrid::TableView));
    EXPECT_EQ(cell(3, 1), " 64");
    EXPECT_EQ(cell(1, 0), " Comment");
    EXPECT_EQ(cell(1, 1), " PAT");
    EXPECT_EQ(cell(1, 2), " PMT 1");
    EXPECT_EQ(cell(1, 3), "Error!");
    EXPECT_EQ(cell(1, 4), " ");
    EXPECT_EQ(colour(2, 2), tColor(packetgrid::kSectionColour));
    EXPECT_EQ(colour(20, 2), tColor(0xFDDFE0));
    EXPECT_EQ(colour(20, 3), tColor(packetgrid::kErrorColour));
    EXPECT_EQ(page()->SlotRowColours[1], 0xFDDFE0u | packetgrid::kUnitStart);

    // A click on a row selects its PID, which the table view marks.
    page()->DGrid7->resize(800, 500);
    const QModelIndex at = page()->DGrid7->model()->index(2, 5);
    QTest::mouseClick(page()->DGrid7->viewport(), Qt::LeftButton, {}, page()->DGrid7->visualRect(at).center());
    EXPECT_EQ(page()->selectedPid, 0x100);
    EXPECT_EQ(page()->Panel74->text(), "Selected PID:  256");
    EXPECT_EQ(colour(20, 2), tColor(packetgrid::kSelectedPidColour));
}

TEST_F(TablePacketPageTest, RowsPastTheStreamStayEmpty)
{
    // Only 10 packets were unpacked: the rest of the slot is not read.
    kx().PsiSampleCopy.setSize(10 * 188);
    kx().PsiArrivalTimes.setSize(10 * 8);
    for (int n = 0; n < 10; ++n)
        putPacket(n, 0x11, 0, 0);
    click(page()->ViewPATButton7);
    EXPECT_EQ(cell(0, 10), " 10");
    EXPECT_EQ(cell(2, 10), "  47");
    EXPECT_EQ(cell(0, 11), "");
    EXPECT_EQ(cell(2, 11), "");
    EXPECT_EQ(cell(190, 11), "");
    EXPECT_EQ(page()->SlotRowColours[10], packetgrid::kGridColour);
    page()->DGrid7SelectCell(5, 11);
    EXPECT_EQ(page()->selectedPid, 0);
}

TEST_F(TablePacketPageTest, SelectionIsSavedAsATransportStreamFile)
{
    testutil::TempDir dir;
    kx().PsiSample.setSize(4096 * 188);
    kx().PsiSampleCopy.setSize(4096 * 188);
    kx().PsiArrivalTimes.setSize(4096 * 8);
    putPacket(31, 0x10, 0x40, 0);
    putPacket(32, 0x01, 0x40, 0);
    putPacket(63, 0x01, 0x00, 0);
    click(page()->ViewCATButton7);
    const std::string file = dir.file("cat.ts");
    dialogs->files = {file, dir.file("no/such/folder/cat.ts")};
    QAction* save = w->menuEntry("Save TS Sample as ... (*.ts)");
    w->selectPage(0x20006);
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    const std::string bytes = testutil::readFile(file);
    ASSERT_EQ(bytes.size(), 6016u);
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(kx().PsiSample.data()) + 32 * 188, 6016));
    EXPECT_EQ(w->FormRd->ComLab->text(),
              QString::fromStdString("Selected TS Sample saved as   " + file + "     Sample Size 6016 byte"));
    ASSERT_EQ(dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Save Selected Transport Stream Sample as ...");
    EXPECT_EQ(dialogs->fileDialogs[0].filter, "TS Files (*.ts)|*.ts|All files (*.*)|*.*");
    EXPECT_EQ(dialogs->fileDialogs[0].startDir, kx().ProgramDir + "/TSsample/");

    save->trigger();
    EXPECT_EQ(w->FormRd->ComLab->text(), QString::fromStdString("Cannot write   " + dir.file("no/such/folder/cat.ts")));
    EXPECT_EQ(page()->selectionFirst, 32);
}
