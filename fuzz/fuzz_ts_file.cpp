// .ts input files of the simulator: any bytes are loaded, and a loaded
// stream plays on input 1 of a device that the program then reads back
// through every area the stream fills: the PID memory, the counter page,
// the PCR ring and its index, the PSI capture under the file's default
// capture words and the alarm counters. What the areas say of the same
// moment must agree.
// One second of a multiplex at 6 Mbit/s (4000 packets): every table of the
// built-in stream at least once and 25 PCRs of each program, short enough
// for the harness to load and read it back many times in a run.
// max_len: 752000
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "DeviceFrames.h"
#include "sim/Clock.h"
#include "sim/Device.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsFileSource.h"

namespace {

using sim::Bytes;

constexpr uint64_t kDeviceClock = 631169280000000000ULL; // 1 January 2000
constexpr int64_t kPowerOn = 1000000000000;
constexpr uint32_t kPsiCaptureFirstPage = 0x4000;
constexpr size_t kPageData = 38;
constexpr size_t kPageBytes = 1024;

// The device's stream model with the file on input 1: the file's questions go
// to a model of its own, as the simulator makes one for its files. Only input
// 1 is read here, so the other inputs keep the plain patterns; building their
// built-in streams would take most of the run.
class FileOnInput1 : public sim::StreamModel {
public:
    explicit FileOnInput1(sim::PsiCaptureModel& file) : file_(file) {}

    void fillPsiCapture(int input, const std::array<uint32_t, sim::kPsiSlots>& words, uint64_t ticks,
                        uint8_t* out) override
    {
        of(input).fillPsiCapture(input, words, ticks, out);
    }
    uint64_t packetsBetween(int input, uint64_t from, uint64_t until) const override
    {
        return of(input).packetsBetween(input, from, until);
    }
    uint64_t pcrPacketsBetween(int input, uint64_t from, uint64_t until) const override
    {
        return of(input).pcrPacketsBetween(input, from, until);
    }
    sim::PcrPacket pcrPacketAfter(int input, uint64_t from, uint64_t k) const override
    {
        return of(input).pcrPacketAfter(input, from, k);
    }
    sim::PidCounts pidCounts(int input, uint16_t pid, uint64_t from, uint64_t until) const override
    {
        return of(input).pidCounts(input, pid, from, until);
    }
    sim::InputErrors inputErrors(int input, uint64_t from, uint64_t until) const override
    {
        return of(input).inputErrors(input, from, until);
    }

private:
    sim::StreamModel& of(int input) const
    {
        static const std::unique_ptr<sim::StreamModel> plain = sim::makePatternModel();
        return input == 1 ? static_cast<sim::StreamModel&>(file_) : *plain;
    }
    sim::PsiCaptureModel& file_;
};

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

// The device read back at one moment, so that every area counts the same span.
struct Reader {
    sim::Device& device;
    int64_t now;
    Bytes ask(const Bytes& f) const
    {
        auto a = device.handle(f.data(), f.size(), now);
        check(a.has_value());
        return *a;
    }
    Bytes page(uint32_t page) const
    {
        const Bytes a = ask(frames::memoryRead(page));
        check(a.size() == kPageData + kPageBytes && sim::getBE(&a[22], 4) == page);
        return a;
    }
};

// What the PID memory of input 1 says of all PIDs together.
struct PidTotals {
    std::set<uint16_t> pcrPids; // the PIDs marked as carrying a PCR
    uint64_t ccErrors = 0;
    uint64_t teiPackets = 0;
};

// The PID memory of input 1: every PID the file does not carry is empty; the
// packets of all PIDs add up to the input's count.
PidTotals checkPidMemory(const Reader& r, const std::set<uint16_t>& filePids, uint64_t inputPackets)
{
    PidTotals t;
    uint64_t packets = 0;
    for (uint32_t p = 0; p < 256; ++p) {
        const Bytes a = r.page(p);
        for (uint32_t e = 0; e < 32; ++e) {
            const uint8_t* entry = &a[kPageData + 32 * e];
            const auto pid = static_cast<uint16_t>(p * 32 + e);
            const uint64_t n = sim::getBE(entry, 8);
            const uint64_t w1 = sim::getBE(entry + 8, 8);
            check(n == 0 || filePids.count(pid) == 1);
            // Continuity and transport errors are errors of packets counted.
            check(((w1 >> 32) & 0x0FFFFFFF) <= n && ((w1 >> 16) & 0xFFFF) <= n);
            packets += n;
            t.ccErrors += (w1 >> 32) & 0x0FFFFFFF;
            t.teiPackets += (w1 >> 16) & 0xFFFF;
            if (sim::getBE(entry + 24, 8) >> 62 & 1)
                t.pcrPids.insert(pid);
        }
    }
    check(packets == inputPackets);
    return t;
}

// The PCR ring of input 1: its records fill the slots from 0 up to the write
// index until the ring is full, each of a PID the PID memory marks.
void checkPcrRing(const Reader& r, const std::set<uint16_t>& pcrPids)
{
    const Bytes index = r.ask(frames::answerRequest(0x04));
    check(index.size() == 22 + kPageBytes);
    const uint64_t writeIndex = sim::getBE(&index[22 + 258 + 2], 2);
    uint64_t records = 0;
    for (uint32_t p = 0; p < sim::kRingPages; ++p) {
        const Bytes a = r.page(sim::kPcrRingFirstPage + p);
        for (size_t j = 0; j < 64; ++j) {
            const uint8_t* rec = &a[kPageData + 16 * j];
            const uint64_t pcrWord = sim::getBE(rec + 8, 8);
            if (sim::getBE(rec, 8) == 0 && pcrWord == 0)
                continue;
            check(p * 64 + j == records++);
            // PID in bits 48..60, base in 9..41, extension below 300; the rest zero.
            check((pcrWord & 0xE000FC0000000000ULL) == 0 && (pcrWord & 0x1FF) < 300);
            check(pcrPids.count(static_cast<uint16_t>(pcrWord >> 48)) == 1);
        }
    }
    check(records == 8192 || records == writeIndex);
    check((records == 0) == pcrPids.empty());
}

// The PSI capture of input 1 under the capture words the device holds: an
// empty slot for a word switched off, and every record of a slot a packet of
// its word's PID, stamped before the read.
void checkCapture(const Reader& r, const std::array<uint32_t, sim::kPsiSlots>& words)
{
    for (uint32_t p = 0; p < 1024; ++p) {
        const Bytes a = r.page(kPsiCaptureFirstPage + p);
        const uint64_t clock = sim::getBE(&a[30], 8);
        const sim::CaptureWord w = sim::CaptureWord::decode(words[p / 8]);
        for (size_t k = 0; k < 4; ++k) {
            const uint8_t* rec = &a[kPageData + 256 * k];
            if (std::all_of(rec, rec + 256, [](uint8_t b) { return b == 0; }))
                continue;
            check(w.enabled() && rec[0] == 0 && (sim::getBE(rec + 1, 2) & 0x1FFF) == w.pid);
            check(sim::getBE(rec + 192, 8) < clock);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto source = sim::TsFileSource::fromBytes(std::span<const uint8_t>(data, size), nullptr);
    if (!source)
        return 0;
    check(source->passPackets() * sim::kTsPacketSize + source->skippedBytes() == size);
    const std::vector<uint16_t> carried = source->pids();
    const std::set<uint16_t> filePids(carried.begin(), carried.end());

    std::map<int, std::unique_ptr<sim::TsSource>> files;
    files[1] = std::move(source);
    sim::PsiCaptureModel file(std::move(files), {});
    sim::Device device(sim::DeviceConfig{}, kPowerOn, kDeviceClock);
    device.setStreamModel(std::make_unique<FileOnInput1>(file));
    // The device captures the file's PAT, CAT, SI tables and PMTs, as it does
    // for a .ts input the program has not configured.
    const auto words = sim::defaultCaptureWords(file, 1);
    // Read a second to ten minutes after power-on, by the file's length, so
    // that the rings and passes stand at other places from file to file.
    const Reader r{device, kPowerOn + static_cast<int64_t>(1 + size % 600) * sim::kTicksPerSecond};
    const Bytes upload = frames::psiConfigWrite(1, words);
    device.handle(upload.data(), upload.size(), r.now);

    const Bytes counters = r.ask(frames::answerRequest(0x10));
    check(counters.size() == 1072);
    const uint64_t inputPackets = sim::getBE(&counters[546], 8);
    const PidTotals pids = checkPidMemory(r, filePids, inputPackets);
    checkPcrRing(r, pids.pcrPids);
    checkCapture(r, words);

    // Errors are errors of packets: never more of them than packets. While
    // no PID's count is cut to its field, the input's counts are the sums of
    // its PIDs'.
    const Bytes alarms = r.ask(frames::answerRequest(0x13));
    check(alarms.size() == 1058);
    const uint64_t cc = sim::getBE(&alarms[550], 4), tei = sim::getBE(&alarms[546], 4);
    check(cc <= inputPackets && tei <= inputPackets);
    check(inputPackets >= 1u << 28 || cc == pids.ccErrors);
    check(inputPackets >= 1u << 16 || tei == pids.teiPackets);
    return 0;
}
