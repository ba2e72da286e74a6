#pragma once
// The PSI analyzer configuration: one 32-bit capture word per capture slot of
// an input (bits 31..29 the code, 28..16 the PID, 15..0 the service or table
// id), the default words, the PMT words derived from a captured PAT, and the
// frames that upload, read back and erase an input's configuration and
// capture.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/Pat.h"
#include "analysis/PsiCapture.h"
#include "device/Frames.h"
#include "platform/MemStream.h"

struct TKXnet;

namespace psiconf {
constexpr int kWords = 128;
constexpr int kRows = 65;    // inputs 1..64 and the row read back from the device
constexpr int kReadBackRow = 65;
constexpr int kFirstPmtSlot = 8;
// PAT entries, the network entry among them, that slots 8..127 take, and that
// slots 8..117 take when "Extended PSI Analyzer Mode" keeps 118..127 for the extra tables.
constexpr int kPmtEntries = 120;
constexpr int kPmtEntriesExtended = 110;
// Pages of the PAT slot (slot 0) of an input's capture.
constexpr int kPatSlotPages = 8;
// Erase rounds of an input's capture: 128 page records each.
constexpr int kEraseRounds = 8;
constexpr int kErasePagesPerRound = 128;
// Where the read-back words start in the device's answer.
constexpr size_t kReadBackOffset = 26;
constexpr size_t kReadBackAnswerSize = kReadBackOffset + 4 * kWords; // 538
// A PMT word: PID filter and service id filter on (code 3).
constexpr uint32_t kPmtCode = 0x60000000;
} // namespace psiconf

using PsiConfRow = std::array<uint32_t, psiconf::kWords>;

// Fields of a capture word.
inline int psiWordCode(uint32_t w) { return static_cast<int>(w >> 29); }
inline int psiWordPid(uint32_t w) { return static_cast<int>((w >> 16) & 0x1FFF); }
inline int psiWordId(uint32_t w) { return static_cast<int>(w & 0xFFFF); }
inline uint32_t psiWord(int code, int pid, int id)
{
    return (static_cast<uint32_t>(code & 7) << 29) | (static_cast<uint32_t>(pid & 0x1FFF) << 16) |
           static_cast<uint32_t>(id & 0xFFFF);
}

// The default capture words of an input: the PSI/SI tables, no PMT.
const PsiConfRow& DefaultPsiConfigRow();
// Rows first..last (inputs, 1..65; others are ignored) get the default words.
void DefaultPsiConfig(TKXnet& k, int first, int last);
// Row n (1..65: input n, or the read-back row); numbers outside are clamped.
PsiConfRow& PsiConfRowOf(TKXnet& k, int input);

// The programs that get PMT slots from slot 8 on, in slot order: the first
// entries of PAT section 0 (at most 120, 110 in extended mode), the network
// entry counted among them but given no slot.
std::vector<PatEntry> PmtSlotPrograms(const AssembledSection& patSection0, bool extended);

// What BuildPmtPidList returns besides a count of PMT words.
namespace psiconf {
constexpr int kNoPat = -1;
// PAT section starts were captured, but none whose CRC holds: the row is left as it was.
constexpr int kPatDamaged = -2;
} // namespace psiconf

// The default words, then one PMT word per program of the PAT in the capture
// of slot 0 (device layout, 8192 bytes or fewer), read from the first PAT
// section 0 of the slot whose CRC holds. The number of PMT words written;
// kNoPat (default words) when the capture holds no section start; kPatDamaged
// (row unchanged) when no PAT section 0 has a correct CRC.
int BuildPmtPidList(PsiConfRow& row, std::span<const uint8_t> patSlotCapture, bool extended);
// The same for input n from the PAT slot just read into KXnet.SdramImage;
// kNoPat also when that read is not the whole slot.
int BuildPmtPidList(TKXnet& k, int input);
// The status text of a PAT that gave no configuration: "PAT of input 4 damaged: ...".
std::string PatDamagedText(int input);

// Upload of an input's words, then the status page.
Bytes BuildPsiConfigCommand(const std::string& frameAddress, int input, const PsiConfRow& row);
// Upload with the capture prepared and its first pages erased around it, as
// the one-touch configuration sends it.
Bytes BuildPsiConfigCommand2(const std::string& frameAddress, int input, const PsiConfRow& row);
// Read-back request of an input's words, then the status page.
Bytes BuildPsiConfigReadFrame(const std::string& frameAddress, int input);
// Round 0..7 of the erase of an input's capture: 128 pages, then the status page.
Bytes BuildPsiEraseFrame(const std::string& frameAddress, int input, int round);

// Words of a read-back answer into row: false (row unchanged) unless the
// answer is whole and carries the device's head (frame type 0x02, page 0).
bool TakePsiConfigReadBack(const uint8_t* answer, size_t size, PsiConfRow& row);
