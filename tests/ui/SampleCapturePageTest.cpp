// The sample capture page as the operator uses it: the values typed into the
// edits are taken on Enter and shown back, the scroll bar reaches the last
// packet of the sample or of its file, whichever is longer, and the grid shows
// the bytes in the form chosen last.
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "WindowFixture.h"
#include "analysis/SampleCapturePage.h"
#include "widgets/ByteGrid.h"

TEST_F(WindowTest, SampleEditsTakeTheTypedValuesAndTheScrollBarReachesTheLastPacket)
{
    testutil::TempDir dir;
    std::filesystem::create_directory(dir.path() / "TSsample");
    kx().ProgramDir = dir.path().string();
    SampleCapturePage* page = w->TabSheet9;
    page->setRGroup9ItemIndex(0);
    struct Case {
        const char *name, *size, *pid;
        int filePackets; // of collector 1's sample file; 0: no file
        const char *sizeShown, *pidShown;
        int max;
    };
    const Case cases[] = {
        {"100 packets", "100", "101", 0, " 100 Packets", " 101  h0065", 78},
        {"23 becomes 24, the fewest that scroll", "23", "8000", 0, " 24 Packets", " 8000  h1F40", 2},
        {"20 packets do not scroll", "20", "9000", 0, " 20 Packets", " 8191  h1FFF", 1},
        {"a file longer than the sample", "4", "All", 50, " 4 Packets", "  All PIDs", 28},
        {"a file shorter than the sample", "100", "0", 30, " 100 Packets", " 0  h0000", 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.file("TSsample/Sample1.ts"));
        if (c.filePackets)
            testutil::writeFile(dir.file("TSsample/Sample1.ts"), std::string(c.filePackets * 188, '\x47'));
        page->Edit13->setText(c.size);
        page->Edit16->setText(c.pid);
        QTest::keyClick(page->Edit16, Qt::Key_Return);
        EXPECT_EQ(page->Edit13->text().toStdString(), c.sizeShown);
        EXPECT_EQ(page->Edit16->text().toStdString(), c.pidShown);
        EXPECT_EQ(page->ESScrollBar9->maximum(), c.max);
    }
}

TEST_F(WindowTest, SampleGridShowsTheBytesInTheFormChosenLast)
{
    testutil::TempDir dir;
    std::filesystem::create_directory(dir.path() / "TSsample");
    kx().ProgramDir = dir.path().string();
    // 30 packets of sync byte, 'A' (0x41), then 0xE9.
    std::string packet(188, '\xE9');
    packet[0] = '\x47';
    packet[1] = 'A';
    std::string file;
    for (int i = 0; i < 30; ++i)
        file += packet;
    testutil::writeFile(dir.file("TSsample/Sample1.ts"), file);
    SampleCapturePage* page = w->TabSheet9;
    page->setRGroup9ItemIndex(0);
    page->RGroup9Click();
    struct Case {
        const char* name;
        QToolButton* form;
        const char *a, *e9; // the cells of bytes 1 and 2 of the first packet
    } cases[] = {
        {"hexa", page->SpeedButton1, "  41", "  E9"},
        {"dec", page->SpeedButton3, " 65", " 233"},
        {"ascii", page->SpeedButton2, "   A", "   \xC3\xA9"},
        {"hexa again", page->SpeedButton1, "  41", "  E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.form->click();
        EXPECT_EQ(page->EGrid->cells()->text(1, 3).toStdString(), c.a);
        EXPECT_EQ(page->EGrid->cells()->text(1, 4).toStdString(), c.e9);
    }
}
