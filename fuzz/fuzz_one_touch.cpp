// The one-touch configuration, one answer step at a time: a run is started
// (question answered Yes), the poll tick performs the step that byte 0 picks
// and the run's counter of byte 1 stands where the step before left it; then
// any datagram comes back (for the PAT reads of the PSI configuration: the
// eight pages the link read). A whole status answer moves the run on as its
// step says; a false answer ends the run and leaves the step lamps as they
// were; a lost answer ends it too, except for the steps that the next tick
// sends again. Nothing goes to the device after a false answer.
// Bytes 0 and 1, then a datagram as long as the link takes (the PAT slot of
// the PAT reads is as long).
// max_len: 8194
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "AnswerHarness.h"
#include "analysis/PsiConfig.h"
#include "device/ConfigPage.h"
#include "device/OneTouchPage.h"
#include "device/WaitCodes.h"

namespace {

using Datagram = std::span<const uint8_t>;

constexpr uint32_t kIdle = 0x0F;
constexpr uint32_t stateOf(int step) { return static_cast<uint32_t>(step) << 16 | kIdle; }
constexpr uint32_t kLampDone = 0x108020;

struct Entry {
    int step;     // the step the poll tick performs first (0: only the check)
    int code;     // the wait code the answer goes to
    int counters; // values of KXnet.ConfigChannel the answer can find (0: the step's own)
    uint32_t next; // the state word after a whole answer (0: the step stays inside the PSI configuration)
    int row;       // the row whose lamp turns green (0: none)
};
constexpr Entry kEntries[] = {
    {0, wcAutoConfigCheck, 0, stateOf(1), 0},
    {1, wcStartStop, 0, stateOf(2), 0},
    {2, wcIpConnListLoaded, 0, stateOf(3), 1},
    {3, wcAutoConfigReportTimes, 0, stateOf(4), 2},
    {4, wcAutoConfigAnalyzerLock, 0, stateOf(5), 3},
    {6, wcAutoConfigDeviceTime, 0, stateOf(7), 5},
    {9, wcAutoConfigPatLoad, 65, 0, 0},
    {9, wcAutoConfigPatCollect, 5, 0, 0},
    {9, wcAutoConfigPatAnalyze, 64, 0, 0},
    {9, wcAutoConfigPmtLoad, 65, 0, 0},
    {9, wcAutoConfigPsiDone, 1, stateOf(10), 8},
    {11, wcAutoConfigEraseCounters, 0, stateOf(12), 10},
    {12, wcAutoConfigEraseSdram, 0, stateOf(13), 11},
    {13, wcAutoConfigStart, 0, stateOf(14), 0},
};

bool repeatedAtNextTick(int code)
{
    return code == wcAutoConfigAnalyzerLock || code == wcAutoConfigDeviceTime || code == wcAutoConfigEraseCounters ||
           code == wcAutoConfigEraseSdram || code == wcAutoConfigStart;
}

uint32_t wordAt(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The upload of input n as the run sends it: the prepare record, then the
// configuration record with the channel index and the input's 128 words.
bool uploads(const Bytes& cmd, int n, const PsiConfRow& row)
{
    if (cmd.size() < 34 + 4 * row.size() || cmd[22] != 0x06 || cmd[23] != 0x24 || cmd[28] != 0x06 ||
        cmd[29] != 0x30 || cmd[32] != 0x80 || cmd[33] != n - 1)
        return false;
    for (size_t k = 0; k < row.size(); ++k)
        if (wordAt(cmd, 34 + 4 * k) != row[k])
            return false;
    return true;
}

// The default capture words 1..8 of every input: PAT, CAT, NIT, SDT, BAT, TDT/TOT, EIT, MIP.
bool defaultHead(const PsiConfRow& row)
{
    const uint32_t head[] = {0xE0000000, 0xE0010001, 0xE0100040, 0xE0110042,
                             0xE011004A, 0x40140000, 0xE012004E, 0x40150000};
    return std::equal(std::begin(head), std::end(head), row.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    TFormR& w = answers::window();
    TFormRd& rd = answers::record();
    TKXnet& k = rd.KXnet;
    OneTouchPage* page = w.TabSheet20;
    const Entry& e = kEntries[data[0] % std::size(kEntries)];

    answers::operatorDoes([&] { w.AutoConfigButton20Click(); });
    if (!w.oneTouchRunning() || k.WaitCode != wcAutoConfigCheck)
        __builtin_trap();
    if (e.step != 0) {
        // The device passed the check and every step before this one.
        rd.poll.state = stateOf(e.step);
        answers::operatorDoes([&] { w.oneTouchStep(e.step); });
    }
    if (e.counters != 0) {
        k.WaitCode = e.code;
        k.ConfigChannel = (data[1] & 0x7F) % e.counters;
    }
    k.ExtendedPsiMode = (data[1] & 0x80) != 0;
    if (k.WaitCode != e.code || !w.oneTouchRunning())
        __builtin_trap();
    const int counter = k.ConfigChannel;
    const uint32_t state = rd.poll.state;
    std::vector<uint32_t> lamps;
    for (int row = 1; row <= OneTouchPage::kRows; ++row)
        lamps.push_back(answers::bgr(page->rowLamp(row)));
    const std::vector<PsiConfRow> rows(k.PsiConfTable.begin(), k.PsiConfTable.end());

    const Datagram answer(data + 2, size - 2);
    const bool patRead = e.code == wcAutoConfigPatAnalyze;
    const answers::Outcome o = patRead ? answers::deliverPatSlot(answer) : answers::deliver(answer);
    const bool whole = patRead ? o.taken : answers::fullStatus(o, answer);

    if (!whole) {
        const bool repeated = !o.taken && repeatedAtNextTick(e.code);
        if (o.sent || w.oneTouchRunning() != repeated || rd.poll.state != (repeated ? state : kIdle))
            __builtin_trap();
        for (int row = 1; row <= OneTouchPage::kRows; ++row)
            if (answers::bgr(page->rowLamp(row)) != lamps[static_cast<size_t>(row - 1)])
                __builtin_trap();
        if (!repeated && rd.Panel20->text() != "  Device Configuration Stopped")
            __builtin_trap();
        return 0;
    }
    if (!w.oneTouchRunning())
        __builtin_trap();
    if (e.row != 0 && answers::bgr(page->rowLamp(e.row)) != kLampDone)
        __builtin_trap();
    const bool running = (answer[283] & 3) != 0;
    const int n = counter + 1;
    switch (e.code) {
    case wcStartStop:
        // A device still measuring is stopped again at the next tick.
        if (rd.poll.state != (running ? state : stateOf(2)))
            __builtin_trap();
        return 0;
    case wcAutoConfigStart:
        if (rd.poll.state != e.next || (answers::bgr(page->rowLamp(12)) == kLampDone) != running)
            __builtin_trap();
        return 0;
    case wcAutoConfigPatLoad:
        if (!o.sent || k.WaitCode != (n <= 64 ? wcAutoConfigPatLoad : wcAutoConfigPatCollect) ||
            (n <= 64 && !uploads(k.Cmd, n, k.PsiConfTable[static_cast<size_t>(n - 1)])))
            __builtin_trap();
        return 0;
    case wcAutoConfigPatCollect:
        if (!o.sent || k.WaitCode != (n < 5 ? wcAutoConfigPatCollect : wcAutoConfigPatAnalyze) ||
            (n == 5 && k.SdramStart != 0x4000))
            __builtin_trap();
        return 0;
    case wcAutoConfigPatAnalyze: {
        // Input n's words: the defaults, then one PMT word per program of its PAT.
        const PsiConfRow& row = k.PsiConfTable[static_cast<size_t>(n - 1)];
        const QString text = rd.ComLab->text();
        const QString head = "Analyzing PAT packets ...    Number of Services: ";
        // A PAT without a sound section is named, and the input keeps the words it had.
        const bool damaged = text == "Analyzing PAT packets ...    " + QString::fromStdString(PatDamagedText(n));
        if (!o.sent || !(damaged ? rows[static_cast<size_t>(n - 1)] == row : defaultHead(row) && text.startsWith(head)))
            __builtin_trap();
        const int count = damaged || text.mid(head.size()) == "not found" ? 0 : text.mid(head.size()).toInt();
        if (count < 0 || count > (k.ExtendedPsiMode ? 110 : 120))
            __builtin_trap();
        for (int i = 8; i < 8 + count; ++i)
            if (psiWordCode(row[static_cast<size_t>(i)]) != 3)
                __builtin_trap();
        for (size_t r = 0; r < rows.size(); ++r)
            if (r != static_cast<size_t>(n - 1) && rows[r] != k.PsiConfTable[r])
                __builtin_trap();
        if (n < 64 ? k.SdramStart != 0x4000u + static_cast<uint32_t>(n) * 1024 : k.WaitCode != wcAutoConfigPmtLoad)
            __builtin_trap();
        return 0;
    }
    case wcAutoConfigPmtLoad:
        if (!o.sent || k.WaitCode != (n <= 64 ? wcAutoConfigPmtLoad : wcAutoConfigPsiDone) ||
            (n <= 64 && !uploads(k.Cmd, n, k.PsiConfTable[static_cast<size_t>(n - 1)])))
            __builtin_trap();
        return 0;
    default:
        if (o.sent || rd.poll.state != e.next || !o.polling)
            __builtin_trap();
        return 0;
    }
}
