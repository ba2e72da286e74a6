/*
 * Builds the PSI analyzer page, with the TS tree on the left and, on the right, a column holding
 * the command buttons, the lamp, a caption and a fixed-pitch report memo. All widgets are owned by
 * the page through Qt parenting. The buttons are public fields and get no connections in this
 * file. showChannel retitles the single-channel load button, and showReport fills the memo with
 * report lines on a given background colour. The free function TsReport rebuilds any tree widget
 * from a channel data base image, measuring text in that tree window's font.
 */
#include "PsiConfigPage.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <map>
#include <utility>

#include "analysis/TsReportTree.h"
#include "device/FormRd.h"
#include "widgets/Palette.h"
#include "widgets/Pictures.h"
#include "widgets/Widgets.h"

PsiConfigPage::PsiConfigPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel64(makeLamp(this, "Panel64")),
      RefreshPSIButton6(new QPushButton("Refresh PSI Analyzer Packets", this)), ConfigChButton6(new QPushButton(this)),
      PSIAnal1_64ConfigButton6(makeButton(this, "PSIAnal1_64ConfigButton6", "Load Ch 1...64 Configuration")),
      ViewPSIconfigButton6(makeButton(this, "ViewPSIconfigButton6", "View PSI Analyzer Configuration")),
      ErasePSIdataButton7(makeButton(this, "ErasePSIdataButton7", "Erase PSI Analyzer Packets")),
      Memo3(new QPlainTextEdit(this)), TreeView1(new QTreeWidget(this)), Label7(new QLabel(this)), rd_(rd)
{
    setObjectName("TabSheet12");
    ConfigChButton6->setObjectName("ConfigChButton6");
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    Label7->setObjectName("Label7");
    RefreshPSIButton6->setObjectName("RefreshPSIButton6");
    Memo3->setObjectName("Memo3");
    // Fixed pitch and no wrapping keep the report's columns aligned. The font is set before the
    // minimum height is measured, so the 14 lines are counted in this font's line spacing and not
    // in the default font's.
    Memo3->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo3->setMinimumHeight(14 * QFontMetrics(Memo3->font()).lineSpacing());
    // Gives the button its first text, "Load Channel 1 Configuration", before any channel is
    // chosen.
    showChannel(1);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The tree spans rows 0 to 7 of column 0, alongside every right-hand row. Row 7 is the second
    // row of the memo and the only stretching row, so extra height goes to the memo. The 3:2
    // column stretch gives the tree three fifths of any extra width.
    layout->addWidget(TreeView1, 0, 0, 8, 1);
    auto* refresh = new QHBoxLayout;
    refresh->addWidget(RefreshPSIButton6, 1);
    refresh->addWidget(Panel64);
    layout->addLayout(refresh, 0, 1);
    layout->addWidget(ConfigChButton6, 1, 1);
    layout->addWidget(PSIAnal1_64ConfigButton6, 2, 1);
    layout->addWidget(ViewPSIconfigButton6, 3, 1);
    layout->addWidget(ErasePSIdataButton7, 4, 1);
    layout->addWidget(Label7, 5, 1);
    layout->addWidget(Memo3, 6, 1, 2, 1);
    layout->setRowStretch(7, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
}

void PsiConfigPage::showChannel(int channel)
{
    ConfigChButton6->setText(QString("Load Channel %1 Configuration").arg(channel));
}

void PsiConfigPage::showReport(const std::vector<std::string>& lines, uint32_t bbggrr)
{
    QPalette p = Memo3->palette();
    // Only the Base role is replaced, so the memo's other palette colours stay as they were.
    p.setColor(QPalette::Base, tColor(bbggrr));
    Memo3->setPalette(p);
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromLatin1(line.c_str());
    // The blocker keeps the memo's change signals quiet while its whole text is replaced.
    QSignalBlocker block(Memo3);
    Memo3->setPlainText(text.join('\n'));
    ReloadMemoLines(Memo3, rd_.KXnet.MemoScratch);
}

namespace {

// Items of a node and its children; a node's icon is drawn once per picture pair.
QTreeWidgetItem* treeItem(const TreeNode& n, std::map<std::pair<int, int>, QIcon>& icons)
{
    // Builds an item for the node and, recursively, items for all of its children, in the same
    // order as n.children, which expandMarked relies on.
    const QString text = QString::fromStdString(n.text);
    auto* item = new QTreeWidgetItem(QStringList{text});
    // A line wider than the tree is cut where the tree ends: the tool tip shows it whole.
    item->setToolTip(0, text);
    // Nodes that share an (image, selectedImage) pair share one cached QIcon. For example, a
    // hundred nodes using pair (2, 3) make pictures::nodeIcon run only once.
    const auto key = std::make_pair(n.image, n.selectedImage);
    auto icon = icons.find(key);
    if (icon == icons.end())
        icon = icons.emplace(key, pictures::nodeIcon(n.image, n.selectedImage)).first;
    item->setIcon(0, icon->second);
    for (const TreeNode& child : n.children)
        item->addChild(treeItem(child, icons));
    return item;
}

// Walks items and nodes in parallel, so item i must have been built from n.children[i]. treeItem
// guarantees this.
void expandMarked(QTreeWidgetItem* item, const TreeNode& n)
{
    if (n.expanded)
        item->setExpanded(true);
    // Expansion only takes effect once the items belong to a tree widget, which is why TsReport
    // calls this after addTopLevelItems.
    for (int i = 0; i < item->childCount(); ++i)
        expandMarked(item->child(i), n.children[static_cast<size_t>(i)]);
}

} // namespace

void TsReport(const MemStream& db, QTreeWidget* tree, int channel)
{
    // Text widths are measured in the window's font and handed to BuildTsReportTree as a callback,
    // so the tree builder can size its columns without touching Qt itself.
    const QFontMetrics metrics(tree->window()->font());
    const auto width = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    const std::vector<TreeNode> nodes = BuildTsReportTree(db, channel, width);
    // Signals stay blocked through clear and refill, so listeners never see the half-built tree.
    QSignalBlocker block(tree);
    tree->clear();
    // The icon cache lives for one rebuild only and is shared across all top-level nodes.
    std::map<std::pair<int, int>, QIcon> icons;
    QList<QTreeWidgetItem*> items;
    for (const TreeNode& n : nodes)
        items << treeItem(n, icons);
    tree->addTopLevelItems(items);
    // Runs after the items are in the tree, because setExpanded on an item not yet in a view does
    // nothing.
    for (size_t i = 0; i < nodes.size(); ++i)
        expandMarked(items[static_cast<qsizetype>(i)], nodes[i]);
}
