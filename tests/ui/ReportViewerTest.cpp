// The developer panel of the start page: its views work in developing mode
// only and never change the streams they show.
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "ui/StartPage.h"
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
}
