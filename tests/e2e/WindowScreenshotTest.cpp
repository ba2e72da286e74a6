// Builds the whole main window, walks every node of the navigation tree with
// the mouse and saves a picture of each page under screenshots/ in the test's
// working folder.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <set>

#include "common/TestUtil.h"
#include "device/ConfigPage.h"
#include "device/StatusAnswer.h"
#include "measure/AlarmSettingsPage.h"
#include "ui/AboutBox.h"
#include "ui/Base1.h"

namespace {

// Builds the picture's file name from the index, padded to two digits, and the node text with each
// run of characters other than letters and digits turned into one underscore. Example: index 3 and
// "IP Network Traffic Analyzer" give "03_IP_Network_Traffic_Analyzer.png".
QString fileNameFor(int index, const QString& nodeText)
{
    QString name = nodeText;
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return QString("%1_%2.png").arg(index, 2, 10, QChar('0')).arg(name);
}

// The labels, tree nodes, memos and alarm grid cells of the page shown that cut their text.
std::vector<std::string> cutTexts(TFormR& w)
{
    // A visible label counts as cut if its text does not fit or it reaches outside its parent. A
    // word-wrapped label is checked by the height it needs at its width, any other label by its
    // hinted width. ComLab is left out.
    std::vector<std::string> cut;
    for (QLabel* l : w.findChildren<QLabel*>()) {
        const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                        : l->sizeHint().width() <= l->width();
        if (l->isVisible() && l != w.FormRd->ComLab &&
            (!fits || !l->parentWidget()->rect().contains(l->geometry())))
            cut.push_back("label " + l->text().toStdString());
    }
    // A visible memo counts as cut when its viewport is lower than 12 lines of its font.
    for (QPlainTextEdit* m : w.findChildren<QPlainTextEdit*>())
        if (m->isVisible() && m->viewport()->height() < 12 * m->fontMetrics().lineSpacing())
            cut.push_back("memo of a few lines " + m->objectName().toStdString());
    QTreeWidget* tree = w.TreeView2;
    // A tree node counts as cut when its indent plus its hinted width goes past the viewport's
    // width.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QModelIndex node = tree->indexFromItem(*it);
        if (tree->visualRect(node).x() + tree->sizeHintForIndex(node).width() > tree->viewport()->width())
            cut.push_back("node " + (*it)->text(0).toStdString());
    }
    // Grid cells are checked from column 1 on, and only while the alarm grid is visible.
    QTableWidget* grid = w.TabSheet15->StringGrid1;
    for (int row = 0; grid->isVisible() && row < grid->rowCount(); ++row)
        for (int col = 1; col < grid->columnCount(); ++col)
            if (grid->sizeHintForIndex(grid->model()->index(row, col)).width() > grid->columnWidth(col))
                cut.push_back("cell " + grid->item(row, col)->text().toStdString());
    return cut;
}

} // namespace

TEST(WindowScreenshots, EveryTreeNodeShowsAPageWithItsTextsWholeAndIsSaved)
{
    // The folder is removed and made again so no pictures from an earlier run remain.
    const QString folder = QDir::current().filePath("screenshots");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));

    TFormR window;
    window.FormCreate();
    window.FormRd->KXnet.portCom = testutil::freeUdpPort();
    // The device's name, as a status answer shows it.
    window.FormRd->KXnet.SettingsFile = RQ_SOURCE_DIR "/data/Settings/RQ6203a.ini";
    window.FormRd->LoadDeviceNames();
    StatusAnswer answer;
    answer.deviceType = 6203;
    window.TabSheet1->showStatusAnswer(answer);
    window.show();
    // Waiting for the window to be exposed makes grab draw the real content.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int index = 0;
    // The iterator visits every node, children included, in tree order. index counts them for the
    // file names and for the total of 23.
    for (QTreeWidgetItemIterator it(window.TreeView2); *it; ++it, ++index) {
        QTreeWidgetItem* node = *it;
        // Each node is scrolled into view and clicked at its centre, as the operator would, and
        // the click must switch PageIndex to the number stored in the node's UserRole data.
        window.TreeView2->scrollToItem(node);
        const QRect r = window.TreeView2->visualItemRect(node);
        QTest::mouseClick(window.TreeView2->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
        ASSERT_EQ(window.FormRd->KXnet.PageIndex, node->data(0, Qt::UserRole).toInt()) << node->text(0).toStdString();
        for (const std::string& text : cutTexts(window))
            ADD_FAILURE() << node->text(0).toStdString() << ": " << text;

        const QImage shot = window.grab().toImage();
        const QString path = QDir(folder).filePath(fileNameFor(index, node->text(0)));
        ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();

        // The file is read back to prove it decodes. A width of at least 1000 and more than 20
        // colours catch a failed or blank grab.
        const QImage reread(path);
        ASSERT_FALSE(reread.isNull()) << path.toStdString();
        EXPECT_GE(reread.width(), 1000);
        EXPECT_GT(testutil::distinctColours(reread), 20) << "blank picture " << path.toStdString();
    }
    EXPECT_EQ(index, 23);

    // The About box with its texts whole.
    window.menuEntry("RQ-6203 Real-Time TS Analyzer")->trigger();
    // Every label of the About box must be at least as wide as its size hint.
    for (QLabel* l : window.AboutBox->findChildren<QLabel*>())
        EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
    EXPECT_TRUE(window.AboutBox->grab().save(QDir(folder).filePath("about.png"), "PNG"));
}
