#pragma once
// "Load PID Analyzer Report from ... (*.txt)" as the operator picks it on the
// PID Analyzer page, any bytes as the chosen file. A report is shown in the
// memo, no longer than the file, and named in the status line; any other
// file changes nothing shown but the status line, which names it.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <cstddef>
#include <cstdint>
#include <string>

#include "MainWindow.h"
#include "measure/PidPage.h"

// One input of the pid_report_file harnesses.
inline int pidReportFileInput(const uint8_t* data, size_t size)
{
    HarnessWindow& h = harnessWindow();
    static const bool onPage = (h.w.selectPage(5), true);
    (void)onPage;
    QPlainTextEdit* memo = h.w.TabSheet6->Memo5;
    const std::string file = h.folder + "/pid_report.txt";
    if (!writeFile(file, data, size))
        return 0;
    const QString shown = "shown before";
    memo->setPlainText(shown);

    h.dialogs.file = file;
    pickMenuEntry(h.w, "Load PID Analyzer Report from ... (*.txt)");
    h.dialogs.file.clear();

    const std::string status = statusLine(h.rd);
    if (status.find(file) == std::string::npos)
        __builtin_trap();
    if (status == "Data Source: " + file) {
        if (memo->document()->characterCount() > static_cast<int>(size) + 1 ||
            !memo->document()->firstBlock().text().contains(
                "Transport Stream Packet Identifier - PID Analyzer Report"))
            __builtin_trap();
    } else if (memo->toPlainText() != shown) {
        __builtin_trap();
    }
    return 0;
}
