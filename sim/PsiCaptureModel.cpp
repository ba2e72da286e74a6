#include "sim/PsiCaptureModel.h"

#include "sim/TsFileSource.h"
#include "sim/TsGenerator.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sim {

namespace {

constexpr size_t kSlotBytes = static_cast<size_t>(kRecordsPerSlot) * kRecordSize;
constexpr int kStampOffset = 192;
constexpr size_t kFirstPmtSlot = 8;
constexpr size_t kLastPmtSlot = 117;
// Bytes of a section up to its table_id_extension.
constexpr size_t kHeadBytes = 5;
// A whole section: three header bytes and a 12-bit section_length.
constexpr size_t kMaxSectionBytes = 3 + 0xFFF;

void putBigEndian64(uint8_t* at, uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        at[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

// Slots 0..7 and 118..127 of the default configuration.
constexpr uint32_t kDefaultHead[8] = {0xE0000000, 0xE0010001, 0xE0100040, 0xE0110042,
                                      0xE011004A, 0x40140000, 0xE012004E, 0x40150000};
constexpr uint32_t kDefaultTail[10] = {0x40020000, 0x40130000, 0x401C0000, 0x401D0000, 0x401E0000,
                                       0x401F0000, 0xE0100041, 0xE0110046, 0xE012004F, 0x40160000};

// The last 32 packets a slot captured among the first `before` packets of
// the stream; the ring's next record to write is the captured count mod 32.
void fillSlot(const TsSource& source, int input, std::span<const uint32_t> positions, uint64_t before, uint8_t* slot)
{
    if (positions.empty())
        return;
    const uint64_t captured = source.countAt(positions, before);
    const uint64_t kept = std::min<uint64_t>(captured, kRecordsPerSlot);
    for (uint64_t j = captured - kept; j < captured; ++j) {
        const uint64_t index = source.indexAt(positions, j);
        uint8_t* rec = slot + (j % kRecordsPerSlot) * kRecordSize;
        source.packet(index, rec);
        // The device keeps the input in place of the sync byte.
        rec[0] = static_cast<uint8_t>((input - 1) & 0x3F);
        putBigEndian64(rec + kStampOffset, source.arrivalTicks(index));
    }
}

// The bytes of the packets that a walk over sections reads: a file's packet
// as the source holds it (its counter and damage bits, which the walk does
// not read, aside), without a copy; any other source's as it makes it.
class WalkedPackets {
public:
    explicit WalkedPackets(const TsSource& source)
        : source_(source), held_(source.heldPass()), pass_(source.passPackets())
    {
    }
    const uint8_t* at(uint64_t index)
    {
        if (held_)
            return held_ + index % pass_ * kTsPacketSize;
        source_.packet(index, buffer_.data());
        return buffer_.data();
    }

private:
    const TsSource& source_;
    const uint8_t* held_;
    uint64_t pass_;
    TsPacket buffer_;
};

} // namespace

SectionWalk::SectionWalk(size_t keepBytes) : keep_(std::max(keepBytes, kHeadBytes)) {}

void SectionWalk::close(const Done& done)
{
    if (open_)
        done(s_);
    open_ = false;
}

// Adds payload bytes to the open section, ends it once its section_length
// is met, and returns how many bytes it took.
size_t SectionWalk::take(size_t rank, const uint8_t* data, size_t n, const Done& done)
{
    // Until its first three bytes are in, a section is taken to be three bytes long.
    auto total = [this] { return s_.size < 3 ? size_t{3} : 3 + (((s_.head[1] & 0x0Fu) << 8) | s_.head[2]); };
    size_t used = 0;
    while (open_ && used < n) {
        s_.lastPacket = rank;
        const size_t k = std::min(n - used, total() - s_.size);
        const size_t kept = std::min(k, keep_ - std::min(keep_, s_.size));
        s_.head.insert(s_.head.end(), data + used, data + used + kept);
        s_.size += k;
        used += k;
        if (s_.size == total()) {
            s_.complete = true;
            close(done);
        }
    }
    return used;
}

void SectionWalk::feed(const uint8_t* p, const Done& done)
{
    const size_t rank = rank_++;
    const int off = payloadOffset(p);
    if (off >= kTsPacketSize)
        return;
    const uint8_t* payload = p + off;
    const auto n = static_cast<size_t>(kTsPacketSize - off);
    if (!packetUnitStart(p)) {
        take(rank, payload, n, done);
        return;
    }
    const size_t pointer = payload[0];
    if (1 + pointer > n) {
        close(done);
        return;
    }
    take(rank, payload + 1, pointer, done);
    close(done);
    size_t pos = 1 + pointer;
    while (pos < n && payload[pos] != 0xFF) {
        s_.firstPacket = s_.lastPacket = rank;
        s_.size = 0;
        s_.head.clear(); // keeps its room for the next section
        s_.complete = false;
        open_ = true;
        pos += take(rank, payload + pos, n - pos, done);
    }
}

void SectionWalk::finish(const Done& done) { close(done); }

namespace {

// Index buckets of one PID: the table_id_extensions, then the table ids.
constexpr uint32_t kTableBuckets = 0x10000;
constexpr uint32_t kBuckets = kTableBuckets + 0x100;

// visit(bucket, position) for every packet of the PID that carries bytes
// of a section: once for its table id, once for its table_id_extension
// (when the section has one). A section's packets run from its first to
// its last, those between that carry none of its bytes included.
template <class Visit> void walkSectionsOfPid(const TsSource& source, uint16_t pid, Visit&& visit)
{
    const std::vector<uint32_t>& at = source.positionsOfPid(pid);
    const SectionWalk::Done done = [&](const WalkedSection& s) {
        const uint32_t table = kTableBuckets + s.head[0];
        const bool withExtension = s.size >= kHeadBytes;
        const uint32_t extension = withExtension ? uint32_t{s.head[3]} << 8 | s.head[4] : 0;
        for (size_t r = s.firstPacket; r <= s.lastPacket; ++r) {
            visit(table, at[r]);
            if (withExtension)
                visit(extension, at[r]);
        }
    };
    SectionWalk walk(kHeadBytes);
    WalkedPackets packets(source);
    for (uint32_t pos : at)
        walk.feed(packets.at(pos), done);
    walk.finish(done);
}

} // namespace

SectionIndex::SectionIndex(const TsSource& source, bool everyPidNow) : source_(source)
{
    if (everyPidNow)
        for (uint32_t pid = 0; pid <= kNullPid; ++pid)
            if (!source.positionsOfPid(static_cast<uint16_t>(pid)).empty())
                ofPid(static_cast<uint16_t>(pid));
}

// Two walks over the PID's packets: the first counts the entries of each
// bucket, the second writes them where the counts put them, so the index
// takes no more memory than its entries.
const SectionIndex::PidIndex& SectionIndex::ofPid(uint16_t pid)
{
    auto [it, added] = pids_.try_emplace(pid);
    PidIndex& index = it->second;
    if (!added)
        return index;
    // Counts and last entries by bucket, kept by the thread from one build to
    // the next; a build clears the buckets it touched.
    struct Scratch {
        std::vector<uint32_t> count = std::vector<uint32_t>(kBuckets, 0);
        std::vector<uint32_t> last = std::vector<uint32_t>(kBuckets, 0); // position + 1 of the last entry
        std::vector<uint32_t> touched;
    };
    static thread_local Scratch scratch;
    std::vector<uint32_t>& count = scratch.count;
    std::vector<uint32_t>& last = scratch.last;
    std::vector<uint32_t>& touched = scratch.touched;
    // A packet counts once for a bucket, however many of its sections share it.
    auto once = [&](uint32_t bucket, uint32_t position) {
        if (last[bucket] == position + 1)
            return false;
        if (last[bucket] == 0)
            touched.push_back(bucket);
        last[bucket] = position + 1;
        return true;
    };
    walkSectionsOfPid(source_, pid, [&](uint32_t bucket, uint32_t position) {
        if (once(bucket, position))
            ++count[bucket];
    });
    std::sort(touched.begin(), touched.end());
    uint32_t total = 0;
    for (uint32_t bucket : touched) {
        index.buckets.push_back(bucket);
        index.starts.push_back(total);
        total += std::exchange(count[bucket], total);
        last[bucket] = 0;
    }
    index.starts.push_back(total);
    index.positions.resize(total);
    walkSectionsOfPid(source_, pid, [&](uint32_t bucket, uint32_t position) {
        if (once(bucket, position))
            index.positions[count[bucket]++] = position;
    });
    for (uint32_t bucket : touched)
        count[bucket] = last[bucket] = 0;
    touched.clear();
    return index;
}

std::span<const uint32_t> SectionIndex::positions(uint16_t pid, bool tableId, uint16_t id)
{
    const PidIndex& index = ofPid(pid);
    const uint32_t bucket = tableId ? kTableBuckets + (id & 0xFF) : id;
    auto it = std::lower_bound(index.buckets.begin(), index.buckets.end(), bucket);
    if (it == index.buckets.end() || *it != bucket)
        return {};
    const auto k = static_cast<size_t>(it - index.buckets.begin());
    return std::span<const uint32_t>(index.positions).subspan(index.starts[k], index.starts[k + 1] - index.starts[k]);
}

size_t SectionIndex::entries() const
{
    size_t n = 0;
    for (const auto& [pid, index] : pids_)
        n += index.positions.size();
    return n;
}

std::span<const uint32_t> capturedPositions(const TsSource& source, SectionIndex& index, uint32_t word)
{
    const CaptureWord w = CaptureWord::decode(word);
    if (!w.enabled())
        return {};
    if (!w.idFilter())
        return source.positionsOfPid(w.pid);
    return index.positions(w.pid, w.tableIdFilter(), w.id);
}

std::vector<PatEntry> patProgramsOf(const TsSource& source)
{
    // The first sound copy of each current section, in section order.
    std::map<uint8_t, std::vector<PatEntry>> bySection;
    const SectionWalk::Done take = [&](const WalkedSection& w) {
        const Bytes& s = w.head;
        if (!w.complete || s.size() < 12 || s[0] != 0x00 || (s[5] & 0x01) == 0 || crc32Mpeg2(s) != 0 ||
            bySection.count(s[6]))
            return;
        auto& entries = bySection[s[6]];
        for (size_t i = 8; i + 4 <= s.size() - 4; i += 4)
            entries.push_back({static_cast<uint16_t>((s[i] << 8) | s[i + 1]),
                               static_cast<uint16_t>(((s[i + 2] & 0x1F) << 8) | s[i + 3])});
    };
    SectionWalk walk(SIZE_MAX);
    WalkedPackets packets(source);
    for (uint32_t pos : source.positionsOfPid(0))
        walk.feed(packets.at(pos), take);
    walk.finish(take);
    std::vector<PatEntry> out;
    for (const auto& [n, entries] : bySection)
        out.insert(out.end(), entries.begin(), entries.end());
    return out;
}

// The device checks the sections of the PAT, CAT, NIT, SDT/BAT, EIT and
// TDT/TOT PIDs and of every PID the PAT names: those with
// section_syntax_indicator 1, and the TOT, which carries a CRC_32 without it.
void markCrcErrors(TsSource& source)
{
    std::set<uint16_t> checked{0x00, 0x01, 0x10, 0x11, 0x12, 0x14};
    for (const PatEntry& p : patProgramsOf(source))
        checked.insert(p.pid);
    constexpr uint8_t kTotTableId = 0x73;
    for (uint16_t pid : checked) {
        const std::vector<uint32_t>& at = source.positionsOfPid(pid);
        // Two passes, so that the second sees the sections that run over from the end of the first.
        std::vector<uint32_t> failed[2];
        const SectionWalk::Done done = [&](const WalkedSection& s) {
            if (s.complete && ((s.head[1] & 0x80) || s.head[0] == kTotTableId) && crc32Mpeg2(s.head) != 0)
                failed[s.lastPacket / at.size()].push_back(at[s.lastPacket % at.size()]);
        };
        SectionWalk walk(kMaxSectionBytes);
        WalkedPackets packets(source);
        for (size_t j = 0; j < 2 * at.size(); ++j)
            walk.feed(packets.at(source.indexAt(at, j)), done);
        source.setCrcErrors(pid, std::move(failed[0]), std::move(failed[1]));
    }
}

std::set<uint16_t> elementaryStreamPids(const TsSource& source)
{
    std::set<uint16_t> pids;
    for (uint16_t pid : source.pids())
        if (pid >= 0x20 && pid != kNullPid)
            pids.insert(pid);
    for (const PatEntry& p : patProgramsOf(source))
        if (p.programNumber != 0)
            pids.erase(p.pid);
    return pids;
}

PsiCaptureModel::PsiCaptureModel(std::map<int, std::unique_ptr<TsSource>> fileSources, std::set<int> ccDamageInputs)
    : sources_(std::move(fileSources))
{
    for (int input : ccDamageInputs)
        StreamModel::setDamage(input, {true, false, false});
    for (auto& [input, src] : sources_) {
        applyDamage(input, *src);
        indexes_.try_emplace(input, *src, true);
        // A file's sections may fail their CRC; the built-in stream's are built with theirs.
        markCrcErrors(*src);
    }
}

void PsiCaptureModel::applyDamage(int input, TsSource& src) const
{
    const Damage d = damage(input);
    src.setCcDamage(d.cc);
    src.setTeiDamage(d.tei);
    src.setScrambledPids(d.scrambled ? elementaryStreamPids(src) : std::set<uint16_t>{});
}

namespace {

// The built-in streams that no model holds, at most one per input. The
// store is never freed, so that a model that ends while the process ends
// still finds it.
struct IdleStreams {
    std::mutex mutex;
    std::map<int, std::unique_ptr<TsSource>> byInput;
};

IdleStreams& idleStreams()
{
    static auto* idle = new IdleStreams;
    return *idle;
}

} // namespace

PsiCaptureModel::~PsiCaptureModel()
{
    indexes_.clear();
    IdleStreams& idle = idleStreams();
    std::lock_guard<std::mutex> lock(idle.mutex);
    for (int input : builtIn_)
        idle.byInput.try_emplace(input, std::move(sources_[input]));
}

// A built-in stream another model left is taken as it is; the damage of
// this model replaces that of the last.
TsSource& PsiCaptureModel::sourceOf(int input) const
{
    auto& src = sources_[input];
    if (!src) {
        {
            IdleStreams& idle = idleStreams();
            std::lock_guard<std::mutex> lock(idle.mutex);
            if (auto left = idle.byInput.extract(input))
                src = std::move(left.mapped());
        }
        if (!src)
            src = std::make_unique<TsGenerator>(input);
        builtIn_.insert(input);
        applyDamage(input, *src);
    }
    return *src;
}

void PsiCaptureModel::setDamage(int input, Damage d)
{
    if (input < 1 || input > 64)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    StreamModel::setDamage(input, d);
    // A built-in stream not yet built takes the damage when it is.
    auto it = sources_.find(input);
    if (it != sources_.end() && it->second)
        applyDamage(input, *it->second);
}

// The counts follow the packet arithmetic of the source; no packet is read.
PidCounts PsiCaptureModel::pidCounts(int input, uint16_t pid, uint64_t from, uint64_t until) const
{
    PidCounts c;
    if (input < 1 || input > 64 || until <= from)
        return c;
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    const TsSource::PidTally t = src.tallyPid(pid, src.packetsBefore(from), src.packetsBefore(until));
    if (t.packets == 0)
        return c;
    c.packets = t.packets;
    c.ccErrors = t.ccErrors;
    c.teiPackets = t.teiPackets;
    c.crcErrors = t.crcErrors;
    c.lastCc = t.lastCc;
    c.scrambledSeen = t.scrambledSeen;
    c.scrambledNow = t.scrambledNow;
    c.pcrSeen = t.pcrSeen;
    c.priority = t.priority;
    c.lastPacketAt = src.arrivalTicks(t.lastIndex);
    c.lastErrorAt = t.lastErrorIndex ? src.arrivalTicks(*t.lastErrorIndex) : 0;
    c.largestDistance = t.largestGap * src.packetTicks();
    return c;
}

InputErrors PsiCaptureModel::inputErrors(int input, uint64_t from, uint64_t until) const
{
    InputErrors e;
    if (input < 1 || input > 64 || until <= from)
        return e;
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    const uint64_t first = src.packetsBefore(from), end = src.packetsBefore(until);
    for (uint16_t pid : src.pids()) {
        uint64_t cc = 0, tei = 0;
        src.countErrors(pid, first, end, cc, tei);
        e.ccErrors += cc;
        e.teiPackets += tei;
    }
    return e;
}

SectionIndex& PsiCaptureModel::indexOf(int input, const TsSource& src) const
{
    return indexes_.try_emplace(input, src, false).first->second;
}

size_t PsiCaptureModel::indexEntries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& [input, index] : indexes_)
        n += index.entries();
    return n;
}

void PsiCaptureModel::fillPsiCapture(int input, const std::array<uint32_t, kPsiSlots>& captureWords,
                                     uint64_t deviceTicks, uint8_t* out)
{
    std::memset(out, 0, kPsiCaptureSize);
    if (input < 1 || input > 64)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    SectionIndex& index = indexOf(input, src);
    uint64_t before = src.packetsBefore(deviceTicks);
    for (size_t k = 0; k < captureWords.size(); ++k)
        fillSlot(src, input, capturedPositions(src, index, captureWords[k]), before, out + k * kSlotBytes);
}

std::optional<uint64_t> PsiCaptureModel::collectedBetween(int input, int pid, uint64_t from, uint64_t until) const
{
    if (input < 1 || input > 64 || pid > 0x1FFF || until <= from)
        return uint64_t{0};
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    const uint64_t first = src.packetsBefore(from), end = src.packetsBefore(until);
    if (pid < 0)
        return end - first;
    const auto& at = src.positionsOfPid(static_cast<uint16_t>(pid));
    return src.countAt(at, end) - src.countAt(at, first);
}

bool PsiCaptureModel::collectedPacket(int input, int pid, uint64_t from, uint64_t k, uint8_t* out,
                                      uint64_t& arrival) const
{
    if (input < 1 || input > 64 || pid > 0x1FFF)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    const uint64_t first = src.packetsBefore(from);
    uint64_t index = first + k;
    if (pid >= 0) {
        const auto& at = src.positionsOfPid(static_cast<uint16_t>(pid));
        if (at.empty())
            return false;
        index = src.indexAt(at, src.countAt(at, first) + k);
    }
    src.packet(index, out);
    arrival = src.arrivalTicks(index);
    return true;
}

uint64_t PsiCaptureModel::packetsBetween(int input, uint64_t from, uint64_t until) const
{
    if (input < 1 || input > 64 || until <= from)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    return src.packetsBefore(until) - src.packetsBefore(from);
}

ArrivingPacket PsiCaptureModel::packetAfter(int input, uint64_t from, uint64_t k) const
{
    if (input < 1 || input > 64)
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    const uint64_t index = src.packetsBefore(from) + k;
    return {src.arrivalTicks(index), index};
}

uint64_t PsiCaptureModel::pcrPacketsBetween(int input, uint64_t from, uint64_t until) const
{
    if (input < 1 || input > 64 || until <= from)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    return src.countAt(src.pcrPositions(), src.packetsBefore(until)) -
           src.countAt(src.pcrPositions(), src.packetsBefore(from));
}

PcrPacket PsiCaptureModel::pcrPacketAfter(int input, uint64_t from, uint64_t k) const
{
    if (input < 1 || input > 64)
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    const auto& at = src.pcrPositions();
    if (at.empty())
        return {};
    const uint64_t index = src.indexAt(at, src.countAt(at, src.packetsBefore(from)) + k);
    TsPacket packet;
    src.packet(index, packet.data());
    const uint64_t pcr = packetPcr(packet.data()).value_or(0) + src.pcrPassOffset(index / src.passPackets());
    return {src.arrivalTicks(index), index, packetPid(packet.data()), pcr % kPcrWrap};
}

std::vector<PatEntry> PsiCaptureModel::programsOf(int input) const
{
    if (input < 1 || input > 64)
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return patProgramsOf(sourceOf(input));
}

std::unique_ptr<StreamModel> makeTsStreamModel(const std::map<int, std::string>& inputFiles,
                                               const std::vector<int>& ccDamageInputs, std::string* error)
{
    auto fail = [&](const std::string& text) -> std::unique_ptr<StreamModel> {
        if (error)
            *error = text;
        return nullptr;
    };
    std::map<int, std::unique_ptr<TsSource>> files;
    for (const auto& [input, path] : inputFiles) {
        if (input < 1 || input > 64)
            return fail("input " + std::to_string(input) + " is not an input 1..64");
        std::string why;
        auto src = TsFileSource::open(path, &why);
        if (!src)
            return fail("input " + std::to_string(input) + ": " + why);
        files[input] = std::move(src);
    }
    std::set<int> damaged;
    for (int input : ccDamageInputs) {
        if (input < 1 || input > 64)
            return fail("continuity damage for input " + std::to_string(input) + ": not an input 1..64");
        damaged.insert(input);
    }
    return std::make_unique<PsiCaptureModel>(std::move(files), std::move(damaged));
}

std::array<uint32_t, kPsiSlots> defaultCaptureWords(const std::vector<PatEntry>& programs)
{
    std::array<uint32_t, kPsiSlots> w{};
    std::copy(std::begin(kDefaultHead), std::end(kDefaultHead), w.begin());
    std::copy(std::begin(kDefaultTail), std::end(kDefaultTail), w.begin() + kLastPmtSlot + 1);
    size_t slot = kFirstPmtSlot;
    for (const auto& p : programs) {
        if (p.programNumber == 0)
            continue;
        if (slot > kLastPmtSlot)
            break;
        // Code 3: the PMT's PID with its program number as service id.
        w[slot++] = 0x60000000u | (uint32_t{p.pid & 0x1FFFu} << 16) | p.programNumber;
    }
    return w;
}

std::array<uint32_t, kPsiSlots> defaultCaptureWords(const StreamModel& model, int input)
{
    const auto* ts = dynamic_cast<const PsiCaptureModel*>(&model);
    return defaultCaptureWords(ts ? ts->programsOf(input) : std::vector<PatEntry>{});
}

} // namespace sim
