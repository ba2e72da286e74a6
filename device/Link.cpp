#include "Link.h"

#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "device/Frames.h"

namespace {

bool toSockaddr(const std::string& ip, uint16_t port, sockaddr_in& sa)
{
    sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    // Addresses from the operator may carry blanks ("  192.168.1.101").
    std::string t;
    for (char c : ip)
        if (c != ' ')
            t += c;
    return ::inet_pton(AF_INET, t.c_str(), &sa.sin_addr) == 1;
}

std::atomic<Link::SendGuard> sendGuard{nullptr};

bool guardRefuses(const std::string& address, uint16_t port)
{
    const Link::SendGuard guard = sendGuard.load();
    sockaddr_in dest;
    return guard && toSockaddr(address, port, dest) && !guard(ntohl(dest.sin_addr.s_addr), port);
}

} // namespace

void Link::setSendGuard(SendGuard guard) { sendGuard = guard; }

Link::Link(TKXnet& kx, QObject* parent) : QObject(parent), kx_(kx)
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Link::~Link()
{
    shutdown();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void Link::shutdown()
{
    cancel_ = true;
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
    }
    wakeReceive();
    freeThread();
    busy_ = false;
}

// In the order of Kind.
std::array<QThread**, 8> Link::threadSlots()
{
    return {&kx_.ThQuery,  &kx_.ThSQuery,     &kx_.ThReset,       &kx_.ThSendTo,
            &kx_.ThLoad1,  &kx_.ThSDRAMread, &kx_.ThSDRAMTread, &kx_.ThSDRAMread2};
}

void Link::freeThread()
{
    if (!thread_)
        return;
    thread_->wait();
    // The record keeps no pointer to a thread that is gone.
    for (QThread** slot : threadSlots())
        if (*slot == thread_.get())
            *slot = nullptr;
    thread_.reset();
}

Link::Exchange Link::exchangeOf(Kind kind, const std::string& address) const
{
    Exchange ex;
    ex.kind = kind;
    ex.address = address;
    ex.port = static_cast<uint16_t>(kx_.portCom);
    ex.frameAddress = kx_.FrameAddress;
    ex.waitMs = answerWaitMs;
    return ex;
}

bool Link::begin(Exchange ex)
{
    if (cancel_ || busy_.exchange(true))
        return false;
    freeThread();
    portInUse_ = 0;
    ex_ = std::move(ex);
    ex_.refused = guardRefuses(ex_.address, ex_.port);
    thread_.reset(QThread::create([this] { run(); }));
    *threadSlots()[static_cast<size_t>(ex_.kind)] = thread_.get();
    thread_->start();
    return true;
}

bool Link::startSingle(Kind kind, const std::string& ip)
{
    if (busy())
        return false;
    if (kind != Kind::StreamerQuery)
        kx_.IPaddress = ip;
    Exchange ex = exchangeOf(kind, kind == Kind::StreamerQuery ? kx_.AnalyzerIP : ip);
    switch (kind) {
    case Kind::Query:
    case Kind::StreamerQuery:
        ex.frame = buildStatusRequest(kx_.FrameAddress, apStatus);
        break;
    case Kind::Reset:
        ex.frame = buildResetFrame(kx_.FrameAddress);
        ex.waitMs = resetWaitMs;
        break;
    case Kind::Load1:
        ex.frame = kx_.Cmd;
        ex.waitMs = kx_.Load1Wait;
        break;
    default:
        ex.frame = kx_.Cmd;
        break;
    }
    ex.asked = requestedAnswerOf(ex.frame);
    const bool resets = resetsDeviceCounters(ex.frame);
    if (!begin(std::move(ex)))
        return false;
    if (resets)
        ++kx_.CounterResets;
    return true;
}

bool Link::StartQuery(const std::string& ip) { return startSingle(Kind::Query, ip); }
bool Link::StartStreamerQuery() { return startSingle(Kind::StreamerQuery, {}); }
bool Link::StartReset(const std::string& ip) { return startSingle(Kind::Reset, ip); }
bool Link::StartSendTo(const std::string& ip) { return startSingle(Kind::SendTo, ip); }
bool Link::StartLoad1(const std::string& ip) { return startSingle(Kind::Load1, ip); }

bool Link::startPageRead(Kind kind, MemStream& image, uint32_t startBlock, int32_t blockCount, const std::string& ip)
{
    if (busy())
        return false;
    kx_.SdramCount = blockCount;
    kx_.SdramIndex = 0;
    kx_.SdramStart = startBlock;
    kx_.PageDeviceTime = 0;
    kx_.IPaddress = ip;
    // The image keeps its size; the read appends from position 0.
    image.zeroFill();
    Exchange ex = exchangeOf(kind, ip);
    ex.firstPage = startBlock;
    ex.pageCount = blockCount;
    return begin(std::move(ex));
}

bool Link::StartSDRAMRead(uint32_t startBlock, int32_t blockCount, const std::string& ip)
{
    return startPageRead(Kind::SDRAMRead, kx_.SdramImage, startBlock, blockCount, ip);
}

bool Link::StartSDRAMTRead(uint32_t startBlock, int32_t blockCount, const std::string& ip)
{
    return startPageRead(Kind::SDRAMTRead, kx_.SdramImage, startBlock, blockCount, ip);
}

bool Link::StartSDRAMRead2(uint32_t startBlock, int32_t blockCount, const std::string& ip)
{
    return startPageRead(Kind::SDRAMRead2, kx_.Sdram2Image, startBlock, blockCount, ip);
}

bool Link::Socket1UDPRead(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(answerMutex_);
    const bool accept = startsWith(data, size, "RUDiRE") || (startsWith(data, size, "RE-Rez") && kx_.datasize == 0);
    if (!accept)
        return false;
    kx_.datasize = static_cast<int32_t>(size);
    kx_.AnswerSize = static_cast<int32_t>(size);
    kx_.AnswerStream.seek(0);
    kx_.AnswerStream.write(data, static_cast<int64_t>(size));
    kx_.answerEvent.signal();
    return true;
}

void Link::run()
{
    switch (ex_.kind) {
    case Kind::Reset:
        runReset();
        break;
    case Kind::SDRAMRead:
    case Kind::SDRAMTRead:
        runPages();
        break;
    case Kind::SDRAMRead2:
        runRing();
        break;
    default:
        runSingle();
        break;
    }
    close();
    QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
}

void Link::finish()
{
    if (thread_)
        thread_->wait();
    busy_ = false;
    emit exchangeDone();
}

bool Link::open()
{
    if (ex_.refused || !toSockaddr(ex_.address, ex_.port, dest_))
        return false;
    // The endpoint listens on the local address that routes to the device, so
    // a simulator on another loopback address can use the same port number.
    int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    bool routed = ::connect(probe, reinterpret_cast<sockaddr*>(&dest_), sizeof dest_) == 0 &&
                  ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &len) == 0;
    ::close(probe);
    if (!routed)
        return false;
    local.sin_port = htons(ex_.port);
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(sockMutex_);
        sock_ = sock;
    }
    int big = 1 << 20;
    ::setsockopt(sock_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (!bindPort(local)) {
        close();
        return false;
    }
    // The first receive after a request sleeps until a datagram comes or its
    // own limit passes. The system may end such a limit late by up to an
    // eighth and a clock tick or two, so it is kept that much inside the
    // wait; the wait's exact end stays with waitAnswer's poll.
    receiveLimitMs_ = ex_.waitMs - ex_.waitMs / 8 - kReceiveLimitMarginMs;
    if (receiveLimitMs_ > 0) {
        timeval limit{receiveLimitMs_ / 1000, (receiveLimitMs_ % 1000) * 1000};
        if (::setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
            receiveLimitMs_ = 0;
    }
    return true;
}

// Another copy of the program holds the port only while its own exchange is
// open: the port is tried again until this exchange's wait has passed. A
// port still taken then is held by another program, and named.
bool Link::bindPort(const sockaddr_in& local)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ex_.waitMs);
    for (;;) {
        if (::bind(sock_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
            return true;
        if (errno != EADDRINUSE || cancel_)
            return false;
        if (clock::now() >= deadline) {
            portInUse_ = ex_.port;
            return false;
        }
        pollfd wake{wakeFd_, POLLIN, 0};
        ::poll(&wake, 1, kPortRetryMs);
    }
}

// To the address open() found for the exchange.
bool Link::send(const Bytes& frame)
{
    if (sock_ < 0)
        return false;
    return ::sendto(sock_, frame.data(), frame.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&dest_),
                    sizeof dest_) == static_cast<ssize_t>(frame.size());
}

void Link::close()
{
    std::lock_guard<std::mutex> lock(sockMutex_);
    if (sock_ >= 0)
        ::close(sock_);
    sock_ = -1;
}

// Closing the program: an empty datagram to the endpoint ends a receive
// that sleeps for an answer (the receive rule takes no empty datagram).
void Link::wakeReceive()
{
    std::lock_guard<std::mutex> lock(sockMutex_);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (sock_ < 0 || ::getsockname(sock_, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    (void)!::sendto(s, nullptr, 0, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&local), len);
    ::close(s);
}

void Link::fail()
{
    kx_.answerEvent.signal();
    kx_.datasize = -1;
}

void Link::failRead()
{
    kx_.datasize = 0;
    kx_.SdramIndex = TKXnet::kReadFailed;
}

// Datagrams still queued from an earlier request, and a signal left by an
// answer taken before, must not end the next wait.
void Link::drain()
{
    uint8_t buf[kMaxDatagram];
    while (sock_ >= 0 && ::recv(sock_, buf, sizeof buf, MSG_DONTWAIT) >= 0) {
    }
    kx_.answerEvent.reset();
}

// True when the receive rule took the datagram. A late answer to an earlier
// request is passed over; the wait goes on for the right one.
bool Link::take(const uint8_t* data, ssize_t n, const AnswerTag& asked)
{
    const auto size = static_cast<size_t>(n);
    return !answersAnotherRequest(data, size, asked) && Socket1UDPRead(data, size);
}

// Reads queued datagrams up to the first one the receive rule takes; the
// ones behind it stay queued for the drain before the next request.
void Link::receive(const AnswerTag& asked)
{
    uint8_t buf[kMaxDatagram];
    ssize_t n;
    while ((n = ::recv(sock_, buf, sizeof buf, MSG_DONTWAIT)) >= 0) {
        if (take(buf, n, asked))
            return;
    }
}

// One datagram, sleeping for it up to the endpoint's receive limit.
void Link::receiveOne(const AnswerTag& asked)
{
    uint8_t buf[kMaxDatagram];
    const ssize_t n = ::recv(sock_, buf, sizeof buf, 0);
    if (n >= 0)
        take(buf, n, asked);
}

// The answer to a request mostly comes long before the wait ends: the first
// look for it sleeps in the receive itself, which only a datagram (or the
// receive limit) ends, so the answer costs one wake-up and one call. The
// rest of the wait, to its exact end, polls the endpoint and the wake-up of
// closing the program.
bool Link::waitAnswer(int ms, const AnswerTag& asked)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    for (bool firstLook = true;; firstLook = false) {
        if (kx_.answerEvent.tryWait())
            return true;
        if (cancel_)
            return false;
        const auto left =
            firstLook ? ms : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0)
            return false;
        if (firstLook && sock_ >= 0 && receiveLimitMs_ > 0 && left > receiveLimitMs_) {
            receiveOne(asked);
            continue;
        }
        pollfd fds[2] = {{sock_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int nfds = sock_ >= 0 ? 2 : 1;
        pollfd* first = sock_ >= 0 ? fds : fds + 1;
        int r = ::poll(first, static_cast<nfds_t>(nfds), static_cast<int>(left));
        if (r < 0 && errno != EINTR)
            return false;
        if (sock_ >= 0 && (fds[0].revents & POLLIN))
            receive(asked);
    }
}

void Link::runSingle()
{
    if (ex_.kind == Kind::Query) {
        // Bytes past a short status answer read as zero, never as an older answer.
        std::lock_guard<std::mutex> lock(answerMutex_);
        kx_.AnswerStream.zeroFill();
        kx_.AnswerSize = 0;
    }
    kx_.datasize = 0;
    kx_.answerEvent.reset();
    if (!open() || !send(ex_.frame))
        fail();
    waitAnswer(ex_.waitMs, ex_.asked);
}

void Link::runReset()
{
    kx_.datasize = 0;
    kx_.answerEvent.reset();
    bool sent = open() && send(ex_.frame);
    // The device restarts; with the endpoint closed no answer is taken in.
    close();
    if (!sent)
        fail();
    waitAnswer(ex_.waitMs, ex_.asked);
}

void Link::appendAnswer(MemStream& image, size_t offset, size_t n)
{
    std::lock_guard<std::mutex> lock(answerMutex_);
    image.write(kx_.AnswerStream.data() + offset, static_cast<int64_t>(n));
}

// Sends one request of a read and waits for its answer; false when it could not be sent.
bool Link::request(const Bytes& frame, const AnswerTag& asked)
{
    drain();
    kx_.datasize = 0;
    if (!send(frame)) {
        fail();
        return false;
    }
    waitAnswer(ex_.waitMs, asked);
    return true;
}

bool Link::readPages(MemStream& image, size_t offset, size_t count)
{
    // The requests differ only in their page number.
    Bytes frame = buildMemoryReadFrame(ex_.frameAddress, ex_.firstPage);
    while (!cancel_ && kx_.SdramIndex >= 0 && kx_.SdramIndex < ex_.pageCount) {
        const uint32_t page = ex_.firstPage + static_cast<uint32_t>(kx_.SdramIndex.load());
        setMemoryReadPage(frame, page);
        if (!request(frame, {AnswerTag::Memory, page})) {
            kx_.SdramIndex = TKXnet::kReadFailed;
            return false;
        }
        // A short or foreign answer, or one for another page, ends the read like a missing one.
        const int32_t size = kx_.datasize;
        if (size < 1 || !isPageAnswerFor(kx_.AnswerStream.data(), static_cast<size_t>(size), page)) {
            failRead();
            return false;
        }
        ++kx_.SdramIndex;
        appendAnswer(image, offset, count);
        kx_.PageDeviceTime = answeredPageTime(kx_.AnswerStream.data(), static_cast<size_t>(size));
    }
    if (cancel_)
        kx_.SdramIndex = TKXnet::kReadFailed;
    return !cancel_;
}

void Link::runPages()
{
    kx_.datasize = 0;
    if (!open()) {
        fail();
        kx_.SdramIndex = TKXnet::kReadFailed;
        return;
    }
    if (ex_.kind == Kind::SDRAMRead)
        readPages(kx_.SdramImage, kPageDataOffset, kPageSize);
    else
        readPages(kx_.SdramImage, kPageHeaderOffset, kPageSize + 16);
}

// The ring index page is the answer page 4: 1024 bytes from byte 22. Any
// other answer is no index page and ends the read as failed.
bool Link::readIndexPage()
{
    if (!request(buildStatusRequest(ex_.frameAddress, apRingPage), {AnswerTag::Page, apRingPage})) {
        kx_.SdramIndex = TKXnet::kReadFailed;
        return false;
    }
    const int32_t size = kx_.datasize;
    if (size < 1 || !isRingIndexAnswer(kx_.AnswerStream.data(), static_cast<size_t>(size))) {
        failRead();
        return false;
    }
    appendAnswer(kx_.Sdram2Image, kPageHeaderOffset, kPageSize);
    return true;
}

void Link::runRing()
{
    kx_.datasize = 0;
    if (!open()) {
        fail();
        kx_.SdramIndex = TKXnet::kReadFailed;
        return;
    }
    if (!readIndexPage())
        return;
    readPages(kx_.Sdram2Image, kPageDataOffset, kPageSize);
    if (cancel_)
        return;
    readIndexPage();
}
