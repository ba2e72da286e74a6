// Time of the main thread's steps that the operator waits on, each up to the
// window drawn, with all 64 inputs of the simulated device carrying streams:
//
//   start-up    the program started in a fresh program folder, up to its window
//               drawn for the first time (7 runs, each a new process)
//   traffic     the traffic page's answer step of one poll tick
//   pid report  the PID analyzer's report step after the second PID read
//   pcr switch  the switch to the PCR page, its 8192-point chart of a full ring shown
//   alarm grid  the switch back from the alarm report to the 64-input settings grid
//   alarm restart  "Restart" of the alarm cycle on that grid
//   dr step start  a playback step of a day-long input data rate history
//   dr step end    (86400 readings) at its start and at its end
//
//   frame_bench [RUNS]       (default 40; offscreen unless a display is set)
//
// The goal is one frame: under 16 ms each; the PCR switch a median under 12 ms
// and every run under 16 ms; a playback step has its poll tick, 500 ms; the
// start-up 300 ms. A start-up run is this bench started again with
// "--start-up": it runs the program's own entry (runProgram) and ends once the
// window's first exposure is drawn. The median decides; the maximum shows what
// a busy machine adds now and then. The peak memory of the playback is its
// resident set's high mark.

#include <QApplication>
#include <QCheckBox>
#include <QChartView>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QElapsedTimer>
#include <QToolButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "device/FormRd.h"
#include "device/WaitCodes.h"
#include "measure/AlarmSettingsPage.h"
#include "measure/InputDataRatePage.h"
#include "measure/PcrAnalysis.h"
#include "measure/PcrPage.h"
#include "measure/PidPage.h"
#include "device/ConfigPage.h"
#include "sim/PsiCaptureModel.h"
#include "sim/Simulator.h"
#include "ui/Base1.h"
#include "ui/Program.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoalMs = 16.0;
constexpr double kPlaybackGoalMs = 500.0;
constexpr double kStartUpGoalMs = 300.0;
// The PCR page is the heaviest switch: its median leaves room for a busy frame.
constexpr double kPcrSwitchGoalMs = 12.0;
constexpr int kStartUpRuns = 7;
constexpr int64_t kDayReadings = 86400;
constexpr int kPcrInput = 7;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Delivers what the step posted (layouts, the window's paint) so the time
// taken runs up to the window drawn.
void drawn()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool runUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the exchanges in flight to their end, processing each answer as the
// answer timer would; the time of each answer step up to the window drawn,
// by its wait code.
bool runExchanges(TFormRd& rd, std::map<int, std::vector<double>>& steps)
{
    while (rd.busy()) {
        if (!runUntil([&] { return !rd.busy() || (rd.AnswerTimer->isActive() && !rd.link.busy()); }))
            return false;
        if (!rd.AnswerTimer->isActive())
            break;
        rd.AnswerTimer->stop();
        const int code = rd.KXnet.WaitCode;
        const auto t0 = Clock::now();
        rd.AnswerTimerTimer();
        drawn();
        steps[code].push_back(msSince(t0));
    }
    return true;
}

// Times a page switch up to the window drawn; the poll loop it starts is held.
double switchTo(TFormR& w, int32_t code)
{
    const auto t0 = Clock::now();
    w.selectPage(code);
    drawn();
    const double ms = msSince(t0);
    w.FormRd->poll.ReadTimer->stop();
    return ms;
}

// A full ring of two programs' PCRs, one every 20 ms each.
std::vector<uint8_t> fullPcrDataBase()
{
    std::vector<uint8_t> image(pcr::kRingImageSize, 0);
    auto put64 = [&image](size_t at, uint64_t v) {
        for (int i = 0; i < 8; ++i)
            image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (56 - 8 * i));
    };
    const size_t index = 258 + 2 * static_cast<size_t>(kPcrInput);
    image[index] = 0x10;
    image[pcr::kStatusPageSize + pcr::kDataBaseSize + index] = 0x10;
    for (uint64_t i = 0; i < 8192; ++i) {
        const uint64_t ticks = i * 2'000'000;
        const uint64_t pcr27 = ticks * 27 / 200 + (i % 7) * 40;
        const size_t at = pcr::kStatusPageSize + 16 * ((i + 4096) % 8192);
        put64(at, (i * 2000 & 0xFFFFFF) << 40 | ticks);
        put64(at + 8, (0x100 + i % 2) << 48 | (pcr27 / 300) << 9 | pcr27 % 300);
    }
    const auto db = pcr::copyPcrRing(image, kPcrInput);
    return db ? *db : std::vector<uint8_t>{};
}

// A day of readings, one a second, as the history file Input_DR.dat keeps
// them: input 1 carries 5000 to 5999 packets a second.
bool writeDayHistory(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> record(1024, 0);
    auto put64 = [&record](size_t at, uint64_t v) {
        for (int i = 0; i < 8; ++i)
            record[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (56 - 8 * i));
    };
    const uint64_t start = 46365ULL * 86400 * 200'000'000;
    uint64_t packets = 0;
    for (int64_t p = 0; p < kDayReadings; ++p) {
        put64(0, start);
        put64(8, start + static_cast<uint64_t>(p) * 200'000'000);
        packets += 5000 + static_cast<uint64_t>(p * 7919 % 1000);
        put64(8 * 64, packets);
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    return static_cast<bool>(out);
}

// The resident set's high mark, MB; reset makes the mark the present size.
double peakMemoryMb(bool reset = false)
{
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The start-up run inside the new process: the program's entry as main() runs
// it; once the main window's first exposure has been drawn, the time since the
// process was started (argv[2], steady clock) goes to stdout and the run ends.
class FirstExposure : public QObject {
public:
    explicit FirstExposure(int64_t startNs) : startNs_(startNs) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed())
            // Queued: it runs once the exposure has been painted.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::printf("%.3f\n", static_cast<double>(nowNs() - startNs_) / 1e6);
                    std::fflush(stdout);
                    _exit(0);
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    int64_t startNs_;
};

int startUpRun(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstExposure exposure(std::atoll(argv[2]));
    app.installEventFilter(&exposure);
    return runProgram(app);
}

// Starts this bench as a start-up run in a fresh copy of the program folder;
// the milliseconds it reports, or none when it failed or took over 20 s.
std::vector<double> measureStartUp(const fs::path& folder)
{
    std::vector<double> ms;
    for (int i = 0; i < kStartUpRuns; ++i) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::copy(fs::path(RQ_SOURCE_DIR) / "data", folder, fs::copy_options::recursive, ec);
        int out[2];
        if (ec || pipe(out) != 0)
            return {};
        const std::string start = std::to_string(nowNs());
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            close(out[0]);
            if (chdir(folder.c_str()) == 0)
                execl("/proc/self/exe", "frame_bench", "--start-up", start.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string text;
        pollfd wait{out[0], POLLIN, 0};
        char buf[64];
        for (ssize_t n = 1; n > 0 && poll(&wait, 1, 20000) == 1;)
            if ((n = read(out[0], buf, sizeof buf)) > 0)
                text.append(buf, static_cast<size_t>(n));
        close(out[0]);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        fs::remove_all(folder, ec);
        if (text.empty())
            return {};
        ms.push_back(std::atof(text.c_str()));
    }
    return ms;
}

struct Result {
    const char* name;
    std::vector<double> ms;
    double goalMs = kGoalMs;
    double maxGoalMs = 0; // a goal of the maximum as well; 0: the maximum only shows
};

bool report(const Result& r)
{
    if (r.ms.empty()) {
        std::printf("%-13s  not measured\n", r.name);
        return false;
    }
    std::vector<double> v = r.ms;
    std::sort(v.begin(), v.end());
    const double median = v[v.size() / 2];
    const double max = v.back();
    const bool met = median < r.goalMs;
    std::printf("%-13s  median %6.2f ms (goal < %.0f ms: %s)  max %6.2f ms ", r.name, median, r.goalMs,
                met ? "met" : "missed", max);
    if (r.maxGoalMs > 0)
        std::printf("(goal < %.0f ms: %s)", r.maxGoalMs, max < r.maxGoalMs ? "met" : "missed");
    else
        std::printf("(%s)", max < r.goalMs ? "inside" : "over");
    std::printf("  %zu runs\n", v.size());
    return met && (r.maxGoalMs <= 0 || max < r.maxGoalMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 2 && std::string(argv[1]) == "--start-up")
        return startUpRun(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    // Each run a new process, before this one has a window or a device.
    const std::vector<double> startUp =
        measureStartUp(fs::temp_directory_path() / ("rq6203-start-bench-" + std::to_string(getpid())));

    // A fresh program folder, as the run command makes it.
    const fs::path folder = fs::temp_directory_path() / ("rq6203-frame-bench-" + std::to_string(getpid()));
    std::error_code ec;
    fs::copy(fs::path(RQ_SOURCE_DIR) / "data", folder, fs::copy_options::recursive, ec);
    if (ec || !fs::exists(folder)) {
        std::fprintf(stderr, "cannot make the program folder %s\n", folder.c_str());
        return 2;
    }
    fs::current_path(folder);

    QApplication app(argc, argv);
    sim::Options options;
    options.port = 0;
    options.restartMs = 100;
    sim::Simulator device(options);
    std::string error;
    device.setStreamModel(sim::makeTsStreamModel({}, {}, &error));
    if (!device.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 2;
    }

    int status = 0;
    {
        TFormR w;
        w.FormCreate();
        w.show();
        TFormRd& rd = *w.FormRd;
        rd.poll.ReadTimer->stop();
        TKXnet& k = rd.KXnet;
        k.portCom = device.port();
        k.IPaddress = k.AnalyzerIP = "127.0.0.2";
        runUntil([] { return false; }, 300); // the window shown and idle
        k.MeasRunning = true;
        w.TabSheet1->CheckBox96->setChecked(true);

        std::map<int, std::vector<double>> steps;
        bool ok = true;
        // Traffic: one poll tick after the other, as the one-second timer makes them.
        switchTo(w, page::code(2));
        for (int i = 0; i <= runs && ok; ++i) {
            rd.poll.state = 2;
            rd.poll.ReadTimerTimer();
            rd.poll.ReadTimer->stop();
            ok = runExchanges(rd, steps);
        }
        std::vector<double> traffic = steps[wcTraffic];
        if (!traffic.empty())
            traffic.erase(traffic.begin()); // the first answer only sets the base of the rates

        // PID report: two reads of the input's PID memory, then the report.
        k.Channel = 1;
        switchTo(w, page::code(5));
        for (int i = 0; i < runs && ok; ++i) {
            w.TabSheet6->StartPidRead(1);
            ok = runExchanges(rd, steps);
        }

        // PCR: the chart of a full ring shown, then back to the page from another one.
        PcrPage& pcrPage = *w.TabSheet5;
        const std::vector<uint8_t> db = fullPcrDataBase();
        k.PcrRecords.zeroFill();
        k.PcrRecords.write(db);
        k.PcrRecords.rewind();
        pcrPage.dataChannel = kPcrInput;
        pcrPage.ComboBox2Tag = 0x100;
        switchTo(w, page::code(8));
        pcrPage.PcrReport();
        if (getenv("CACHE")) for (QGraphicsItem* it : pcrPage.Chart3->scene()->items()) it->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        if (getenv("VCACHE")) pcrPage.Chart3->setCacheMode(QGraphicsView::CacheBackground);
        drawn();
        std::vector<double> pcrSwitch;
        for (int i = 0; i < runs && ok; ++i) {
            switchTo(w, page::code(2));
            ok = runExchanges(rd, steps);
            pcrSwitch.push_back(switchTo(w, page::code(8)));
            ok = ok && runExchanges(rd, steps);
        }

        // Alarm settings grid, back from the report page.
        std::vector<double> alarmGrid;
        for (int i = 0; i < runs && ok; ++i) {
            switchTo(w, page::code(11));
            alarmGrid.push_back(switchTo(w, page::code(10)));
        }
        std::vector<double> alarmRestart;
        for (int i = 0; i < runs && ok; ++i) {
            const auto t0 = Clock::now();
            w.TabSheet15->Restart290_ButtonClick();
            drawn();
            alarmRestart.push_back(msSince(t0));
            rd.poll.ReadTimer->stop();
        }
        // Playback of a day-long history: the first steps, then the last ones.
        std::vector<double> playStart, playEnd;
        InputDataRatePage& dr = *w.TabSheet3;
        const double memoryBefore = peakMemoryMb(true);
        if (ok && !writeDayHistory(folder / "DataRate" / "Input_DR.dat")) {
            std::fprintf(stderr, "cannot write the history file\n");
            ok = false;
        }
        if (ok) {
            switchTo(w, page::code(3));
            dr.DfromFileSButton2->click();
            rd.poll.ReadTimer->stop();
            dr.ShowInputDataRate(0);
            drawn();
            const int64_t steps = kDayReadings / 100;
            for (int64_t i = 0; i < steps && !(rd.poll.state & PollLoop::kStopRequested); ++i) {
                const auto t0 = Clock::now();
                dr.ShowInputDataRate(1);
                drawn();
                const double ms = msSince(t0);
                if (i < runs)
                    playStart.push_back(ms);
                else if (i >= steps - runs)
                    playEnd.push_back(ms);
                rd.poll.ReadTimer->stop();
            }
        }
        const double memoryPeak = peakMemoryMb();
        if (!ok) {
            std::fprintf(stderr, "the device did not answer\n");
            status = 2;
        }

        std::printf("frame_bench: %d runs each, all 64 inputs carrying streams, platform %s\n", runs,
                    qPrintable(QGuiApplication::platformName()));
        bool met = true;
        for (const Result& r : {Result{"start-up", startUp, kStartUpGoalMs}, Result{"traffic", traffic},
                                Result{"pid report", steps[wcPidReport]}, Result{"pcr switch", pcrSwitch, kPcrSwitchGoalMs, kGoalMs},
                                Result{"alarm grid", alarmGrid}, Result{"alarm restart", alarmRestart},
                                Result{"dr step start", playStart, kPlaybackGoalMs},
                                Result{"dr step end", playEnd, kPlaybackGoalMs}})
            met = report(r) && met;
        std::printf("dr peak memory  %.0f MB while a day-long history plays (%.0f MB before)\n", memoryPeak,
                    memoryBefore);
        if (status == 0 && !met)
            status = 1;
    }
    device.stop();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder, ec);
    return status;
}
