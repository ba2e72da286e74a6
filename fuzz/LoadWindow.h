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

#include "HarnessWindow.h"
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
        chosenFile();
        return &harnessMainWindow(folders);
    }();
    return *window;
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
