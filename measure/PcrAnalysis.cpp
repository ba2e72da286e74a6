/*
 * Turns a PCR data base into figures and report lines. copyPcrRing orders the device's ring into a
 * data base, and pcrPids lists the PIDs it holds. analyzePcr takes the records of one PID, turns
 * them into advances from the first record with no wraps left in them, and derives repetition
 * time, accuracy and overall jitter from those advances. buildPcrReport writes the report lines
 * around that analysis, and pcrChart turns the same analysis and a mode word into chart settings.
 * The functions share no state: each works only on the spans and values passed to it.
 */
#include "measure/PcrAnalysis.h"

#include <algorithm>
#include <cmath>

#include "device/CounterWrap.h"
#include "device/Routines.h"

namespace pcr {

namespace {

// The ring pages follow the status page read before them, and the status page read after them
// follows the ring.
constexpr size_t kRingStart = kStatusPageSize;
constexpr size_t kStatusAfterStart = kStatusPageSize + kDataBaseSize;

// A data base loaded from any file may hold stamps, PCRs and counters that
// no device wrote; products and sums are taken in 128 bits and kept at the
// nearest int64 so that such a file gives figures, never undefined results.
int64_t saturate(__int128 v)
{
    if (v > static_cast<__int128>(INT64_MAX))
        return INT64_MAX;
    if (v < static_cast<__int128>(INT64_MIN))
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Doubles outside the int64 range are held at its ends, and NaN gives 0, so the jitter correction
// always converts to a defined value.
int64_t clampToInt64(double v)
{
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (std::isnan(v))
        return 0;
    if (v >= kLimit)
        return INT64_MAX;
    if (v < -kLimit)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Bytes past the end of the span read as zero, so a record cut short at the end of the data base
// still gives a value, with its missing low bytes cleared.
uint64_t bigEndian64(std::span<const uint8_t> bytes, size_t pos)
{
    uint8_t word[8] = {};
    if (pos < bytes.size())
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(pos), std::min<size_t>(8, bytes.size() - pos), word);
    uint64_t v = 0;
    for (uint8_t b : word)
        v = (v << 8) | b;
    return v;
}

// Minimum and maximum from the first value, average = sum div (count − 1)
// when more than two records were taken, else the sum itself.
Range rangeOf(const std::vector<int64_t>& values, int64_t recordCount)
{
    // With no values the range stays all zero.
    Range r;
    if (values.empty())
        return r;
    r.min = r.max = values.front();
    __int128 sum = 0;
    for (int64_t v : values) {
        r.min = std::min(r.min, v);
        r.max = std::max(r.max, v);
        sum += v;
    }
    // There are recordCount − 1 values, one between each pair of consecutive records, so the
    // divisor is their count. For example, 3 records give 2 values, and the sum is divided by 2.
    r.avg = saturate(recordCount > 2 ? sum / (recordCount - 1) : sum);
    return r;
}

// Scans all 8192 slots whatever their order, so records keep their slot order, which copyPcrRing
// makes oldest first. Empty slots match only PID 0.
std::vector<TimeRecord> recordsOfPid(std::span<const uint8_t> dataBase, uint16_t pid)
{
    std::vector<TimeRecord> taken;
    for (size_t i = 0; i < static_cast<size_t>(kRingSlots); ++i) {
        const TimeRecord r = recordAt(dataBase, i);
        if (r.pid() == pid)
            taken.push_back(r);
    }
    return taken;
}

// The records of one PID as advances from its first record: each
// consecutive difference is taken modulo its counter's width, so a sample
// that spans a wrap of the stamp, the packet counter or the PCR reads as the
// same sample beside the wrap.
struct Advances {
    std::vector<int64_t> ticks;   // arrival, 5 ns ticks
    std::vector<int64_t> packets; // the device's packet counter
    std::vector<int64_t> pcr27;   // PCR, 27 MHz periods; may step back
};

// Index 0 is the first record and is always 0. The stamp and packet steps are taken forward modulo
// their widths, while the PCR step is taken to the nearest value modulo its width and so may be
// negative.
Advances advancesOf(const std::vector<TimeRecord>& recs)
{
    Advances a;
    a.ticks.push_back(0);
    a.packets.push_back(0);
    a.pcr27.push_back(0);
    for (size_t i = 1; i < recs.size(); ++i) {
        const TimeRecord& before = recs[i - 1];
        const TimeRecord& now = recs[i];
        const auto stampStep = wrap::forward(static_cast<uint64_t>(now.stampTicks()),
                                             static_cast<uint64_t>(before.stampTicks()), wrap::kStampModulus);
        const auto packetStep = wrap::forward(static_cast<uint64_t>(now.counter()),
                                              static_cast<uint64_t>(before.counter()), wrap::kPacketCounterModulus);
        a.ticks.push_back(a.ticks.back() + static_cast<int64_t>(stampStep));
        a.packets.push_back(a.packets.back() + static_cast<int64_t>(packetStep));
        a.pcr27.push_back(a.pcr27.back() + wrap::nearest(static_cast<uint64_t>(now.pcr27()),
                                                         static_cast<uint64_t>(before.pcr27()), wrap::kPcrModulus));
    }
    return a;
}

// Each interval is truncated to whole milliseconds. For example, 8,000,000 ticks of 5 ns give 40
// ms. Each of the n − 1 intervals adds to the sum.
void analyzeRepetition(const Advances& adv, PcrAnalysis& out)
{
    const size_t n = adv.ticks.size();
    int64_t sum = 0;
    // The minimum starts high so the first interval replaces it. The maximum starts at 0 from
    // Range.
    out.repetition.min = 0x7FFFFFFF;
    for (size_t i = 0; i + 1 < n; ++i) {
        const int64_t r = (adv.ticks[i + 1] - adv.ticks[i]) / kTicksPerMs;
        out.repetitionMs.push_back(r);
        out.repetition.min = std::min(out.repetition.min, r);
        out.repetition.max = std::max(out.repetition.max, r);
        sum += r;
    }
    const int64_t avg = n > 2 ? sum / static_cast<int64_t>(n - 1) : sum;
    // Only the low 31 bits of the average are kept.
    out.repetition.avg = avg & 0x7FFFFFFF;
}

void analyzeAccuracy(const Advances& adv, PcrAnalysis& out)
{
    const size_t n = adv.ticks.size();
    // At least 1, so a sample in which the counter never moved still divides.
    const int64_t d = std::max<int64_t>(adv.packets.back(), 1);
    // PCR advance per counter step, in thousandths of a 27 MHz period.
    const int64_t u = saturate(static_cast<__int128>(adv.pcr27.back()) * 1000 / d);
    for (size_t i = 0; i + 1 < n; ++i) {
        const __int128 dp = static_cast<__int128>(adv.pcr27[i + 1]) - adv.pcr27[i];
        const __int128 dc = static_cast<__int128>(adv.packets[i + 1]) - adv.packets[i];
        // The deviation of this interval's PCR step from the average step, in thousandths of a
        // period, divided by 54. For example, u = 2,700,000 with dp = 2701 and dc = 1 gives 1000 /
        // 54 = 18. With dp = 2700 it gives 0.
        out.accuracyNs.push_back(saturate((dp * 1000 - u * dc) / 54));
    }
    out.accuracy = rangeOf(out.accuracyNs, static_cast<int64_t>(n));
}

// Overall jitter of each record against the first: the consecutive
// differences summed up, never a difference against the first record taken
// across a wrap.
void analyzeJitter(const Advances& adv, bool timeCorrection, PcrAnalysis& out)
{
    const size_t n = adv.ticks.size();
    // Total PCR advance in ns: 27 MHz periods × 1000 / 27.
    const double dp = static_cast<double>(static_cast<__int128>(adv.pcr27.back()) * 1000) / 27.0;
    // Total arrival advance in ns: 5 ns per tick. It is kept at least 1 so the drift always
    // divides.
    double da = static_cast<double>(adv.ticks.back() * 5);
    if (da <= 1.0)
        da = 1.0;
    // Relative excess of arrival time over PCR time across the sample. For example, da = 1,000,000
    // and dp = 999,000 give 0.001.
    out.drift = (da - dp) / da;
    for (size_t i = 1; i < n; ++i) {
        const int64_t a = adv.ticks[i] * 5;
        const int64_t p = saturate(static_cast<__int128>(adv.pcr27[i]) * 1000 / 27);
        // With correction, the drift share of the arrival time is removed. In the example above,
        // the last record gives 1,000,000 − 999,000 − 1000 = 0, so the correction pulls the end of
        // the sample to zero.
        const int64_t correction = timeCorrection ? clampToInt64(static_cast<double>(a) * out.drift) : 0;
        out.jitterNs.push_back(saturate(static_cast<__int128>(a) - p - correction));
    }
    out.jitter = rangeOf(out.jitterNs, static_cast<int64_t>(n));
}

std::string msText(int64_t ticks)
{
    // Ticks are truncated to whole milliseconds before thousands grouping. For example,
    // 1,234,567,890 ticks read as 6,172 ms.
    return FormatThousands(ticks / kTicksPerMs) + " ms";
}

void addRangeLines(std::vector<std::string>& lines, const std::string& head, const Range& r)
{
    lines.push_back(head + "min\t" + FormatThousands(r.min) + " ns");
    lines.push_back(head + "max\t" + FormatThousands(r.max) + " ns");
    lines.push_back(head + "awg\t" + FormatThousands(r.avg) + " ns");
    lines.push_back(" ");
}

// Called only after buildPcrReport set reportLine to the count of lines including the "Selected
// PCR PID" line, so reportLine − 1 indexes that line.
void addAnalysisLines(PcrReport& report, uint16_t pid)
{
    std::vector<std::string>& lines = report.lines;
    const PcrAnalysis& a = report.analysis;
    lines.push_back(" Number of PCR \t\t" + std::to_string(a.count));
    // Fewer than three records, including a PID that has none because it is not in the list, turns
    // the selected-PID line into "not found!". The figures are still written below it.
    if (a.count < 3) {
        report.tooFew = true;
        const std::string pidText = std::to_string(pid);
        lines[static_cast<size_t>(report.reportLine) - 1] = " Selected PCR PID\t\t" + pidText + "  not found!";
    }
    lines.push_back(" Sample Time \t\t" + msText(a.sampleTicks));
    lines.push_back(" ");
    lines.push_back(" PCR Repetition Time \tmin \t" + std::to_string(a.repetition.min) + " ms");
    lines.push_back(" PCR Repetition Time \tmax \t" + std::to_string(a.repetition.max) + " ms");
    lines.push_back(" PCR Repetition Time \tawg \t" + std::to_string(a.repetition.avg) + " ms");
    lines.push_back(" ");
    addRangeLines(lines, " PCR_Accuracy \t\t", a.accuracy);
    addRangeLines(lines, " PCR Overall Jitter \t\t", a.jitter);
}

// Left axis ends of the error charts, by the scale in bits 8..15 of the mode word.
constexpr int64_t kErrorScales[] = {500, 5000, 50000, 500000, 5000000, 500000000};

} // namespace

// An index past the whole records gives a zero record, except the index just past the last one,
// which reads through bigEndian64's zero fill.
TimeRecord recordAt(std::span<const uint8_t> records, size_t i)
{
    if (i >= records.size() / kRecordSize + 1)
        return {};
    const size_t pos = i * kRecordSize;
    return {bigEndian64(records, pos), bigEndian64(records, pos + 8)};
}

int ringWriteIndex(std::span<const uint8_t> statusPage, int channel)
{
    if (channel < 0)
        return 0;
    // Two bytes per input, starting at byte 258 of the status page.
    const size_t pos = 258 + 2 * static_cast<size_t>(channel);
    if (pos + 2 > statusPage.size())
        return 0;
    // The mask keeps the index within 0..8191, the slots of the ring.
    return ((statusPage[pos] << 8) | statusPage[pos + 1]) & 0x1FFF;
}

std::optional<std::vector<uint8_t>> copyPcrRing(std::span<const uint8_t> image, int channel)
{
    if (image.size() < kRingImageSize || channel < 1 || channel > 64)
        return std::nullopt;
    // e1 is the write index before the ring pages were read, and e2 the index after.
    const int e1 = ringWriteIndex(image.subspan(0, kStatusPageSize), channel);
    const int e2 = ringWriteIndex(image.subspan(kStatusAfterStart, kStatusPageSize), channel);
    const std::span<const uint8_t> ring = image.subspan(kRingStart, kDataBaseSize);
    std::vector<uint8_t> dataBase(kDataBaseSize, 0);
    size_t out = 0;
    auto appendSlots = [&](int first, int last) {
        // A range whose first slot is past its last copies nothing. For example, e1 = 0 in the
        // equal case makes the second call empty. The bytes after the last copied slot stay zero.
        for (int k = first; k <= last; ++k) {
            std::copy_n(ring.begin() + static_cast<ptrdiff_t>(k) * kRecordSize, kRecordSize, dataBase.begin() + out);
            out += kRecordSize;
        }
    };
    if (e2 > e1) {
        // When the index moved forward during the read, slots e2 + 1 to the ring end are copied,
        // then slots 0 up to e1 − 3. With e1 below 3 the second range is empty.
        appendSlots(e2 + 1, kRingSlots - 1);
        appendSlots(0, e1 - 3);
    } else if (e2 == e1) {
        // No PCR arrived while the ring was read: every slot is as it was
        // before, the oldest at the write index.
        appendSlots(e1, kRingSlots - 1);
        appendSlots(0, e1 - 1);
    } else {
        // When e2 is below e1, only slots e2 up to e1 − 1 are copied.
        appendSlots(e2, e1 - 1);
    }
    return dataBase;
}

bool isPcrDataBase(std::span<const uint8_t> file)
{
    // Any such bit set in any slot rejects the file.
    constexpr uint64_t kUnsetBits = 0xE000FC0000000000ULL; // PCR word bits 61..63 and 42..47
    if (file.size() != kDataBaseSize)
        return false;
    for (size_t i = 0; i < static_cast<size_t>(kRingSlots); ++i)
        if ((recordAt(file, i).pcrWord & kUnsetBits) != 0)
            return false;
    return true;
}

std::vector<uint16_t> pcrPids(std::span<const uint8_t> dataBase)
{
    // Indexed by PID; pid() is at most 8191, so 8192 entries hold every PID.
    std::vector<uint8_t> present(kRingSlots, 0);
    for (size_t i = 0; i < static_cast<size_t>(kRingSlots); ++i)
        present[recordAt(dataBase, i).pid()] = 1;
    std::vector<uint16_t> pids;
    for (int pid = 1; pid < kRingSlots; ++pid)
        if (present[static_cast<size_t>(pid)] != 0)
            pids.push_back(static_cast<uint16_t>(pid));
    return pids;
}

PcrAnalysis analyzePcr(std::span<const uint8_t> dataBase, uint16_t pid, bool timeCorrection)
{
    const std::vector<TimeRecord> recs = recordsOfPid(dataBase, pid);
    PcrAnalysis out;
    out.count = static_cast<int64_t>(recs.size());
    // With fewer than two records there is no interval, so only count is set.
    if (recs.size() < 2)
        return out;
    const Advances adv = advancesOf(recs);
    out.sampleTicks = adv.ticks.back();
    analyzeRepetition(adv, out);
    analyzeAccuracy(adv, out);
    analyzeJitter(adv, timeCorrection, out);
    return out;
}

PcrReport buildPcrReport(std::span<const uint8_t> dataBase, const ReportContext& context)
{
    PcrReport report;
    std::vector<std::string>& lines = report.lines;
    // The count line is written as 0 first and overwritten once the PID list is known, so the PID
    // lines can follow it.
    lines = {" PCR Analyzer Report", " "};
    const std::string channel = std::to_string(context.channel);
    if (context.fromFile) {
        lines.push_back(" Analized Channel \t\tData from File");
        report.channelCaption = "Data from File";
    } else {
        lines.push_back(" Analized Channel \t\t" + channel);
        report.channelCaption = "Channel " + channel;
    }
    lines.push_back(" Date (from PC) \t\t" + context.dateTime);
    lines.push_back(" IP Address / Port \t\t" + context.addressText);
    // A data base from a file has no input, so its user-name line carries no name.
    lines.push_back(context.fromFile ? std::string(" User Name ") : " User Name \t\t" + context.userName);
    const size_t countLine = lines.size();
    lines.push_back(" Number of PCR PIDs \t0");
    report.pids = pcrPids(dataBase);
    for (size_t k = 0; k < report.pids.size(); ++k) {
        const uint16_t pid = report.pids[k];
        lines.push_back(" PCR PID " + std::to_string(k + 1) + "\t\t" + std::to_string(pid) + "\th" + HexDigits(pid, 4));
    }
    lines.push_back(" ");
    lines[countLine] = " Number of PCR PIDs \t" + std::to_string(report.pids.size());

    const int32_t selected = context.selectedPid;
    // The selected PID need not be in the list. Such a PID gives count 0 and is reported as not
    // found by addAnalysisLines.
    if (selected < 0 || selected >= kRingSlots || report.pids.empty()) {
        lines.push_back(" Selected PCR PID\t\tNot found !");
        return report;
    }
    const auto pid = static_cast<uint16_t>(selected);
    lines.push_back(" Selected PCR PID\t\t" + std::to_string(pid));
    // Counts the lines up to and including the selected-PID line; addAnalysisLines and PcrPage
    // depend on this.
    report.reportLine = static_cast<int>(lines.size());
    report.analyzed = true;
    report.analysis = analyzePcr(dataBase, pid, context.timeCorrection);
    addAnalysisLines(report, pid);
    return report;
}

ChartView pcrChart(const PcrAnalysis& analysis, uint16_t pid, int modeWord, bool viewFullSample)
{
    ChartView view;
    view.fullSample = viewFullSample;
    const int drawn = modeWord & 0xFF;
    // The modes are tested in the order 1, 2, 4 and each redraws the chart
    // whole, so the last one set is what the operator sees.
    view.what = (drawn & 4) ? 4 : (drawn & 2) ? 2 : (drawn & 1) ? 1 : 0;
    const std::string sampleTime = "Sample Time " + msText(analysis.sampleTicks);
    const std::string pidText = std::to_string(pid);
    if (view.what == 1) {
        view.caption = "PCR Repetition Time at PID = " + pidText;
        view.leftTitle = "PCR Repetition Time (ms)";
        view.bottomTitle = "PCR Position in the Sample  -  " + sampleTime;
        view.chartColour = 0xCCD7CE;
        view.pointColour = 0xA0A080;
        // The axis runs from the minimum rounded down to a multiple of 10 to the maximum rounded
        // down plus 10. For example, min 37 and max 42 give 30..50.
        view.leftMin = analysis.repetition.min / 10 * 10;
        view.leftMax = analysis.repetition.max / 10 * 10 + 10;
        // The average is drawn as the first point, ahead of the repetition times.
        view.points.push_back(analysis.repetition.avg);
        view.points.insert(view.points.end(), analysis.repetitionMs.begin(), analysis.repetitionMs.end());
        return view;
    }
    if (view.what == 0)
        return view;
    view.scaleButtonsVisible = true;
    view.leftTitle = "PCR Error (ns)";
    view.bottomTitle = "PCR Number in the Sample  -  " + sampleTime;
    const int scale = (modeWord >> 8) & 0xFF;
    // Scale 0 or any value above 6 leaves the axis automatic. Scales 1..6 index kErrorScales from
    // 0; for example, scale 3 gives ±50000 ns.
    view.leftAutomatic = scale < 1 || scale > 6;
    if (!view.leftAutomatic) {
        view.leftMin = -kErrorScales[scale - 1];
        view.leftMax = kErrorScales[scale - 1];
    }
    if (view.what == 2) {
        view.caption = "PCR Accuracy at PID = " + pidText;
        view.chartColour = 0xBEE6E7;
        view.pointColour = 0xA0A080;
        view.points = analysis.accuracyNs;
    } else {
        view.caption = "PCR Overall Jitter at PID = " + pidText;
        view.chartColour = 0xE0E0A0;
        view.pointColour = 0x8080E0;
        view.points = analysis.jitterNs;
        view.timeCorrectionVisible = true;
    }
    return view;
}

std::string pidItemText(uint16_t pid)
{
    return "  " + std::to_string(pid) + "   h" + HexDigits(pid, 4);
}

} // namespace pcr
