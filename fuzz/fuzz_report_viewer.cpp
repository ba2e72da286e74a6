// "Load sample srp" of the developer panel (developing mode) as the operator
// presses it, any bytes as the program folder's "Sources/mintaSRP.srp". A
// sound report is dumped word by word, a row per kilobyte, and its first
// body shown as the TS tree: its four top-level nodes, or the one node that
// names the damage, and no more services than the tree shows. Any other file
// is named in the status line and changes nothing shown.
// The sample report as shipped: two inputs of the built-in stream. The
// report of all 64 inputs goes through the same loader in fuzz_ts_report_file.
// max_len: 208896
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "MainWindow.h"
#include "analysis/ChannelDb.h"
#include "analysis/DatabaseDump.h"
#include "analysis/PsiConfigPage.h"
#include "ui/StartPage.h"
#include "widgets/ByteGrid.h"

namespace {

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

// What the panel and the tree show, in short.
std::string shown(const TFormR& w)
{
    const QTreeWidget* tree = w.TabSheet12->TreeView1;
    std::string s = w.TabSheet7->Label18->text().toStdString() + "|" + w.TabSheet7->Label19->text().toStdString() +
                    "|" + std::to_string(w.TabSheet7->TSreportStringGrid->cells()->rowCount()) + "|" +
                    std::to_string(tree->topLevelItemCount());
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        s += "|" + tree->topLevelItem(i)->text(0).toStdString() + ":" +
             std::to_string(tree->topLevelItem(i)->childCount());
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HarnessWindow& h = harnessWindow();
    static const std::string file = [&] {
        h.w.enterDevelopingMode();
        std::filesystem::create_directories(h.folder + "/Sources");
        return h.folder + "/Sources/mintaSRP.srp";
    }();
    if (!writeFile(file, data, size))
        return 0;
    const std::string before = shown(h.w);
    h.rd.setStatus("before");

    h.w.TabSheet7->MintasrpButton->click();

    const QTreeWidget* tree = h.w.TabSheet12->TreeView1;
    if (statusLine(h.rd) != "before") {
        check(statusLine(h.rd).find(file) != std::string::npos && shown(h.w) == before);
        return 0;
    }
    MemStream image;
    image.write(data, static_cast<int64_t>(size));
    const bool readable = CheckChannelDatabase(image).empty();
    check(tree->topLevelItemCount() == (readable ? 4 : 1));
    // Services, the "Tables" node, nine table nodes, a blank one and the elementary streams' node.
    check(!readable || tree->topLevelItem(3)->childCount() <= 250 + 12);
    const int rows = h.w.TabSheet7->TSreportStringGrid->cells()->rowCount();
    // The heading row, a row per kilobyte begun and ten more, the legend's among them.
    check(h.w.TabSheet7->Label18->text() == "mintaSRP.srp file" &&
          rows <= 1 + std::max<int>(kDumpMinRows, static_cast<int>((size + 1023) / 1024) + 10));
    return 0;
}
