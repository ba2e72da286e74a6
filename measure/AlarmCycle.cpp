/*
 * Turns the device's alarm counter pages (0x13, 0x14), counter page 0x10 and PID memory pages into
 * per-cycle measured values in a MemStream data base, then builds the alarm grid texts and error
 * report lines from them. Answer fields are read big-endian, while the data base keeps 32-bit
 * little-endian words and 64-bit values as two such words, low first. A cycle runs page 0x13
 * first, which decides the new-base flag and saves the old measured values, then page 0x14, then
 * page 0x10, which may restore them and raise the flag. The PID passes follow, then errorReport.
 * measure() writes nothing while the flag is set, so the previous measurements stay.
 */
#include "AlarmCycle.h"

#include <cstring>

#include "device/CounterWrap.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "measure/CounterPage.h"
#include "platform/DateTime.h"
#include "platform/MemStream.h"

namespace tr290 {

namespace {

constexpr uint64_t kLow32 = 0xFFFFFFFFu;
// Modulus minus one, used as a mask that keeps a counter field's bits below its modulus.
constexpr auto kCcMask = static_cast<uint32_t>(wrap::kPidCcModulus - 1);
constexpr auto kCrcMask = static_cast<uint32_t>(wrap::kPidCrcModulus - 1);
// 188 bytes × 8 = 1504 bits per packet. Bits per millisecond equal kbit/s, so 1000 packets over
// 500 ms give 1,504,000 / 500 = 3008 kbit/s.
constexpr int64_t kBytesPerPacket = 1504; // 188 bytes in bits, per millisecond -> kbit/s

// No bounds check here; every caller first checks the answer's page size.
uint64_t be64(Answer a, size_t at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = v << 8 | a[at + i];
    return v;
}

uint32_t be32(Answer a, size_t at)
{
    return static_cast<uint32_t>(a[at]) << 24 | a[at + 1] << 16 | a[at + 2] << 8 | a[at + 3];
}

// A 64-bit value is kept as two little-endian words: the low half at `at`, the high half at `at +
// 4`.
uint64_t get64(const MemStream& db, int64_t at) { return db.u32le(at) | uint64_t{db.u32le(at + 4)} << 32; }

void put64(MemStream& db, int64_t at, uint64_t v)
{
    db.putU32le(at, static_cast<uint32_t>(v & kLow32));
    db.putU32le(at + 4, static_cast<uint32_t>(v >> 32));
}

int32_t i32(const MemStream& db, int64_t at) { return static_cast<int32_t>(db.u32le(at)); }
void putI32(MemStream& db, int64_t at, int32_t v) { db.putU32le(at, static_cast<uint32_t>(v)); }

// A value measured in this cycle; none while the cycle only starts a new base.
void measure(MemStream& db, int64_t at, int32_t v)
{
    if (!cycleIsNewBase(db))
        putI32(db, at, v);
}

// The counter rule for one check: the change since the kept value is the
// measured value, the value read now is kept.
void countCheck(MemStream& db, int input, int check, uint32_t now)
{
    // The kept value is 64 bits, and counterChange handles a 32-bit wrap. For example, kept 100
    // and now 130 measure 30, and 130 is then kept.
    const int64_t kept = previousAt(input, check);
    measure(db, measuredAt(input, check), low31(counterChange(now, get64(db, kept))));
    put64(db, kept, now);
}

// Packets since the kept count as kbit/s over dt ms; the count read now is kept.
int32_t rateSince(MemStream& db, int64_t keptAt, uint64_t count, int64_t dtMs)
{
    // dtMs is at least 1 because it comes from elapsedMs, so the division is defined. The count is
    // kept even when the cycle is a new base.
    const auto bits = static_cast<int64_t>((count - get64(db, keptAt)) * static_cast<uint64_t>(kBytesPerPacket));
    put64(db, keptAt, count);
    return low31(static_cast<uint64_t>(bits / dtMs));
}

// A change of a 64-bit packet count, kept at keptAt.
int32_t countSince(MemStream& db, int64_t keptAt, uint64_t count)
{
    const uint64_t delta = count - get64(db, keptAt);
    put64(db, keptAt, count);
    return low31(delta);
}

// The change of an error count of a PID entry that counts modulo `modulus`, kept as 32 bits at keptAt.
uint32_t pidErrorsSince(MemStream& db, int64_t keptAt, uint32_t count, uint64_t modulus)
{
    // Unlike the 64-bit packet counts, these error counts are kept as a single 32-bit word.
    const auto delta = static_cast<uint32_t>(wrap::forward(count, db.u32le(keptAt), modulus));
    db.putU32le(keptAt, count);
    return delta;
}

// Whether a PID entry only starts a new base: the counts were kept for
// another PID (pidKeptAt, PID + 1), or its packet count went back. The entry's
// PID is kept.
bool entryStartsNewBase(MemStream& db, int64_t pidKeptAt, int pid, uint64_t keptCount, uint64_t count)
{
    // The PID is stored plus one so that 0 in the word can mean no entry kept yet; PID 0 is stored
    // as 1.
    const auto tag = static_cast<uint32_t>(pid) + 1;
    const bool otherPid = db.u32le(pidKeptAt) != tag;
    // The tag is written before returning, so the next cycle compares against this PID even when
    // this one starts a new base.
    db.putU32le(pidKeptAt, tag);
    // Only counts[0] carries the packet count; the other fields stay at their defaults.
    counters::Counts kept, now;
    kept.counts[0] = keptCount;
    now.counts[0] = count;
    return otherPid || counters::startsNewBase(kept, now);
}

// Whether the CRC counts of PIDs 0, 16 and 17 read now only start a new base:
// a count that went back, as after an erase of the input's PID memory. Each
// 24-bit count is taken as its kept value moved the nearer way round, so a
// count that ran on past its top moved forward.
bool crcStartsNewBase(const MemStream& db, int input, const std::array<uint32_t, 3>& crc)
{
    counters::Counts kept, now;
    for (size_t i = 0; i < crc.size(); ++i) {
        // The kept count is placed at the modulus and the reading at the modulus plus its nearest
        // step from the kept value. A step backwards then lands below the kept count without going
        // under zero.
        kept.counts[i] = wrap::kPidCrcModulus;
        now.counts[i] = wrap::kPidCrcModulus +
                        static_cast<uint64_t>(wrap::nearest(crc[i], db.u32le(blockAt(input) + kCrcPreviousAt[i]),
                                                            wrap::kPidCrcModulus));
    }
    return counters::startsNewBase(kept, now);
}

// Marks the checks of an input whose PID entry only started a new base this cycle, or clears them.
void markEntry(MemStream& db, int input, uint32_t checks, bool newBase)
{
    const int64_t at = blockAt(input) + kEntryNewBaseAt;
    // Sets the given check bits when the entry starts a new base and clears them otherwise,
    // leaving the other checks' bits unchanged.
    db.putU32le(at, newBase ? db.u32le(at) | checks : db.u32le(at) & ~checks);
}

// The traffic counts must end before the measurement start time, or the put64 loop in
// ComputeInputRates would overwrite it.
static_assert(kTrafficCountsAt + 8 * static_cast<int64_t>(counters::kTrafficCounts) <= kMeasStartAt);

// The counts of the previous page 0x10 as the data base keeps them.
counters::Counts keptInputCounts(const MemStream& db)
{
    counters::Counts c;
    c.time = get64(db, kRateTimeAt);
    c.start = get64(db, kMeasStartAt);
    for (size_t i = 0; i < counters::kTrafficCounts; ++i)
        c.counts[i] = get64(db, kTrafficCountsAt + 8 * static_cast<int64_t>(i));
    // After the traffic counts come one packet count per input, taken from each input's block in
    // input order.
    for (int input = 1; input <= kInputs; ++input)
        c.counts[counters::kTrafficCounts + static_cast<size_t>(input - 1)] =
            get64(db, blockAt(input) + kPacketsPreviousAt);
    return c;
}

// Slot i belongs to kCounterPageChecks[i], 4 bytes each. Five checks fill bytes 272..291, just
// below kEntryNewBaseAt at 292.
int64_t measuredBeforeAt(int input, size_t i) { return blockAt(input) + kMeasuredBeforeAt + 4 * static_cast<int64_t>(i); }

// Each input has an 8-byte word, so input 3's word A is at 34 + 16 = 50.
size_t inputWord(size_t first, int input) { return first + 8 * static_cast<size_t>(input - 1); }

std::string num(int64_t v) { return std::to_string(v); }

std::string deviceDateText(const MemStream& db)
{
    std::string text;
    FormatCounterDateTime(0, kDeviceTimeAt, text, db);
    return text;
}

// The 8 bytes hold a double's bit pattern, copied with memcpy rather than cast. A value of 0 means
// no start was noted.
double startTimeOf(const MemStream& db)
{
    const uint64_t raw = get64(db, kStartTimeAt);
    double days = 0;
    std::memcpy(&days, &raw, sizeof days);
    return days;
}

// The report texts of one input: a violation of each check that is on, each followed by a tab.
std::string violationsOf(const MemStream& db, int c, uint32_t code)
{
    auto m = [&](int k) { return i32(db, measuredAt(c, k)); };
    auto L = [&](int k) { return limitOf(db, c, k); };
    const std::string watched = FormatThousands(L(WatchedPid));
    const std::string search = num(L(SearchPid));
    std::string out;
    auto add = [&](bool violated, const std::string& text) {
        if (violated)
            out += text + "\t";
    };
    const uint32_t entryNewBase = db.u32le(blockAt(c) + kEntryNewBaseAt);
    // The appear PID check and any higher bits are not reported here. A check is skipped when its
    // code bit is off or its PID entry only started a new base this cycle.
    for (int k = 0; k < AppearPid; ++k) {
        if (!(code & (1u << k)) || (entryNewBase & (1u << k)))
            continue;
        switch (k) {
        case SyncLoss: add(m(k) > L(k), "Sync Loss: " + num(m(k))); break;
        case SyncError: add(m(k) > L(k), "Sync Error: " + num(m(k))); break;
        case PatError: add(m(k) > L(k), "PAT Error: " + num(m(k))); break;
        case CcError: add(m(k) > L(k), "CC Error: " + num(m(k))); break;
        // This check is violated when the PID saw no packets, not by a limit.
        case SearchPid: add(m(k) == 0, "PID = " + search + " not found !"); break;
        case PidPackets: add(m(k) < L(k), "Number of Packets: " + num(m(k)) + " at PID = " + search); break;
        case TspError: add(m(k) > L(k), "TPS Error: " + num(m(k))); break;
        case CrcError: add(m(k) > L(k), "CRC Error: " + num(m(k))); break;
        case InputRateMin: add(m(k) < L(k), "Input DR min Error: " + num(m(k)) + " kbps "); break;
        // Here the measured value is the scrambled bit, so any nonzero value is a violation.
        case WatchedPid: add(m(k) != 0, "PID: " + watched + " Scrambled "); break;
        case PidCcError: add(m(k) > L(k), "PID=" + watched + " CC Error: " + num(m(k))); break;
        case PidRateMin: add(m(k) < L(k), "PID=" + watched + " DR: " + num(m(k)) + " kbps "); break;
        case PidDistance: add(m(k) > L(k), "PID=" + watched + " Distance: " + num(m(k)) + " ms "); break;
        default: break;
        }
    }
    return out;
}

} // namespace

uint64_t counterChange(uint32_t now, uint64_t previous)
{
    return wrap::forward(now, previous, wrap::kEventCounterModulus);
}

int64_t elapsedMs(uint64_t now, uint64_t before)
{
    // The unsigned difference is read as signed. A time that went back, or a gap shorter than one
    // millisecond, gives 1 so that callers can divide by it.
    const int64_t ms = static_cast<int64_t>(now - before) / TicksPerMs;
    return ms <= 0 ? 1 : ms;
}

bool ComputeCounterDeltas(Answer answer, MemStream& db, uint32_t counterResets)
{
    if (!counters::isCounterPage(answer, apAlarmCounters1))
        return false;
    // The page holds no packet counts: page 0x10 of the cycle decides on those.
    const bool newBase = counters::startsNewBase({db.u32le(kResetCountAt), db.u64be(kDeviceTimeAt), {}},
                                                 {counterResets, be64(answer, kCounterTimeAt), {}});
    db.putU32le(kResetCountAt, counterResets);
    db.putU32le(kNewBaseAt, newBase ? 1 : 0);
    db.seek(kDeviceTimeAt);
    db.write(answer.data() + kCounterTimeAt, 8);
    for (int c = 1; c <= kInputs; ++c) {
        // The old measured values are saved before countCheck overwrites them, so
        // ComputeInputRates can put them back.
        for (size_t i = 0; i < kCounterPageChecks.size(); ++i)
            db.putU32le(measuredBeforeAt(c, i), db.u32le(measuredAt(c, kCounterPageChecks[i])));
        const uint64_t a = be64(answer, inputWord(kWordAAt, c));
        const uint64_t b = be64(answer, inputWord(kWordBAt, c));
        // Word A carries sync loss in its high half and sync error in its low half. Word B carries
        // TSP errors high and CC errors low.
        countCheck(db, c, SyncLoss, static_cast<uint32_t>(a >> 32));
        countCheck(db, c, SyncError, static_cast<uint32_t>(a & kLow32));
        countCheck(db, c, CcError, static_cast<uint32_t>(b & kLow32));
        countCheck(db, c, TspError, static_cast<uint32_t>(b >> 32));
    }
    return true;
}

bool ComputeCounterDeltas2(Answer answer, MemStream& db)
{
    if (!counters::isCounterPage(answer, apAlarmCounters2))
        return false;
    for (int c = 1; c <= kInputs; ++c) {
        const uint64_t a = be64(answer, inputWord(kWordAAt, c));
        const int64_t kept = previousAt(c, PatError);
        const uint64_t before = get64(db, kept);
        // The two 32-bit halves count separately and their changes are summed. For example, before
        // high 10 and low 5, now high 12 and low 9, measure 2 + 4 = 6.
        const uint32_t high = static_cast<uint32_t>(low31(counterChange(static_cast<uint32_t>(a >> 32), before >> 32)));
        const uint32_t low = static_cast<uint32_t>(low31(counterChange(static_cast<uint32_t>(a & kLow32), before & kLow32)));
        measure(db, measuredAt(c, PatError), static_cast<int32_t>(high + low));
        put64(db, kept, a);
    }
    return true;
}

bool ComputeInputRates(Answer answer, MemStream& db)
{
    if (!counters::isCounterPage(answer, apCounters))
        return false;
    const counters::Counts now = counters::countsOf(answer, 0);
    // Only a cycle not yet marked restores the saved values. Marking it then keeps measure() from
    // writing the rates below.
    if (counters::startsNewBase(keptInputCounts(db), now) && !cycleIsNewBase(db)) {
        // A restart since the cycle's first page: what it measured is no change.
        for (int c = 1; c <= kInputs; ++c)
            for (size_t i = 0; i < kCounterPageChecks.size(); ++i)
                db.putU32le(measuredAt(c, kCounterPageChecks[i]), db.u32le(measuredBeforeAt(c, i)));
        db.putU32le(kNewBaseAt, 1);
    }
    // The counts and start time are kept even on a new base, so the next page 0x10 compares with
    // these.
    for (size_t i = 0; i < counters::kTrafficCounts; ++i)
        put64(db, kTrafficCountsAt + 8 * static_cast<int64_t>(i), now.counts[i]);
    put64(db, kMeasStartAt, now.start);
    const uint64_t t = now.time;
    // The rate interval runs from the previous page 0x10's device time.
    const int64_t dt = elapsedMs(t, get64(db, kRateTimeAt));
    put64(db, kRateTimeAt, t);
    for (int c = 1; c <= kInputs; ++c) {
        const uint64_t packets = be64(answer, inputWord(kWordBAt, c));
        measure(db, measuredAt(c, InputRateMin), rateSince(db, kPacketsPreviousAt + blockAt(c), packets, dt));
    }
    return true;
}

bool isPidPageAnswer(Answer answer, uint32_t page)
{
    return answer.size() >= kPidPageAnswerSize && isPageAnswerFor(answer.data(), answer.size(), page);
}

PidCounters ReadErrorCounters(Answer answer, int index)
{
    PidCounters e;
    // Only the low 5 bits of the index choose the entry. PID 37 gives entry 5 at 38 + 160 = 198,
    // and an answer too short for it returns all-zero counters.
    const size_t at = kPidEntriesAt + 32 * static_cast<size_t>(index & 31);
    if (answer.size() < at + 32)
        return e;
    e.count = be64(answer, at);
    for (size_t i = 0; i < e.w.size(); ++i)
        e.w[i] = be32(answer, at + 8 + 4 * i);
    return e;
}

int pidOfCheck(const MemStream& db, int input, int check) { return clampLimit(check, limitOf(db, input, check)); }

uint32_t passBits(Pass pass)
{
    switch (pass) {
    case Pass::SearchPid: return 1u << SearchPid | 1u << PidPackets;
    case Pass::Crc: return 1u << CrcError;
    case Pass::WatchedPid: return 1u << WatchedPid | 1u << PidCcError | 1u << PidRateMin | 1u << PidDistance;
    case Pass::AppearPid: return 1u << AppearPid;
    }
    return 0;
}

int nextInputOf(const AlarmCodes& codes, Pass pass, int from)
{
    // Inputs are 1-based; a `from` below 1 starts at input 1.
    for (int c = from < 1 ? 1 : from; c <= kInputs; ++c)
        if (codes[static_cast<size_t>(c - 1)] & passBits(pass))
            return c;
    return 0;
}

int pidOfPass(const MemStream& db, int input, Pass pass)
{
    switch (pass) {
    case Pass::SearchPid: return pidOfCheck(db, input, SearchPid);
    // PIDs 0, 16 and 17 all lie in entries 0..31, so the page of PID 0 holds all three CRC counts.
    case Pass::Crc: return 0;
    case Pass::WatchedPid: return pidOfCheck(db, input, WatchedPid);
    case Pass::AppearPid: return pidOfCheck(db, input, AppearPid);
    }
    return 0;
}

bool storePass(Pass pass, Answer answer, int input, int pid, MemStream& db)
{
    // 8191 is the largest 13-bit transport stream PID.
    if (input < 1 || input > kInputs || pid < 0 || pid > 8191)
        return false;
    if (!isPidPageAnswer(answer, pidPageOf(input, pid)))
        return false;
    const PidCounters e = ReadErrorCounters(answer, pid);
    switch (pass) {
    case Pass::SearchPid: {
        const bool base = entryStartsNewBase(db, blockAt(input) + kSearchPidKeptAt, pid,
                                             get64(db, previousAt(input, SearchPid)), e.count);
        markEntry(db, input, 1u << SearchPid | 1u << PidPackets, base);
        // The kept count is updated even when the entry starts a new base, so the next cycle
        // counts from here.
        const int32_t packets = countSince(db, previousAt(input, SearchPid), e.count);
        if (!base) {
            measure(db, measuredAt(input, SearchPid), packets);
            measure(db, measuredAt(input, PidPackets), packets);
        }
        break;
    }
    case Pass::Crc: {
        // CRC counts of the PAT, NIT and SDT.
        const int pids[] = {0, 16, 17};
        std::array<uint32_t, 3> crc{};
        for (size_t i = 0; i < crc.size(); ++i)
            crc[i] = ReadErrorCounters(answer, pids[i]).w[4] & kCrcMask;
        const bool base = crcStartsNewBase(db, input, crc);
        markEntry(db, input, 1u << CrcError, base);
        uint32_t sum = 0;
        for (size_t i = 0; i < crc.size(); ++i)
            sum += pidErrorsSince(db, blockAt(input) + kCrcPreviousAt[i], crc[i], wrap::kPidCrcModulus);
        if (!base)
            measure(db, measuredAt(input, CrcError), static_cast<int32_t>(sum));
        break;
    }
    case Pass::WatchedPid: {
        const uint64_t t = be64(answer, kPidPageTimeAt);
        // The time is kept per input, so the rate interval spans this input's previous watched PID
        // page.
        const int64_t dt = elapsedMs(t, get64(db, pidTimeAt(input)));
        put64(db, pidTimeAt(input), t);
        // Bit 29 of word 4 is measured whether or not the entry starts a new base.
        measure(db, measuredAt(input, WatchedPid), static_cast<int32_t>((e.w[4] >> 29) & 1));
        const bool base = entryStartsNewBase(db, blockAt(input) + kWatchedPidKeptAt, pid,
                                             get64(db, previousAt(input, PidRateMin)), e.count);
        markEntry(db, input, 1u << PidCcError | 1u << PidRateMin, base);
        const uint32_t cc = pidErrorsSince(db, previousAt(input, PidCcError), e.w[0] & kCcMask, wrap::kPidCcModulus);
        const int32_t rate = rateSince(db, previousAt(input, PidRateMin), e.count, dt);
        if (!base) {
            measure(db, measuredAt(input, PidCcError), static_cast<int32_t>(cc));
            measure(db, measuredAt(input, PidRateMin), rate);
        }
        // Word 3 is read as signed and scaled by 65536 into device ticks, then kept and measured
        // in ms.
        const int64_t ticks = int64_t{static_cast<int32_t>(e.w[3])} * 65536;
        put64(db, blockAt(input) + kDistanceTicksAt, static_cast<uint64_t>(ticks));
        measure(db, measuredAt(input, PidDistance), low31(static_cast<uint64_t>(ticks / TicksPerMs)));
        break;
    }
    case Pass::AppearPid: {
        const bool base = entryStartsNewBase(db, blockAt(input) + kAppearPidKeptAt, pid,
                                             get64(db, previousAt(input, AppearPid)), e.count);
        markEntry(db, input, 1u << AppearPid, base);
        const int32_t packets = countSince(db, previousAt(input, AppearPid), e.count);
        if (!base)
            measure(db, measuredAt(input, AppearPid), packets);
        break;
    }
    }
    return true;
}

std::array<std::string, kChecks> statusRowTexts(const MemStream& db, int input, uint32_t code)
{
    // Each column reads a fixed offset in the input's block as a signed 32-bit value.
    auto m = [&](int64_t x) { return i32(db, blockAt(input) + x); };
    auto on = [&](uint32_t bits) { return (code & bits) != 0; };
    // Columns whose check is off stay empty.
    auto when = [](bool shown, std::string text) { return shown ? text : std::string(); };
    const bool search = on(passBits(Pass::SearchPid));
    const bool watched = on(passBits(Pass::WatchedPid));
    std::array<std::string, kChecks> t;
    t[0] = "  " + num(m(8));
    t[1] = "  " + num(m(24));
    t[2] = when(on(1u << PatError), "  " + num(m(40)));
    t[3] = "  " + num(m(56));
    t[4] = when(search, " PID: " + FormatThousands(m(76)));
    t[5] = when(search, m(72) == 0 ? " Not found" : "  " + num(m(72)));
    t[6] = "  " + num(m(104));
    t[7] = when(on(1u << CrcError), "  " + num(m(120)));
    t[8] = " " + FormatThousands(m(136)) + " kbps";
    t[9] = when(on(1u << WatchedPid), " " + FormatThousands(m(156)) + (m(152) != 0 ? " Scrambled" : " Free"));
    t[10] = when(watched, m(168) == 0 ? " No Error" : " CC Err: " + num(m(168)));
    t[11] = when(watched, " " + FormatThousands(m(184)) + " kbps");
    t[12] = when(watched, " " + num(m(200)) + " ms");
    // The appear column shows a single space when off, not an empty text.
    if (!on(1u << AppearPid))
        t[13] = " ";
    else
        t[13] = m(216) == 0 ? "    - " : " PID:  " + FormatThousands(m(220)) + " (" + num(m(216)) + ")";
    return t;
}

std::string cycleNumberText(uint32_t cycle) { return "Cycle Number: " + FormatThousands(cycle); }

void noteCycleStart(MemStream& db, double now)
{
    // Only the first call after the start time was cleared writes it; later calls keep that start.
    if (startTimeOf(db) != 0)
        return;
    db.seek(kStartTimeAt);
    db.write(&now, sizeof now);
}

bool cycleIsNewBase(const MemStream& db) { return db.u32le(kNewBaseAt) != 0; }

ReportRun errorReport(MemStream& db, const AlarmCodes& codes, int memoLines, bool separated)
{
    ReportRun run;
    // Fewer than five memo lines means the report is new or nearly empty, so the header is written
    // again.
    if (memoLines < 5) {
        run.header = true;
        run.startTime = startTimeOf(db);
        run.lines = {"\t\t\tTransport Stream Error Report",
                     "\t\t\t-------------------------------------",
                     " ",
                     " Start Time: \t\t" + (run.startTime != 0 ? pcDateTimeText(run.startTime) : "") +
                         "\t\tDate: " + deviceDateText(db),
                     " Repetition Time: \t\t" + num(i32(db, kRepetitionAt)) + " sec",
                     " User Comment: \t",
                     " ",
                     " Channel\t\tDate \t\tErrors:"};
    }
    run.cycle = db.u32le(kCycleNumberAt);
    // The cycle number advances even when the cycle reports nothing.
    db.putU32le(kCycleNumberAt, run.cycle + 1);
    // The first two cycles after a restart only start the counters, as does a cycle after a reset.
    if (run.cycle < 2 || cycleIsNewBase(db))
        return run;
    const std::string date = deviceDateText(db);
    for (int c = 1; c <= kInputs; ++c) {
        const uint32_t code = codes[static_cast<size_t>(c - 1)];
        if (!(code & kTested))
            continue;
        const std::string found = violationsOf(db, c, code);
        if (found.empty())
            continue;
        run.violations = true;
        run.lines.push_back(" Ch " + num(c) + "\t" + date + "\t" + found);
    }
    // The separator closes only a cycle that added violation lines.
    if (run.violations && separated)
        run.lines.push_back("---------------------------------------------------");
    return run;
}

} // namespace tr290
