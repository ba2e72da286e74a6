/*
 * Derives and transports an input's row of capture words. makeDefaultRow fills the fixed default
 * words, and DefaultPsiConfig and PsiConfRowOf reach the rows of KXnet.PsiConfTable.
 * BuildPmtPidList unpacks the PAT slot capture, reassembles its sections and turns the first PAT
 * section 0 whose CRC holds into PMT words from slot 8 on. The Build...Frame functions wrap a row
 * upload, a read-back request or a capture erase into device frames that each end with a status
 * request, and TakePsiConfigReadBack turns the device's big-endian answer words back into a row.
 */
#include "PsiConfig.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "device/KXmainR.h"
#include "device/Routines.h"

namespace {

PsiConfRow makeDefaultRow()
{
    // Value-initialized, so every slot not copied below stays 0; the eight head words fill slots
    // 0..7 and the ten tail words fill slots 118..127, ending at the last of the 128.
    PsiConfRow w{};
    const uint32_t head[] = {0xE0000000, 0xE0010001, 0xE0100040, 0xE0110042,
                             0xE011004A, 0x40140000, 0xE012004E, 0x40150000};
    const uint32_t tail[] = {0x40020000, 0x40130000, 0x401C0000, 0x401D0000, 0x401E0000,
                             0x401F0000, 0xE0100041, 0xE0110046, 0xE012004F, 0x40160000};
    std::copy(std::begin(head), std::end(head), w.begin());
    std::copy(std::begin(tail), std::end(tail), w.begin() + 118);
    return w;
}

// Maps inputs 1..64 to 0..63; other numbers wrap, e.g. 65 gives 64 & 63 = 0 and 0 gives -1 & 63 =
// 63.
uint8_t inputIndex(int input) { return static_cast<uint8_t>((input - 1) & 63); }

} // namespace

const PsiConfRow& DefaultPsiConfigRow()
{
    // Built once on the first call and shared by every caller through the reference.
    static const PsiConfRow row = makeDefaultRow();
    return row;
}

void DefaultPsiConfig(TKXnet& k, int first, int last)
{
    // The range is cut to 1..65, so rows outside it are skipped, and first > last changes nothing.
    for (int n = std::max(first, 1); n <= std::min(last, psiconf::kRows); ++n)
        k.PsiConfTable[static_cast<size_t>(n - 1)] = DefaultPsiConfigRow();
}

PsiConfRow& PsiConfRowOf(TKXnet& k, int input)
{
    return k.PsiConfTable[static_cast<size_t>(std::clamp(input, 1, psiconf::kRows) - 1)];
}

std::vector<PatEntry> PmtSlotPrograms(const AssembledSection& patSection0, bool extended)
{
    std::vector<PatEntry> programs;
    if (!patSection0.found)
        return programs;
    const std::vector<PatEntry> entries = DecodePatSection(patSection0.bytes).programs;
    // Entries are counted before the zero program number is dropped. With 121 entries, the network
    // entry among them, 120 are taken and 119 get slots, so the slots stay within 8..127 (8..117
    // in extended mode).
    const size_t taken =
        std::min<size_t>(entries.size(), extended ? psiconf::kPmtEntriesExtended : psiconf::kPmtEntries);
    for (size_t i = 0; i < taken; ++i)
        if (entries[i].programNumber != 0)
            programs.push_back(entries[i]);
    return programs;
}

namespace {

// The first PAT section 0 among the slot's section starts whose CRC holds:
// a capture with bit errors may hold damaged copies before a sound one.
std::optional<AssembledSection> firstSoundPatSection(const MemStream& sample, MemStream& image)
{
    constexpr uint8_t kPatTableId = 0x00;
    constexpr int kShortestPat = 9; // the header behind section_length and the CRC
    // Only packets with payload_unit_start_indicator set (bit 0x40 of the second header byte) can
    // start a section, so only those are tried.
    for (int64_t at = 0; at < psi::kSlotBytes; at += psi::kPacketSize) {
        if ((sample.byteAt(at + 1) & 0x40) == 0)
            continue;
        // Each try overwrites image, so after a miss it holds the last attempt rather than the
        // caller's earlier assembly.
        AssembleSections(sample, image, at, 0, psi::kSlotBytes);
        AssembledSection section = SectionOfImage(image, 0);
        // Over the section bytes including the CRC field, the MPEG-2 CRC yields 0 exactly when the
        // stored CRC matches; the length check keeps bytes long enough for the header and the CRC.
        if (section.found && section.sectionLength >= kShortestPat && section.bytes[0] == kPatTableId &&
            Crc32Mpeg2(section.bytes.data(), section.bytes.size()) == 0)
            return section;
    }
    return std::nullopt;
}

} // namespace

int BuildPmtPidList(PsiConfRow& row, std::span<const uint8_t> patSlotCapture, bool extended)
{
    MemStream sample, info, copy, times, image;
    // Only the first 8192 bytes, one slot in device layout, are unpacked; a shorter capture leaves
    // the rest of the slot zero.
    UnpackPsiSample(patSlotCapture.first(std::min<size_t>(patSlotCapture.size(), psi::kSlotRecordBytes)),
                    {sample, info, copy, times});
    // This assembly from packet 0 only tells whether the slot holds any section start at all.
    AssembleSections(sample, image, 0, 0, psi::kSlotBytes);
    if (ImageStatus(image) & image::kNoSectionStart) {
        row = DefaultPsiConfigRow();
        return psiconf::kNoPat;
    }
    const std::optional<AssembledSection> pat = firstSoundPatSection(sample, image);
    // Returns before the row is touched, so a damaged PAT keeps the row as it was.
    if (!pat)
        return psiconf::kPatDamaged;
    row = DefaultPsiConfigRow();
    int count = 0;
    for (const PatEntry& e : PmtSlotPrograms(*pat, extended))
        row[static_cast<size_t>(psiconf::kFirstPmtSlot + count++)] = psiWord(3, e.pid, e.programNumber);
    return count;
}

std::string PatDamagedText(int input)
{
    return "PAT of input " + std::to_string(input) + " damaged: no section with a correct CRC";
}

int BuildPmtPidList(TKXnet& k, int input)
{
    PsiConfRow& row = PsiConfRowOf(k, input);
    // The slot counts as read only when 8 pages were requested and both the written position and
    // the size reach 8192 bytes.
    const bool whole = k.SdramIndex == psiconf::kPatSlotPages && k.SdramImage.position() >= psi::kSlotRecordBytes &&
                       k.SdramImage.size() >= psi::kSlotRecordBytes;
    if (!whole) {
        row = DefaultPsiConfigRow();
        return psiconf::kNoPat;
    }
    // std::as_const selects the const data(), so the capture is only read.
    return BuildPmtPidList(row, std::span(std::as_const(k.SdramImage).data(), psi::kSlotRecordBytes),
                           k.ExtendedPsiMode);
}

Bytes BuildPsiConfigCommand(const std::string& frameAddress, int input, const PsiConfRow& row)
{
    FrameBuilder f(frameAddress);
    f.psiConfig(input, row);
    f.answerRequest(apStatus);
    return f.bytes();
}

Bytes BuildPsiConfigCommand2(const std::string& frameAddress, int input, const PsiConfRow& row)
{
    FrameBuilder f(frameAddress);
    // Order on the wire: prepare, upload, wait, erase four pages at 0, 1, 3 and 6 past the input's
    // first capture page, wait, then ask for status.
    f.sdramPrepare();
    f.psiConfig(input, row);
    f.delay(5);
    // The device's own pattern: the page steps grow by one from record to record.
    const uint32_t first = mm::psiData(static_cast<int>(inputIndex(input)) + 1);
    for (uint32_t step : {0u, 1u, 3u, 6u})
        f.memoryErase(first + step);
    f.delay(5);
    f.answerRequest(apStatus);
    return f.bytes();
}

Bytes BuildPsiConfigReadFrame(const std::string& frameAddress, int input)
{
    FrameBuilder f(frameAddress);
    f.psiConfigRead(input);
    f.answerRequest(apStatus);
    return f.bytes();
}

Bytes BuildPsiEraseFrame(const std::string& frameAddress, int input, int round)
{
    FrameBuilder f(frameAddress);
    // The round is clamped to 0..7 and each round starts 128 pages further on, e.g. round 2 begins
    // 256 pages past the input's first capture page.
    const uint32_t first = mm::psiData(static_cast<int>(inputIndex(input)) + 1) +
                           static_cast<uint32_t>(std::clamp(round, 0, psiconf::kEraseRounds - 1)) *
                               psiconf::kErasePagesPerRound;
    f.memoryErase(first, psiconf::kErasePagesPerRound).answerRequest(apStatus);
    return f.bytes();
}

bool TakePsiConfigReadBack(const uint8_t* answer, size_t size, PsiConfRow& row)
{
    // A short answer or any failed head check leaves row untouched; 538 bytes cover the 26-byte
    // head and 128 four-byte words.
    if (size < psiconf::kReadBackAnswerSize || !startsWith(answer, size, "RUDiRE") || !answerTypeOk(answer, size) ||
        answer[22] != 0x0F || answer[23] != 0x00)
        return false;
    for (size_t k = 0; k < row.size(); ++k) {
        // Word k is read big-endian from byte 26 + 4k.
        const uint8_t* p = answer + psiconf::kReadBackOffset + 4 * k;
        row[k] = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                 static_cast<uint32_t>(p[2]) << 8 | p[3];
    }
    return true;
}
