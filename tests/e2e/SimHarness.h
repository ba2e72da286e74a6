#pragma once
// The simulated device in-process on 127.0.0.2 and the program's
// communication object connected to it.

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "TestUtil.h"
#include "device/FormRd.h"
#include "sim/PsiCaptureModel.h"
#include "sim/Simulator.h"
#include "ui/Base1.h"

namespace e2e {

inline sim::Options simOptions()
{
    sim::Options o;
    o.address = "127.0.0.2";
    o.port = testutil::freeUdpPort();
    o.restartMs = 100;
    return o;
}

// Answers are lost only through the simulator's drop switch: the program
// waits twice the device's second for each, so a slow answer under the
// sanitizers on a busy machine is never taken for a lost one.
constexpr int kAnswerWaitMs = 2000;

// Points the program at the simulator. The reset wait outlasts the
// simulator's restart (simOptions) many times over.
inline void connectTo(TFormRd& rd, const sim::Simulator& s)
{
    rd.KXnet.portCom = s.port();
    rd.KXnet.IPaddress = "127.0.0.2";
    rd.KXnet.AnalyzerIP = "127.0.0.2";
    rd.link.answerWaitMs = kAnswerWaitMs;
    rd.link.resetWaitMs = 1000;
}

// Runs the event loop until the exchange has ended and its answer was processed.
inline bool waitForAnswerRun(TFormRd& rd, int timeoutMs = 10000)
{
    return testutil::waitUntil([&] { return !rd.busy(); }, timeoutMs);
}

// The frames the simulator received from the n-th on.
inline std::vector<sim::Bytes> framesFrom(const sim::Simulator& s, int n)
{
    auto all = s.receivedFrames();
    const int dropped = s.frameCount() - static_cast<int>(all.size());
    const int first = std::max(0, n - dropped);
    return {all.begin() + std::min<size_t>(all.size(), static_cast<size_t>(first)), all.end()};
}

// The answer page requested by a frame's answer-request record (register 0x0030), -1 if none.
inline int requestedPage(const sim::Bytes& f)
{
    for (size_t p = 22; p + 4 <= f.size();) {
        const int reg = f[p] << 8 | f[p + 1];
        const size_t words = static_cast<size_t>(f[p + 2] << 8 | f[p + 3]);
        if (reg == 0x0030 && p + 6 <= f.size())
            return f[p + 5];
        p += 4 + 2 * words;
    }
    return -1;
}

inline uint32_t memoryReadPage(const sim::Bytes& f)
{
    if (f.size() != 30 || f[22] != 0x06 || f[23] != 0x20)
        return 0xFFFFFFFF;
    return static_cast<uint32_t>(f[26]) << 24 | f[27] << 16 | f[28] << 8 | f[29];
}

// The simulated device and the program's whole window connected to it. The
// tests drive the poll loop themselves, so its timer is kept off.
struct WindowAndDevice : ::testing::Test {
    sim::Simulator device{simOptions()};
    std::unique_ptr<TFormR> w;
    TFormRd* rd = nullptr;

    void startBoth()
    {
        ASSERT_TRUE(device.start());
        w = std::make_unique<TFormR>();
        w->FormCreate();
        rd = w->FormRd;
        rd->poll.ReadTimer->stop();
        connectTo(*rd, device);
    }
    // The same with every input carrying the built-in stream, as when the
    // simulator runs without files, or the files given.
    void startWithBuiltInStreams(const std::map<int, std::string>& files = {})
    {
        std::string error;
        auto model = sim::makeTsStreamModel(files, {}, &error);
        ASSERT_TRUE(model) << error;
        device.setStreamModel(std::move(model));
        startBoth();
    }
    // The same with input 1 carrying ffmpeg's two-program stream, written
    // into folder with the CRC of every PAT copy spoiled, as a capture with
    // bit errors in the PAT may hold.
    void startWithDamagedPat(const testutil::TempDir& folder)
    {
        std::string ts = testutil::readFile(RQ_SOURCE_DIR "/tests/data/two_programs.ts");
        for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
            const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + at);
            if (((p[1] & 0x1F) << 8 | p[2]) != 0 || !(p[1] & 0x40))
                continue;
            const size_t section = 5 + p[4];
            const size_t length = static_cast<size_t>((p[section + 1] & 0x0F) << 8 | p[section + 2]);
            ts[at + section + 3 + length - 1] ^= 0x5A; // the CRC's last byte
        }
        const std::string file = folder.file("damaged_pat.ts");
        testutil::writeFile(file, ts);
        startWithBuiltInStreams({{1, file}});
    }
};

} // namespace e2e
