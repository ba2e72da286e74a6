#include "sim/InputProfile.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

constexpr uint16_t kPmtPidBase = 0x0100;
constexpr uint16_t kVideoPidBase = 0x0200;
constexpr int kPrograms = 3;

uint16_t videoPid(size_t p) { return static_cast<uint16_t>(kVideoPidBase + 0x10 * p); }

// Spreads the packets of each PID evenly over the second (smooth weighted round robin).
void buildSchedule(InputProfile& prof)
{
    std::vector<int64_t> credit(prof.pids.size(), 0);
    std::vector<uint32_t> seen(prof.pids.size(), 0);
    prof.schedulePid.reserve(static_cast<size_t>(prof.packetsPerSecond));
    prof.scheduleOccurrence.reserve(static_cast<size_t>(prof.packetsPerSecond));
    for (int64_t slot = 0; slot < prof.packetsPerSecond; ++slot) {
        size_t best = 0;
        for (size_t i = 0; i < prof.pids.size(); ++i) {
            credit[i] += prof.pids[i].packetsPerSecond;
            if (credit[i] > credit[best])
                best = i;
        }
        credit[best] -= prof.packetsPerSecond;
        prof.schedulePid.push_back(prof.pids[best].pid);
        prof.scheduleOccurrence.push_back(seen[best]++);
    }
}

InputProfile makeProfile(int input)
{
    InputProfile prof;
    prof.transportStreamId = static_cast<uint16_t>(input);
    prof.pids.push_back({0x0000, 10, false});
    prof.pids.push_back({0x0014, 1, false});
    for (size_t p = 0; p < kPrograms; ++p) {
        const uint16_t pmt = static_cast<uint16_t>(kPmtPidBase + p);
        prof.programs.push_back({static_cast<uint16_t>(p + 1), pmt});
        prof.pids.push_back({pmt, 10, false});
        prof.pids.push_back({videoPid(p), 1100 + 40 * ((input - 1) % 10) + 100 * static_cast<int64_t>(p), true});
        prof.pids.push_back({static_cast<uint16_t>(videoPid(p) + 1), 64, false});
    }
    prof.pids.push_back({0x1FFF, 150, false});
    std::sort(prof.pids.begin(), prof.pids.end(), [](const PidStream& a, const PidStream& b) { return a.pid < b.pid; });
    for (const PidStream& s : prof.pids)
        prof.packetsPerSecond += s.packetsPerSecond;
    buildSchedule(prof);
    return prof;
}

} // namespace

const PidStream* InputProfile::find(uint16_t pid) const
{
    auto it = std::lower_bound(pids.begin(), pids.end(), pid, [](const PidStream& s, uint16_t v) { return s.pid < v; });
    return it != pids.end() && it->pid == pid ? &*it : nullptr;
}

std::vector<EsEntry> InputProfile::streamsOf(size_t p) const
{
    return {{0x02, videoPid(p), {}}, {0x03, static_cast<uint16_t>(videoPid(p) + 1), {}}};
}

uint16_t InputProfile::pcrPidOf(size_t p) const { return videoPid(p); }

const InputProfile& inputProfile(int input)
{
    static const std::array<InputProfile, kInputs> profiles = [] {
        std::array<InputProfile, kInputs> all;
        for (int i = 0; i < kInputs; ++i)
            all[static_cast<size_t>(i)] = makeProfile(i + 1);
        return all;
    }();
    return profiles[static_cast<size_t>(std::clamp(input, 1, kInputs) - 1)];
}

} // namespace sim
