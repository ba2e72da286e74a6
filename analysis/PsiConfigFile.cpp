/*
 * Turns one row of 128 capture words into forms the operator sees, and keeps rows on disk.
 * PsiConfigReport writes one text block per slot from the word's flag bits. SavePsiConfigIni and
 * LoadPsiConfigIni keep one row as three integers per slot (code, PID, id) in an ini file. The
 * PSIconf.dat functions move rows 1..64 of the table to and from a flat file of little-endian
 * words.
 */
#include "PsiConfigFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/FileBytes.h"
#include "platform/IniFile.h"

namespace {

const char* const kHeadSection = "PSI Analyzer Configuration";
const char* const kWordSection = "PSI Analyzer";
// Indexed by the 3-bit code; the save writes them as help text only, and the loader never reads
// them.
const char* const kCodeTexts[8] = {"0 PSI Analyzer switched off",
                                   "1 Reserved - switched off",
                                   "2 PID Filter switched on",
                                   "3 PID Filter and Service Id Filter switched on",
                                   "4 Reserved - switched off",
                                   "5 Reserved - switched off",
                                   "6 PID Filter switched on",
                                   "7 PID Filter and Table Id Filter switched on"};

constexpr uint32_t kEnabledBit = 0x40000000;
constexpr uint32_t kIdFilterBit = 0x20000000;
constexpr uint32_t kTableIdBit = 0x80000000;

// Upper-case and zero-padded to digits; the 12-byte buffer holds any 32-bit value with its
// terminator.
std::string hex(uint32_t value, int digits)
{
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// E.g. key("PID-", 5) gives "PID-5"; slots are numbered from 1.
std::string key(const char* name, int slot) { return name + std::to_string(slot); }

} // namespace

std::vector<std::string> PsiConfigReport(const PsiConfRow& row, int channel, bool readBack)
{
    std::vector<std::string> lines = {" PSI Analyzer Configuration", " Channel " + std::to_string(channel), " "};
    if (readBack) {
        lines.push_back(" Read back from Device !");
        lines.push_back(" ");
    }
    for (int k = 1; k <= psiconf::kWords; ++k) {
        const uint32_t w = row[static_cast<size_t>(k - 1)];
        const std::string head = " PSI Analyzer " + std::to_string(k) + "\t";
        // Bit 30 enables, bit 29 adds the id line and bit 31 picks table id over service number.
        // Code 3 (0x6...) shows the PID and the service number, code 7 (0xE...) the PID and the
        // low byte as table id, and codes 2 and 6 only the PID. Codes 0, 1, 4 and 5 read as
        // disabled.
        if (w & kEnabledBit) {
            const auto pid = static_cast<uint32_t>(psiWordPid(w));
            lines.push_back(head + "Enabled");
            lines.push_back(" PID    (" + std::to_string(pid) + ") \t0x" + hex(pid, 4));
            if (w & kIdFilterBit)
                lines.push_back((w & kTableIdBit) ? " Table Identifier \t0x" + hex(w & 0xFF, 2)
                                                  : " Service Number \t0x" + hex(w & 0xFFFF, 4));
        } else {
            lines.push_back(head + "Disabled");
        }
        lines.push_back(" ");
    }
    lines.push_back(" Comment:");
    lines.push_back(" ");
    return lines;
}

uint32_t PsiConfigMemoColour(int row)
{
    // Only row 65, the read-back row, gets its own colour; every other number gets the input
    // colour.
    return row == psiconf::kReadBackRow ? psiconf::kReadBackMemoColour : psiconf::kRowMemoColour;
}

bool SavePsiConfigIni(const std::string& fileName, const PsiConfRow& row)
{
    IniFile ini(fileName);
    // Over a file the loader refuses the row goes into a fresh file, so that
    // what is saved loads back.
    if (!ini.refusalText("Cannot open  ", "PSI configuration file").empty())
        ini.startAfresh();
    if (!ini.ok())
        return false;
    // Writes are gathered between beginUpdate and endUpdate, and the save returns what endUpdate
    // returns.
    ini.beginUpdate();
    ini.writeString(kHeadSection, "File name", "PSIconf.ini");
    ini.writeString(kHeadSection, "Help", "PSI Configuration Code");
    for (int code = 0; code < 8; ++code)
        ini.writeString(kHeadSection, std::to_string(code) + " PSIconfig", kCodeTexts[code]);
    for (int k = 1; k <= psiconf::kWords; ++k) {
        const uint32_t w = row[static_cast<size_t>(k - 1)];
        // Each word is split into code, PID and id, the three fields the loader joins again with
        // psiWord.
        ini.writeInteger(kWordSection, key("PSIconfig-", k), psiWordCode(w));
        ini.writeInteger(kWordSection, key("PID-", k), psiWordPid(w));
        ini.writeInteger(kWordSection, key("SId/TId-", k), psiWordId(w));
    }
    return ini.endUpdate();
}

std::string LoadPsiConfigIni(const std::string& fileName, PsiConfRow& row)
{
    const IniFile ini(fileName);
    // Checks run in order: a refused file, then a missing one, then a file without the word
    // section; each returns before row changes.
    if (std::string refused = ini.refusalText("Cannot open  ", "PSI configuration file"); !refused.empty())
        return refused;
    if (ini.readOutcome() == FileRead::Missing)
        return "Cannot open  " + fileName;
    // Without its section every word would read as 0: the row is kept.
    if (!ini.sectionExists(kWordSection))
        return fileName + " holds no PSI configuration";
    for (int k = 1; k <= psiconf::kWords; ++k)
        row[static_cast<size_t>(k - 1)] = psiWord(ini.readInteger(kWordSection, key("PSIconfig-", k), 0),
                                                  ini.readInteger(kWordSection, key("PID-", k), 0),
                                                  ini.readInteger(kWordSection, key("SId/TId-", k), 0));
    return {};
}

std::string PsiConfDatFile(const std::string& programDir) { return programDir + "/Settings/PSIconfd/PSIconf.dat"; }

void PsiConfDatFromBytes(std::span<const uint8_t> bytes, PsiConfTable& table)
{
    // Bytes short of a whole word are dropped. E.g. 1030 bytes give 257 words: rows 0 and 1 whole
    // and slot 0 of row 2. Row 64, the read-back row, is never reached, since at most 8192 words
    // are read.
    const size_t words = std::min(bytes.size(), psiconf::kDatSize) / 4;
    for (size_t w = 0; w < words; ++w) {
        const uint8_t* p = bytes.data() + w * 4;
        table[w / psiconf::kWords][w % psiconf::kWords] = static_cast<uint32_t>(p[0]) |
                                                          static_cast<uint32_t>(p[1]) << 8 |
                                                          static_cast<uint32_t>(p[2]) << 16 |
                                                          static_cast<uint32_t>(p[3]) << 24;
    }
}

PsiConfDatLoad LoadPsiConfDat(const std::string& fileName, PsiConfTable& table)
{
    std::vector<uint8_t> bytes;
    // Only a Read outcome reaches the conversion, so a missing or refused file leaves the table as
    // it was.
    switch (readFileHead(fileName, bytes, psiconf::kDatSize)) {
    case FileRead::Missing:
        return PsiConfDatLoad::Missing;
    case FileRead::Failed:
    case FileRead::TooLarge:
        return PsiConfDatLoad::Refused;
    case FileRead::Read:
        break;
    }
    PsiConfDatFromBytes(bytes, table);
    return PsiConfDatLoad::Loaded;
}

bool SavePsiConfDat(const std::string& fileName, const PsiConfTable& table)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(psiconf::kDatSize);
    // Rows 0..63 (inputs 1..64) are written low byte first, the order PsiConfDatFromBytes reads;
    // the read-back row is not saved.
    for (size_t n = 0; n < psiconf::kDatRows; ++n)
        for (uint32_t w : table[n])
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<uint8_t>(w >> shift));
    return replaceFile(fileName, bytes) == FileWrite::Written;
}
