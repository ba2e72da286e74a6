#pragma once
#include <functional>
#include <memory>
#include <string>

#include "DateTime.h"

// The PC's date and time. The program uses the system clock; tests set their own.
class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time of the PC.
    virtual DateParts now() const = 0;
};

// Questions, messages and file choices of the operator.
class Dialogs {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~Dialogs() = default;
    // A question with Yes and No (and Cancel when withCancel); (x, y) places it over the main window.
    virtual Answer ask(const std::string& text, bool withCancel, int x, int y) = 0;
    virtual void message(const std::string& text, int x, int y) = 0;
    // Returns the chosen file, or an empty text when the operator cancels.
    virtual std::string openFile(const std::string& title, const std::string& startDir, const std::string& filter,
                                 const std::string& defaultExt) = 0;
    virtual std::string saveFile(const std::string& title, const std::string& startDir, const std::string& filter,
                                 const std::string& defaultExt) = 0;
};

// The installed seams. The program installs the Qt ones at start; tests install scripted ones.
const Clock& theClock();
void installClock(std::shared_ptr<Clock> clock);
Dialogs& theDialogs();
void installDialogs(std::shared_ptr<Dialogs> dialogs);

// Opens a document, a web page or a program the way the desktop does; false
// when it cannot (no such file, nothing to open it with, the program does not start).
using ShellOpenFn = std::function<bool(const std::string& target)>;
bool shellOpen(const std::string& target);
void installShellOpen(ShellOpenFn fn);

// The clock of the PC.
class SystemClock : public Clock {
public:
    DateParts now() const override;
};

// A clock that shows what a test sets.
class FixedClock : public Clock {
public:
    explicit FixedClock(DateParts t = {}) : t_(t) {}
    DateParts now() const override { return t_; }
    void set(const DateParts& t) { t_ = t; }

private:
    DateParts t_;
};

// A file the system can run as a program (executable, machine code or a script).
bool isProgramFile(const std::string& path);

// A question or message as a dialog shows it: the blanks before a "?" or "!"
// become blanks that do not break (UTF-8), so that a wrapped text never puts
// its mark alone on its last line.
std::string keepMarksWithTheirWords(const std::string& text);

// Qt's dialogs and desktop services, installed by the program's main().
void installQtSeams();
