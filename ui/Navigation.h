#pragma once
// What the navigation shows: the nodes of the page tree with their page
// codes, the tab sheets (with titles) and the input selector of each page
// code, and the menu entries each page code enables. A page code is the page
// number 0..15 in the low byte plus 0x10000 times the sub-page.

#include <cstdint>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace page {
constexpr int kSheets = 20;
constexpr int number(int32_t code) { return code & 0xFF; }
constexpr int sub(int32_t code) { return code >> 16; }
constexpr int32_t code(int number, int sub = 0) { return number + 0x10000 * sub; }
} // namespace page

struct PageNode {
    const char* text;
    int32_t code;
    int32_t parentCode; // -1 for a top node
    int image;          // index in the tree's image list
};

// The picture a node shows while it is chosen: the platform node keeps its own.
int selectedImageOf(const PageNode& node);

// Every node of the tree, in order.
const std::vector<PageNode>& pageNodes();

// Clears the tree and adds the nodes; each node's code is its Qt::UserRole data.
void BuildPageTree(QTreeWidget* tree);
// The node of a page code, or nullptr (code 13 has none).
QTreeWidgetItem* findPageNode(QTreeWidget* tree, int32_t code);

enum class SelectorView { Unchanged, Shown, Hidden };

struct SheetTitle {
    int sheet; // 1..20: TabSheet1 .. TabSheet20
    const char* title;
};

struct PageView {
    std::vector<SheetTitle> sheets; // tabs shown, with their titles
    int active = 0;                 // the sheet made the active page (0: none)
    SelectorView selector = SelectorView::Unchanged;
};

// The tab sheets, titles and selector of a page code; no sheets for a page of 16 or more.
PageView pageView(int32_t code);

// The page-dependent menu entries: all of them are disabled on a page switch...
const std::vector<const char*>& pageMenuEntries();
// ...and these enabled again for the page code.
std::vector<const char*> menuEntriesEnabledFor(int32_t code);
