/*
 * Answers questions about an endlessly looping transport stream by arithmetic on per-PID tables
 * instead of by walking its packets: arrival times, continuity counters, damage bits and error
 * tallies over any range of stream indices. setPass builds the tables once per pass (positions,
 * payload positions, ranks, counter steps, off-step counters, gaps). setPacketFlags must come
 * after it, since it files flag positions through the same per-PID entries. Stream index k is
 * position k % pass length in pass k / pass length, and range counts come from countAt on
 * ascending position lists, because the damage follows per-PID packet or payload ranks and can be
 * counted by division.
 */
#include "sim/TsSource.h"

#include <algorithm>
#include <stdexcept>

#include "sim/TsSections.h"

namespace sim {

namespace {

// Passes p in [p1, p2) with (p * a + b) divisible by m (m small).
uint64_t passesWhere(uint64_t p1, uint64_t p2, uint64_t a, uint64_t b, uint64_t m)
{
    // upTo(x, q) counts the integers in [0, x) whose residue mod m is q: x / m whole cycles plus
    // one more when q lies below x % m. With m = 8 and x = 19, residues 0..2 occur 3 times and the
    // others 2. Summing upTo(p2) - upTo(p1) over the residues that satisfy the condition costs m
    // steps, however wide the range.
    auto upTo = [m](uint64_t x, uint64_t q) { return x / m + (q < x % m ? 1 : 0); };
    uint64_t n = 0;
    for (uint64_t q = 0; q < m; ++q)
        if ((q * (a % m) + b % m) % m == 0)
            n += upTo(p2, q) - upTo(p1, q);
    return n;
}

} // namespace

// With a pass of P periods and N packets, packet k arrives at k P 200 / (27 N)
// ticks rounded down, exact for any device time.
uint64_t TsSource::arrivalTicks(uint64_t index) const
{
    // Without a set pass duration, arrival is a whole number of packet spacings.
    if (passPeriods_ == 0)
        return index * packetTicks_;
    // P 27 MHz periods become P * 200 / 27 device ticks, shared by N packets; the product is taken
    // in 128 bits so that large indices do not overflow before the division. With N = 4 and P =
    // 27, packet 3 arrives at 3 * 27 * 200 / 108 = 150.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(index) * passPeriods_ * 200 / (27 * pids_.size()));
}

uint64_t TsSource::packetsBefore(uint64_t deviceTicks) const
{
    // Counts the k with k * T < t, which is the ceiling of t / T: t = 10 and T = 4 give 3 (packets
    // at 0, 4 and 8).
    if (passPeriods_ == 0)
        return deviceTicks / packetTicks_ + (deviceTicks % packetTicks_ != 0 ? 1 : 0);
    // Inverse of arrivalTicks: floor(k * P * 200 / (27 N)) < t holds exactly when k * P * 200 < t
    // * 27 N, so the count is the ceiling of that quotient.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(deviceTicks) * 27 * pids_.size();
    const unsigned __int128 perPacket = static_cast<unsigned __int128>(passPeriods_) * 200;
    return static_cast<uint64_t>((scaled + perPacket - 1) / perPacket);
}

uint64_t TsSource::pcrPassOffset(uint64_t pass) const
{
    // The offset is the arrival time of the pass's first packet, turned into 27 MHz periods and
    // wrapped.
    if (passPeriods_ == 0)
        return periods27MHz(arrivalTicks(pass * passPackets())) % kPcrWrap;
    // Each pass moves the PCRs on by exactly the pass duration, taken modulo the wrap.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(pass) * passPeriods_ % kPcrWrap);
}

void TsSource::setPassPeriods(uint64_t periods) { passPeriods_ = periods; }

uint64_t TsSource::countAt(std::span<const uint32_t> positions, uint64_t packets) const
{
    // Whole passes contribute every listed position; the last, partial pass contributes the
    // positions below the remainder. With a pass of 10, positions {2, 7} and 25 packets, 2 * 2 + 1
    // = 5 (indices 2, 7, 12, 17, 22).
    const uint64_t pass = pids_.size();
    const auto inLastPass = std::lower_bound(positions.begin(), positions.end(), packets % pass);
    return packets / pass * positions.size() + static_cast<uint64_t>(inLastPass - positions.begin());
}

uint64_t TsSource::indexAt(std::span<const uint32_t> positions, uint64_t j) const
{
    // Inverse of countAt for a non-empty list: with the same example, j = 3 gives 1 * 10 + 7 = 17,
    // the fourth of those packets.
    return j / positions.size() * pids_.size() + positions[j % positions.size()];
}

const std::vector<uint32_t>& TsSource::positionsOfPid(uint16_t pid) const
{
    // A static empty list, so that the returned reference stays valid after the call.
    static const std::vector<uint32_t> kNone;
    const PidPass* pp = passOf(pid);
    return pp ? pp->positions : kNone;
}

void TsSource::setPass(std::vector<uint16_t> pids, const std::vector<bool>& hasPayload,
                       const std::vector<uint8_t>& passCc, uint64_t packetTicks)
{
    // Turns the bit-packed flags into one byte per packet for the other overload.
    setPass(std::move(pids), std::vector<uint8_t>(hasPayload.begin(), hasPayload.end()), passCc, packetTicks);
}

void TsSource::setPass(std::vector<uint16_t> pids, std::vector<uint8_t> hasPayload, const std::vector<uint8_t>& passCc,
                       uint64_t packetTicks)
{
    if (pids.empty() || packetTicks == 0 || hasPayload.size() != pids.size() ||
        (!passCc.empty() && passCc.size() != pids.size()))
        throw std::invalid_argument("stream pass without packets or with mismatched tables");
    // kNullPid has all 13 low bits set, so the OR of the PIDs exceeds it exactly when some PID
    // does.
    uint16_t allBits = 0;
    for (uint16_t pid : pids)
        allBits |= pid;
    if (allBits > kNullPid)
        throw std::invalid_argument("stream pass with a PID above 13 bits");
    pids_ = std::move(pids);
    packetTicks_ = packetTicks;
    // Clears the pass duration, so setPassPeriods has to be called after setPass.
    passPeriods_ = 0;
    pidPass_.clear();
    // One slot for each possible PID, so a PID is looked up by indexing rather than by a map
    // search.
    passOfPid_.assign(kNullPid + 1, nullptr);
    const auto n = static_cast<uint32_t>(pids_.size());
    hasPayload_ = std::move(hasPayload);
    flags_.assign(n, 0);
    payloadRank_.resize(n);
    pidRank_.resize(n);
    passCc_.resize(n);
    // The loops over the pass read and write through local names: a checked
    // build checks every access to a member of the source on its own.
    const uint16_t* const pidAt = pids_.data();
    const uint8_t* const payloadAt = hasPayload_.data();
    uint32_t* const payloadRankAt = payloadRank_.data();
    uint32_t* const pidRankAt = pidRank_.data();
    uint8_t* const passCcAt = passCc_.data();
    std::vector<PidPass*>& passOfPid = passOfPid_;
    // Each PID's lists are made at their length, counted first, and filled
    // by rank, so that a long pass takes few steps a packet.
    std::vector<uint32_t> packetsOf(kNullPid + 1, 0), payloadOf(kNullPid + 1, 0);
    // First pass over the packets: sizes of each PID's position and payload lists.
    for (uint32_t pos = 0; pos < n; ++pos) {
        ++packetsOf[pidAt[pos]];
        payloadOf[pidAt[pos]] += payloadAt[pos];
    }
    for (uint16_t pid = 0; pid <= kNullPid; ++pid) {
        if (packetsOf[pid] == 0)
            continue;
        // PIDs come in ascending order, so each insertion at the end hint is cheap. Map nodes
        // never move, which keeps the pointers stored in passOfPid valid.
        PidPass& pp = pidPass_.emplace_hint(pidPass_.end(), pid, PidPass{})->second;
        pp.positions.resize(packetsOf[pid]);
        pp.payloadPositions.resize(payloadOf[pid]);
        pp.payloadPackets = payloadOf[pid];
        passOfPid[pid] = &pp;
    }
    // The counters are reused as running ranks during the filling pass.
    packetsOf.assign(kNullPid + 1, 0);
    payloadOf.assign(kNullPid + 1, 0);
    const bool countFromZero = passCc.empty();
    for (uint32_t pos = 0; pos < n; ++pos) {
        const uint16_t pid = pidAt[pos];
        PidPass& pp = *passOfPid[pid];
        const uint32_t rank = packetsOf[pid]++;
        pidRankAt[pos] = rank;
        pp.positions[rank] = pos;
        // payloadRank counts the PID's payload packets up to and including this one, so a payload
        // packet sits at index payloadRank - 1 of its list.
        const uint32_t payloadRank = payloadOf[pid] += payloadAt[pos];
        if (payloadAt[pos])
            pp.payloadPositions[payloadRank - 1] = pos;
        payloadRankAt[pos] = payloadRank;
        // Counting from 0, a packet without payload repeats the counter before it.
        passCcAt[pos] = countFromZero ? static_cast<uint8_t>((payloadRank + 15) & 0x0F) : passCc[pos] & 0x0F;
    }
    for (auto& [pid, pp] : pidPass_) {
        // ccStep is chosen so the PID's first packet in the next pass continues from the last one
        // of this pass. Counting from 0 with 5 payload packets, the last counter is 4 and the
        // expected next is 5, so every pass adds 5.
        const uint32_t first = pp.positions.front(), last = pp.positions.back();
        const unsigned expectedFirst = passCcAt[last] + payloadAt[first];
        pp.ccStep = static_cast<uint8_t>((expectedFirst - passCcAt[first]) & 0x0F);
        // Gaps to the next packet of the PID, the last round into the next pass.
        const size_t count = pp.positions.size();
        pp.gaps.resize(count);
        for (size_t i = 0; i + 1 < count; ++i)
            pp.gaps[i] = pp.positions[i + 1] - pp.positions[i];
        // The last gap wraps into the next pass: with a pass of 10 and positions 2 and 7, the gaps
        // are 5 and 5. A PID with one packet has a gap of n.
        pp.gaps[count - 1] = first + n - last;
        pp.gapBlockMax.assign((count + kGapBlock - 1) / kGapBlock, 0);
        for (size_t i = 0; i < count; ++i)
            pp.gapBlockMax[i / kGapBlock] = std::max(pp.gapBlockMax[i / kGapBlock], pp.gaps[i]);
        // Counters of null packets are not checked, so they get no off-step list.
        if (pid == kNullPid)
            continue;
        // Only neighbours within the pass are compared; i starts at 1 because ccStep already makes
        // the step from the last packet of the pass to the first one of the next regular.
        for (size_t i = 1; i < count; ++i) {
            const uint32_t pos = pp.positions[i];
            const unsigned expected = passCcAt[pp.positions[i - 1]] + payloadAt[pos];
            // step is the actual counter minus the expected one mod 16; 15 means one short.
            const auto step = static_cast<uint8_t>((passCcAt[pos] - expected) & 0x0F);
            if (step != 0) {
                pp.irregularPositions.push_back(pos);
                pp.irregularSteps.push_back(step);
            }
        }
    }
}

void TsSource::setPacketFlags(const std::vector<uint8_t>& flags)
{
    // Relies on setPass having built passOfPid_ for every PID of the pass.
    if (flags.size() != pids_.size())
        throw std::invalid_argument("packet flags do not match the pass");
    flags_ = flags;
    // The old lists are cleared, so a repeated call replaces the flags rather than adding to them.
    pcrPositions_.clear();
    for (auto& [pid, pp] : pidPass_) {
        pp.teiPositions.clear();
        pp.scrambledPositions.clear();
        pp.pcrPositions.clear();
        pp.discontinuityPositions.clear();
    }
    const uint16_t* const pidAt = pids_.data();
    const std::vector<PidPass*>& passOfPid = passOfPid_;
    std::vector<uint32_t>& pcrPositions = pcrPositions_;
    // Positions are appended in ascending order, which keeps every list sorted as countAt and
    // lower_bound need.
    for (uint32_t pos = 0; pos < flags.size(); ++pos) {
        if (flags[pos] == 0)
            continue;
        PidPass& pp = *passOfPid[pidAt[pos]];
        if (flags[pos] & kFlagTei)
            pp.teiPositions.push_back(pos);
        if (flags[pos] & kFlagDiscontinuity)
            pp.discontinuityPositions.push_back(pos);
        if (flags[pos] & kFlagScrambled)
            pp.scrambledPositions.push_back(pos);
        if (flags[pos] & kFlagPcr) {
            pp.pcrPositions.push_back(pos);
            pcrPositions.push_back(pos);
        }
    }
}

void TsSource::setCrcErrors(uint16_t pid, std::vector<uint32_t> firstPass, std::vector<uint32_t> laterPasses)
{
    PidPass* pp = passOf(pid);
    // A PID that the pass does not carry is ignored.
    if (!pp)
        return;
    pp->crcFirstPass = std::move(firstPass);
    pp->crcLaterPasses = std::move(laterPasses);
}

std::vector<uint16_t> TsSource::pids() const
{
    std::vector<uint16_t> out;
    for (const auto& [pid, pp] : pidPass_)
        out.push_back(pid);
    return out;
}

uint8_t TsSource::ccAt(uint64_t index) const
{
    const uint64_t pass = index / pids_.size();
    const uint64_t pos = index % pids_.size();
    const PidPass& pp = *passOfPid_[pids_[pos]];
    // The pass's own counter moves on by ccStep each pass.
    uint64_t cc = passCc_[pos] + pass * pp.ccStep;
    if (ccDamage_)
        cc += (pass * pp.payloadPackets + payloadRank_[pos]) / kCcDamagePeriod;
    return static_cast<uint8_t>(cc & 0x0F);
}

bool TsSource::teiDamageAt(const PidPass& pp, uint64_t pass, uint64_t pos) const
{
    // The packet's 1-based rank among the PID's packets of the whole stream, damaged at every
    // multiple of kTeiDamagePeriod.
    return teiDamage_ && (pass * pp.positions.size() + pidRank_[pos] + 1) % kTeiDamagePeriod == 0;
}

bool TsSource::ccJumpAt(const PidPass& pp, uint64_t pass, uint64_t pos) const
{
    // The shift of ccAt grows exactly at payload ranks that are multiples of the period, so that
    // is where the counter jumps.
    const uint64_t rank = pass * pp.payloadPackets + payloadRank_[pos];
    return ccDamage_ && hasPayload_[pos] && pids_[pos] != kNullPid && rank % kCcDamagePeriod == 0;
}

// Errors counted without walking the packets (null packets' counters are
// not checked): the damage follows the
// PID's packet and payload counts, the pass's own faults its positions.
// A damaged counter that lands on a packet the pass already has one too
// late evens it out, so that packet is sound. A packet that signals a
// discontinuity may jump, by the pass or by the damage.
void TsSource::countErrors(uint16_t pid, uint64_t first, uint64_t end, uint64_t& ccErrors, uint64_t& teiPackets) const
{
    ccErrors = teiPackets = 0;
    const PidPass* found = passOf(pid);
    if (!found || end <= first)
        return;
    const PidPass& pp = *found;
    const uint64_t pass = pids_.size();
    // How many of the first k stream packets sit at position pos, that is the passes p with p *
    // pass + pos < k.
    auto passesBefore = [pass](uint32_t pos, uint64_t k) { return k / pass + (pos < k % pass ? 1 : 0); };
    teiPackets = countAt(pp.teiPositions, end) - countAt(pp.teiPositions, first);
    if (teiDamage_) {
        // Damaged TEI packets are the PID's 64th, 128th and so on, so the count up to a bound is
        // its packet count divided by the period.
        teiPackets += countAt(pp.positions, end) / kTeiDamagePeriod - countAt(pp.positions, first) / kTeiDamagePeriod;
        // A packet whose pass already sets TEI would be counted twice when damage also lands on
        // it; those passes are removed again.
        for (uint32_t pos : pp.teiPositions)
            teiPackets -= passesWhere(passesBefore(pos, first), passesBefore(pos, end), pp.positions.size(),
                                      pidRank_[pos] + 1, kTeiDamagePeriod);
    }
    if (ccDamage_ && pid != kNullPid) {
        ccErrors = countAt(pp.payloadPositions, end) / kCcDamagePeriod -
                   countAt(pp.payloadPositions, first) / kCcDamagePeriod;
        // Damage jumps on packets that signal a discontinuity are excused.
        for (uint32_t pos : pp.discontinuityPositions)
            if (hasPayload_[pos])
                ccErrors -= passesWhere(passesBefore(pos, first), passesBefore(pos, end), pp.payloadPackets,
                                        payloadRank_[pos], kCcDamagePeriod);
    }
    for (size_t i = 0; i < pp.irregularPositions.size(); ++i) {
        const uint32_t pos = pp.irregularPositions[i];
        if (flags_[pos] & kFlagDiscontinuity)
            continue;
        const uint64_t p1 = passesBefore(pos, first), p2 = passesBefore(pos, end);
        uint64_t jumps = 0;
        if (ccDamage_ && hasPayload_[pos])
            jumps = passesWhere(p1, p2, pp.payloadPackets, payloadRank_[pos], kCcDamagePeriod);
        // An off-step packet errs once in every pass of the range. Where damage also jumps there,
        // the error was already counted with the damage; with step 15 the damage evens the counter
        // out, so that damage error is taken back too.
        ccErrors += (p2 - p1) - jumps - (pp.irregularSteps[i] == 15 ? jumps : 0);
    }
}

// The largest of `gaps` gaps from gap firstGap on, round the pass.
uint64_t TsSource::largestGap(const PidPass& pp, uint64_t firstGap, uint64_t gaps) const
{
    const size_t n = pp.gaps.size();
    // A range covering the whole pass can use the maximum over all blocks.
    if (gaps >= n)
        return *std::max_element(pp.gapBlockMax.begin(), pp.gapBlockMax.end());
    uint32_t best = 0;
    size_t i = firstGap % n;
    for (uint64_t left = gaps; left > 0;) {
        // A whole block is taken only when i is aligned to it and it fits both before the end of
        // the list and within the gaps left. With n = 600, firstGap 250 and 400 gaps, that is 6
        // single gaps, one block, 88 singles, then 50 singles after wrapping to 0.
        if (i % kGapBlock == 0 && left >= kGapBlock && i + kGapBlock <= n) {
            best = std::max(best, pp.gapBlockMax[i / kGapBlock]);
            i += kGapBlock;
            left -= kGapBlock;
        } else {
            best = std::max(best, pp.gaps[i]);
            ++i;
            --left;
        }
        if (i == n)
            i = 0;
    }
    return best;
}

// The last packet in [first, end) with a continuity or transport error.
std::optional<uint64_t> TsSource::lastError(const PidPass& pp, uint64_t first, uint64_t end) const
{
    const uint64_t pass = pids_.size();
    // Applies the rules of countErrors to a single packet.
    auto ccError = [&](uint64_t index) {
        const uint64_t pos = index % pass;
        if (flags_[pos] & kFlagDiscontinuity)
            return false;
        const auto it = std::lower_bound(pp.irregularPositions.begin(), pp.irregularPositions.end(), pos);
        const bool jump = ccJumpAt(pp, index / pass, pos);
        if (it == pp.irregularPositions.end() || *it != pos)
            return jump;
        return !(jump && pp.irregularSteps[static_cast<size_t>(it - pp.irregularPositions.begin())] == 15);
    };
    std::optional<uint64_t> last;
    // Keeps the largest index inside [first, end).
    auto take = [&](uint64_t index) {
        if (index >= first && index < end && (!last || index > *last))
            last = index;
    };
    // Candidates from the newest back; a few steps suffice unless the pass's
    // own faults cancel the damage again and again.
    constexpr int kSteps = 64;
    const uint64_t tei = countAt(pp.teiPositions, end);
    if (tei > countAt(pp.teiPositions, first))
        take(indexAt(pp.teiPositions, tei - 1));
    const uint64_t packets = countAt(pp.positions, end);
    // The newest damaged TEI packet is the PID's packet at the largest multiple of the period
    // within the count; take rejects it when it lies before first.
    if (teiDamage_ && packets >= kTeiDamagePeriod)
        take(indexAt(pp.positions, packets / kTeiDamagePeriod * kTeiDamagePeriod - 1));
    // The newest continuity error among every step-th of the positions'
    // packets, counting back from the c-th.
    auto newestCcError = [&](std::span<const uint32_t> positions, uint64_t c, uint64_t step) {
        // Walks back over at most kSteps candidates and stops once they fall before first or
        // before an error already found, since none of them could be newer.
        for (int s = 0; c > 0 && s < kSteps; c -= std::min(c, step), ++s) {
            const uint64_t index = indexAt(positions, c - 1);
            if (index < first || (last && index < *last))
                return;
            if (ccError(index)) {
                take(index);
                return;
            }
        }
    };
    // Damage jumps happen only at every kCcDamagePeriod-th payload packet, so the walk starts at
    // the newest multiple and steps by the period.
    if (ccDamage_ && pids_[pp.positions.front()] != kNullPid)
        newestCcError(pp.payloadPositions,
                      countAt(pp.payloadPositions, end) / kCcDamagePeriod * kCcDamagePeriod, kCcDamagePeriod);
    newestCcError(pp.irregularPositions, countAt(pp.irregularPositions, end), 1);
    return last;
}

uint64_t TsSource::crcErrorsBefore(const PidPass& pp, uint64_t packets) const
{
    const uint64_t pass = pids_.size();
    const auto& first = pp.crcFirstPass;
    // The first pass uses its own list, bounded by min(packets, pass). Later passes count the
    // other list from the pass boundary: with a pass of 10 and 25 packets, indices 10 to 24.
    uint64_t n = static_cast<uint64_t>(std::lower_bound(first.begin(), first.end(), std::min(packets, pass)) -
                                       first.begin());
    if (packets > pass)
        n += countAt(pp.crcLaterPasses, packets) - countAt(pp.crcLaterPasses, pass);
    return n;
}

TsSource::PidTally TsSource::tallyPid(uint16_t pid, uint64_t first, uint64_t end) const
{
    PidTally t;
    const PidPass* found = passOf(pid);
    if (!found || end <= first)
        return t;
    const PidPass& pp = *found;
    // j1 and j2 are the PID's ranks in the stream at the two bounds; the tally covers ranks j1 to
    // j2 - 1.
    const uint64_t j1 = countAt(pp.positions, first), j2 = countAt(pp.positions, end);
    t.packets = j2 - j1;
    if (t.packets == 0)
        return t;
    countErrors(pid, first, end, t.ccErrors, t.teiPackets);
    t.crcErrors = crcErrorsBefore(pp, end) - crcErrorsBefore(pp, first);
    t.lastIndex = indexAt(pp.positions, j2 - 1);
    const uint64_t pos = t.lastIndex % pids_.size();
    // A PID set by setScrambledPids counts as scrambled whatever the pass's flags say.
    const bool damaged = scrambledPids_.count(pid) != 0;
    t.scrambledNow = damaged || (flags_[pos] & kFlagScrambled);
    t.scrambledSeen = damaged || countAt(pp.scrambledPositions, end) > countAt(pp.scrambledPositions, first);
    t.pcrSeen = countAt(pp.pcrPositions, end) > countAt(pp.pcrPositions, first);
    t.priority = (flags_[pos] & kFlagPriority) != 0;
    t.lastCc = ccAt(t.lastIndex);
    t.lastErrorIndex = lastError(pp, first, end);
    // n packets have n - 1 gaps between them, starting at gap j1 (reduced modulo the pass inside
    // largestGap).
    if (t.packets >= 2)
        t.largestGap = largestGap(pp, j1, t.packets - 1);
    return t;
}

void TsSource::packet(uint64_t index, uint8_t* out) const
{
    const uint64_t pass = index / pids_.size();
    const uint64_t pos = index % pids_.size();
    fillPacket(index, pos, ccAt(index), out);
    // TEI and scrambling are set after fillPacket and the counter: 0x80 of byte 1 is
    // transport_error_indicator.
    if (teiDamageAt(*passOfPid_[pids_[pos]], pass, pos))
        out[1] |= 0x80;
    // The top two bits of byte 3 are transport_scrambling_control, set to '10'; the mask keeps
    // adaptation_field_control and the counter.
    if (scrambledPids_.count(pids_[pos]))
        out[3] = static_cast<uint8_t>((out[3] & 0x3F) | 0x80);
}

} // namespace sim
