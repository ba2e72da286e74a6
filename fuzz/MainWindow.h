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

#include "HarnessWindow.h"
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
        auto dialogs = std::make_shared<HarnessDialogs>();
        installDialogs(dialogs);
        installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 10, 16, 0, 0, 0}));
        TFormR* w = &harnessMainWindow({});
        const std::string folder = harnessFolder();
        TFormRd& rd = *w->FormRd;
        // The link is closed as at the program's end: no exchange starts, so
        // nothing reaches the network and no sender thread runs beside the
        // handlers; no timer fires, as no event loop runs.
        rd.link.shutdown();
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
