#include "IpConnectionList.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "device/Frames.h"
#include "device/Routines.h"
#include "platform/FileBytes.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

using namespace ipconn;

namespace {

constexpr const char* kProjectSection = "Project";
constexpr const char* kListSection = "IP Connection List";
constexpr size_t kCommentSize = 8;
constexpr size_t kCommentOffset = 8;
// A font whose blank has no width would pad for ever.
constexpr size_t kMaxPadding = 64;
// The compile reads a row's address from this character on.
constexpr size_t kAddressColumn = 4;
// Characters of corrections that the status line shows whole.
constexpr size_t kStatusLineChars = 110;

uint8_t* entryOf(IpConnTable& table, int input) { return table.data() + static_cast<size_t>(input - 1) * kEntrySize; }
const uint8_t* entryOf(const IpConnTable& table, int input)
{
    return table.data() + static_cast<size_t>(input - 1) * kEntrySize;
}

uint32_t addressOf(const uint8_t* e)
{
    return static_cast<uint32_t>(e[0]) << 24 | static_cast<uint32_t>(e[1]) << 16 | static_cast<uint32_t>(e[2]) << 8 |
           e[3];
}
int portOf(const uint8_t* e) { return e[4] * 256 + e[5]; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Control bytes never reach the editor or the list: they read as blanks.
char visible(char c) { return static_cast<unsigned char>(c) < 0x20 ? ' ' : c; }

// The comment of an entry: the text's visible bytes, padded with blanks, cut to 8.
std::string commentOf(const std::string& text)
{
    std::string c = text.substr(0, kCommentSize);
    std::transform(c.begin(), c.end(), c.begin(), visible);
    c.resize(kCommentSize, ' ');
    return c;
}

// The comment as a list file keeps it: control bytes as blanks, as loading
// makes them, and in quotes when reading the value back would take away its
// leading blanks or a pair of quotes of its own (trailing blanks are padding).
std::string commentValue(const uint8_t* e)
{
    const std::string c = commentOf(std::string(reinterpret_cast<const char*>(e + kCommentOffset), kCommentSize));
    const size_t last = c.find_last_not_of(' ');
    if (last == std::string::npos)
        return c;
    const bool ownQuotes = last > 0 && (c.front() == '"' || c.front() == '\'') && c[last] == c.front();
    return c.front() == ' ' || ownQuotes ? '"' + c + '"' : c;
}

void writeEntry(IpConnTable& table, int input, uint32_t address, int port, uint8_t type, const std::string& comment)
{
    uint8_t* e = entryOf(table, input);
    e[0] = static_cast<uint8_t>(address >> 24);
    e[1] = static_cast<uint8_t>(address >> 16);
    e[2] = static_cast<uint8_t>(address >> 8);
    e[3] = static_cast<uint8_t>(address);
    e[4] = static_cast<uint8_t>(port >> 8);
    e[5] = static_cast<uint8_t>(port);
    e[6] = 0;
    e[7] = type;
    std::memcpy(e + kCommentOffset, commentOf(comment).data(), kCommentSize);
}

void clearEntry(IpConnTable& table, int input) { writeEntry(table, input, 0, 0, Disabled, ""); }

std::string numbered(const char* key, int input) { return std::string(key) + std::to_string(input); }

// Pads text at its end with blanks until the editor's font shows it at least
// px wide and it holds at least minChars characters.
std::string padded(const std::string& text, int px, const TextWidth& width, size_t minChars = 0)
{
    const size_t forChars = minChars > text.size() ? minChars - text.size() : 0;
    const size_t forWidth = blanksForWidth(px, [&](size_t blanks) { return width(text + std::string(blanks, ' ')); },
                                           kMaxPadding);
    return text + std::string(std::min<size_t>(kMaxPadding, std::max(forChars, forWidth)), ' ');
}

std::string typeText(int type, int input)
{
    switch (type) {
    case Disabled:
        return "Disabled";
    case Multicast:
        return "Multicast";
    case Unicast:
        return "Unicast";
    case Asi:
        return input >= kFirstAsiInput ? "ASI-" + std::to_string(input - kLastIpInput) : "ASI";
    default:
        return "";
    }
}

// The letter that decides a row's type; '>' (the comment's mark) means Disabled.
uint8_t typeOfLetter(char c)
{
    switch (c) {
    case 'M':
    case 'm':
        return Multicast;
    case 'U':
    case 'u':
        return Unicast;
    case 'A':
    case 'a':
        return Asi;
    default:
        return Disabled;
    }
}

bool isBlankLine(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

std::string withoutCr(const std::string& line)
{
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The type an operator's word names by its deciding letter: "Disabled"
// decides by its "a" too, so only an "A" that begins a word names ASI.
const char* typedTypeName(const std::string& line, size_t decided)
{
    if (decided == std::string::npos)
        return nullptr;
    switch (line[decided]) {
    case 'M':
    case 'm':
        return "Multicast";
    case 'U':
    case 'u':
        return "Unicast";
    case 'A':
    case 'a': {
        const char before = decided > 0 ? line[decided - 1] : ' ';
        return std::isalpha(static_cast<unsigned char>(before)) ? nullptr : "ASI";
    }
    default:
        return nullptr;
    }
}

const char* typeName(uint8_t type)
{
    static const char* const names[] = {"Disabled", "Multicast", "Unicast", "ASI"};
    return type <= Asi ? names[type] : "";
}

// The rows of the editor as the compile reads them: which line each input
// came from, and what was not taken as typed.
struct CompileNotes {
    std::array<int, kInputs + 1> lineOfInput{};
    std::vector<std::string> corrections;
};

// Characters first..last-1 of an editor row as the operator typed them: from
// the typed line where it holds the row character for character, else the
// row's own Latin-1 characters.
std::string typedText(const std::string& row, const std::string* typed, size_t first, size_t last)
{
    if (typed && isValidUtf8(*typed)) {
        std::vector<size_t> starts; // byte offset of each character
        for (size_t i = 0; i < typed->size(); ++i)
            if ((static_cast<unsigned char>((*typed)[i]) & 0xC0) != 0x80)
                starts.push_back(i);
        if (starts.size() == row.size() && last <= row.size()) {
            starts.push_back(typed->size());
            return typed->substr(starts[first], starts[last] - starts[first]);
        }
    }
    return latin1ToUtf8(row.substr(first, last - first));
}

// One editor row (line lineNo, counted from 1) into its input's entry; rows
// without an input 1..64 change nothing.
void compileRow(std::string line, const std::string* typed, int lineNo, IpConnTable& table, CompileNotes& notes)
{
    const size_t typedLength = line.size();
    const auto quote = [&](size_t first, size_t last) {
        return typedText(line.substr(0, typedLength), typed, first, std::min(last, typedLength));
    };
    line += "    ";
    size_t pos = 0;
    while (pos < kAddressColumn && !isDigit(line[pos]))
        ++pos;
    std::string number;
    for (; pos < kAddressColumn && isDigit(line[pos]); ++pos)
        number += line[pos];
    const int input = number.empty() ? 0 : std::stoi(number);
    if (input < 1 || input > kInputs) {
        notes.corrections.push_back("Line " + std::to_string(lineNo) + ": Input " +
                                    (number.empty() ? "missing" : number) + ", row dropped");
        return;
    }
    if (notes.lineOfInput[input] != 0)
        notes.corrections.push_back("Input " + std::to_string(input) + ": line " +
                                    std::to_string(notes.lineOfInput[input]) + " replaced by line " +
                                    std::to_string(lineNo));
    notes.lineOfInput[input] = lineNo;

    // The address: digits and dots; the fourth octet ends after three digits,
    // so a port printed right behind a long address stays the port.
    std::string address;
    int dots = 0, lastDigits = 0;
    size_t firstTaken = std::string::npos, lastTaken = 0;
    for (pos = kAddressColumn; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (dots == 3) {
            if (!isDigit(c) || lastDigits == 3)
                break;
            address += c;
            ++lastDigits;
        } else if (isDigit(c) || c == '.') {
            address += c;
            dots += c == '.';
        } else {
            continue;
        }
        firstTaken = std::min(firstTaken, pos);
        lastTaken = pos;
    }

    // A fifth group of digits is no part of the address: the port reads it.
    const bool fifthGroup = dots == 3 && pos + 1 < line.size() && line[pos] == '.' && isDigit(line[pos + 1]);
    size_t typedEnd = lastTaken + 1;
    for (size_t i = pos; fifthGroup && i < line.size() && (line[i] == '.' || isDigit(line[i])); ++i)
        typedEnd = i + 1;
    // What was typed for the address: the word its first character stands
    // in, so that a character the address cannot take is quoted too.
    std::string typedAddress;
    if (firstTaken != std::string::npos) {
        size_t from = firstTaken;
        while (from > kAddressColumn && line[from - 1] != ' ' && line[from - 1] != '\t')
            --from;
        typedAddress = quote(from, typedEnd);
    }

    while (pos < line.size() && !isDigit(line[pos]))
        ++pos;
    // A minus sign before the port's digits is no part of the port, and is named.
    const size_t digitsFrom = pos;
    const size_t portFrom = pos > 0 && line[pos - 1] == '-' ? pos - 1 : pos;
    int port = 0;
    for (; pos < line.size() && isDigit(line[pos]); ++pos)
        port = std::min(port * 10 + (line[pos] - '0'), 0x10000);
    const std::string portText = pos > digitsFrom ? quote(portFrom, pos) : "";
    if (port > 0xFFFF)
        port = 0;

    const size_t decided = line.find_first_of("MmUuAa>", pos);
    uint8_t type = decided == std::string::npos ? static_cast<uint8_t>(Disabled) : typeOfLetter(line[decided]);
    std::string comment;
    const size_t mark = decided == std::string::npos ? decided : line.find('>', decided);
    if (mark != std::string::npos)
        comment = line.substr(mark + 1, kCommentSize);

    uint32_t ip = 0;
    std::string prefix;
    ParseIpAddress(address, ip, prefix);
    if (input >= kFirstAsiInput) {
        ip = 0;
        port = input - kLastIpInput;
        type = Asi;
    } else if (ip == 0 || port == 0 || type == Asi) {
        type = Disabled;
    }
    writeEntry(table, input, ip, port, type, comment);

    std::string changed;
    const auto note = [&changed](const char* field, const std::string& typed, const std::string& used) {
        if (!typed.empty() && typed != used)
            changed += (changed.empty() ? "" : ", ") + takenAsText(field, typed, used);
    };
    note("IP Address", typedAddress, DottedText(ip) + (fifthGroup ? " and Port " + std::to_string(port) : ""));
    note("Port", portText, std::to_string(port));
    const char* typedType = typedTypeName(line, decided);
    note("Type", typedType ? typedType : "", typeName(type));
    if (!changed.empty())
        notes.corrections.push_back("Input " + std::to_string(input) + ": " + changed);
}

// A list file names its inputs' keys in its list section; a file without a
// single one of them is some other file, whatever else it holds.
bool holdsListEntry(const IniFile& ini)
{
    for (int n = 1; n <= kInputs; ++n)
        for (const char* key : {"IP Address-", "Port Number-", "Stream Type-", "Comment-"})
            if (ini.valueExists(kListSection, numbered(key, n)))
                return true;
    return false;
}

// A value of a list file as it stands and as it was taken: named when they
// differ. A number is compared as a number ("0x10" is 16).
void noteTaken(std::string& changed, const char* field, const std::string& stands, const std::string& taken)
{
    if (!stands.empty() && stands != taken)
        changed += (changed.empty() ? "" : ", ") + takenAsText(field, latin1ToUtf8(stands), taken);
}
void noteTaken(std::string& changed, const char* field, const std::string& stands, int taken, const std::string& shown)
{
    int value = 0;
    if (!IniFile::parseInteger(stands, value) || value != taken)
        noteTaken(changed, field, stands, shown);
}

IpConnTable tableOfIni(const IniFile& ini, std::vector<std::string>* corrections = nullptr)
{
    IpConnTable table{};
    for (int n = 1; n <= kInputs; ++n) {
        uint32_t ip = 0;
        std::string prefix;
        const std::string address = ini.readString(kListSection, numbered("IP Address-", n), "0.0.0.0");
        ParseIpAddress(address, ip, prefix);
        const std::string portText = ini.readString(kListSection, numbered("Port Number-", n), "");
        int port = ini.readInteger(kListSection, numbered("Port Number-", n), 0) & 0xFFFF;
        if (n >= kFirstAsiInput)
            port = n - kLastIpInput;
        const std::string typeText = ini.readString(kListSection, numbered("Stream Type-", n), "");
        int type = ini.readInteger(kListSection, numbered("Stream Type-", n), Disabled);
        if (type < Disabled || type > Asi)
            type = Disabled;
        writeEntry(table, n, ip, port, static_cast<uint8_t>(type),
                   ini.readString(kListSection, numbered("Comment-", n), ""));
        if (!corrections)
            continue;
        std::string changed;
        noteTaken(changed, "IP Address", address, DottedText(ip));
        noteTaken(changed, "Port", portText, port, std::to_string(port));
        noteTaken(changed, "Type", typeText, type, typeName(static_cast<uint8_t>(type)));
        if (!changed.empty())
            corrections->push_back("Input " + std::to_string(n) + ": " + changed);
    }
    return table;
}

} // namespace

IpConnTable ipConnTableOf(std::span<const uint8_t> bytes)
{
    IpConnTable t{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), t.size()), t.begin());
    return t;
}

ListFileResult SaveIPConnectionList(const std::string& fileName, const IpConnTable& table, const DateParts& savedAt)
{
    IniFile ini(fileName, std::span<const uint8_t>{});
    ini.beginUpdate();
    ini.writeString(kProjectSection, "Project Name", "IP Connection List");
    ini.writeString(kProjectSection, "Date", formatDate(savedAt) + " " + formatTime(savedAt));
    ini.writeInteger(kProjectSection, "Type - Disabled", Disabled);
    ini.writeInteger(kProjectSection, "Type - Multicast", Multicast);
    ini.writeInteger(kProjectSection, "Type - Unicast", Unicast);
    ini.writeInteger(kProjectSection, "Type - ASI", Asi);
    for (int n = 1; n <= kInputs; ++n) {
        const uint8_t* e = entryOf(table, n);
        ini.writeString(kListSection, numbered("IP Address-", n), DottedText(addressOf(e)));
        ini.writeInteger(kListSection, numbered("Port Number-", n), portOf(e));
        ini.writeInteger(kListSection, numbered("Stream Type-", n), e[7]);
        ini.writeString(kListSection, numbered("Comment-", n), commentValue(e));
    }
    if (!ini.endUpdate())
        return {false, "Cannot write  " + fileName + "  file !"};
    return {true, "IP Connection List saved as:  " + fileName};
}

IpConnTable IpConnTableFromIni(std::span<const uint8_t> iniBytes) { return tableOfIni(IniFile("", iniBytes)); }

ListFileResult LoadIPConnectionList(const std::string& fileName, IpConnTable& table)
{
    Bytes bytes;
    const FileRead read = readFileBytes(fileName, bytes, IniFile::kMaxBytes);
    if (read == FileRead::Failed)
        return {false, "Cannot open:   " + fileName};
    if (read == FileRead::TooLarge)
        return {false, tooLargeText(fileName, "an IP Connection List")};
    const IniFile ini("", bytes);
    // A file that is there but lists no input is not taken: loaded, it would
    // disable every input the next download programs.
    if (read == FileRead::Read && !holdsListEntry(ini))
        return {false, "No IP Connection List entry in   " + fileName};
    ListFileResult loaded{true, "Load IP Connection List from   " + fileName, {}};
    table = tableOfIni(ini, &loaded.corrections);
    return loaded;
}

std::string shownComment(std::span<const uint8_t> bytes)
{
    std::string shown;
    for (const uint8_t b : bytes)
        shown += b < 0x20 || (b >= 0x7F && b <= 0x9F) ? ' ' : static_cast<char>(b);
    return shown;
}

IpConnEntryText ipConnEntryOf(const IpConnTable& table, int input)
{
    if (input < 1 || input > kInputs)
        return {};
    const uint8_t* e = entryOf(table, input);
    return {addressOf(e), portOf(e), shownComment({e + kCommentOffset, kCommentSize})};
}

std::string IpConnectionRow(const IpConnTable& table, int input, const TextWidth& width)
{
    if (input < 1 || input > kInputs)
        return "";
    const uint8_t* e = entryOf(table, input);
    const uint32_t ip = addressOf(e);
    int type = ip == 0 ? static_cast<int>(Disabled) : e[7];
    if (input >= kFirstAsiInput)
        type = Asi;
    const std::string address = DottedText(ip);
    const std::string comment = shownComment({e + kCommentOffset, kCommentSize});
    // The input column keeps four characters and the address a blank behind
    // it, so the row compiles back whatever the font.
    return padded(" " + std::to_string(input), 20, width, kAddressColumn) +
           padded(address, 88, width, address.size() + 1) + padded(std::to_string(portOf(e)), 35, width) + " " +
           padded(typeText(type, input), 50, width) + ">" + comment;
}

std::vector<std::string> PrintIPConnectionList(const IpConnTable& table, bool header, const TextWidth& width)
{
    std::vector<std::string> lines;
    if (header)
        lines = {kIdentifierLine, " ", kReadOnlyLine, " "};
    lines.push_back(" Input     IP Address        Port         Type      Comment");
    lines.push_back(" " + std::string(80, '-'));
    for (int n = 1; n <= kInputs; ++n)
        lines.push_back(IpConnectionRow(table, n, width));
    lines.push_back(" ");
    return lines;
}

CompileResult CompileIPConnectionList(const std::vector<std::string>& lines, IpConnTable& table,
                                      const std::vector<std::string>& typed)
{
    if (lines.empty() || withoutCr(lines[0]) != kIdentifierLine)
        return {CompileOutcome::IdentifierMissing, 0, {}};
    int rows = 0;
    for (size_t i = kFirstRowLine; i < lines.size() && !isBlankLine(withoutCr(lines[i])); ++i)
        ++rows;
    if (rows != kRowLines)
        return {CompileOutcome::RowCountWrong, rows, {}};
    IpConnTable compiled{};
    CompileNotes notes;
    for (int i = kFirstRowLine; i < kFirstRowLine + kRowLines; ++i) {
        const size_t n = static_cast<size_t>(i);
        const std::string typedLine = n < typed.size() ? withoutCr(typed[n]) : std::string();
        compileRow(withoutCr(lines[n]), n < typed.size() ? &typedLine : nullptr, i + 1, compiled, notes);
    }
    table = compiled;
    return {CompileOutcome::Done, rows, std::move(notes.corrections)};
}

std::string rowCountMessage(int rows)
{
    return "IP Connection List not compiled: " + std::to_string(kRowLines) +
           " input rows expected after the header, found " + std::to_string(rows) + " !";
}

std::vector<std::string> RemoveDuplicateIPConnections(IpConnTable& table)
{
    std::vector<std::string> cleared;
    const auto invalid = [&](int n) {
        const uint8_t* e = entryOf(table, n);
        return addressOf(e) == 0 || portOf(e) < 5;
    };
    const auto same = [&](int a, int b) { return std::memcmp(entryOf(table, a), entryOf(table, b), 6) == 0; };
    // Only an entry in use is worth a word: a disabled one carries nothing.
    const auto clear = [&](int n, const std::string& why) {
        const uint8_t* e = entryOf(table, n);
        if (addressOf(e) != 0 && e[7] != Disabled)
            cleared.push_back("Input " + std::to_string(n) + ": " + why + ", entry cleared");
        clearEntry(table, n);
    };
    const auto portBelow5 = [&](int n) { return "Port " + std::to_string(portOf(entryOf(table, n))) + " below 5"; };
    for (int a = 1; a < kLastIpInput; ++a)
        for (int b = a + 1; b <= kLastIpInput; ++b) {
            if (invalid(a))
                clear(a, portBelow5(a));
            if (invalid(b))
                clear(b, portBelow5(b));
            else if (same(a, b))
                clear(b, "same IP Address and Port as input " + std::to_string(a));
        }
    return cleared;
}

std::string correctionsText(const std::vector<std::string>& corrections)
{
    std::string all;
    for (const std::string& c : corrections)
        all += (all.empty() ? "" : "; ") + c;
    if (corrections.size() < 2 || all.size() <= kStatusLineChars)
        return all;
    const size_t more = corrections.size() - 1;
    return corrections.front() + "; " + std::to_string(more) + (more == 1 ? " more correction" : " more corrections");
}

std::string correctionsAccount(const std::vector<std::string>& corrections)
{
    std::string line, all;
    for (const std::string& c : corrections) {
        line += (line.empty() ? "" : "; ") + c;
        all += (all.empty() ? "" : "\n") + c;
    }
    return correctionsText(corrections) == line ? std::string() : all;
}

Bytes BuildIpInputCommand(const std::string& frameAddress, const IpConnTable& table)
{
    FrameBuilder frame(frameAddress);
    for (int i = 0; i < kInputs; ++i) {
        const uint8_t* e = entryOf(table, i + 1);
        std::array<uint8_t, 16> record{};
        record[0] = i + 1 >= kFirstAsiInput ? static_cast<uint8_t>(Asi) : static_cast<uint8_t>(e[7]);
        record[1] = static_cast<uint8_t>(i);
        std::copy_n(e, 6, record.begin() + 2);
        std::copy_n(e + kCommentOffset, kCommentSize, record.begin() + 8);
        frame.ipConnEntry(record);
    }
    return frame.ipConnCommit().answerRequest(apStatus).bytes();
}

bool readIpConnListAnswer(const uint8_t* answer, size_t size, IpConnTable& out)
{
    constexpr size_t kListOffset = 26;
    if (!answer || size < kListOffset + kTableSize || !startsWith(answer, size, "RUDiRE") || answer[21] != 0x02 ||
        answer[22] != 0x0F || answer[23] != apIpConnList)
        return false;
    std::copy_n(answer + kListOffset, kTableSize, out.begin());
    return true;
}

std::vector<int> DifferingInputs(const IpConnTable& actual, const IpConnTable& device)
{
    std::vector<int> differing;
    for (int n = 1; n <= kLastIpInput; ++n) {
        const uint8_t* a = entryOf(actual, n);
        const uint8_t* d = entryOf(device, n);
        if (std::memcmp(a, d, 6) != 0 || (a[7] & 3) != (d[7] & 3))
            differing.push_back(n);
    }
    return differing;
}

std::vector<std::string> ReadBackReport(const std::vector<int>& differing)
{
    std::vector<std::string> lines = {" IP Connection List from Device", " "};
    if (differing.empty()) {
        lines.push_back(" Actual IP Connection List and IP Connection List");
        lines.push_back(" from Device are same !");
    } else {
        lines.push_back(" Actual IP Connection List and ");
        lines.push_back(" IP Connection List from Device are different !");
        lines.push_back(" Number of errors: " + std::to_string(differing.size()));
    }
    lines.push_back(" ");
    for (int n : differing)
        lines.push_back(" Error found at Input - " + std::to_string(n));
    for (const char* l : {" ", " My Comment: ", " ", " "})
        lines.push_back(l);
    return lines;
}
