#pragma once
// The device's PSI capture of each input, filled from the input's transport
// stream (a .ts file or the built-in stream) as the device's PSI analyzer
// would have captured it up to the moment of the read.

#include "sim/StreamModel.h"
#include "sim/TsSections.h"
#include "sim/TsSource.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// A capture word: bits 31..29 the configuration code, 28..16 the PID,
// 15..0 a service id or (low 8 bits) a table id. Code bit 30 switches the
// slot on; with bit 29 the id is compared too: a table id with bit 31, a
// service id (table_id_extension) without.
struct CaptureWord {
    unsigned code;
    uint16_t pid;
    uint16_t id;

    static CaptureWord decode(uint32_t word)
    {
        return {word >> 29, static_cast<uint16_t>((word >> 16) & 0x1FFF), static_cast<uint16_t>(word & 0xFFFF)};
    }
    bool enabled() const { return (code & 2) != 0; }
    bool idFilter() const { return (code & 1) != 0; }
    bool tableIdFilter() const { return (code & 4) != 0; }
};

// Positions in the source's pass of the packets a slot following `word`
// captures: every packet of the PID, or with an id filter the packets that
// carry bytes of a section whose table id (or table_id_extension) matches.
std::vector<uint32_t> capturedPositions(const TsSource& source, uint32_t word);

// Program entries of the PAT that a source carries on PID 0.
std::vector<PatEntry> patProgramsOf(const TsSource& source);

// Sources and filters are built on first use; callers on several threads
// take turns.
class PsiCaptureModel : public StreamModel {
public:
    // Inputs without a file source carry the built-in stream.
    PsiCaptureModel(std::map<int, std::unique_ptr<TsSource>> fileSources, std::set<int> ccDamageInputs);

    void fillPsiCapture(int input, const std::array<uint32_t, kPsiSlots>& captureWords, uint64_t deviceTicks,
                        uint8_t* out) override;
    std::vector<PatEntry> programsOf(int input) const;

private:
    TsSource& sourceOf(int input) const;
    const std::vector<uint32_t>& positionsFor(int input, const TsSource& src, uint32_t word) const;

    mutable std::mutex mutex_;
    mutable std::map<int, std::unique_ptr<TsSource>> sources_;
    mutable std::map<std::pair<int, uint32_t>, std::vector<uint32_t>> filtered_;
    std::set<int> ccDamage_;
};

// The model the simulator runs: files by input number (1..64), inputs whose
// continuity counters are damaged. nullptr and a message in *error when an
// input number is out of range or a file cannot be used.
std::unique_ptr<StreamModel> makeTsStreamModel(const std::map<int, std::string>& inputFiles,
                                               const std::vector<int>& ccDamageInputs, std::string* error);

// The capture words the device works with until the program uploads its
// own: PAT, CAT, NIT, SDT, BAT, TDT/TOT, EIT, MIP in slots 0..7, a PMT per
// program of the PAT (in PAT order) from slot 8 up to slot 117, and the
// extra tables in slots 118..127.
std::array<uint32_t, kPsiSlots> defaultCaptureWords(const std::vector<PatEntry>& programs);
// The same for an input of a model; without a PAT (or for another kind of
// model) the PMT slots stay off.
std::array<uint32_t, kPsiSlots> defaultCaptureWords(const StreamModel& model, int input);

} // namespace sim
