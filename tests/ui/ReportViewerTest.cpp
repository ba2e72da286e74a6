// The developer panel of the start page: its views work in developing mode
// only and never change the streams they show.
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "WindowFixture.h"
#include "widgets/Palette.h"
#include "analysis/PsiConfigPage.h"
#include "ui/StartPage.h"
#include <filesystem>
#include "widgets/ByteGrid.h"

TEST_F(WindowTest, DeveloperViewsNeedDevelopingModeAndLeaveTheStreams)
{
    auto* grid = w->findChild<ByteGrid*>("TSreportStringGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(w->TabSheet7->Panel16->isVisibleTo(w.get()));
    w->Button3Click();
    EXPECT_EQ(grid->cells()->rowCount(), 0) << "nothing is dumped outside developing mode";

    w->enterDevelopingMode();
    EXPECT_TRUE(w->TabSheet7->Panel16->isVisibleTo(w.get()));
    kx().m290.putU32le(0, 77);
    QTest::mouseClick(w->findChild<QPushButton*>("Button7"), Qt::LeftButton);
    EXPECT_EQ(kx().m290.u32le(0), 77u) << "the alarm memory image is not written by its view";
    EXPECT_EQ(grid->cells()->text(1, 1), "00020000");

    testutil::TempDir dir;
    kx().ProgramDir = dir.path().string();
    QTest::mouseClick(w->findChild<QPushButton*>("MintasrpButton"), Qt::LeftButton);
    EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), "Cannot open  " + dir.path().string() + "/Sources/mintaSRP.srp");
    EXPECT_EQ(grid->cells()->text(1, 1), "00020000") << "a failed load dumps nothing";

    // The shipped sample report: two bodies; cut short it is named, not shown.
    const std::string sample = std::string(RQ_SOURCE_DIR) + "/data/Sources/mintaSRP.srp";
    const std::string copy = dir.path().string() + "/Sources/mintaSRP.srp";
    std::filesystem::create_directories(dir.path() / "Sources");
    std::filesystem::copy_file(sample, copy);
    QTest::mouseClick(w->findChild<QPushButton*>("MintasrpButton"), Qt::LeftButton);
    EXPECT_EQ(grid->cells()->text(1, 1), "00033000");
    EXPECT_EQ(grid->cells()->background(204, 1), tColor(0x2060FF)) << "the end of data lies on row 204";
    EXPECT_GT(w->TabSheet12->TreeView1->topLevelItemCount(), 3);
    // Texts wider than their place are there whole: the tree's lines as tool tips, the headings in their columns.
    for (QTreeWidgetItemIterator it(w->TabSheet12->TreeView1); *it; ++it)
        ASSERT_EQ((*it)->toolTip(0), (*it)->text(0));
    EXPECT_GE(grid->columnWidth(247), grid->fontMetrics().horizontalAdvance("246 ->984") +
                                          2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1));

    // A bit flipped in the pointer table of body 1: named, and nothing is dumped or drawn.
    std::string flipped = testutil::readFile(sample);
    flipped[4096 + 20 + 2] ^= 0x10;
    testutil::writeFile(copy, flipped);
    w->Button7Click();
    w->TabSheet12->TreeView1->clear();
    QTest::mouseClick(w->findChild<QPushButton*>("MintasrpButton"), Qt::LeftButton);
    EXPECT_TRUE(w->FormRd->ComLab->text().startsWith("TS Report damaged: body 1: the PAT pointer (1072128) lies beyond"))
        << w->FormRd->ComLab->text().toStdString();
    EXPECT_EQ(grid->cells()->text(1, 1), "00020000");
    EXPECT_EQ(w->TabSheet12->TreeView1->topLevelItemCount(), 0);
}
