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
