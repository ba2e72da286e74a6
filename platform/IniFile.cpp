#include "IniFile.h"

#include "FileBytes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// "[name]" lines open a section; returns false for other lines.
bool sectionName(const std::string& line, std::string& name)
{
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

std::string unquoted(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// "key=value" lines; comment lines (";") and lines without "=" are no keys.
bool keyValue(const std::string& line, std::string& key, std::string& value)
{
    std::string t = trim(line);
    if (t.empty() || t[0] == ';')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = unquoted(trim(t.substr(eq + 1)));
    return true;
}

// A value may not break its line: CR and LF become blanks, a NUL ends it.
std::string lineSafe(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '\0')
            break;
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A key line reads back as the key it was written for: not a comment, not a
// section head, no '=' inside the key, no line break.
bool readsAsKey(const std::string& line, const std::string& foldedKey)
{
    std::string name, k, v;
    return !foldedKey.empty() && !hasLineBreak(line) && !sectionName(line, name) && keyValue(line, k, v) &&
           IniFile::foldName(k) == foldedKey;
}

// A section head reads back as the section it was written for: no ']' inside, no line break.
bool readsAsSection(const std::string& head, const std::string& foldedSection)
{
    std::string name;
    return !hasLineBreak(head) && sectionName(head, name) && IniFile::foldName(name) == foldedSection;
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path))
{
    std::vector<uint8_t> bytes;
    readOutcome_ = readFileBytes(path_, bytes, kMaxBytes);
    readable_ = readOutcome_ == FileRead::Read || readOutcome_ == FileRead::Missing;
    parse(bytes);
}

IniFile::IniFile(std::string path, std::span<const uint8_t> bytes) : path_(std::move(path)) { parse(bytes); }

void IniFile::parse(std::span<const uint8_t> text)
{
    // Editors mark UTF-8 files with EF BB BF; the mark is no part of the
    // first line, and a write leaves it out as every file the program writes.
    static constexpr uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
    if (text.size() >= 3 && std::equal(text.begin(), text.begin() + 3, kUtf8Mark))
        text = text.subspan(3);
    // UTF-16 text and binary data hold NUL bytes; ini text never does.
    const bool nul = std::find(text.begin(), text.end(), uint8_t{0}) != text.end();
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = static_cast<char>(text[i]);
        if (c == '\r' || c == '\n') {
            lines_.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines_.push_back(line);
    reindex();
    iniText_ = !nul && (!sections_.empty() || std::all_of(lines_.begin(), lines_.end(), [](const std::string& l) {
                            const std::string t = trim(l);
                            return t.empty() || t[0] == ';';
                        }));
}

std::string IniFile::refusalText(const std::string& cannotOpen, const std::string& what) const
{
    switch (readOutcome_) {
    case FileRead::Failed:
        return cannotOpen + path_;
    case FileRead::TooLarge:
        return tooLargeText(path_, "a " + what);
    case FileRead::Read:
    case FileRead::Missing:
        break;
    }
    return iniText_ ? std::string() : path_ + " is not a " + what;
}

void IniFile::startAfresh()
{
    if (readOutcome_ == FileRead::Failed)
        return;
    lines_.clear();
    reindex();
    readable_ = true;
    iniText_ = true;
}

std::string IniFile::foldName(const std::string& name)
{
    std::string folded = trim(name);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// One walk over the lines: keys of every section of a name count, the first
// match of a key wins, and a new key goes behind the last non-blank line of
// the first section of its name.
void IniFile::reindex()
{
    sections_.clear();
    Section* current = nullptr;
    bool first = false;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        std::string name, k, v;
        if (sectionName(lines_[i], name)) {
            auto [it, added] = sections_.try_emplace(foldName(name));
            current = &it->second;
            ++current->heads;
            first = added;
            if (first)
                current->end = i + 1;
            continue;
        }
        if (!current)
            continue;
        if (first && !trim(lines_[i]).empty())
            current->end = i + 1;
        if (keyValue(lines_[i], k, v) && current->keys.try_emplace(foldName(k), i).second)
            current->keyOrder.push_back(k);
    }
}

IniFile::Found IniFile::find(const std::string& section, const std::string& key) const
{
    Found f;
    auto s = sections_.find(foldName(section));
    if (s == sections_.end())
        return f;
    f.sectionEnd = s->second.end;
    const std::string wantKey = foldName(key);
    auto k = s->second.keys.find(wantKey);
    if (!wantKey.empty() && k != s->second.keys.end())
        f.line = k->second;
    return f;
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) const
{
    Found f = find(section, key);
    if (f.line < 0)
        return def;
    std::string k, v;
    keyValue(lines_[f.line], k, v);
    return v;
}

bool IniFile::parseInteger(const std::string& text, int& value)
{
    std::string t = trim(text);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        neg = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        int d;
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (std::isdigit(c))
            d = c - '0';
        else if (base == 16 && std::isxdigit(c))
            d = std::tolower(c) - 'a' + 10;
        else
            return false;
        v = v * base + d;
        if (v > (base == 16 ? 0xFFFFFFFFLL : static_cast<long long>(INT_MAX) + 1))
            return false;
    }
    if (base == 16 && v > INT_MAX)
        v -= 0x100000000LL; // hexadecimal values fill all 32 bits
    else if (!neg && v > INT_MAX)
        return false;
    value = static_cast<int>(neg ? -v : v);
    return true;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int def) const
{
    int v;
    return parseInteger(readString(section, key, ""), v) ? v : def;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const std::string& section) const { return find(section, "").sectionEnd >= 0; }

bool IniFile::valueExists(const std::string& section, const std::string& key) const
{
    return find(section, key).line >= 0;
}

std::vector<std::string> IniFile::readSection(const std::string& section) const
{
    auto s = sections_.find(foldName(section));
    return s == sections_.end() ? std::vector<std::string>{} : s->second.keyOrder;
}

std::string IniFile::storedValue(const std::string& value) { return unquoted(trim(lineSafe(value))); }

bool IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string v = lineSafe(value);
    Found f = find(section, key);
    std::string k = trim(key), old;
    if (f.line >= 0)
        keyValue(lines_[f.line], k, old);
    const std::string line = k + "=" + v;
    const std::string head = std::string("[").append(trim(section)).append("]");
    // A line that would read back as another key, a comment or a section would
    // change what the file holds beside the value: such a name is refused.
    if (!readsAsKey(line, foldName(key)) || (f.sectionEnd < 0 && !readsAsSection(head, foldName(section))))
        return false;
    // The key keeps its line and name: the index stands as it is.
    if (f.line >= 0) {
        lines_[f.line] = line;
    } else if (f.sectionEnd >= 0) {
        lines_.insert(lines_.begin() + f.sectionEnd, line);
        indexAddedKey(foldName(section), k, f.sectionEnd);
    } else {
        if (!lines_.empty() && !trim(lines_.back()).empty())
            lines_.push_back("");
        lines_.push_back(head);
        lines_.push_back(line);
        indexAddedKey(foldName(section), k, static_cast<int>(lines_.size()) - 1);
    }
    return commit();
}

void IniFile::indexAddedKey(const std::string& sectionKey, const std::string& key, int at)
{
    auto [it, added] = sections_.try_emplace(sectionKey);
    Section& s = it->second;
    // A name that heads several sections keeps its keys in file order only
    // through a full reading.
    if (!added && s.heads != 1) {
        reindex();
        return;
    }
    for (auto& [name, other] : sections_) {
        if (other.end >= at)
            ++other.end;
        for (auto& [k, line] : other.keys)
            if (line >= at)
                ++line;
    }
    if (added) {
        s.heads = 1;
        s.end = at + 1;
    }
    s.keys.try_emplace(foldName(key), at);
    s.keyOrder.push_back(key);
}

bool IniFile::writeInteger(const std::string& section, const std::string& key, int value)
{
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(const std::string& section, const std::string& key, bool value)
{
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::deleteKey(const std::string& section, const std::string& key)
{
    Found f = find(section, key);
    if (f.line < 0)
        return true;
    lines_.erase(lines_.begin() + f.line);
    reindex();
    return commit();
}

bool IniFile::eraseSection(const std::string& section)
{
    std::vector<std::string> kept;
    const std::string wanted = foldName(section);
    bool inSection = false;
    for (const auto& line : lines_) {
        std::string name;
        if (sectionName(line, name))
            inSection = foldName(name) == wanted;
        if (!inSection)
            kept.push_back(line);
    }
    lines_ = std::move(kept);
    reindex();
    return commit();
}

void IniFile::beginUpdate() { batch_ = true; }

bool IniFile::endUpdate()
{
    batch_ = false;
    return save();
}

bool IniFile::commit() const { return batch_ || save(); }

bool IniFile::save() const
{
    // Replacing a file that could not be read would lose every key it holds.
    if (!readable_)
        return false;
    std::string text;
    for (const auto& line : lines_)
        text += line + "\r\n";
    lastWrite_ = replaceFile(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return lastWrite_ == FileWrite::Written;
}
