// A settings file, any bytes, loaded from its path; then writes of strings and
// integers whose sections, keys and values come from the input (odd bytes,
// '=', brackets, ';', line breaks, empty names, names of the file's own
// sections and keys), alone or in a batch; then the file saved and loaded
// again. A write the writer takes reads back, in memory and from the file,
// as a private-profile value reads (up to a NUL, line breaks as blanks,
// blanks and one pair of quotes trimmed); a write it refuses changes
// nothing; no other key changes its value. A plain name is never refused.
//
// Input: the file's length (2 bytes, little-endian), the file, then the writes.
// Each write: a code byte (bits 0..1: 0 or 3 a string, 1 an integer, 2 a
// batch opened or closed; bit 2: the section is the n-th of the file's; bit 3:
// the key is the n-th of that section's), the section and the key (an index
// byte or a length byte and the bytes), the value (a length byte and the bytes,
// or 4 bytes little-endian).
// max_len: 2048
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "platform/IniFile.h"

namespace {

// What reading makes of a name or value: its outer blanks go.
std::string trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// What reading gives back of a written value.
std::string readsAs(const std::string& value)
{
    std::string v;
    for (char c : value) {
        if (c == '\0')
            break;
        v += (c == '\r' || c == '\n') ? ' ' : c;
    }
    v = trimmed(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Names every settings file uses: the writer must take them.
bool plainSection(const std::string& s) { return !hasLineBreak(s) && s.find(']') == std::string::npos; }
bool plainKey(const std::string& k)
{
    const std::string t = trimmed(k);
    return !t.empty() && !hasLineBreak(k) && k.find('=') == std::string::npos && t.front() != ';' && t.front() != '[';
}

// The section names of a file's text, as a reader of the text finds them.
std::vector<std::string> sectionNamesOf(std::span<const uint8_t> text)
{
    std::vector<std::string> names;
    std::string line;
    auto take = [&] {
        const std::string t = trimmed(line);
        const size_t close = t.find(']');
        if (t.size() >= 2 && t.front() == '[' && close != std::string::npos)
            names.push_back(t.substr(1, close - 1));
        line.clear();
    };
    for (uint8_t b : text) {
        if (b == '\r' || b == '\n')
            take();
        else
            line += static_cast<char>(b);
    }
    take();
    return names;
}

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool more() const { return at_ < bytes_.size(); }
    uint8_t byte() { return more() ? bytes_[at_++] : 0; }
    std::string text()
    {
        const size_t n = std::min<size_t>(byte() % 48, bytes_.size() - at_);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }
    int32_t integer()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

struct Value {
    std::string section, key, text;
};
using Values = std::map<std::pair<std::string, std::string>, Value>;

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every value of the list reads as listed.
void checkValues(const IniFile& ini, const Values& values)
{
    for (const auto& [name, v] : values)
        if (ini.readString(v.section, v.key, "\x01missing") != v.text)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t fileSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const std::span<const uint8_t> text(data + 2, fileSize);
    const std::string path = harnessFolder() + "/settings.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));
        if (!out)
            std::abort();
    }

    IniFile ini(path);
    // The values the file holds, by the names they are found under.
    const std::vector<std::string> sections = sectionNamesOf(text);
    Values values;
    for (const std::string& s : sections)
        for (const std::string& k : ini.readSection(s))
            if (!IniFile::foldName(k).empty())
                values.try_emplace({IniFile::foldName(s), IniFile::foldName(k)}, Value{s, k, ini.readString(s, k, "")});

    Reader in(std::span<const uint8_t>(data + 2 + fileSize, size - 2 - fileSize));
    bool batch = false;
    for (int op = 0; op < 64 && in.more(); ++op) {
        const uint8_t code = in.byte();
        if ((code & 3) == 2) {
            if (batch) {
                if (!ini.endUpdate())
                    __builtin_trap();
            } else {
                ini.beginUpdate();
            }
            batch = !batch;
            continue;
        }
        std::string section = (code & 4) && !sections.empty() ? sections[in.byte() % sections.size()] : in.text();
        std::string key;
        if (code & 8) {
            const std::vector<std::string> keys = ini.readSection(section);
            key = keys.empty() ? in.text() : keys[in.byte() % keys.size()];
        } else {
            key = in.text();
        }
        bool taken;
        std::string wanted;
        if ((code & 3) == 1) {
            const int32_t n = in.integer();
            taken = ini.writeInteger(section, key, n);
            wanted = std::to_string(n);
            if (taken && ini.readInteger(section, key, n ^ 1) != n)
                __builtin_trap();
        } else {
            const std::string value = in.text();
            taken = ini.writeString(section, key, value);
            wanted = readsAs(value);
        }
        if (!taken && plainSection(section) && plainKey(key))
            __builtin_trap();
        const auto name = std::make_pair(IniFile::foldName(section), IniFile::foldName(key));
        if (taken)
            values[name] = Value{section, key, wanted};
        // A refused write leaves the value as it was.
        const auto now = values.find(name);
        if (ini.readString(section, key, "\x01missing") != (now == values.end() ? "\x01missing" : now->second.text))
            __builtin_trap();
    }
    // Every other value stays as it was.
    checkValues(ini, values);
    ini.beginUpdate();
    if (!ini.endUpdate())
        __builtin_trap();

    // The saved file: lines end in CR LF, and it reads back as the writer left it.
    const std::vector<uint8_t> saved = fileBytes(path);
    for (size_t i = 0; i < saved.size(); ++i) {
        const bool crWithoutLf = saved[i] == '\r' && (i + 1 == saved.size() || saved[i + 1] != '\n');
        const bool lfWithoutCr = saved[i] == '\n' && (i == 0 || saved[i - 1] != '\r');
        if (crWithoutLf || lfWithoutCr)
            __builtin_trap();
    }
    const IniFile again(path);
    checkValues(again, values);
    for (const std::string& s : sections)
        if (again.readSection(s) != ini.readSection(s))
            __builtin_trap();
    for (const auto& [name, v] : values)
        if (again.readSection(v.section) != ini.readSection(v.section))
            __builtin_trap();
    return 0;
}
