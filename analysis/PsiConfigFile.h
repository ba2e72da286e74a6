#pragma once
// The PSI analyzer configuration as the operator sees and keeps it: the
// report of one row of capture words, the ini file of one row, and
// "PSIconf.dat", the words of inputs 1..64 kept between runs.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/PsiConfig.h"

using PsiConfTable = std::array<PsiConfRow, psiconf::kRows>;

namespace psiconf {
// Memo colours (0xBBGGRR): the row read back from the device, an input's row.
constexpr uint32_t kReadBackMemoColour = 0xA0A0F0;
constexpr uint32_t kRowMemoColour = 0xE6E1D9;
// "PSIconf.dat": rows 1..64, 128 words of 4 bytes little-endian each.
constexpr size_t kDatRows = 64;
constexpr size_t kDatSize = kDatRows * kWords * 4; // 32768
} // namespace psiconf

// Report lines of a row of capture words; readBack adds the head of the
// row read back from the device. channel is the input the page shows.
std::vector<std::string> PsiConfigReport(const PsiConfRow& row, int channel, bool readBack);
// The memo colour of the report of row n (1..65).
uint32_t PsiConfigMemoColour(int row);

// Writes the row into the ini file (sections "PSI Analyzer Configuration" and
// "PSI Analyzer"); false when the file could not be written. A file that
// LoadPsiConfigIni refuses for its bytes (no ini text, too long) is replaced
// whole; an ini file keeps its other lines.
bool SavePsiConfigIni(const std::string& fileName, const PsiConfRow& row);
// Reads the row from an ini file: every field masked to its width, a missing
// value 0. Empty when read; else the status text naming the file ("Cannot
// open  ", too large, no ini text), and the row is unchanged.
std::string LoadPsiConfigIni(const std::string& fileName, PsiConfRow& row);

// "Settings/PSIconfd/PSIconf.dat" in the program folder.
std::string PsiConfDatFile(const std::string& programDir);

enum class PsiConfDatLoad { Loaded, Missing, Refused };
// Rows 1..64 from "PSIconf.dat": the whole words the file holds from its
// start, at most 32768 bytes; the words of a shorter file's missing part keep
// their values. A file that cannot be read is refused and changes nothing.
PsiConfDatLoad LoadPsiConfDat(const std::string& fileName, PsiConfTable& table);
// The same from the file's bytes.
void PsiConfDatFromBytes(std::span<const uint8_t> bytes, PsiConfTable& table);
// Writes rows 1..64, replacing the file whole; false when it could not be written.
bool SavePsiConfDat(const std::string& fileName, const PsiConfTable& table);
