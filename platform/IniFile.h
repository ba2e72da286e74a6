#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileBytes.h"

// Ini file with the semantics of the Windows private-profile functions, so
// files written by the program on Windows read the same here and back:
// sections and keys match case-insensitively, the first match wins, blanks
// and one pair of surrounding quotes are trimmed from values, an empty value
// is a value (not the default). Text is Latin-1 bytes (a UTF-8 byte-order
// mark in front is skipped, and not written back); CRLF or LF is read, CRLF
// is written. Every write updates the one line in place, keeps every
// other line and comment, and replaces the file atomically. Lookups go
// through an index of sections and keys, so reading a file of many keys
// takes time in proportion to its size.
class IniFile {
public:
    // A missing file reads as empty; the first write creates it. A file that
    // is there but cannot be read (a folder at the path, a read error) also
    // reads as empty, but ok() is false and no write replaces it.
    explicit IniFile(std::string path);
    // The file's bytes given directly; writes go to path.
    IniFile(std::string path, std::span<const uint8_t> bytes);

    const std::string& fileName() const { return path_; }
    // False when the file was there but could not be read.
    bool ok() const { return readable_; }
    // How the file was read: Missing and Read are ok(); a longer file than
    // any profile the program keeps (kMaxBytes) is TooLarge and reads as empty.
    FileRead readOutcome() const { return readOutcome_; }
    // How the last replace of the file went (ReadOnly: the operator may not write it).
    FileWrite lastWrite() const { return lastWrite_; }
    static constexpr uint64_t kMaxBytes = 1u << 20;
    // False when the bytes are no ini text: they hold a NUL byte (UTF-16
    // text, binary data), or lines other than blanks and comments but no
    // section head. Such a file reads as empty profiles would.
    bool isIniText() const { return iniText_; }
    // False for a file without a single section (an empty file among them).
    bool hasSections() const { return !sections_.empty(); }
    // Why the file cannot be taken as a file of its kind (what: "settings
    // file"), empty when it can: cannotOpen + the name when it is no regular
    // file or cannot be read, too large for a what, or not a what (no ini text).
    std::string refusalText(const std::string& cannotOpen, const std::string& what) const;
    // For a save over a file that its loader refuses: what the file holds is
    // dropped, and the next write replaces it whole with the keys written, so
    // what a save names loads back. Edited in place, its bytes would stay and
    // still be refused. A file that could not be read stays unwritable.
    void startAfresh();

    std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
    // A missing key, an empty value or a value that is not a whole integer gives def.
    int readInteger(const std::string& section, const std::string& key, int def) const;
    bool readBool(const std::string& section, const std::string& key, bool def) const;

    bool sectionExists(const std::string& section) const;
    bool valueExists(const std::string& section, const std::string& key) const;
    // Key names of a section, in file order.
    std::vector<std::string> readSection(const std::string& section) const;

    // Each write returns false when the file could not be replaced. A write
    // whose key or section would not read back as written (a key holding '='
    // or a line break, reading as a comment or a section head, or blank; a new
    // section whose name holds ']' or a line break) is refused: it returns
    // false and changes nothing.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    bool writeInteger(const std::string& section, const std::string& key, int value);
    bool writeBool(const std::string& section, const std::string& key, bool value);
    bool deleteKey(const std::string& section, const std::string& key);
    bool eraseSection(const std::string& section);

    // A batch of writes: between beginUpdate and endUpdate writes change only
    // the lines in memory (and return true unless refused); endUpdate
    // replaces the file once and returns whether it could.
    void beginUpdate();
    bool endUpdate();

    // Parses an integer as Windows profile files hold them: optional sign,
    // decimal digits, or hexadecimal after "$" or "0x"; nothing else.
    static bool parseInteger(const std::string& text, int& value);
    // What readString gives back for a value written with writeString: the
    // value as one line, without blanks at its ends or one pair of quotes.
    static std::string storedValue(const std::string& value);
    // The form in which section and key names are compared: blanks trimmed,
    // ASCII letters lower-cased.
    static std::string foldName(const std::string& name);

private:
    struct Found {
        int line = -1;       // line of the key, -1 when missing
        int sectionEnd = -1; // line after the last non-blank line of the first matching section
    };
    // Every section of one name (a name may head several sections).
    struct Section {
        int end = -1;
        int heads = 0;                            // sections of this name in the file
        std::vector<std::string> keyOrder;        // distinct keys as first written, in file order
        std::unordered_map<std::string, int> keys; // folded key -> line of its first match
    };
    void parse(std::span<const uint8_t> bytes);
    void reindex();
    // The index after a key line was added at line at of the section of
    // folded name sectionKey, without reading every line again.
    void indexAddedKey(const std::string& sectionKey, const std::string& key, int at);
    Found find(const std::string& section, const std::string& key) const;
    bool save() const;
    // Saves unless a batch is open.
    bool commit() const;

    std::string path_;
    std::vector<std::string> lines_;
    std::unordered_map<std::string, Section> sections_; // by folded name
    bool batch_ = false;
    bool readable_ = true;
    bool iniText_ = true;
    FileRead readOutcome_ = FileRead::Read;
    mutable FileWrite lastWrite_ = FileWrite::Written;
};
