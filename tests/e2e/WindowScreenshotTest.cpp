// Builds the whole main window, walks every node of the navigation tree with
// the mouse and saves a picture of each page under screenshots/ in the test's
// working folder.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <set>

#include "common/TestUtil.h"
#include "ui/Base1.h"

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

} // namespace

TEST(WindowScreenshots, EveryTreeNodeShowsAPageAndIsSaved)
{
    const QString folder = QDir::current().filePath("screenshots");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));

    TFormR window;
    window.FormCreate();
    window.FormRd->KXnet.portCom = testutil::freeUdpPort();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int index = 0;
    for (QTreeWidgetItemIterator it(window.TreeView2); *it; ++it, ++index) {
        QTreeWidgetItem* node = *it;
        window.TreeView2->scrollToItem(node);
        const QRect r = window.TreeView2->visualItemRect(node);
        QTest::mouseClick(window.TreeView2->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
        ASSERT_EQ(window.FormRd->KXnet.PageIndex, node->data(0, Qt::UserRole).toInt()) << node->text(0).toStdString();

        const QImage shot = window.grab().toImage();
        const QString path = QDir(folder).filePath(fileNameFor(index, node->text(0)));
        ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();

        const QImage reread(path);
        ASSERT_FALSE(reread.isNull()) << path.toStdString();
        EXPECT_GE(reread.width(), 1000);
        EXPECT_GT(distinctColours(reread), 20) << "blank picture " << path.toStdString();
    }
    EXPECT_EQ(index, 23);
}
