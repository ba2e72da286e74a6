/*
 * Holds the installed clock, dialogs and shell-open function in function-local statics that start
 * as defaults: the system clock, dialogs that ask nobody, and a shell-open that always fails. Each
 * install function replaces one of them, and every later call of theClock, theDialogs or shellOpen
 * reaches the new one. Also turns the system time into local date parts and keeps question and
 * exclamation marks with their words.
 */
#include "Seams.h"

#include <chrono>
#include <ctime>

namespace {

// Until something is installed nobody is asked: questions answer No, file choices are cancelled.
class SilentDialogs : public Dialogs {
public:
    Answer ask(const std::string&, bool, int, int) override { return Answer::No; }
    void message(const std::string&, int, int) override {}
    std::string openFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

std::shared_ptr<Clock>& clockSlot()
{
    // Created on first use, so a default exists even for calls made before main installs anything.
    static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
    return c;
}

std::shared_ptr<Dialogs>& dialogsSlot()
{
    static std::shared_ptr<Dialogs> d = std::make_shared<SilentDialogs>();
    return d;
}

ShellOpenFn& shellSlot()
{
    static ShellOpenFn f = [](const std::string&) { return false; };
    return f;
}

} // namespace

DateParts SystemClock::now() const
{
    using namespace std::chrono;
    auto t = system_clock::now();
    std::time_t secs = system_clock::to_time_t(t);
    std::tm tm{};
    // localtime_r fills the caller's tm instead of shared static storage; tm_year counts from 1900
    // and tm_mon from 0.
    localtime_r(&secs, &tm);
    DateParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    // The milliseconds come from the same time point as the seconds, so both describe one instant.
    p.msec = static_cast<int>(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000);
    return p;
}

const Clock& theClock() { return *clockSlot(); }
void installClock(std::shared_ptr<Clock> clock) { clockSlot() = std::move(clock); }
Dialogs& theDialogs() { return *dialogsSlot(); }
void installDialogs(std::shared_ptr<Dialogs> dialogs) { dialogsSlot() = std::move(dialogs); }
bool shellOpen(const std::string& target) { return shellSlot()(target); }
void installShellOpen(ShellOpenFn fn) { shellSlot() = std::move(fn); }

std::string keepMarksWithTheirWords(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    size_t blanks = 0; // blanks read but not yet written
    // Blanks are held back until the next character shows whether they stand before a mark. "Go ?"
    // becomes "Go", the UTF-8 no-break blank, then "?". Blanks at the end stay plain, and only ' '
    // counts, not tabs.
    for (char c : text) {
        if (c == ' ') {
            ++blanks;
            continue;
        }
        const bool mark = c == '?' || c == '!';
        for (; blanks > 0; --blanks)
            out += mark ? "\xC2\xA0" : " ";
        out += c;
    }
    out.append(blanks, ' ');
    return out;
}
