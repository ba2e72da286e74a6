#pragma once
// rq6203-sim: the device simulator as a UDP peer. It listens on one address
// and port, answers each command frame to the datagram's source address and
// port from its own thread, and can be told to spoil chosen answers.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/Device.h"
#include "sim/StreamModel.h"
#include "sim/WireBytes.h"

namespace sim {

// The n-th answer is sent ms milliseconds after its frame came in.
struct LateAnswer {
    int n = 0;
    int ms = 0;
    bool operator==(const LateAnswer&) const = default;
};

// Past the program's 1000 ms wait for an answer.
constexpr int kDefaultLateMs = 1500;

struct Options {
    std::string address = "127.0.0.2";
    uint16_t port = 64947; // 0: any free port (see Simulator::port)
    std::map<int, std::string> inputFiles;              // input 1..64 -> transport stream file
    std::vector<int> dropAnswers;                       // n-th answer since start: not sent
    std::vector<int> shortAnswers;                      // cut to kShortAnswerSize bytes
    std::vector<int> wrongHeadAnswers;                  // byte 21 not the frame type 0x02
    std::vector<LateAnswer> lateAnswers;                // sent late; other answers go out meanwhile
    std::vector<int> ccDamageInputs;                    // inputs 1..64 whose packets lose continuity
    std::vector<int> teiDamageInputs;                   // inputs 1..64 with transport error packets
    std::vector<int> scrambleInputs;                    // inputs 1..64 whose programs are scrambled
    int restartMs = 300;                                // silent time after a reset
    int pcrJitterNs = 0;                                // PCR arrival stamps move by up to this, 0..kMaxPcrJitterNs
    int arrivalJitterNs = 0;                            // arrival ring stamps move by up to this, 0..kMaxArrivalJitterNs
    int arrivalGapMs = 0;                               // each second's packets arrive before this pause, 0..kMaxArrivalGapMs
    std::ostream* log = nullptr;                        // one line per injected fault
};

constexpr size_t kShortAnswerSize = 30;

// The device's own settings as the options give them, at the endpoint it answers on.
DeviceConfig deviceConfig(const Options& options, uint32_t address, uint16_t port);

class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds the endpoint and starts answering; false (and why) when the
    // address is not IPv4 or the port cannot be bound. A start after stop
    // powers the device on afresh: the device time goes on from the PC clock,
    // every counter starts again.
    bool start(std::string* error = nullptr);
    void stop();
    // The bound port (the chosen one when the options said 0).
    uint16_t port() const { return port_; }

    // The memory contents that come from the inputs' streams; the plain
    // pattern until a model is set.
    void setStreamModel(std::unique_ptr<StreamModel> model);
    // The jitter of the PCR records' arrival stamps from now on (see Options).
    void setPcrJitterNs(int ns);
    // The timing of the arrival rings' stamps from now on (see Options).
    void setArrivalTiming(int jitterNs, int gapMs);
    // The damage of input 1..64's packets (see StreamModel::setDamage); kept over a restart.
    void setDamage(int input, Damage d);
    // The device's time for tests: from holdTime() on it stands still but for
    // the steps of stepTime(), so what the device measured between two frames,
    // or how much of its restart has passed, does not depend on how fast the
    // machine runs. A step holds the time first when it was not held.
    void holdTime();
    void stepTime(int ms);

    // Views for tests; each may be called from any thread.
    std::vector<Bytes> receivedFrames() const; // the last kKeptFrames datagrams, oldest first
    int frameCount() const;                    // datagrams received since start
    int answerCount() const;                   // answers since start, the spoiled ones included
    DeviceState state() const;
    uint64_t deviceClock() const;

    // Fault switches, n counted like the options' (1 = the first answer since start).
    void dropAnswerAt(int n);
    void shortAnswerAt(int n);
    void wrongHeadAnswerAt(int n);
    void lateAnswerAt(int n, int ms = kDefaultLateMs);

    static constexpr size_t kKeptFrames = 4096;

private:
    using Clock = std::chrono::steady_clock;
    // An answer held back by the late-answer switch.
    struct HeldAnswer {
        Clock::time_point due;
        Bytes answer;
        std::vector<uint8_t> to; // the sender's socket address
    };

    void run();
    void wakeReceive() const;
    void serve(const uint8_t* data, size_t size, const void* from, unsigned fromLen);
    // Spoils the answer as the fault switches say; false when it is not to be sent.
    // lateMs: how long to hold it back (0: send at once).
    bool applyFaults(int n, Bytes& answer, int& lateMs);
    // Sends the held answers that are due; the milliseconds to the next one, or -1.
    int sendDueAnswers();
    void logFault(const std::string& line);
    // The device's monotonic time, held or the machine's; under the mutex.
    int64_t deviceNow() const;

    Options options_;
    uint16_t port_ = 0;
    bool startedBefore_ = false;
    int sock_ = -1;
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<StreamModel> pendingModel_;
    std::map<int, Damage> damage_; // switched at run time
    std::optional<int64_t> heldTime_;
    std::deque<Bytes> frames_;
    int frameCount_ = 0;
    int answerCount_ = 0;
    std::set<int> drop_, short_, wrongHead_;
    std::map<int, int> late_;      // n-th answer -> milliseconds
    std::vector<HeldAnswer> held_; // only the answering thread touches it
};

} // namespace sim
