#include "PsiConfig.h"

#include <algorithm>

std::vector<PatEntry> PmtSlotPrograms(const AssembledSection& patSection0, bool extended)
{
    std::vector<PatEntry> programs;
    if (!patSection0.found)
        return programs;
    const std::vector<PatEntry> entries = DecodePatSection(patSection0.bytes).programs;
    const size_t taken =
        std::min<size_t>(entries.size(), extended ? psiconf::kPmtEntriesExtended : psiconf::kPmtEntries);
    for (size_t i = 0; i < taken; ++i)
        if (entries[i].programNumber != 0)
            programs.push_back(entries[i]);
    return programs;
}

int PmtSlotCount(const MemStream& sample, bool extended)
{
    MemStream work;
    AssembleSections(sample, work, 0, 0, psi::kSlotBytes);
    return static_cast<int>(PmtSlotPrograms(SectionOfImage(work, 0), extended).size());
}
