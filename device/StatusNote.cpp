/*
 * Joins status notes and makes the note for a list of corrections.
 */
#include "StatusNote.h"

#include "device/IpConnectionList.h"

void StatusNote::append(const StatusNote& next)
{
    if (next.empty())
        return;
    // A whole account is kept only if either note has one.
    if (!whole.empty() || !next.whole.empty())
        whole = (empty() ? std::string() : account() + "\n") + next.account();
    line += (line.empty() ? "" : "   ") + next.line;
}

StatusNote correctionsNote(const std::vector<std::string>& corrections)
{
    return {correctionsText(corrections), correctionsAccount(corrections)};
}
