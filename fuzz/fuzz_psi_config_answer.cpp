// The PSI analyzer configuration of one input through its answer steps.
// Byte 0 bit 0 clear: "Load Channel Configuration" reads the input's PAT slot
// (the eight pages the link read, any bytes), the step builds the input's
// PMT words from it and uploads them: the default words 1..8, one PMT word
// (code 3) per program up to 120 (110 in extended mode, byte 0 bit 1) and
// the upload carries exactly the row; no other input's row changes. A PAT
// slot whose PAT sections all fail their CRC is named and changes no row. Bit 0
// set: the words read back from the device, any datagram; a whole answer
// fills the read-back row and its report, anything else changes neither.
// Byte 1 picks the input.
// Bytes 0 and 1, then the PAT slot, or a datagram as long as the link takes.
// max_len: 8194
#include <QLabel>
#include <QPlainTextEdit>

#include "AnswerHarness.h"
#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigPage.h"
#include "device/WaitCodes.h"

namespace {

using Datagram = std::span<const uint8_t>;

uint32_t wordAt(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// The defaults of words 1..8 and 119..128 of every input.
constexpr uint32_t kHead[] = {0xE0000000, 0xE0010001, 0xE0100040, 0xE0110042,
                              0xE011004A, 0x40140000, 0xE012004E, 0x40150000};
constexpr uint32_t kTail[] = {0x40020000, 0x40130000, 0x401C0000, 0x401D0000, 0x401E0000,
                              0x401F0000, 0xE0100041, 0xE0110046, 0xE012004F, 0x40160000};

// The words of a row built from a PAT with count programs.
bool builtRow(const PsiConfRow& row, int count, bool extended)
{
    if (count > (extended ? 110 : 120) || !std::equal(std::begin(kHead), std::end(kHead), row.begin()))
        return false;
    for (int i = 8; i < 128; ++i) {
        const uint32_t w = row[static_cast<size_t>(i)];
        const bool pmt = i < 8 + std::max(count, 0);
        if (pmt ? psiWordCode(w) != 3 : w != (i >= 118 ? kTail[i - 118] : 0))
            return false;
    }
    return true;
}

// The upload of a row: the configuration record (257 words: 0x80, the
// channel index, the 128 words), then the status page request.
bool uploads(const Bytes& cmd, int input, const PsiConfRow& row)
{
    if (cmd.size() != 22 + 4 + 514 + 6 || cmd[22] != 0x06 || cmd[23] != 0x30 || cmd[24] != 0x01 || cmd[25] != 0x01 ||
        cmd[26] != 0x80 || cmd[27] != input - 1)
        return false;
    for (size_t k = 0; k < row.size(); ++k)
        if (wordAt(cmd.data() + 28 + 4 * k) != row[k])
            return false;
    return true;
}

void patSlot(TFormR& w, int input, Datagram slot)
{
    TFormRd& rd = answers::record();
    TKXnet& k = rd.KXnet;
    k.Channel = input;
    k.MeasRunning = true;
    answers::operatorDoes([&] { w.ConfigChButton6Click(); });
    if (k.WaitCode != wcPsiConfigChannel || k.SdramStart != 0x4000u + static_cast<uint32_t>(input - 1) * 1024)
        __builtin_trap();
    const std::vector<PsiConfRow> rows(k.PsiConfTable.begin(), k.PsiConfTable.end());
    const PsiConfRow& row = k.PsiConfTable[static_cast<size_t>(input - 1)];
    const answers::Outcome o = answers::deliverPatSlot(slot);
    if (slot.size() < answers::kPatSlotBytes) {
        if (o.sent || rows[static_cast<size_t>(input - 1)] != row)
            __builtin_trap();
        return;
    }

    const QString text = rd.ComLab->text();
    // No PAT section 0 with a correct CRC: the input is named and nothing is programmed.
    if (text == QString::fromStdString(PatDamagedText(input))) {
        if (o.sent || k.WaitCode == wcPsiConfigChannelDone ||
            !std::equal(rows.begin(), rows.end(), k.PsiConfTable.begin()))
            __builtin_trap();
        return;
    }
    const int count = text.startsWith("Number of services ") ? text.mid(19).toInt() : -1;
    if (count < 0 && !text.startsWith("Not found PAT packets !"))
        __builtin_trap();
    if (!o.sent || k.WaitCode != wcPsiConfigChannelDone || !builtRow(row, count, k.ExtendedPsiMode) ||
        !uploads(k.Cmd, input, row))
        __builtin_trap();
    for (size_t r = 0; r < rows.size(); ++r)
        if (r != static_cast<size_t>(input - 1) && rows[r] != k.PsiConfTable[r])
            __builtin_trap();
}

void readBack(TFormR& w, int input, Datagram answer)
{
    TFormRd& rd = answers::record();
    TKXnet& k = rd.KXnet;
    k.Channel = input;
    answers::operatorDoes([&] { w.PSIAnalyzerProgramfromSelectedChannel1Click(); });
    if (k.WaitCode != wcPsiConfigReadBack || k.Cmd.size() < 30 || k.Cmd[22] != 0x06 || k.Cmd[23] != 0x31 ||
        k.Cmd[29] != input - 1)
        __builtin_trap();
    PsiConfRow& row = k.PsiConfTable[64];
    // What an earlier read-back left is told apart from this one's words.
    row.fill(0xA5A5A5A5);
    const std::vector<QString> before = answers::shown(w.TabSheet12, false);
    const answers::Outcome o = answers::deliver(answer);
    const bool whole = o.taken && answer.size() >= 538 && std::equal(answer.begin(), answer.begin() + 6, "RUDiRE") &&
                       answer[21] == 0x02 && answer[22] == 0x0F && answer[23] == 0x00;
    if (o.sent)
        __builtin_trap();
    if (!whole) {
        if (answers::shown(w.TabSheet12, false) != before || row[0] != 0xA5A5A5A5 || row[127] != 0xA5A5A5A5)
            __builtin_trap();
        return;
    }
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] != wordAt(answer.data() + 26 + 4 * i))
            __builtin_trap();
    const QString report = w.TabSheet12->findChild<QPlainTextEdit*>("Memo3")->toPlainText();
    if (!report.contains(" Read back from Device !") || rd.ComLab->text() != "Comment:")
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    TFormR& w = answers::window();
    answers::record().KXnet.ExtendedPsiMode = (data[0] & 0x02) != 0;
    const int input = data[1] % 64 + 1;
    const Datagram rest(data + 2, size - 2);
    if (data[0] & 0x01)
        readBack(w, input, rest);
    else
        patSlot(w, input, rest);
    return 0;
}
