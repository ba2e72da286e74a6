// A PSI analyzer data base file, any bytes, loaded as the operator loads it:
// a file of another size is refused and the capture shown stays; a whole one
// is unpacked, its channel data base built, and every table report that the
// table buttons run is written from it, with the slots the buttons give.
// max_len: 1048576
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Cat.h"
#include "analysis/ChannelDb.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/Eit.h"
#include "analysis/Mip.h"
#include "analysis/Nit.h"
#include "analysis/Pat.h"
#include "analysis/Pmt.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiConfig.h"
#include "analysis/PsiDatabaseFile.h"
#include "analysis/Sdt.h"
#include "analysis/TdtTot.h"
#include "device/KXmainR.h"
#include "ReportLinesCheck.h"
#include "TempFolder.h"

namespace {

using Report = void (*)(TKXnet&, ReportLineList&, int64_t, int64_t);

// The capture slot each table button reads, and whether its report goes to
// the list of the other networks' tables.
struct TableRun {
    Report report;
    int slot;
    bool otherTables;
};
const TableRun kTableRuns[] = {
    {PatReport, 0, false},     {SdtReport, 3, false},   {NitReport, 2, false},      {CatReport, 1, false},
    {TdtTotReport, 5, false},  {BatReport, 4, false},   {EitReport, 6, false},      {EitSectionList, 6, false},
    {EitReport, 126, true},    {MipReport, 7, false},   {NitReport, 124, true},     {SdtReport, 125, true},
};

// Every report is whole: its lines end with the comment line, and no control byte reaches them.
void checkReport(const ReportLineList& lines)
{
    if (lines.empty() || lines.back() != " Comment:")
        __builtin_trap();
    checkLines(lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One record for the run, as the program keeps one: a refused file leaves the last capture.
    static TKXnet* k = [] {
        auto* kx = new TKXnet;
        CreateKXnetBuffers(*kx);
        return kx;
    }();
    static const std::string file = harnessFolder() + "/capture.dat";
    if (!writeFile(file, data, size))
        std::abort();

    if (size != static_cast<size_t>(kPsiDatabaseFileSize)) {
        const std::vector<uint8_t> before(k->PsiCapture.data(), k->PsiCapture.data() + k->PsiCapture.size());
        const int64_t heldBefore = k->PsiCapture.position();
        if (LoadPsiDatabaseFile(file, k->PsiCapture).empty() || k->PsiCapture.position() != heldBefore ||
            k->PsiCapture.size() != static_cast<int64_t>(before.size()) ||
            !std::equal(before.begin(), before.end(), k->PsiCapture.data()))
            __builtin_trap();
        return 0;
    }
    if (!LoadPsiDatabaseFile(file, k->PsiCapture).empty() || !HoldsCompletePsiCapture(*k))
        __builtin_trap();

    // The answer step of a loaded file: unpack, select the file's input, build its data base.
    UnpackPsiSample(*k);
    const int input = InputOfPsiCapture(k->PsiCapture);
    if (!isDeviceInput(input))
        __builtin_trap();
    k->Channel = input;
    // The capture words the configuration download derives from this PAT, in
    // either mode, and the PMT slots the PMT button reads: all inside the capture.
    PsiConfRow row{};
    const std::span<const uint8_t> patSlot(std::as_const(k->PsiCapture).data(),
                                           static_cast<size_t>(psi::kSlotRecordBytes));
    const int extended = std::max(0, BuildPmtPidList(row, patSlot, true));
    const int plain = std::max(0, BuildPmtPidList(row, patSlot, false));
    const int n = PmtSlotsOfCapture(k->PsiSample, input);
    if (extended > plain || extended > psiconf::kPmtEntriesExtended || plain > psiconf::kPmtEntries || n < plain ||
        psiconf::kFirstPmtSlot + n > psi::kSlots)
        __builtin_trap();
    BuildChannelDatabase(*k, input, "Channel " + std::to_string(input), "Fuzz Project");
    if (!CheckChannelDatabase(k->mFR).empty() || k->mFR.u32le(0) != static_cast<uint32_t>(k->mFR.size()))
        __builtin_trap();

    for (const TableRun& run : kTableRuns) {
        const int64_t start = run.slot * psi::kSlotBytes;
        ReportLineList& lines = run.otherTables ? k->ReportLines2 : k->ReportLines;
        run.report(*k, lines, start, start + psi::kSlotBytes);
        checkReport(lines);
    }

    const int64_t pmtStart = psiconf::kFirstPmtSlot * psi::kSlotBytes;
    int steps = 0;
    PmtReport(*k, k->ReportLines, pmtStart, pmtStart + n * psi::kSlotBytes, [&steps](const std::string&) { ++steps; });
    checkReport(k->ReportLines);
    if (steps != 2)
        __builtin_trap();
    return 0;
}
