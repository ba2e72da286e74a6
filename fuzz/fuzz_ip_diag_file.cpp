// "Load IP Network Diagnostics from ... (*.txt)" as the operator picks it on
// the IP Network Diagnostics page, any bytes as the chosen file. A report is
// shown in the memo, no longer than the file, and named in the status line
// and the page's caption; any other file changes nothing shown but the
// status line, which names it.
// The report the program saves of all 64 inputs (about 31 KB) with the
// operator's comment below it, nearly the 64 KB a comment may take.
// max_len: 96256
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <cstddef>
#include <cstdint>
#include <string>

#include "MainWindow.h"
#include "measure/IpDiagPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HarnessWindow& h = harnessWindow();
    static const bool onPage = (h.w.selectPage(4), true);
    (void)onPage;
    IpDiagPage* page = h.w.TabSheet11;
    const std::string file = h.folder + "/diagnostics.txt";
    if (!writeFile(file, data, size))
        return 0;
    // What the load does before the file is chosen (a Stop) is no change by the file.
    page->StopButton1Click();
    const QString shown = "shown before", caption = page->Label91->text();
    page->Memo8->setPlainText(shown);

    h.dialogs.file = file;
    pickMenuEntry(h.w, "Load IP Network Diagnostics from ... (*.txt)");
    h.dialogs.file.clear();

    const std::string status = statusLine(h.rd);
    if (status.find(file) == std::string::npos)
        __builtin_trap();
    if (status == "Data Source: " + file) {
        const QTextDocument* memo = page->Memo8->document();
        if (memo->characterCount() > static_cast<int>(size) + 1 ||
            !memo->firstBlock().text().contains("IP Network Diagnostics") ||
            page->Label91->text().toStdString() != "Diagnostic Report from " + file)
            __builtin_trap();
    } else if (page->Memo8->toPlainText() != shown || page->Label91->text() != caption) {
        __builtin_trap();
    }
    return 0;
}
