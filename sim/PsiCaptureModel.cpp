#include "sim/PsiCaptureModel.h"

#include "sim/TsFileSource.h"
#include "sim/TsGenerator.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

constexpr size_t kSlotBytes = static_cast<size_t>(kRecordsPerSlot) * kRecordSize;
constexpr int kStampOffset = 192;
constexpr size_t kFirstPmtSlot = 8;
constexpr size_t kLastPmtSlot = 117;
// Filtered position lists kept before the cache starts afresh.
constexpr size_t kMaxCachedFilters = 4096;

bool sectionMatches(const SectionSpan& s, const CaptureWord& w)
{
    const Bytes& b = s.bytes;
    if (w.tableIdFilter())
        return !b.empty() && b[0] == (w.id & 0xFF);
    return b.size() >= 5 && ((b[3] << 8) | b[4]) == w.id;
}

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
void fillSlot(const TsSource& source, int input, const std::vector<uint32_t>& positions, uint64_t before, uint8_t* slot)
{
    const uint64_t m = positions.size();
    if (m == 0)
        return;
    const uint64_t pass = source.passPackets();
    uint64_t inLastPass = static_cast<uint64_t>(
        std::lower_bound(positions.begin(), positions.end(), before % pass) - positions.begin());
    uint64_t captured = before / pass * m + inLastPass;
    uint64_t kept = std::min<uint64_t>(captured, kRecordsPerSlot);
    for (uint64_t j = captured - kept; j < captured; ++j) {
        uint64_t index = j / m * pass + positions[j % m];
        uint8_t* rec = slot + (j % kRecordsPerSlot) * kRecordSize;
        source.packet(index, rec);
        // The device keeps the input in place of the sync byte.
        rec[0] = static_cast<uint8_t>((input - 1) & 0x3F);
        putBigEndian64(rec + kStampOffset, source.arrivalTicks(index));
    }
}

// The packets at the given positions of the stream's first pass.
struct PassPackets {
    std::vector<TsPacket> packets;
    std::vector<const uint8_t*> pointers;

    PassPackets(const TsSource& source, const std::vector<uint32_t>& positions) : packets(positions.size())
    {
        for (size_t i = 0; i < positions.size(); ++i) {
            source.packet(positions[i], packets[i].data());
            pointers.push_back(packets[i].data());
        }
    }
};

} // namespace

std::vector<uint32_t> capturedPositions(const TsSource& source, uint32_t word)
{
    CaptureWord w = CaptureWord::decode(word);
    if (!w.enabled())
        return {};
    const std::vector<uint32_t>& all = source.positionsOfPid(w.pid);
    if (!w.idFilter())
        return all;
    std::vector<bool> taken(all.size(), false);
    for (const auto& s : sectionSpans(PassPackets(source, all).pointers))
        if (sectionMatches(s, w))
            std::fill(taken.begin() + static_cast<std::ptrdiff_t>(s.firstPacket),
                      taken.begin() + static_cast<std::ptrdiff_t>(s.lastPacket + 1), true);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < all.size(); ++i)
        if (taken[i])
            out.push_back(all[i]);
    return out;
}

std::vector<PatEntry> patProgramsOf(const TsSource& source)
{
    // The first sound copy of each current section, in section order.
    std::map<uint8_t, std::vector<PatEntry>> bySection;
    for (const Bytes& s : sectionsOfPackets(PassPackets(source, source.positionsOfPid(0)).pointers)) {
        if (s.size() < 12 || s[0] != 0x00 || (s[5] & 0x01) == 0 || crc32Mpeg2(s) != 0 || bySection.count(s[6]))
            continue;
        auto& entries = bySection[s[6]];
        for (size_t i = 8; i + 4 <= s.size() - 4; i += 4)
            entries.push_back({static_cast<uint16_t>((s[i] << 8) | s[i + 1]),
                               static_cast<uint16_t>(((s[i + 2] & 0x1F) << 8) | s[i + 3])});
    }
    std::vector<PatEntry> out;
    for (const auto& [n, entries] : bySection)
        out.insert(out.end(), entries.begin(), entries.end());
    return out;
}

PsiCaptureModel::PsiCaptureModel(std::map<int, std::unique_ptr<TsSource>> fileSources, std::set<int> ccDamageInputs)
    : sources_(std::move(fileSources)), ccDamage_(std::move(ccDamageInputs))
{
    for (auto& [input, src] : sources_)
        src->setCcDamage(ccDamage_.count(input) != 0);
}

TsSource& PsiCaptureModel::sourceOf(int input) const
{
    auto& src = sources_[input];
    if (!src) {
        src = std::make_unique<TsGenerator>(input);
        src->setCcDamage(ccDamage_.count(input) != 0);
    }
    return *src;
}

const std::vector<uint32_t>& PsiCaptureModel::positionsFor(int input, const TsSource& src, uint32_t word) const
{
    CaptureWord w = CaptureWord::decode(word);
    if (w.enabled() && !w.idFilter())
        return src.positionsOfPid(w.pid);
    auto key = std::make_pair(input, word);
    auto it = filtered_.find(key);
    if (it == filtered_.end()) {
        if (filtered_.size() >= kMaxCachedFilters)
            filtered_.clear();
        it = filtered_.emplace(key, capturedPositions(src, word)).first;
    }
    return it->second;
}

void PsiCaptureModel::fillPsiCapture(int input, const std::array<uint32_t, kPsiSlots>& captureWords,
                                     uint64_t deviceTicks, uint8_t* out)
{
    std::memset(out, 0, kPsiCaptureSize);
    if (input < 1 || input > 64)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    const TsSource& src = sourceOf(input);
    uint64_t before = src.packetsBefore(deviceTicks);
    for (size_t k = 0; k < captureWords.size(); ++k)
        fillSlot(src, input, positionsFor(input, src, captureWords[k]), before, out + k * kSlotBytes);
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
