// Every component that code finds by name exists in the main window, once,
// of the kind the lookup expects and on its tab sheet; and no code finds a
// component by name without going through the window's name table.

#include <QChartView>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <set>

#include "WindowFixture.h"
#include "device/WindowNames.h"

namespace {

bool fitsKind(QObject* o, window_names::Kind kind)
{
    using window_names::Kind;
    switch (kind) {
    case Kind::Widget:
        return qobject_cast<QWidget*>(o) != nullptr;
    case Kind::Label:
        return qobject_cast<QLabel*>(o) != nullptr;
    case Kind::LineEdit:
        return qobject_cast<QLineEdit*>(o) != nullptr;
    case Kind::PlainTextEdit:
        return qobject_cast<QPlainTextEdit*>(o) != nullptr;
    case Kind::ChartView:
        return qobject_cast<QChartView*>(o) != nullptr;
    }
    return false;
}

} // namespace

TEST_F(WindowTest, EveryComponentFoundByNameIsOnItsPage)
{
    std::set<std::string_view> seen;
    for (const window_names::Entry& e : window_names::kEntries) {
        const QString name = QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size()));
        EXPECT_TRUE(seen.insert(e.name).second) << "listed twice: " << e.name;
        const QList<QObject*> found = w->findChildren<QObject*>(name);
        ASSERT_EQ(found.size(), 1) << e.name;
        EXPECT_TRUE(fitsKind(found[0], e.kind)) << e.name;
        auto* widget = qobject_cast<QWidget*>(found[0]);
        ASSERT_NE(widget, nullptr) << e.name;
        EXPECT_TRUE(w->sheet(e.sheet)->isAncestorOf(widget)) << e.name << " is not on TabSheet" << e.sheet;
    }
}

TEST(WindowNames, OnlyTheNameTableFindsComponents)
{
    // A lookup of its own would bypass the table and the test above. A search
    // for every child of a kind, without a name, is no lookup by name.
    const QRegularExpression byName(R"(findChild(ren)?\s*<[^>]*>\s*\(\s*[^)\s])");
    const QString root = QStringLiteral(RQ_SOURCE_DIR);
    const QString table = root + "/device/WindowNames.h";
    int scanned = 0;
    for (const char* folder : {"platform", "widgets", "device", "analysis", "measure", "ui"}) {
        QDirIterator it(root + "/" + folder, {"*.cpp", "*.h"}, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            ++scanned;
            if (file != table) {
                EXPECT_FALSE(byName.match(QString::fromUtf8(f.readAll())).hasMatch()) << file.toStdString();
            }
        }
    }
    EXPECT_GT(scanned, 50);
}
