// rq6203-sim: answers the operator program like an RQ-6203 device until
// SIGINT or SIGTERM.

#include <csignal>
#include <iostream>

#include "sim/CommandLine.h"
#include "sim/PsiCaptureModel.h"
#include "sim/Simulator.h"

int main(int argc, char** argv)
{
    sim::Options options;
    std::string error;
    bool usage = false;
    if (!sim::parseCommandLine({argv + 1, argv + argc}, options, error, &usage)) {
        std::cerr << "rq6203-sim: " << error << "\n" << sim::usageText();
        return 2;
    }
    if (usage) {
        std::cout << sim::usageText();
        return 0;
    }
    options.log = &std::cout;

    // Block the stop signals before the answering thread starts, so only
    // sigwait sees them. A handler replaces an inherited "ignore" (a job
    // started in the background of a script), which would discard them.
    for (int s : {SIGINT, SIGTERM})
        std::signal(s, [](int) {});
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Inputs carry their .ts file or the built-in stream.
    auto model = sim::makeTsStreamModel(options.inputFiles, options.ccDamageInputs, &error);
    if (!model) {
        std::cerr << "rq6203-sim: " << error << "\n";
        return 2;
    }
    sim::Simulator simulator(options);
    simulator.setStreamModel(std::move(model));
    if (!simulator.start(&error)) {
        std::cerr << "rq6203-sim: " << error << "\n";
        return 1;
    }
    std::cerr << "rq6203-sim: answering on " << options.address << ":" << simulator.port() << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    simulator.stop();
    return 0;
}
