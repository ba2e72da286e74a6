// A file the operator gives, any bytes, loaded as a PSI configuration ini
// file and as "PSIconf.dat". The ini gives a row of whole words, each field
// within its width, whose report has one slot per word and ends with the
// comment line; written back and loaded again it is the same row. The .dat
// fills only the whole words it holds and leaves the others as they were.
// max_len: 32768
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigFile.h"
#include "TempFolder.h"

namespace {

void checkReport(const PsiConfRow& row)
{
    const auto lines = PsiConfigReport(row, 1, false);
    size_t slots = 0;
    for (const std::string& line : lines)
        if (line.rfind(" PSI Analyzer ", 0) == 0 && line.find('\t') != std::string::npos)
            ++slots;
    if (slots != psiconf::kWords || lines.size() < 2 || lines[lines.size() - 2] != " Comment:")
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = harnessFolder() + "/given";
    if (!writeFile(file, data, size))
        return 0;

    PsiConfRow row{};
    if (LoadPsiConfigIni(file, row).empty()) {
        checkReport(row);
        const std::string again = harnessFolder() + "/again.ini";
        std::remove(again.c_str());
        PsiConfRow back{};
        if (!SavePsiConfigIni(again, row) || !LoadPsiConfigIni(again, back).empty() || back != row)
            __builtin_trap();
    }

    PsiConfTable table{};
    table[0][0] = 0x5A5A5A5A;
    table[63][127] = 0x5A5A5A5A;
    if (LoadPsiConfDat(file, table) != PsiConfDatLoad::Loaded)
        __builtin_trap();
    // Only the whole words the file holds are taken.
    if ((size < 4 && table[0][0] != 0x5A5A5A5A) || (size < psiconf::kDatSize && table[63][127] != 0x5A5A5A5A))
        __builtin_trap();
    return 0;
}
