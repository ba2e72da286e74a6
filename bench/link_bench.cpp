// Memory read speed over loopback: the program's link reads the 1024 PSI
// capture pages of input 1 from an in-process simulator, several times, and
// prints pages per second. Goal: at least 5000 pages/s.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "device/KXmainR.h"
#include "device/Link.h"
#include "sim/Simulator.h"

namespace {

constexpr uint32_t kPsiCaptureInput1 = 0x4000;
constexpr int kPages = 1024;
constexpr int kRounds = 5;
constexpr double kGoalPagesPerSecond = 5000;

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

    double best = 0;
    double total = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const double secs = timedRead(link, kx, options.address.c_str());
        if (secs <= 0) {
            std::fprintf(stderr, "link_bench: round %d: read stopped at page %d (datasize %d)\n", round,
                         static_cast<int>(kx.SdramIndex), static_cast<int>(kx.datasize));
            return 1;
        }
        const double rate = kPages / secs;
        best = std::max(best, rate);
        total += secs;
        std::printf("round %d: %d pages in %.1f ms, %.0f pages/s\n", round, kPages, secs * 1000, rate);
    }
    const double average = kRounds * kPages / total;
    std::printf("average %.0f pages/s, best %.0f pages/s (goal %.0f): %s\n", average, best, kGoalPagesPerSecond,
                average >= kGoalPagesPerSecond ? "met" : "NOT met");
    simulator.stop();
    return average >= kGoalPagesPerSecond ? 0 : 2;
}
