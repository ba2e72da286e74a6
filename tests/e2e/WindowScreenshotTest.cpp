// Builds the whole main window connected to the simulated device, walks every
// node of the navigation tree with the mouse, saves a picture of each page
// under screenshots/ in the test's working folder and checks that every text
// shown is shown whole.

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include "SimHarness.h"
#include "device/ConfigPage.h"
#include "measure/AlarmSettingsPage.h"
#include "widgets/StatusLabel.h"

using namespace e2e;

namespace {

QString fileNameFor(int index, const QString& nodeText)
{
    QString name = nodeText;
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return QString("%1_%2.png").arg(index, 2, 10, QChar('0')).arg(name);
}

int distinctColours(const QImage& img)
{
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y));
    return static_cast<int>(colours.size());
}

// The labels, tree nodes, memos and alarm grid cells of the shown page that cut their text.
std::vector<std::string> cutTexts(TFormR& w)
{
    std::vector<std::string> cut;
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || qobject_cast<StatusLabel*>(l))
            continue;
        const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                        : l->sizeHint().width() <= l->width();
        if (!fits || !l->parentWidget()->rect().contains(l->geometry()))
            cut.push_back("label " + l->objectName().toStdString() + ": " + l->text().toStdString());
    }
    // A memo squeezed to a few lines shows too little of its text.
    for (QPlainTextEdit* m : w.findChildren<QPlainTextEdit*>())
        if (m->isVisible() && m->viewport()->height() < 12 * m->fontMetrics().lineSpacing())
            cut.push_back("memo " + m->objectName().toStdString());
    QTreeWidget* tree = w.TreeView2;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QModelIndex node = tree->indexFromItem(*it);
        if (tree->visualRect(node).x() + tree->sizeHintForIndex(node).width() > tree->viewport()->width())
            cut.push_back("node " + (*it)->text(0).toStdString());
    }
    QTableWidget* grid = w.TabSheet15->StringGrid1;
    if (grid->isVisible()) {
        if (grid->verticalHeader()->sizeHint().width() > grid->verticalHeader()->width())
            cut.push_back("row headers");
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int col = 0; col < grid->columnCount(); ++col) {
                const QModelIndex cell = grid->model()->index(row, col);
                if (!grid->isColumnHidden(col) && grid->sizeHintForIndex(cell).width() > grid->columnWidth(col))
                    cut.push_back("cell " + cell.data().toString().toStdString());
            }
    }
    return cut;
}

struct WalkedWindow : WindowAndDevice {
    void SetUp() override
    {
        startBoth();
        rd->KXnet.SettingsFile = RQ_SOURCE_DIR "/data/Settings/RQ6203a.ini";
        rd->LoadDeviceNames();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->TabSheet1->QueryButton->click();
        ASSERT_TRUE(waitForAnswerRun(*rd));
    }
    // Clicks every node of the tree in turn; onPage sees each page once its exchanges are over.
    void walk(const std::function<void(int, QTreeWidgetItem*)>& onPage)
    {
        int index = 0;
        for (QTreeWidgetItemIterator it(w->TreeView2); *it; ++it, ++index) {
            QTreeWidgetItem* node = *it;
            SCOPED_TRACE(node->text(0).toStdString());
            QTreeWidget* tree = w->TreeView2;
            tree->scrollToItem(node);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
            ASSERT_TRUE(waitForAnswerRun(*rd));
            rd->poll.ReadTimer->stop();
            QApplication::processEvents();
            ASSERT_EQ(rd->KXnet.PageIndex, node->data(0, Qt::UserRole).toInt());
            onPage(index, node);
        }
        EXPECT_EQ(index, 23);
    }
};

} // namespace

TEST_F(WalkedWindow, EveryTreeNodeShowsAPageAndIsSaved)
{
    const QString folder = QDir::current().filePath("screenshots");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    walk([&](int index, QTreeWidgetItem* node) {
        const QImage shot = w->grab().toImage();
        const QString path = QDir(folder).filePath(fileNameFor(index, node->text(0)));
        ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();
        const QImage reread(path);
        ASSERT_FALSE(reread.isNull()) << path.toStdString();
        EXPECT_GE(reread.width(), 1000);
        EXPECT_GT(distinctColours(reread), 20) << "blank picture " << path.toStdString();
    });
}

TEST_F(WalkedWindow, EveryPageShowsItsTextsWhole)
{
    walk([&](int, QTreeWidgetItem*) {
        for (const std::string& text : cutTexts(*w))
            ADD_FAILURE() << "cut: " << text;
    });
}
