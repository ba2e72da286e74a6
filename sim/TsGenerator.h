#pragma once
// The built-in stream of an input: a multiplex of three services (a TV
// service with two audio, teletext and subtitles, a scrambled TV service, a
// radio service) with PAT, PMT, CAT, NIT actual and other, SDT actual and
// other, BAT, EIT present/following actual and other, EIT schedule, TDT, TOT,
// a MIP and PCR every 40 ms, at 4000 packets per second. Identifiers,
// names and frequencies follow the input number, so inputs can be told
// apart; everything else is the same on every input and in every run.

#include "sim/TsSections.h"
#include "sim/TsSource.h"

#include <functional>
#include <string>
#include <vector>

namespace sim {

struct GeneratedStream {
    enum class Kind { Video, Audio, Teletext, Subtitles };
    Kind kind;
    uint8_t streamType;
    uint16_t pid;
    uint32_t packetsPerPass;
    uint32_t pesInterval; // a PES packet starts every so many packets of the multiplex
    bool carriesPcr;
    Bytes descriptors;
};

struct GeneratedService {
    uint16_t serviceId;
    uint16_t pmtPid;
    uint16_t pcrPid;
    uint8_t serviceType;
    bool scrambled;
    Bytes provider; // DVB text
    Bytes name;     // DVB text
    std::string eventTitle;
    uint16_t content; // content descriptor entry
    uint8_t rating;   // parental rating (0 undefined)
    Bytes programInfo;
    std::vector<GeneratedStream> streams;
};

class TsGenerator : public TsSource {
public:
    static constexpr uint64_t kPacketTicks = 50'000; // 250 us: 6.016 Mbit/s
    static constexpr uint32_t kPassPackets = 40'000; // 10 s
    static constexpr uint32_t kPcrInterval = 160;    // 40 ms
    static constexpr uint16_t kOriginalNetworkId = 0x2001;
    static constexpr uint16_t kNetworkId = 0x3001;

    explicit TsGenerator(int input);
    TsGenerator(const TsGenerator&) = delete;
    TsGenerator& operator=(const TsGenerator&) = delete;

    int input() const { return input_; }
    static uint16_t transportStreamIdOf(int input) { return static_cast<uint16_t>(input); }
    // The input whose stream is described as the "other" transport stream.
    static int neighbourOf(int input) { return input % 64 + 1; }
    static std::vector<GeneratedService> servicesOf(int input);
    const std::vector<GeneratedService>& services() const { return services_; }
    std::vector<PatEntry> programs() const;

    // The PCRs carry the arrival time itself, which runs on over the passes.
    uint64_t pcrPassOffset(uint64_t) const override { return 0; }

protected:
    void fillPacket(uint64_t index, uint64_t pos, uint8_t cc, uint8_t* out) const override;

private:
    enum class EmitterKind { Table, Mip, Es };
    struct Emitter {
        Emitter(EmitterKind k, uint16_t p, uint32_t n) : kind(k), pid(p), perPass(n) {}
        EmitterKind kind;
        uint16_t pid;
        uint32_t perPass;
        uint32_t phase = 0;
        uint32_t packets = 1;
        std::function<std::vector<Bytes>(uint64_t deviceTicks)> sections;
        const GeneratedStream* es = nullptr;
        std::vector<uint32_t> starts; // position of the first packet of each emission
    };
    // What one packet of the pass carries. For a table or MIP: its emitter,
    // the emission and the packet within it. For an elementary stream: the
    // PES and PCR flags with the packet's place in its PES, and on a PES
    // start the PES_packet_length.
    struct Slot {
        uint16_t emitter;
        uint16_t packet;
        uint32_t emission;
    };
    static constexpr uint16_t kPesStart = 1, kPcr = 2;
    static constexpr uint16_t kNullEmitter = 0xFFFF;

    void addTable(uint16_t pid, uint32_t perPass, uint32_t phase, std::function<std::vector<Bytes>(uint64_t)> sections);
    void addEmitters();
    // What the schedule of the pass follows from: each emitter's kind, PID,
    // rate, phase and packets, and an elementary stream's PES and PCR marks.
    std::vector<uint64_t> emitterTerms() const;
    void schedule();
    void scheduleTables(std::vector<uint16_t>& pids);
    void scheduleStreams(std::vector<uint16_t>& pids);
    void markPesAndPcr(uint16_t emitter, const std::vector<uint32_t>& positions);
    void fillEsPacket(const GeneratedStream& s, const Slot& slot, uint64_t index, uint8_t cc, uint8_t* out) const;

    int input_;
    std::vector<GeneratedService> services_;
    std::vector<GeneratedService> neighbourServices_;
    std::vector<Emitter> emitters_;
    std::vector<Slot> slots_;
};

} // namespace sim
