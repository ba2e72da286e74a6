#pragma once
// The program's main window for the harnesses that enter where the operator's
// file enters: made once per run with its QApplication on the offscreen
// platform, its program folder the harness's own folder. The file dialogs
// choose the file the harness names; every question is answered No.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "device/FormRd.h"
#include "platform/Seams.h"
#include "ui/Base1.h"

class HarnessDialogs : public Dialogs {
public:
    std::string file; // what every file dialog chooses; empty cancels

    Answer ask(const std::string&, bool, int, int) override { return Answer::No; }
    void message(const std::string&, int, int) override {}
    std::string openFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return file;
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return file;
    }
};

struct HarnessWindow {
    TFormR& w;
    TFormRd& rd;
    TKXnet& kx;
    HarnessDialogs& dialogs;
    std::string folder; // the program folder
};

inline HarnessWindow& harnessWindow()
{
    static HarnessWindow h = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        // Application and window live to the end of the run.
        new QApplication(argc, argv);
        // The window takes the current folder as its program folder; the
        // fuzzer's own files stay where the run was started.
        const std::string folder = harnessFolder();
        const std::filesystem::path started = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        // No query at start: the window is made without a device.
        std::filesystem::create_directories(folder + "/Settings");
        const std::string settings = "[Settings]\r\nAuto Query=0\r\n";
        writeFile(folder + "/Settings/RQ6203a.ini", reinterpret_cast<const uint8_t*>(settings.data()),
                  settings.size());
        auto dialogs = std::make_shared<HarnessDialogs>();
        installDialogs(dialogs);
        installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 10, 16, 0, 0, 0}));
        auto* w = new TFormR;
        w->FormCreate();
        std::filesystem::current_path(started);
        TFormRd& rd = *w->FormRd;
        // The link is closed as at the program's end: no exchange starts, so
        // nothing reaches the network and no sender thread runs beside the
        // handlers; no timer fires, as no event loop runs.
        rd.link.shutdown();
        rd.poll.ReadTimer->stop();
        return HarnessWindow{*w, rd, rd.KXnet, *dialogs, folder};
    }();
    return h;
}

// A menu entry as the operator picks it; it must be there and enabled.
inline void pickMenuEntry(TFormR& w, const char* caption)
{
    QAction* entry = w.menuEntry(caption);
    if (!entry || !entry->isEnabled())
        __builtin_trap();
    entry->trigger();
}

// The status line's whole text (a cut text keeps it in its tool tip).
inline std::string statusLine(const TFormRd& rd)
{
    const QLabel* line = rd.ComLab;
    return (line->toolTip().isEmpty() ? line->text() : line->toolTip()).toStdString();
}
