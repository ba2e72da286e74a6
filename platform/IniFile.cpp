#include "IniFile.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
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
    value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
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

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path))
{
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return;
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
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
}

IniFile::Found IniFile::find(const std::string& section, const std::string& key) const
{
    Found f;
    const std::string wantSection = trim(section), wantKey = trim(key);
    bool inSection = false, firstSection = false;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        std::string name, k, v;
        if (sectionName(lines_[i], name)) {
            inSection = equalNoCase(name, wantSection);
            firstSection = inSection && f.sectionEnd < 0;
            if (firstSection)
                f.sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (firstSection && !trim(lines_[i]).empty())
            f.sectionEnd = i + 1;
        if (!wantKey.empty() && keyValue(lines_[i], k, v) && equalNoCase(k, wantKey) && f.line < 0)
            f.line = i;
    }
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
    std::vector<std::string> keys;
    bool inSection = false;
    for (const auto& line : lines_) {
        std::string name, k, v;
        if (sectionName(line, name)) {
            inSection = equalNoCase(name, trim(section));
            continue;
        }
        if (inSection && keyValue(line, k, v)) {
            bool seen = false;
            for (const auto& have : keys)
                seen = seen || equalNoCase(have, k);
            if (!seen)
                keys.push_back(k);
        }
    }
    return keys;
}

bool IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string v = lineSafe(value);
    Found f = find(section, key);
    if (f.line >= 0) {
        std::string k, old;
        keyValue(lines_[f.line], k, old);
        lines_[f.line] = k + "=" + v;
    } else if (f.sectionEnd >= 0) {
        lines_.insert(lines_.begin() + f.sectionEnd, trim(key) + "=" + v);
    } else {
        if (!lines_.empty() && !trim(lines_.back()).empty())
            lines_.push_back("");
        lines_.push_back(std::string("[").append(trim(section)).append("]"));
        lines_.push_back(trim(key) + "=" + v);
    }
    return save();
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
    return save();
}

bool IniFile::eraseSection(const std::string& section)
{
    std::vector<std::string> kept;
    bool inSection = false;
    for (const auto& line : lines_) {
        std::string name;
        if (sectionName(line, name))
            inSection = equalNoCase(name, trim(section));
        if (!inSection)
            kept.push_back(line);
    }
    lines_ = std::move(kept);
    return save();
}

bool IniFile::save() const
{
    namespace fs = std::filesystem;
    const std::string tmp = path_ + ".tmp~" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto& line : lines_)
            out << line << "\r\n";
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path_, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}
