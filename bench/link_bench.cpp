// Memory read speed over loopback: the program's link reads the 1024 PSI
// capture pages of input 1 from an in-process simulator, several times, and
// prints pages per second. Goal: at least 5000 pages/s on average.
//
// Beside it, in the same run and round for round, a plain UDP ping-pong over
// loopback (a thread that answers each small request with a datagram of a
// page answer's size, a client that sends one request and waits for its
// answer) shows what this machine's UDP carries one request at a time. The
// link's sustained rate (median of the rounds after the first) should be at
// least 80% of the ping-pong's.
//
// Exit code: 0 both met, 1 a failure, 2 the average goal not met, 3 only the
// ratio not met.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "device/Frames.h"
#include "device/KXmainR.h"
#include "device/Link.h"
#include "sim/Simulator.h"

namespace {

constexpr uint32_t kPsiCaptureInput1 = 0x4000;
constexpr int kPages = 1024;
constexpr int kRounds = 7;
constexpr double kGoalPagesPerSecond = 5000;
constexpr double kGoalRatio = 0.8;
constexpr size_t kAnswerBytes = 1062; // a memory page's answer
constexpr const char* kPingAddress = "127.0.0.3";

// One page read through the link; the seconds it took, or a negative value when it failed.
double timedRead(Link& link, TKXnet& kx, const char* address)
{
    QEventLoop loop;
    QObject::connect(&link, &Link::exchangeDone, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    if (!link.StartSDRAMRead(kPsiCaptureInput1, kPages, address))
        return -1;
    loop.exec();
    const double secs = static_cast<double>(t.nsecsElapsed()) / 1e9;
    return kx.SdramIndex == kPages ? secs : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The plain UDP peer: blocking sockets, one answer of kAnswerBytes per request.
class PingPong {
public:
    bool start(size_t requestBytes)
    {
        request_.assign(requestBytes, 0x55);
        server_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        client_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (server_ < 0 || client_ < 0)
            return false;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, kPingAddress, &sa.sin_addr);
        socklen_t len = sizeof sa;
        if (::bind(server_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
            ::getsockname(server_, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
            ::connect(client_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return false;
        thread_ = std::thread([this] { serve(); });
        return true;
    }

    // The seconds n round trips took, or a negative value when one failed.
    double timedRound(int n)
    {
        std::vector<uint8_t> buf(kMaxDatagram);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i) {
            if (::send(client_, request_.data(), request_.size(), 0) != static_cast<ssize_t>(request_.size()) ||
                ::recv(client_, buf.data(), buf.size(), 0) != static_cast<ssize_t>(kAnswerBytes))
                return -1;
        }
        return static_cast<double>(t.nsecsElapsed()) / 1e9;
    }

    ~PingPong()
    {
        if (thread_.joinable()) {
            // An empty datagram ends the answering thread.
            (void)!::send(client_, nullptr, 0, 0);
            thread_.join();
        }
        if (server_ >= 0)
            ::close(server_);
        if (client_ >= 0)
            ::close(client_);
    }

private:
    void serve()
    {
        std::vector<uint8_t> buf(kMaxDatagram);
        std::vector<uint8_t> answer(kAnswerBytes, 0xAA);
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n =
                ::recvfrom(server_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0)
                return;
            ::sendto(server_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    }

    int server_ = -1;
    int client_ = -1;
    std::vector<uint8_t> request_;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sim::Options options;
    options.address = "127.0.0.2";
    options.port = 0;
    sim::Simulator simulator(options);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "link_bench: %s\n", error.c_str());
        return 1;
    }
    TKXnet kx;
    CreateKXnetBuffers(kx);
    kx.portCom = simulator.port();
    Link link(kx);

    PingPong ping;
    if (!ping.start(buildMemoryReadFrame(kx.FrameAddress, kPsiCaptureInput1).size())) {
        std::fprintf(stderr, "link_bench: cannot open the ping-pong endpoints on %s\n", kPingAddress);
        return 1;
    }

    // Round for round, so that a busy moment of the machine weighs on both.
    std::vector<double> linkRates, pingRates;
    double total = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const double secs = timedRead(link, kx, options.address.c_str());
        if (secs <= 0) {
            std::fprintf(stderr, "link_bench: round %d: read stopped at page %d (datasize %d)\n", round,
                         static_cast<int>(kx.SdramIndex), static_cast<int>(kx.datasize));
            return 1;
        }
        const double pingSecs = ping.timedRound(kPages);
        if (pingSecs <= 0) {
            std::fprintf(stderr, "link_bench: round %d: the ping-pong lost a datagram\n", round);
            return 1;
        }
        const double rate = kPages / secs;
        const double pingRate = kPages / pingSecs;
        total += secs;
        if (round > 1) {
            linkRates.push_back(rate);
            pingRates.push_back(pingRate);
        }
        std::printf("round %d: link %d pages in %.1f ms, %.0f pages/s; ping-pong %.0f round trips/s\n", round, kPages,
                    secs * 1000, rate, pingRate);
    }
    const double average = kRounds * kPages / total;
    const double sustained = median(linkRates);
    const double raw = median(pingRates);
    const double ratio = sustained / raw;
    const bool averageMet = average >= kGoalPagesPerSecond;
    const bool ratioMet = ratio >= kGoalRatio;
    std::printf("average %.0f pages/s (goal %.0f): %s\n", average, kGoalPagesPerSecond, averageMet ? "met" : "NOT met");
    std::printf("link sustained %.0f pages/s, ping-pong %.0f round trips/s (medians of rounds 2..%d)\n", sustained, raw,
                kRounds);
    std::printf("ratio %.2f (goal %.2f): %s\n", ratio, kGoalRatio, ratioMet ? "met" : "NOT met");
    simulator.stop();
    return !averageMet ? 2 : !ratioMet ? 3 : 0;
}
