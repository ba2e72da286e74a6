#pragma once
// The TS packet arrival time analyzer without a window: the new records of
// an input's arrival ring taken into the packet arrival time data base, the
// check of a data base file, and the window of the data base drawn as tick
// columns, list lines and packet distances.
//
// The data base (and its file) is a 32-byte head and 32-bit entries:
//   0   8  end position (bytes in use), little-endian; 0: empty
//   8   8  reference: the first stamp word taken, little-endian
//  16   8  the same stamp word as the device stores it (big-endian)
//  24   8  zero
//  32   4  each entry: arrival of a packet after the reference in us, little-endian
// A ring slot is a 16-byte time record; its first big-endian word is the
// stamp word: bits 0..39 the packet's arrival stamp in 5 ns ticks, wrapping
// at 2^40, bits 40..63 a packet counter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "platform/MemStream.h"

namespace arrival {

constexpr size_t kRecordSize = 16;
constexpr int kRingSlots = 8192;
constexpr size_t kStatusPageSize = 1024;
constexpr size_t kRingSize = kRecordSize * kRingSlots;
// Status page before the ring, the 128 ring pages, status page after.
constexpr size_t kRingImageSize = kStatusPageSize + kRingSize + kStatusPageSize; // 133120
constexpr int64_t kHeadSize = 32;
constexpr int64_t kEntrySize = 4;
constexpr int64_t kDataBaseSize = 2 * 1024 * 1024;
// A data base is full at this end position, or when an entry would exceed kLastEntryLimit.
constexpr int64_t kFullEnd = 2064001;
constexpr uint64_t kLastEntryLimit = 0x7F000000;
constexpr int64_t kTicksPerUs = 200;
constexpr int kImageWidth = 600;
constexpr int kMaxLevel = 8;

// The arrival ring write index of input ch (1..64) in a ring status page:
// the big-endian 16-bit value at 388 + 2 × (ch − 1), low 13 bits; 0 when the page is short.
int ringWriteIndex(std::span<const uint8_t> statusPage, int channel);

// The ring slots between the write indices read before and after the ring,
// oldest first, erased (all-zero) slots left out, as whole 16-byte records.
// Nothing when the image is not whole or ch is no input of the device.
std::optional<std::vector<uint8_t>> takeRing(std::span<const uint8_t> image, int channel);

struct Accumulation {
    int64_t size = 0;  // the new end position (low 31 bits), or −1: the data base is full
    int64_t taken = 0; // records taken from the ring
    int64_t appended = 0;
};

// Appends the arrival times of the records (takeRing) that are newer than
// the last entry to the data base; an empty data base takes the first record
// as its reference. Differences of the stamps are taken modulo 2^40, nearest
// to zero; a record older than the reference counts by its distance, as
// older records are skipped anyway. An arrival more than kLastEntryLimit us
// from the reference (a long pause, or a device clock set back) is not
// appended and makes the data base full.
Accumulation accumulate(std::span<const uint8_t> records, MemStream& dataBase);

// The device time of the packet of a stamp word, from a device time read
// after the packet arrived: moved back by the stamp difference, modulo 2^40
// ticks (the stamp keeps only the low 40 bits of the device time). 0 when
// the device time is not known (0) or lies too near its origin.
uint64_t firstPacketTime(uint64_t deviceTime, uint64_t stampWord);

// The end position of a data base; 0 (empty) when it lies outside the stream
// or off the entry grid.
int64_t endPosition(const MemStream& dataBase);

// A file holds a data base when it has its head, is no longer than a data
// base, and its end position is 0 or lies in 32 .. the file's length on the
// 4-byte grid.
bool isArrivalDataBase(std::span<const uint8_t> file);

// Replaces the data base with a data base file; anything else changes nothing
// (CannotOpen: missing or not a regular file; TooLarge: longer than a data base).
enum class Load { Loaded, CannotOpen, TooLarge, NotADataBase };
Load loadDataBaseFile(const std::string& path, MemStream& dataBase);

// The window of the data base the diagram shows.
struct Window {
    int64_t half = 0;   // half the span, us
    int64_t pages = 0;  // the window position's maximum
    int64_t position = 0;
    int64_t start = 0;  // us after the reference
    int64_t end = 0;
};

// spanUs: the window width; position: the operator's window position (pulled back to pages).
Window arrivalWindow(const MemStream& dataBase, int64_t spanUs, int64_t position);

struct Tick {
    int x = 0;     // column, clipped to the image
    int level = 0; // 0 .. kMaxLevel: ticks stacked on one column
};

struct Diagram {
    Window window;
    std::string startTime; // "Start Time: " + the device date and time of the first packet, if known
    std::string spanText;  // "Span: 10 ms"
    std::string startText; // window start and end under the time line
    std::string endText;
    std::vector<Tick> ticks;
    int64_t count = 0;            // packets counted in the window
    std::vector<int64_t> distances; // us from each counted packet to the next
    std::vector<std::string> lines; // the list: its head, and a line per packet when asked for
};

// stepBytes: the distance of the entries drawn (4 every packet); startTicks:
// the device time of the first packet (firstPacketTime), 0 when not known.
Diagram drawArrivalTimeDiagram(const MemStream& dataBase, int64_t position, int64_t stepBytes, int64_t spanUs,
                               bool viewList, uint64_t startTicks);

// The span of a ComboBox1 item and the entry step of a ComboBox3 item; no selection is the first.
int64_t spanOfItem(int index);
int64_t stepOfItem(int index);

// The automatic file after n, and n itself read from the settings: 1..999999.
int32_t validFileNumber(int32_t n);
int32_t nextFileNumber(int32_t n);

} // namespace arrival
