#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "analysis/TableSectionPage.h"

TEST_F(WindowTest, TableSectionPageWithoutACapture)
{
    TableSectionPage* page = w->TabSheet14;
    EXPECT_EQ(page->Memo9->toPlainText(), "\n Select a Table !");
    // A capture that was never read leaves every report in its "not found" form.
    QTest::mouseClick(page->ViewCATButton8, Qt::LeftButton);
    EXPECT_TRUE(page->Memo9->toPlainText().contains(" Section not found ! ><><><"));
    EXPECT_EQ(page->tableShown, 5);
    QTest::mouseClick(page->ViewPMTButton8, Qt::LeftButton);
    EXPECT_TRUE(page->Memo9->toPlainText().contains(" Number of Services (in the PAT) = 0"));
    EXPECT_EQ(w->FormRd->ComLab->text(), "Comment:");
}

TEST_F(WindowTest, TableReportIsSavedAsText)
{
    testutil::TempDir dir;
    TableSectionPage* page = w->TabSheet14;
    page->Memo9->setPlainText(" line one\n\tline two \xC3\xA9");
    const std::string file = dir.file("report.txt");
    dialogs->files = {file, dir.file("no/such/folder/report.txt")};
    w->selectPage(0x30006);
    QAction* save = w->menuEntry("Save Table Report as ... (*.txt)");
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    EXPECT_EQ(testutil::readFile(file), " line one\n\tline two \xC3\xA9\n");
    ASSERT_EQ(dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Save Table Report as ...");
    EXPECT_EQ(dialogs->fileDialogs[0].defaultExt, "txt");
    EXPECT_EQ(dialogs->fileDialogs[0].filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(dialogs->fileDialogs[0].startDir, kx().ProgramDir + "/TextFile/");
    EXPECT_EQ(w->FormRd->ComLab->text(), "Comment:");

    save->trigger(); // a folder that does not exist
    EXPECT_EQ(w->FormRd->ComLab->text(), QString::fromStdString("Cannot write   " + dir.file("no/such/folder/report.txt")));
    save->trigger(); // cancelled: nothing written, nothing said
    EXPECT_EQ(w->FormRd->ComLab->text(), "Comment:");
}

TEST_F(WindowTest, EveryTableButtonShowsItsReportAndRemembersIt)
{
    TableSectionPage* page = w->TabSheet14;
    struct Case {
        const char* name;
        const char* caption;
        int code;
        bool otherTables;
        const char* title;
    };
    const Case cases[] = {
        {"ViewPATButton8", "View Program Association Table - PAT", 1, false, "\t\t\tPAT - Program Association Table Analyzer"},
        {"ViewPMTButton8", "View Program Map Table - PMT", 2, false, "\t\t\tPMT - Program Map Table Analyzer"},
        {"ViewSDTButton8", "View Service Description Table - SDT", 3, false, "\t\t\tSDT - Service Description Table Analyzer"},
        {"ViewNITButton8", "View Network Information Table - NIT", 4, false, "\t\t\tNIT - Network Information Table Analyzer"},
        {"ViewCATButton8", "View Conditional Association T... - CAT", 5, false, "\t\t\tCAT - Conditional Access Table Analyzer"},
        {"ViewTDT_TOTButton8", "View  Time - Date Table - TDT/TOT", 6, false,
         "\tTDT - Time and Date Table Analyzer < and > Time Offset Table - TOT Analyzer"},
        {"ViewBATButton8", "View Bouquet Association Table - BAT", 7, false, "\t\t\tBAT - Bouquet Association Table Analyzer"},
        {"ViewEITButton8", "View  Event Information Table - EIT", 8, false, "\t\t\t           EIT - Section Analyzer"},
        {"ViewEITotherButton8", "View EIT / Other TS Present-F.", 9, true, "\t\t\tEIT - Event Information Table Analyzer"},
        {"ViewMIPButton8", "View Mega-frame Init... Packet - MIP", 10, false,
         "\t\t\tMIP - Mega frame Initialization Packet Analyzer"},
        {"ViewNITotherButton8", "View NIT / Other Network", 11, true, "\t\t\tNIT - Network Information Table Analyzer"},
        {"ViewSDTotherButton8", "View SDT / Other TS", 12, true, "\t\t\tSDT - Service Description Table Analyzer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = page->findChild<QPushButton*>(c.name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), c.caption);
        EXPECT_EQ(button->parentWidget() == page->Panel24, c.otherTables);
        kx().ReportLines = {"actual"};
        kx().ReportLines2 = {"other"};
        w->FormRd->setStatus("busy");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(page->tableShown, c.code);
        EXPECT_EQ(w->FormRd->ComLab->text(), "Comment:");
        // The actual and the other tables each keep their own list.
        const auto& written = c.otherTables ? kx().ReportLines2 : kx().ReportLines;
        const auto& kept = c.otherTables ? kx().ReportLines : kx().ReportLines2;
        EXPECT_EQ(kept.size(), 1u);
        ASSERT_FALSE(written.empty());
        const QStringList memo = page->Memo9->toPlainText().split('\n');
        EXPECT_EQ(memo.size(), static_cast<qsizetype>(written.size()));
        EXPECT_TRUE(memo.contains(c.title)) << memo.front().toStdString();
        EXPECT_EQ(memo.back(), " Comment:");
        // A new capture shows the same table again.
        page->Memo9->clear();
        page->showTableAgain();
        EXPECT_TRUE(page->Memo9->toPlainText().contains(c.title));
    }
}
