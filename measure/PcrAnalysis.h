#pragma once
// The PCR analyzer without a window: the device's ring of PCR time records
// of one input copied into the PCR data base, the PIDs that carry PCRs, and
// for one PID the repetition time, the PCR accuracy and the overall jitter,
// as report lines and as the points and axes of the page's chart.
//
// A time record is 16 bytes, two big-endian 64-bit words: the stamp word
// (bits 0..39 the arrival stamp in 5 ns device ticks, wrapping at 2^40;
// bits 40..63 a 24-bit counter the device advances with the stream) and the
// PCR word (bits 48..60 the PID, bits 9..41 the PCR base, bits 0..8 the
// extension). Stamps, counters and PCRs wrap; the figures take each
// difference modulo its width.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pcr {

constexpr size_t kRecordSize = 16;
constexpr int kRingSlots = 8192;
constexpr size_t kDataBaseSize = kRecordSize * kRingSlots; // 131072, the data base and its files
constexpr size_t kStatusPageSize = 1024;
// Status page before the ring, the 128 ring pages, status page after.
constexpr size_t kRingImageSize = kStatusPageSize + kDataBaseSize + kStatusPageSize; // 133120
constexpr int64_t kTicksPerMs = 200000;

struct TimeRecord {
    uint64_t stampWord = 0;
    uint64_t pcrWord = 0;

    int64_t stampTicks() const { return static_cast<int64_t>(stampWord & 0xFFFFFFFFFFULL); }
    int64_t stampNs() const { return stampTicks() * 5; }
    int64_t counter() const { return static_cast<int64_t>(stampWord >> 40); }
    uint16_t pid() const { return static_cast<uint16_t>((pcrWord >> 48) & 0x1FFF); }
    // Base × 300 + extension, in 27 MHz periods.
    int64_t pcr27() const
    {
        return static_cast<int64_t>((pcrWord >> 9) & 0x1FFFFFFFFULL) * 300 + static_cast<int64_t>(pcrWord & 0x1FF);
    }
};

// Record i of a data base (zero record past its end).
TimeRecord recordAt(std::span<const uint8_t> records, size_t i);

// The PCR ring write index of input ch (1..64) in a ring status page: the
// big-endian 16-bit value at 258 + 2 × ch, low 13 bits; 0 when the page is short.
int ringWriteIndex(std::span<const uint8_t> statusPage, int channel);

// The data base (kDataBaseSize bytes, zero behind the records) from a ring
// image of input ch: the slots between the write indices read before and
// after the ring, oldest first (the whole ring when no record arrived during
// the read). Nothing when the image is not whole (fewer
// than kRingImageSize bytes) or ch is no input of the device.
std::optional<std::vector<uint8_t>> copyPcrRing(std::span<const uint8_t> image, int channel);

// A file holds a PCR data base when it has exactly kDataBaseSize bytes and
// no record sets a bit of the PCR word that the device leaves zero (42..47
// and 61..63); empty slots are all zero.
bool isPcrDataBase(std::span<const uint8_t> file);

// PIDs 1..8191 that carry at least one record of the data base, ascending.
// PID 0 is never listed: empty slots read as records of PID 0.
std::vector<uint16_t> pcrPids(std::span<const uint8_t> dataBase);

struct Range {
    int64_t min = 0;
    int64_t max = 0;
    int64_t avg = 0;
};

// One PID of the data base. With fewer than two records every figure is 0
// and every list empty.
struct PcrAnalysis {
    int64_t count = 0;       // records of the PID
    int64_t sampleTicks = 0; // arrival of the last record after the first, across stamp wraps
    std::vector<int64_t> repetitionMs; // between record i and i + 1
    Range repetition;
    std::vector<int64_t> accuracyNs; // between record i and i + 1
    Range accuracy;
    double drift = 0;
    std::vector<int64_t> jitterNs; // of records 1 .. n − 1 against record 0
    Range jitter;
};

// timeCorrection: the jitter is corrected by the drift between the stamps and the PCRs.
PcrAnalysis analyzePcr(std::span<const uint8_t> dataBase, uint16_t pid, bool timeCorrection);

// What the report says besides the data base.
struct ReportContext {
    int channel = 1;
    bool fromFile = false;    // the data base was loaded from a file
    std::string dateTime;     // the PC's date and time, short formats: "09.12.2026   10:15"
    std::string addressText;  // "239.1.1.5 / 5000", or "ASI 2"
    std::string userName;     // the input's 8 comment characters
    int32_t selectedPid = -1; // the PID chosen on the page, -1 none
    bool timeCorrection = false;
};

struct PcrReport {
    std::vector<std::string> lines;
    std::vector<uint16_t> pids;  // the listed PCR PIDs
    bool analyzed = false;       // the selected PID was analyzed (in 0..8191 and the list not empty)
    int reportLine = 0;          // lines before the analysis of the PID
    bool tooFew = false;         // fewer than three records of the selected PID
    std::string channelCaption;  // "Data from File" or "Channel " + input
    PcrAnalysis analysis;
};

PcrReport buildPcrReport(std::span<const uint8_t> dataBase, const ReportContext& context);

// What the chart shows, from the mode word: bits 0..7 what is drawn (1
// repetition time, 2 accuracy, 4 overall jitter), bits 8..15 the scale of
// the error axis (0 automatic, 1..6 ±500 ns .. ±500000000 ns).
struct ChartView {
    int what = 0;               // 1, 2 or 4; 0 draws nothing
    std::string caption;        // "PCR Repetition Time at PID = 256"
    std::string leftTitle;
    std::string bottomTitle;
    uint32_t chartColour = 0;   // 0xRRGGBB
    uint32_t pointColour = 0;   // 0xRRGGBB
    bool scaleButtonsVisible = false;
    bool timeCorrectionVisible = false;
    bool leftAutomatic = false;
    int64_t leftMin = 0, leftMax = 0;
    std::vector<int64_t> points;
    bool fullSample = false;    // bottom axis 0 .. count
};

ChartView pcrChart(const PcrAnalysis& analysis, uint16_t pid, int modeWord, bool viewFullSample);

// The drop-down text of a PID: "  256   h0100".
std::string pidItemText(uint16_t pid);

} // namespace pcr
