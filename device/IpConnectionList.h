#pragma once
// The IP connection list: which stream each of the device's 64 inputs takes.
// Inputs 1..60 receive UDP streams (multicast or unicast), inputs 61..64 are
// the four ASI inputs. One 16-byte entry per input, input n at (n - 1) × 16:
// address (first octet first), UDP port big-endian, 0, stream type, and an
// 8-character comment padded with blanks. The list lives in list files (ini),
// in the editor text of the configuration page, and in the device.
//
// Everything here is plain code over bytes and text lines; the page turns
// the editor text into lines (Latin-1) and back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/DateTime.h"

using Bytes = std::vector<uint8_t>;

namespace ipconn {
constexpr int kInputs = 64;
constexpr int kFirstAsiInput = 61;
constexpr int kLastIpInput = 60;
constexpr size_t kEntrySize = 16;
constexpr size_t kTableSize = 1024;
enum StreamType : uint8_t { Disabled = 0, Multicast = 1, Unicast = 2, Asi = 3 };

// The editor text: header lines 0..5, one row per input at lines 6..69, line 70 " ".
constexpr int kFirstRowLine = 6;
constexpr int kRowLines = 64;
constexpr const char* kIdentifierLine = " IP Connection List";
constexpr const char* kReadOnlyLine = " IP Connection List Status: Read Only";
constexpr const char* kEditableLine = " IP Connection List Status: Editable";
} // namespace ipconn

using IpConnTable = std::array<uint8_t, ipconn::kTableSize>;

// The table of a buffer: its first 1024 bytes, zeros where it is shorter.
IpConnTable ipConnTableOf(std::span<const uint8_t> bytes);

// Outcome of a list file operation and the status line text that says so.
struct ListFileResult {
    ListFileResult(bool done, std::string said, std::vector<std::string> corrected = {})
        : ok(done), status(std::move(said)), corrections(std::move(corrected))
    {
    }
    bool ok = false;
    std::string status;
    // Values of a loaded file not taken as they stand, input by input:
    // "Input 5: Port 70000 taken as 4464".
    std::vector<std::string> corrections;
};

// Writes a 64-entry table as a list file (sections "Project" and "IP Connection
// List"), replacing the file whole. savedAt is written as the file's "Date".
// Status: "IP Connection List saved as:  " + file, or "Cannot write  " + file + "  file !".
ListFileResult SaveIPConnectionList(const std::string& fileName, const IpConnTable& table, const DateParts& savedAt);

// Reads a list file into table. A missing file is no error: it gives 60
// disabled IP inputs and the four ASI inputs with ports 1..4. Every entry is
// loaded, damaged values made sound: address octets clamped to 0..255, the
// port's low 16 bits (ASI inputs always 1..4), a type outside 0..3 Disabled,
// comment bytes below 0x20 blanks, the comment padded and cut to 8.
// Status: "Load IP Connection List from   " + file. A file that is refused
// leaves table unchanged: one that is not a regular file or cannot be read
// gives "Cannot open:   " + file, one longer than an ini file the program
// reads the too-large text, and one without a single key of an input in its
// section "IP Connection List" "No IP Connection List entry in   " + file.
ListFileResult LoadIPConnectionList(const std::string& fileName, IpConnTable& table);
// The same from the file's bytes (the loader's core, also for the fuzzer).
IpConnTable IpConnTableFromIni(std::span<const uint8_t> iniBytes);

// Comment bytes as the editor and the reports show them (Latin-1): the
// control bytes 0x00..0x1F, DEL and 0x80..0x9F, invisible, as blanks. The
// list itself keeps the bytes it was given.
std::string shownComment(std::span<const uint8_t> bytes);

// An input's entry as reports show it: the address (first octet first), the
// port and the 8 comment characters as shownComment gives them. An input
// outside 1..64 has an empty entry.
struct IpConnEntryText {
    uint32_t address = 0;
    int port = 0;
    std::string comment;
};
IpConnEntryText ipConnEntryOf(const IpConnTable& table, int input);

// Width of a text in pixels in the editor's font.
using TextWidth = std::function<int(const std::string&)>;

// The editor text of a table, line by line (Latin-1). With header: lines 0..3
// (line 2 the read-only line) before the column headings; always the column
// headings, the separator, the 64 rows and " ".
std::vector<std::string> PrintIPConnectionList(const IpConnTable& table, bool header, const TextWidth& width);
// The row of input n (1..64).
std::string IpConnectionRow(const IpConnTable& table, int input, const TextWidth& width);

enum class CompileOutcome {
    Done = 0,              // the table holds the compiled list
    IdentifierMissing = 1, // line 0 is not " IP Connection List"
    RowCountWrong = 2,     // lines 6..69 are not exactly 64 rows
};
struct CompileResult {
    CompileOutcome outcome = CompileOutcome::Done;
    int rows = 0; // rows found after the header
    // Rows not taken as typed, in line order: "Input 5: IP Address 300.1.2.3
    // taken as 255.1.2.3", "Line 12: Input 99, row dropped", ...
    std::vector<std::string> corrections;
};
// Parses editor lines (Latin-1, one byte a character) into table; table
// changes only when the outcome is Done. typed, when given, holds the same
// lines as the operator sees them (UTF-8, character for character), so that
// a correction quotes what was typed, also a character Latin-1 lacks.
CompileResult CompileIPConnectionList(const std::vector<std::string>& lines, IpConnTable& table,
                                      const std::vector<std::string>& typed = {});
// Status line text for a compile refused for its row count.
std::string rowCountMessage(int rows);

// Clears IP inputs (1..60) with address 0 or a port below 5, and every later
// input that repeats an earlier one's address and port. Returns a line for
// each entry in use (an address and a type) that it cleared.
std::vector<std::string> RemoveDuplicateIPConnections(IpConnTable& table);

// The status line text of the corrections of a compile: all of them when
// they fit in one line, else the first and how many more.
std::string correctionsText(const std::vector<std::string>& corrections);
// Every correction, one a line, for the status line's tool tip; empty when
// correctionsText names them all.
std::string correctionsAccount(const std::vector<std::string>& corrections);

// The download frame: one entry record per input (type 3 for inputs 61..64),
// the commit record and the status page request; 1314 bytes.
Bytes BuildIpInputCommand(const std::string& frameAddress, const IpConnTable& table);

// The device's list from an answer to the list page request: false, and out
// unchanged, unless the answer is whole (1050 bytes or more) and carries the
// list page's head.
bool readIpConnListAnswer(const uint8_t* answer, size_t size, IpConnTable& out);

// IP inputs (1..60) whose address, port or type differ between the two lists.
std::vector<int> DifferingInputs(const IpConnTable& actual, const IpConnTable& device);
// The comparison lines added to the editor after the device's list.
std::vector<std::string> ReadBackReport(const std::vector<int>& differing);
