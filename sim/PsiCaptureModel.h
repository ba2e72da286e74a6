#pragma once
// The device's PSI capture of each input, filled from the input's transport
// stream (a .ts file or the built-in stream) as the device's PSI analyzer
// would have captured it up to the moment of the read.

#include "sim/StreamModel.h"
#include "sim/TsSections.h"
#include "sim/TsSource.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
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

// A section met while the packets of one PID are walked one by one: the
// ranks (among the PID's packets) of the first and the last packet that
// carry its bytes, the bytes met, and the first of them.
struct WalkedSection {
    size_t firstPacket = 0;
    size_t lastPacket = 0;
    size_t size = 0;
    Bytes head; // the first bytes, as many as the walk keeps
    bool complete = false;
};

// Reassembles the sections of one PID packet by packet, holding only the
// section still open, so that a stream of any length takes little memory.
// Sections begin where a pointer_field or the end of the section before
// them says, up to stuffing (0xFF) or the end of the payload.
class SectionWalk {
public:
    using Done = std::function<void(const WalkedSection&)>;
    // keepBytes: how many of each section's first bytes to hold (at least 5).
    explicit SectionWalk(size_t keepBytes);
    // The PID's next packet; done() for every section that ends in it.
    void feed(const uint8_t* packet, const Done& done);
    // After the last packet: the section still open ends there.
    void finish(const Done& done);

private:
    size_t take(size_t rank, const uint8_t* data, size_t n, const Done& done);
    void close(const Done& done);

    size_t keep_;
    size_t rank_ = 0;
    bool open_ = false;
    WalkedSection s_;
};

// Where a source's sections lie: for each PID and each table id and
// table_id_extension, the positions in the pass of the packets that carry
// bytes of a section with it. It holds one entry per such packet and key;
// a PID takes two walks over its packets to index.
class SectionIndex {
public:
    // Every PID at once, or each PID when it is first asked for. The index
    // reads the source, which must outlive it.
    SectionIndex(const TsSource& source, bool everyPidNow);
    // Ascending positions; tableId chooses the table id (low 8 bits of id)
    // or the table_id_extension.
    std::span<const uint32_t> positions(uint16_t pid, bool tableId, uint16_t id);
    size_t entries() const;

private:
    struct PidIndex {
        std::vector<uint32_t> buckets; // ascending: table_id_extensions, then 0x10000 + table ids
        std::vector<uint32_t> starts;  // first entry of each bucket, then the end
        std::vector<uint32_t> positions;
    };
    const PidIndex& ofPid(uint16_t pid);

    const TsSource& source_;
    std::map<uint16_t, PidIndex> pids_;
};

// Positions in the source's pass of the packets a slot following `word`
// captures: every packet of the PID, or with an id filter the packets that
// carry bytes of a section whose table id (or table_id_extension) matches.
std::span<const uint32_t> capturedPositions(const TsSource& source, SectionIndex& index, uint32_t word);

// Program entries of the PAT that a source carries on PID 0.
std::vector<PatEntry> patProgramsOf(const TsSource& source);

// Built-in sources are built on first use and their PIDs indexed when a
// capture word first asks for them; file sources are indexed whole with the
// model, so that the answer to a read never walks a long file. The PCR
// packets of a source are known from its pass. Callers on several threads
// take turns. An input's built-in stream is the same in every model: a
// model that ends leaves the ones it built to the next model of the
// process, so that tools and tests that make many models build each once.
class PsiCaptureModel : public StreamModel {
public:
    // Inputs without a file source carry the built-in stream.
    PsiCaptureModel(std::map<int, std::unique_ptr<TsSource>> fileSources, std::set<int> ccDamageInputs);
    ~PsiCaptureModel() override;
    PsiCaptureModel(const PsiCaptureModel&) = delete;
    PsiCaptureModel& operator=(const PsiCaptureModel&) = delete;

    void fillPsiCapture(int input, const std::array<uint32_t, kPsiSlots>& captureWords, uint64_t deviceTicks,
                        uint8_t* out) override;
    uint64_t packetsBetween(int input, uint64_t from, uint64_t until) const override;
    ArrivingPacket packetAfter(int input, uint64_t from, uint64_t k) const override;
    uint64_t pcrPacketsBetween(int input, uint64_t from, uint64_t until) const override;
    PcrPacket pcrPacketAfter(int input, uint64_t from, uint64_t k) const override;
    PidCounts pidCounts(int input, uint16_t pid, uint64_t from, uint64_t until) const override;
    InputErrors inputErrors(int input, uint64_t from, uint64_t until) const override;
    std::optional<uint64_t> collectedBetween(int input, int pid, uint64_t from, uint64_t until) const override;
    bool collectedPacket(int input, int pid, uint64_t from, uint64_t k, uint8_t* out, uint64_t& arrival) const override;
    void setDamage(int input, Damage d) override;
    std::vector<PatEntry> programsOf(int input) const;

    // Entries of the section indexes built so far.
    size_t indexEntries() const;

private:
    TsSource& sourceOf(int input) const;
    SectionIndex& indexOf(int input, const TsSource& src) const;
    void applyDamage(int input, TsSource& src) const;

    mutable std::mutex mutex_;
    mutable std::map<int, std::unique_ptr<TsSource>> sources_;
    mutable std::set<int> builtIn_; // inputs of sources_ that carry the built-in stream
    mutable std::map<int, SectionIndex> indexes_;
};

// Tells the source which packets of its table PIDs end a section whose
// CRC_32 fails, as the device counts them.
void markCrcErrors(TsSource& source);

// The PIDs a scrambling stream scrambles: all but the PSI/SI PIDs (below
// 0x20), the PMT PIDs of its PAT and the null packets.
std::set<uint16_t> elementaryStreamPids(const TsSource& source);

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
