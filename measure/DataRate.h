#pragma once
// The input data rate analyzer: the 1024-byte counter records of the device's
// counter page, the data rate of each input between two readings, the history
// of readings in memory and its file Input_DR.dat (blocks of sixteen records
// appended at its end), the playback of a stored history and the text report
// of two readings (all 64 input rates and the IP traffic figures).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "measure/CounterPage.h"
#include "platform/FileBytes.h"
#include "platform/MemStream.h"

class InputFile;

namespace datarate {

constexpr int64_t kRecordBytes = 1024;
constexpr int64_t kBlockRecords = 16;
constexpr int64_t kBlockBytes = kBlockRecords * kRecordBytes;
// The history is written out once its position passes this (fifteen records are 15360 bytes).
constexpr int64_t kFlushAbove = 15400;
// Words of a record: the measurement start, the device time of the reading,
// the traffic counters 2..18, the packet counter of input i at 63 + i.
constexpr int kStartWord = 0;
constexpr int kTimeWord = 1;
constexpr int kFirstInputWord = 64;
// Device ticks (5 ns) per millisecond, per microsecond and per second.
constexpr int64_t kTicksPerMs = 200000;
constexpr int64_t kTicksPerUs = 200;
constexpr int64_t kTicksPerSecond = 200000000;
// Bits in a transport packet: packets per millisecond × 1504 = kbit/s.
constexpr int64_t kPacketBits = 188 * 8;
constexpr int32_t kMinimumAtStart = 2147000000;

using Record = std::array<uint8_t, kRecordBytes>;

// The counter record of a counter page answer: answer bytes 34..1057 with
// word 1 (the stop time the device sends) replaced by the device time of the
// reading. Bytes the answer lacks are zero.
Record recordOf(std::span<const uint8_t> answer);

// Word w (0..127) of record r in a stream of records; 0 outside the bytes.
uint64_t wordOf(std::span<const uint8_t> records, int64_t r, int w);
int64_t recordCount(int64_t bytes);

// Signed 64-bit arithmetic that wraps as the device's counters do, never
// undefined: a × b and a div b (b ≠ 0).
int64_t mulWrap(int64_t a, int64_t b);
int64_t divWrap(int64_t a, int64_t b);

// Milliseconds between two device times, a quotient of 0 raised to 1.
int64_t elapsedMs(uint64_t before, uint64_t now);
// kbit/s of an input whose counter went from `before` to `now` in dtMs,
// only the low 31 bits kept (a counter that went down gives a large rate).
int32_t rateOf(uint64_t before, uint64_t now, int64_t dtMs);

// The reading a real-time rate is taken against: the one this analyzer took
// last. None at start, after Stop and after a file was viewed.
struct RateBase {
    bool valid = false;
    counters::Counts kept; // that reading
};

struct Reading {
    // The reading only became the base of the next one: no rate is shown.
    bool newBase = true;
    uint64_t deviceTime = 0;
    int64_t dtMs = 1;
    std::array<int32_t, 64> rates{};    // input 1 at 0, kbit/s
    std::array<uint64_t, 64> packets{}; // the counters read
};

// One real-time reading of a whole counter page: the rates since the kept
// counters (previous[63 + i]) and device time (previous[0]), which it replaces
// (previous[1] := the device time). A new base when there is none, or when
// counters::startsNewBase says so with the shared previous values (the kept
// counters may belong to another page's reading; resets: the reset count now).
Reading takeReading(std::span<const uint8_t> answer, counters::Previous& previous, RateBase& base, uint32_t resets);

// Appends a record to the history at its position. When the position passes
// kFlushAbove the sixteen records go to the end of `file` (which must exist:
// it is never created) and the history is rewound, written or not.
// The outcome of the write when a block was due; none otherwise.
std::optional<FileWrite> appendToHistory(MemStream& history, const Record& record, const std::string& file);
// Writes the first 16384 bytes of `history` at the end of an existing file,
// the whole block or nothing: the blocks before stay as they were.
FileWrite appendBlock(const std::string& file, const MemStream& history);
// The status text of a block that could not be written.
std::string blockNotSavedText(const std::string& file);
// The status text while saving is asked for and the file is not there.
std::string historyMissingText(const std::string& file);

// A history file open for reading the records a step needs: a file of days
// of readings is never held whole. Opening it checks that its records are
// readings, so a file of another kind is refused before anything is shown.
class HistoryFile {
public:
    HistoryFile();
    ~HistoryFile();
    HistoryFile(HistoryFile&&) noexcept;
    HistoryFile& operator=(HistoryFile&&) noexcept;

    // False when the file is not a regular file, cannot be read, holds more
    // records than the marker counts, or holds records that are not readings.
    bool open(const std::string& file);
    void close();
    bool isOpen() const;
    const std::string& name() const { return name_; }
    int64_t records() const { return records_; }
    int64_t leftOver() const { return leftOver_; }
    // The status text of a refused file: `cannot` + the name for a file that
    // cannot be opened or read; empty while open.
    std::string refusal(const std::string& cannot) const;
    // `count` records from record `first`; zero bytes before the first record,
    // after the last one and where the file cannot be read.
    std::vector<uint8_t> read(int64_t first, int64_t count) const;
    // The same into `bytes`; the records from `first` on that were read, up to
    // the file's last record: fewer when the file was cut short since it was opened.
    int64_t read(int64_t first, int64_t count, std::vector<uint8_t>& bytes) const;

private:
    std::unique_ptr<InputFile> in_;
    std::string name_;
    std::string notReadings_; // why the records are not readings
    bool tooLarge_ = false;
    int64_t records_ = 0;
    int64_t leftOver_ = 0;
};

// Records the marker's scroll bar can count.
constexpr int64_t kMostRecords = 2000000000;

// What a history file holds.
struct LoadedFile {
    bool ok = false;
    int64_t records = 0;   // whole records
    int64_t leftOver = 0;  // bytes after the last whole record
};
// Status text of a file whose size is not a whole number of records; empty otherwise.
std::string truncatedText(const std::string& file, const LoadedFile& loaded);

// The scroll bar maximum for a file of n records.
int64_t scrollMaximum(int64_t records);

// Playback of a stored history: the running maximum and minimum, kbit/s.
struct Extremes {
    int64_t maximum = 100;
    int64_t minimum = kMinimumAtStart;
};
struct PlayedRate {
    int64_t x;       // record index of the later reading
    int32_t rate;    // Series13
    int64_t maximum; // Series14
    int64_t minimum; // Series3 (a negative minimum shown as 0)
};
struct PlaybackStep {
    std::vector<PlayedRate> rates;
    int64_t nextPos = 0;
    uint64_t nextTime = 0;   // the device time of record nextPos
    bool axisRaised = false; // the left axis maximum follows the maximum
    // The record that could not be read (the file was cut short while it
    // played): the step ends before it; -1 when every record was read.
    int64_t unreadable = -1;
};
// The status text of a playback that ended at a record it could not read.
std::string unreadableText(const std::string& file, int64_t record);
// Up to `most` pairs of records of `input` from record pos on (pos, pos+1 while
// pos < records - 1); a pair across a restart or a counter reset gives no rate.
// Reads only those records.
PlaybackStep playBack(const HistoryFile& history, int64_t pos, int input, Extremes& extremes, int most = 100);

// The chart keeps only the points in view: those from `from` to `to` and one
// beyond each edge, so its lines run on to the edges. Points are in the order of x.
std::span<const PlayedRate> pointsAround(const std::vector<PlayedRate>& points, double from, double to);
// The point at x, if there is one.
const PlayedRate* pointAt(const std::vector<PlayedRate>& points, int64_t x);
// Adds a point after those before x: a chart whose time count started again
// goes on from there.
void addPoint(std::vector<PlayedRate>& points, const PlayedRate& point);

// The marker's two records: m - 1 and m, m the position, at most records - 1
// (the last rate) and at least 0.
int64_t markerRecord(int64_t position, int64_t records);
// The report mode of the marker: data from file, with the marker position
// below the last record, else at the last position.
int markerMode(int64_t position, int64_t records);
std::vector<uint8_t> markerWindow(const HistoryFile& history, int64_t position);

// The text report of the two readings of a window (previous at 0, latest at 1024).
struct ReportContext {
    int mode = 0;           // bits 0..3: 0 real time, 1 data from file; bits 8..11: 1 marker given
    std::string file;       // the file shown (file mode)
    int64_t position = 0;   // the marker scroll bar's position
    int64_t records = 0;    // records in the loaded file
    int selected = 1;       // the selected input
};
struct TrafficReport {
    std::vector<std::string> lines;
    int64_t marker = 0;          // mk
    std::string latestTime;      // device time of the latest record as date and time
    std::string selectedLine;    // the selected input's line
    int64_t gateMs = 0;          // 0: the records are less than 1 ms apart and no rate is taken
    bool newBase = false;        // the latest record starts a new base: no rate is taken
    // The traffic bars (the report's table order) and their largest value.
    struct Bar {
        const char* label;
        uint32_t colour; // 0xBBGGRR
        int64_t rate;
    };
    std::vector<Bar> bars;
    int64_t packetsMax = 0;
    int64_t inputPacketsRate = 0;
    uint64_t rxErrors = 0, crcErrors = 0;
    int64_t ipBitRate = 0, asiBitRate = 0;
};
TrafficReport inputTrafficReport(std::span<const uint8_t> window, const ReportContext& context);

// Everything a chosen history file goes through on the page: the load, the
// playback of input `input` to its end and the marker report at `position`.
struct FileView {
    LoadedFile file;
    std::string refusal; // why the file was refused; empty when it was read
    std::vector<PlayedRate> rates;
    TrafficReport report;
    bool reported = false; // false: fewer than 3 records, no report
};
FileView viewFile(const std::string& file, int input, int64_t position);

} // namespace datarate
