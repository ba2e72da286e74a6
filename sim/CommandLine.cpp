#include "sim/CommandLine.h"

#include <arpa/inet.h>
#include <charconv>
#include <climits>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

// A whole decimal number within lo..hi, nothing else in the text.
bool readNumber(const std::string& text, long long lo, long long hi, long long& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value >= lo && value <= hi;
}

bool readInputFile(const std::string& value, Options& o, std::string& error)
{
    const auto eq = value.find('=');
    long long input = 0;
    if (eq == std::string::npos || !readNumber(value.substr(0, eq), 1, 64, input)) {
        error = "--input wants N=FILE with an input N of 1..64, not '" + value + "'";
        return false;
    }
    const std::string file = value.substr(eq + 1);
    // Checked without opening it: a FIFO would hold the start until a writer came.
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0 || ::access(file.c_str(), R_OK) != 0) {
        error = "--input " + std::to_string(input) + ": cannot read the file '" + file + "'";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "--input " + std::to_string(input) + ": '" + file + "' is not a regular file";
        return false;
    }
    if (!o.inputFiles.emplace(static_cast<int>(input), file).second) {
        error = "--input " + std::to_string(input) + " is given twice";
        return false;
    }
    return true;
}

// N[:MS]: the n-th answer, sent MS milliseconds late (default kDefaultLateMs).
bool readLateAnswer(const std::string& value, Options& o, std::string& error)
{
    const auto colon = value.find(':');
    long long n = 0;
    long long ms = kDefaultLateMs;
    if (!readNumber(value.substr(0, colon), 1, INT_MAX, n) ||
        (colon != std::string::npos && !readNumber(value.substr(colon + 1), 1, kMaxLateMs, ms))) {
        error = "--late wants N or N:MS with an answer N of 1.. and MS of 1.." + std::to_string(kMaxLateMs) +
                " milliseconds, not '" + value + "'";
        return false;
    }
    o.lateAnswers.push_back({static_cast<int>(n), static_cast<int>(ms)});
    return true;
}

} // namespace

std::string usageText()
{
    return "usage: rq6203-sim [--address A] [--port P] [--input N=FILE.ts]... [--drop N] [--short N]\n"
           "                  [--wrong-head N] [--late N[:MS]] [--cc-damage N] [--tei-damage N]\n"
           "                  [--scramble N] [--pcr-jitter NS] [--arrival-jitter NS]\n"
           "                  [--arrival-gap MS] [--help]\n"
           "  --address A      IPv4 address to answer on (default 127.0.0.2)\n"
           "  --port P         UDP port 1..65535 (default 64947)\n"
           "  --input N=FILE   transport stream file of input N (1..64)\n"
           "  --drop N         do not send the n-th answer\n"
           "  --short N        cut the n-th answer to 30 bytes\n"
           "  --wrong-head N   send the n-th answer with a wrong frame type\n"
           "  --late N[:MS]    send the n-th answer MS milliseconds late (default " +
           std::to_string(kDefaultLateMs) + ")\n"
           "  --cc-damage N    input N (1..64) loses packet continuity\n"
           "  --tei-damage N   every 64th packet of each PID of input N (1..64) has a transport error\n"
           "  --scramble N     the programs' elementary streams of input N (1..64) are scrambled\n"
           "  --pcr-jitter NS  PCR arrival stamps move by up to NS nanoseconds (0.." +
           std::to_string(kMaxPcrJitterNs) + ", default 0)\n"
           "  --arrival-jitter NS  packet arrival stamps move by up to NS nanoseconds (0.." +
           std::to_string(kMaxArrivalJitterNs) + ", default 0)\n"
           "  --arrival-gap MS  each second of every input's stream ends with a pause of MS\n"
           "                   milliseconds, its packets arriving closer before it (0.." +
           std::to_string(kMaxArrivalGapMs) + ", default 0)\n"
           "  --help           print this text and exit\n"
           "  The switches may repeat. Runs until interrupted.\n";
}

bool parseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error, bool* usage)
{
    using Setter = std::function<bool(const std::string&)>;
    auto number = [&](const std::string& name, long long lo, long long hi, std::function<void(int)> take) {
        return Setter([&error, name, lo, hi, take](const std::string& v) {
            long long n = 0;
            if (!readNumber(v, lo, hi, n)) {
                error = name + " wants a number of " + std::to_string(lo) + ".." + std::to_string(hi) + ", not '" +
                        v + "'";
                return false;
            }
            take(static_cast<int>(n));
            return true;
        });
    };
    const std::vector<std::pair<std::string, Setter>> switches = {
        {"--address",
         [&](const std::string& v) {
             in_addr a{};
             if (::inet_pton(AF_INET, v.c_str(), &a) != 1) {
                 error = "--address wants an IPv4 address, not '" + v + "'";
                 return false;
             }
             o.address = v;
             return true;
         }},
        {"--port", number("--port", 1, 65535, [&](int n) { o.port = static_cast<uint16_t>(n); })},
        {"--input", [&](const std::string& v) { return readInputFile(v, o, error); }},
        {"--drop", number("--drop", 1, INT_MAX, [&](int n) { o.dropAnswers.push_back(n); })},
        {"--short", number("--short", 1, INT_MAX, [&](int n) { o.shortAnswers.push_back(n); })},
        {"--wrong-head", number("--wrong-head", 1, INT_MAX, [&](int n) { o.wrongHeadAnswers.push_back(n); })},
        {"--late", [&](const std::string& v) { return readLateAnswer(v, o, error); }},
        {"--cc-damage", number("--cc-damage", 1, 64, [&](int n) { o.ccDamageInputs.push_back(n); })},
        {"--tei-damage", number("--tei-damage", 1, 64, [&](int n) { o.teiDamageInputs.push_back(n); })},
        {"--scramble", number("--scramble", 1, 64, [&](int n) { o.scrambleInputs.push_back(n); })},
        {"--pcr-jitter", number("--pcr-jitter", 0, kMaxPcrJitterNs, [&](int n) { o.pcrJitterNs = n; })},
        {"--arrival-jitter",
         number("--arrival-jitter", 0, kMaxArrivalJitterNs, [&](int n) { o.arrivalJitterNs = n; })},
        {"--arrival-gap", number("--arrival-gap", 0, kMaxArrivalGapMs, [&](int n) { o.arrivalGapMs = n; })},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            if (usage)
                *usage = true;
            return true;
        }
        const Setter* set = nullptr;
        for (const auto& [name, setter] : switches)
            if (args[i] == name)
                set = &setter;
        if (!set) {
            error = "unknown argument '" + args[i] + "'";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = args[i] + " wants a value";
            return false;
        }
        if (!(*set)(args[++i]))
            return false;
    }
    return true;
}

} // namespace sim
