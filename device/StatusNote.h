#pragma once
// A text for the status line and the whole account behind it: where the line
// names only the first of several corrections ("...; 2 more corrections"),
// the line's tool tip names every one.

#include <string>
#include <utility>
#include <vector>

struct StatusNote {
    std::string line;
    std::string whole; // empty: the line says it all

    StatusNote() = default;
    StatusNote(std::string text) : line(std::move(text)) {}
    StatusNote(const char* text) : line(text) {}
    StatusNote(std::string text, std::string account) : line(std::move(text)), whole(std::move(account)) {}

    bool empty() const { return line.empty(); }
    // The account: the whole one, else the line.
    const std::string& account() const { return whole.empty() ? line : whole; }
    // Another note behind this one: three blanks apart on the line, on a line
    // of its own in the account.
    void append(const StatusNote& next);
};

// The corrections of a load or a compile: the line names the first of them
// (all when they fit), the account every one.
StatusNote correctionsNote(const std::vector<std::string>& corrections);
