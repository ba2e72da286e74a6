// Small shared routines: memo reload, speed-button groups, digit grouping,
// the activity gauge and the dialog start folders.

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QValueAxis>
#include <gtest/gtest.h>

#include "device/FormRd.h"
#include "device/Routines.h"
#include "widgets/ByteGrid.h"
#include "widgets/DialogFolders.h"
#include "widgets/GridFit.h"
#include "widgets/Widgets.h"

// ReloadMemoLines passes the memo's text through kx.MemoScratch and back. The text must survive
// the round trip, and the buffer keeps its 131072 bytes while the text fits.
TEST(ReloadMemoLines, TextComesBackWholeThroughTheScratchBuffer)
{
    TKXnet kx;
    QPlainTextEdit memo;
    memo.setPlainText("line 1\n  line 2\n\nlast");
    ReloadMemoLines(&memo, kx.MemoScratch);
    EXPECT_EQ(memo.toPlainText().toStdString(), "line 1\n  line 2\n\nlast");
    EXPECT_EQ(kx.MemoScratch.size(), 131072);
    // The text is 21 characters; with its added newline it fills 22 bytes. The last 4 of the 26
    // bytes compared must be zero, so the text stored in the buffer is followed by zeros.
    const std::string head(reinterpret_cast<const char*>(kx.MemoScratch.data()), 26);
    EXPECT_EQ(head, std::string("line 1\n  line 2\n\nlast\n\0\0\0\0", 26));
}

TEST(ReloadMemoLines, EmptyAndLongTexts)
{
    TKXnet kx;
    QPlainTextEdit memo;
    ReloadMemoLines(&memo, kx.MemoScratch);
    EXPECT_TRUE(memo.toPlainText().isEmpty());

    // Longer than the zeroed area: the buffer grows and the whole text returns.
    const QString line = QString(99, 'x');
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << line;
    memo.setPlainText(lines.join('\n'));
    ReloadMemoLines(&memo, kx.MemoScratch);
    EXPECT_EQ(memo.toPlainText(), lines.join('\n'));
    // 2000 lines of 99 characters, each with its newline, make 200000 bytes. That is more than
    // 131072, so the buffer grows to exactly the text's length.
    EXPECT_EQ(kx.MemoScratch.size(), 2000 * 100);
}

TEST(ReloadMemoLines, TextEndsAtTheFirstZeroByte)
{
    TKXnet kx;
    QPlainTextEdit memo;
    memo.setPlainText(QString("before") + QChar(0) + "after");
    ReloadMemoLines(&memo, kx.MemoScratch);
    // Everything after the zero character is lost, since the text is read back only up to the
    // first zero byte.
    EXPECT_EQ(memo.toPlainText().toStdString(), "before");
}

TEST(ReloadMemoLines, RunsNoHandler)
{
    TKXnet kx;
    QPlainTextEdit memo;
    memo.setPlainText("x");
    QSignalSpy changed(&memo, &QPlainTextEdit::textChanged);
    ReloadMemoLines(&memo, kx.MemoScratch);
    // Reloading must not emit textChanged, so handlers tied to the memo never see the reload as an
    // edit.
    EXPECT_EQ(changed.count(), 0);
}

TEST(SpeedButtonGroup, OneDownAtATimeAndAllUpOnlyWhereAllowed)
{
    struct Case {
        const char* name;
        SpeedButtonGroup::AllUp allUp;
        bool downAfterSecondPress;
    } cases[] = {{"all up refused", SpeedButtonGroup::AllUp::Refused, true},
                 {"all up allowed", SpeedButtonGroup::AllUp::Allowed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        SpeedButtonGroup group(&host, c.allUp);
        QToolButton* a = makeSpeedButton(&host, "A", "a");
        QToolButton* b = makeSpeedButton(&host, "B", "b");
        group.add(a);
        group.add(b);
        QSignalSpy clicks(a, &QToolButton::clicked);
        std::vector<bool> bDownWhenClicked;
        QObject::connect(b, &QToolButton::clicked, [&] { bDownWhenClicked.push_back(b->isChecked()); });

        // putDown sets a button down without emitting clicked, so a program-side selection runs no
        // press handler.
        group.putDown(a);
        EXPECT_TRUE(a->isChecked());
        EXPECT_FALSE(b->isChecked());
        EXPECT_EQ(clicks.count(), 0);

        b->click();
        EXPECT_TRUE(b->isChecked());
        EXPECT_FALSE(a->isChecked());
        // A second press on the button already down stays down in the refused mode, but leaves
        // every button up in the allowed mode.
        b->click();
        EXPECT_FALSE(a->isChecked());
        EXPECT_EQ(b->isChecked(), c.downAfterSecondPress);
        // The handler runs on both presses and sees the group as it stays.
        EXPECT_EQ(bDownWhenClicked, (std::vector<bool>{true, c.downAfterSecondPress}));
        // A refused mode puts back the one before the press: the button itself, which was down.
        group.putBack();
        // Both modes end with b down: in the refused mode it never went up, and in the allowed
        // mode it was down before its second press.
        EXPECT_FALSE(a->isChecked());
        EXPECT_TRUE(b->isChecked());
    }
}

TEST(FormatThousands, DigitGroupsOfThree)
{
    // The groups are counted from the right over the whole text, sign included. "-123" has four
    // characters, so it splits into "-" and "123" and gives "- 123". "-1234" splits into "-1" and
    // "234".
    const std::pair<int64_t, const char*> rows[] = {
        {0, "0"},          {999, "999"},        {1000, "1 000"},     {1234567, "1 234 567"},
        {-12, "-12"},      {-123, "- 123"},     {-1234, "-1 234"},   {100000, "100 000"},
        {INT64_MAX, "9 223 372 036 854 775 807"},
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(FormatThousands(value), text) << value;
}

TEST(ActivityGauge, StepsOneOfTenAndWraps)
{
    TFormRd rd;
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        rd.StepActivityGauge();
        seen.push_back(rd.Gauge4->value());
    }
    // The gauge counts 1 to 10 and the eleventh step wraps to 1, not 0 or 11, so the maximum is
    // never exceeded.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
    EXPECT_EQ(rd.Gauge4->maximum(), 10);
}

TEST(DialogFolders, EachKindHasItsSubFolder)
{
    // Each dialog folder is the base with a kind-specific subfolder and a trailing slash appended.
    const DialogFolders f = makeDialogFolders("/opt/rq");
    EXPECT_EQ(f.OpenDialog1, "/opt/rq/TextFile/");
    EXPECT_EQ(f.SaveDialog1, "/opt/rq/TSsample/");
    EXPECT_EQ(f.OpenDialog7, "/opt/rq/Settings/PSIconfd/");
    EXPECT_EQ(f.SaveDialog3, "/opt/rq/TextFile/");
    EXPECT_EQ(f.SaveDialog10, "/opt/rq/TR290/");
}

TEST(ValueAxisTicks, FallOnRoundStepsFromZero)
{
    // Each expected step is the smallest 1, 2 or 5 times a power of ten that is at least a fifth
    // of the maximum. For example, 47172 / 5 = 9434.4 gives 10000, and 10001 / 5 = 2000.2 gives
    // 5000.
    struct Case { const char* name; double max, step; } cases[] = {
        {"quiet input", 10, 2}, {"busy input and a tenth", 47172, 10000}, {"largest rate", 9.2e18, 2e18},
        {"cleared chart", 100, 20}, {"just above a step", 10001, 5000}};
    QValueAxis axis;
    // A chart lays out the ticks as the range changes: never more than five then.
    QObject::connect(&axis, &QValueAxis::rangeChanged,
                     [&](qreal lo, qreal hi) { EXPECT_LE(hi - lo, 5 * axis.tickInterval()); });
    // keepTicksRound must be applied before the ranges change, so that the lambda checks every
    // later layout.
    keepTicksRound(&axis);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRangeWithRoundTicks(&axis, 0, c.max);
        EXPECT_EQ(axis.tickAnchor(), 0.0);
        EXPECT_DOUBLE_EQ(axis.tickInterval(), c.step);
    }
}

TEST(GridFit, ColumnsFollowTheTextsAndTheFont)
{
    QTableWidget grid(3, 2);
    for (int row = 0; row < 3; ++row)
        grid.setItem(row, 0, new QTableWidgetItem("same text"));
    grid.setItem(1, 1, new QTableWidgetItem("x"));
    const int least[] = {5, 5};
    // The least widths of 5 are below both texts, so each column comes from its texts and not from
    // the floor.
    fitColumnsToTexts(&grid, least);
    const int narrow = grid.columnWidth(0);
    EXPECT_EQ(narrow, grid.sizeHintForIndex(grid.model()->index(2, 0)).width());
    // Column 1 holds only "x" in one row, so it fits narrower than the repeated "same text".
    EXPECT_LT(grid.columnWidth(1), narrow);

    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 3);
    grid.setFont(big);
    // Refitting after a font change widens the columns to the new text size; widths are not kept
    // from the first fit.
    fitColumnsToTexts(&grid, least);
    EXPECT_GT(grid.columnWidth(0), narrow);
    EXPECT_EQ(grid.columnWidth(0), grid.sizeHintForIndex(grid.model()->index(0, 0)).width());
}

TEST(ByteGrid, ColumnsHoldTheirWidestTextAndScrollBesideTheFixedColumns)
{
    struct Case { const char *name, *byte, *arrival; int scroll, fontScale; } cases[] = {
        {"decimal, scrolled", " 176", "1 234 000 005", 45, 1}, {"characters, far right", "   W", "9 223 372 036 854 775 807", 999, 1},
        {"the same texts in a larger font", "   W", "9 223 372 036 854 775 807", 999, 2}};
    ByteGrid grid;
    grid.setFixedColumns(2);
    grid.show();
    // A cell paints its text between two margins, left of the grid line.
    const int margins = 2 * grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 3;
    const QTableView* fixed = grid.findChild<QTableView*>("FixedColumns");
    const QFont font = grid.font();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont scaled = font;
        scaled.setPointSize(font.pointSize() * c.fontScale);
        grid.setFont(scaled);
        // Columns 0 and 1 are the fixed ones, 2 to 189 hold the 188 byte texts, and 190 holds the
        // arrival text, 191 in all.
        grid.shapeAsPacketGrid(23, 188, 54);
        for (int col = 0; col < 191; ++col)
            grid.cells()->setText(1, col, col == 190 ? c.arrival : col > 1 ? c.byte : "123 456 789");
        grid.cells()->publish();
        for (int col = 0; col < 191; ++col)
            EXPECT_GE((col < 2 ? fixed : &grid)->columnWidth(col), margins + grid.fontMetrics().horizontalAdvance(grid.cells()->text(1, col))) << col;
        grid.horizontalScrollBar()->setValue(c.scroll); // the first byte column shown is whole, beside the fixed ones
        // After scrolling, the leftmost visible column starts exactly at the viewport's edge, so
        // no byte column is shown cut.
        EXPECT_EQ(grid.columnViewportPosition(grid.columnAt(0)), 0);
        EXPECT_GT(grid.viewport()->x(), fixed->geometry().right());
    }
}
