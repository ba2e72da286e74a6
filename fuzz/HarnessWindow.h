#pragma once
// The program's main window for the harnesses that enter through a handler or
// an answer step: made once per run by the caller, with its QApplication on
// the offscreen platform and the harness's own folder as its program folder.
// The settings written there keep the program from querying a device at
// start; the poll loop's ticks are the harness's to call. The dialogs and the
// clock are the caller's to install before.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "TempFolder.h"
#include "device/FormRd.h"
#include "ui/Base1.h"

inline TFormR& harnessMainWindow(std::initializer_list<const char*> folders)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Application and window live to the end of the run.
    new QApplication(argc, argv);
    const std::string folder = harnessFolder();
    std::filesystem::create_directories(folder + "/Settings");
    for (const char* f : folders)
        std::filesystem::create_directories(folder + "/" + f);
    const char settings[] = "[Settings]\r\nAuto Query=0\r\n";
    if (!writeFile(folder + "/Settings/RQ6203a.ini", reinterpret_cast<const uint8_t*>(settings), sizeof settings - 1))
        std::abort();
    // The window takes the current folder as its program folder; the
    // fuzzer's own files stay where the run was started.
    const QString here = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder));
    auto* w = new TFormR;
    w->FormCreate();
    QDir::setCurrent(here);
    w->FormRd->poll.ReadTimer->stop();
    if (w->FormRd->KXnet.ProgramDir != folder)
        std::abort();
    return *w;
}

// The status line's whole text (a cut text keeps it in its tool tip).
inline std::string statusLine(const TFormRd& rd)
{
    const QLabel* line = rd.ComLab;
    return (line->toolTip().isEmpty() ? line->text() : line->toolTip()).toStdString();
}
