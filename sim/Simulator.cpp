#include "sim/Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/Clock.h"

namespace sim {

namespace {

constexpr size_t kMaxDatagram = 65536;

} // namespace

Simulator::Simulator(Options options)
    : options_(std::move(options)), drop_(options_.dropAnswers.begin(), options_.dropAnswers.end()),
      short_(options_.shortAnswers.begin(), options_.shortAnswers.end()),
      wrongHead_(options_.wrongHeadAnswers.begin(), options_.wrongHeadAnswers.end())
{
    for (const LateAnswer& l : options_.lateAnswers)
        late_[l.n] = l.ms;
}

Simulator::~Simulator() { stop(); }

DeviceConfig deviceConfig(const Options& options, uint32_t address, uint16_t port)
{
    DeviceConfig config;
    config.address = address;
    config.port = port;
    config.ccDamageInputs = options.ccDamageInputs;
    config.teiDamageInputs = options.teiDamageInputs;
    config.scrambleInputs = options.scrambleInputs;
    config.restartMs = options.restartMs;
    config.pcrJitterNs = options.pcrJitterNs;
    config.arrivalJitterNs = options.arrivalJitterNs;
    config.arrivalGapMs = options.arrivalGapMs;
    return config;
}

bool Simulator::start(std::string* error)
{
    if (thread_.joinable()) {
        if (error)
            *error = "the simulator is already running";
        return false;
    }
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        stop();
        return false;
    };
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(options_.port);
    if (::inet_pton(AF_INET, options_.address.c_str(), &sa.sin_addr) != 1)
        return fail("not an IPv4 address: " + options_.address);
    sock_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (sock_ < 0 || wakeFd_ < 0)
        return fail(std::string("cannot open a UDP endpoint: ") + std::strerror(errno));
    int big = 1 << 20;
    ::setsockopt(sock_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (::bind(sock_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return fail("cannot bind " + options_.address + ":" + std::to_string(options_.port) + ": " +
                    std::strerror(errno));
    socklen_t len = sizeof sa;
    ::getsockname(sock_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);

    DeviceConfig config = deviceConfig(options_, ntohl(sa.sin_addr.s_addr), port_);
    config.restarted = startedBefore_;
    startedBefore_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        device_ = std::make_unique<Device>(config, deviceNow(), pcClockTicks());
        if (pendingModel_)
            device_->setStreamModel(std::move(pendingModel_));
        for (const auto& [input, d] : damage_)
            device_->setDamage(input, d);
        frames_.clear();
        frameCount_ = 0;
        answerCount_ = 0;
    }
    held_.clear();
    thread_ = std::thread([this] { run(); });
    return true;
}

void Simulator::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
        wakeReceive();
        thread_.join();
        stopping_ = false;
    }
    if (sock_ >= 0)
        ::close(sock_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    sock_ = -1;
    wakeFd_ = -1;
}

// An empty datagram to the endpoint ends the answering thread's receive;
// where it cannot be sent, shutting the endpoint's receive side does.
void Simulator::wakeReceive() const
{
    sockaddr_in self{};
    socklen_t len = sizeof self;
    bool sent = false;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&self), &len) == 0) {
        if (self.sin_addr.s_addr == htonl(INADDR_ANY))
            self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s >= 0) {
            sent = ::sendto(s, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&self), len) == 0;
            ::close(s);
        }
    }
    if (!sent)
        ::shutdown(sock_, SHUT_RD);
}

// Frames come one at a time, each waiting for its answer: without a held
// answer the thread sleeps in the receive itself, so a frame costs one
// wake-up and two calls, as with any plain UDP peer. A held answer bounds
// the wait with its due time.
void Simulator::run()
{
    std::vector<uint8_t> buf(kMaxDatagram);
    while (!stopping_) {
        const int dueMs = sendDueAnswers();
        if (dueMs >= 0) {
            pollfd fds[2] = {{sock_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            if (::poll(fds, 2, dueMs) < 0 && errno != EINTR)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
        }
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(sock_, buf.data(), buf.size(), dueMs >= 0 ? MSG_DONTWAIT : 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n >= 0 && !stopping_)
            serve(buf.data(), static_cast<size_t>(n), &from, fromLen);
    }
}

void Simulator::serve(const uint8_t* data, size_t size, const void* from, unsigned fromLen)
{
    std::optional<Bytes> answer;
    int n = 0;
    int lateMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.emplace_back(data, data + size);
        if (frames_.size() > kKeptFrames)
            frames_.pop_front();
        ++frameCount_;
        answer = device_->handle(data, size, deviceNow());
        if (!answer)
            return;
        n = ++answerCount_;
        if (!applyFaults(n, *answer, lateMs))
            return;
    }
    if (lateMs > 0) {
        const auto* at = static_cast<const uint8_t*>(from);
        held_.push_back({Clock::now() + std::chrono::milliseconds(lateMs), std::move(*answer), {at, at + fromLen}});
        return;
    }
    ::sendto(sock_, answer->data(), answer->size(), MSG_DONTWAIT, static_cast<const sockaddr*>(from),
             static_cast<socklen_t>(fromLen));
}

int Simulator::sendDueAnswers()
{
    if (held_.empty())
        return -1;
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->due > now) {
            next = std::min(next, it->due);
            ++it;
            continue;
        }
        ::sendto(sock_, it->answer.data(), it->answer.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(it->to.data()), static_cast<socklen_t>(it->to.size()));
        it = held_.erase(it);
    }
    if (next == Clock::time_point::max())
        return -1;
    // Rounded up, so the wake-up does not come before the answer is due.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

bool Simulator::applyFaults(int n, Bytes& answer, int& lateMs)
{
    auto which = [n] { return "answer " + std::to_string(n); };
    if (drop_.count(n)) {
        logFault(which() + " dropped");
        return false;
    }
    if (short_.count(n) && answer.size() > kShortAnswerSize) {
        logFault(which() + " cut to " + std::to_string(kShortAnswerSize) + " of " + std::to_string(answer.size()) +
                 " bytes");
        answer.resize(kShortAnswerSize);
    }
    if (wrongHead_.count(n)) {
        logFault(which() + " sent with a wrong head (byte 21 = 0x03)");
        answer[21] = 0x03;
    }
    if (const auto late = late_.find(n); late != late_.end()) {
        logFault(which() + " sent " + std::to_string(late->second) + " ms late");
        lateMs = late->second;
    }
    return true;
}

void Simulator::logFault(const std::string& line)
{
    if (options_.log)
        *options_.log << "fault: " << line << std::endl;
}

void Simulator::setStreamModel(std::unique_ptr<StreamModel> model)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_)
        device_->setStreamModel(std::move(model));
    else
        pendingModel_ = std::move(model);
}

void Simulator::setPcrJitterNs(int ns)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.pcrJitterNs = ns;
    if (device_)
        device_->setPcrJitterNs(ns);
}

void Simulator::setArrivalTiming(int jitterNs, int gapMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.arrivalJitterNs = jitterNs;
    options_.arrivalGapMs = gapMs;
    if (device_)
        device_->setArrivalTiming(jitterNs, gapMs);
}

void Simulator::setDamage(int input, Damage d)
{
    if (input < 1 || input > 64)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    damage_[input] = d;
    if (device_)
        device_->setDamage(input, d);
}

void Simulator::holdTime()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!heldTime_)
        heldTime_ = monotonicTicks();
}

void Simulator::stepTime(int ms)
{
    holdTime();
    std::lock_guard<std::mutex> lock(mutex_);
    *heldTime_ += int64_t{ms} * kTicksPerMs;
}

int64_t Simulator::deviceNow() const { return heldTime_ ? *heldTime_ : monotonicTicks(); }

std::vector<Bytes> Simulator::receivedFrames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {frames_.begin(), frames_.end()};
}

int Simulator::frameCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frameCount_;
}

int Simulator::answerCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return answerCount_;
}

DeviceState Simulator::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return device_ ? device_->state() : DeviceState{};
}

uint64_t Simulator::deviceClock() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return device_ ? device_->deviceClock(deviceNow()) : 0;
}

void Simulator::dropAnswerAt(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    drop_.insert(n);
}

void Simulator::shortAnswerAt(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    short_.insert(n);
}

void Simulator::wrongHeadAnswerAt(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wrongHead_.insert(n);
}

void Simulator::lateAnswerAt(int n, int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    late_[n] = ms;
}

} // namespace sim
