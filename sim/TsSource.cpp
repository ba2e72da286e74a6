#include "sim/TsSource.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

uint64_t TsSource::packetsBefore(uint64_t deviceTicks) const
{
    return deviceTicks / packetTicks_ + (deviceTicks % packetTicks_ != 0 ? 1 : 0);
}

uint64_t TsSource::countAt(std::span<const uint32_t> positions, uint64_t packets) const
{
    const uint64_t pass = pids_.size();
    const auto inLastPass = std::lower_bound(positions.begin(), positions.end(), packets % pass);
    return packets / pass * positions.size() + static_cast<uint64_t>(inLastPass - positions.begin());
}

uint64_t TsSource::indexAt(std::span<const uint32_t> positions, uint64_t j) const
{
    return j / positions.size() * pids_.size() + positions[j % positions.size()];
}

const std::vector<uint32_t>& TsSource::positionsOfPid(uint16_t pid) const
{
    static const std::vector<uint32_t> kNone;
    auto it = pidPass_.find(pid);
    return it == pidPass_.end() ? kNone : it->second.positions;
}

void TsSource::setPass(std::vector<uint16_t> pids, const std::vector<bool>& hasPayload,
                       const std::vector<uint8_t>& passCc, uint64_t packetTicks)
{
    if (pids.empty() || packetTicks == 0 || hasPayload.size() != pids.size() ||
        (!passCc.empty() && passCc.size() != pids.size()))
        throw std::invalid_argument("stream pass without packets or with mismatched tables");
    pids_ = std::move(pids);
    packetTicks_ = packetTicks;
    pidPass_.clear();
    payloadRank_.assign(pids_.size(), 0);
    passCc_.assign(pids_.size(), 0);
    for (uint32_t pos = 0; pos < pids_.size(); ++pos) {
        PidPass& pp = pidPass_[pids_[pos]];
        pp.positions.push_back(pos);
        if (hasPayload[pos])
            ++pp.payloadPackets;
        payloadRank_[pos] = pp.payloadPackets;
        // Counting from 0, a packet without payload repeats the counter before it.
        passCc_[pos] = passCc.empty() ? static_cast<uint8_t>((pp.payloadPackets + 15) & 0x0F) : passCc[pos] & 0x0F;
    }
    for (auto& [pid, pp] : pidPass_) {
        uint32_t first = pp.positions.front(), last = pp.positions.back();
        unsigned expectedFirst = passCc_[last] + (hasPayload[first] ? 1u : 0u);
        pp.ccStep = static_cast<uint8_t>((expectedFirst - passCc_[first]) & 0x0F);
    }
}

void TsSource::packet(uint64_t index, uint8_t* out) const
{
    uint64_t pass = index / pids_.size();
    uint64_t pos = index % pids_.size();
    const PidPass& pp = pidPass_.at(pids_[pos]);
    uint64_t cc = passCc_[pos] + pass * pp.ccStep;
    if (ccDamage_)
        cc += (pass * pp.payloadPackets + payloadRank_[pos]) / kCcDamagePeriod;
    fillPacket(index, pos, static_cast<uint8_t>(cc & 0x0F), out);
}

} // namespace sim
