#pragma once
// The main window as the program builds it, made once per run for the
// harnesses that enter where the operator's file enters: the menu or button
// handler of a load. It is offscreen, its program folder is the harness's own
// folder, and its file dialog answers with the file the harness wrote.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "TempFolder.h"
#include "device/FormRd.h"
#include "platform/Seams.h"
#include "ui/Base1.h"

// The operator at the dialogs: the harness's file in the next file dialog,
// No to every question.
class ChosenFile : public Dialogs {
public:
    std::string next;
    Answer ask(const std::string&, bool, int, int) override { return Answer::No; }
    void message(const std::string&, int, int) override {}
    std::string openFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return std::exchange(next, {});
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return std::exchange(next, {});
    }
};

inline ChosenFile& chosenFile()
{
    static const std::shared_ptr<ChosenFile> dialogs = [] {
        auto d = std::make_shared<ChosenFile>();
        installDialogs(d);
        return d;
    }();
    return *dialogs;
}

// The window, made at the first call with the given folders of the program
// folder (which the program expects to exist).
inline TFormR& loadWindow(std::initializer_list<const char*> folders)
{
    static TFormR* window = [folders] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        chosenFile();
        auto* w = new TFormR;
        // No settings, IP list or limits of the current folder, and no
        // automatic query: the window starts the same wherever the harness
        // runs, and nothing goes to a device.
        w->FormRd->startupLoads.clear();
        w->FormCreate();
        // The poll loop's ticks are the harness's to call.
        w->FormRd->poll.ReadTimer->stop();
        w->FormRd->KXnet.ProgramDir = harnessFolder();
        for (const char* f : folders)
            std::filesystem::create_directories(harnessFolder() + "/" + f);
        return w;
    }();
    return *window;
}

// The whole text of the status line (a text cut at the line's width is whole in its tool tip).
inline std::string statusText(const TFormR& w)
{
    const QLabel* line = w.FormRd->ComLab;
    return (line->toolTip().isEmpty() ? line->text() : line->toolTip()).toStdString();
}

// What a handler posted (layouts, chart updates, deferred deletes) is
// delivered, so nothing piles up from input to input; no timer runs. A load
// sends nothing to the device.
inline void deliverPosted(const TFormR& w)
{
    if (w.FormRd->busy())
        __builtin_trap();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
