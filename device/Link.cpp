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

} // namespace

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
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    busy_ = false;
}

QThread*& Link::slotOf(Kind kind)
{
    switch (kind) {
    case Kind::Query:
        return kx_.ThQuery;
    case Kind::StreamerQuery:
        return kx_.ThSQuery;
    case Kind::Reset:
        return kx_.ThReset;
    case Kind::SendTo:
        return kx_.ThSendTo;
    case Kind::Load1:
        return kx_.ThLoad1;
    case Kind::SDRAMRead:
        return kx_.ThSDRAMread;
    case Kind::SDRAMTRead:
        return kx_.ThSDRAMTread;
    case Kind::SDRAMRead2:
        break;
    }
    return kx_.ThSDRAMread2;
}

bool Link::begin(Kind kind)
{
    if (cancel_ || busy_.exchange(true))
        return false;
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    thread_.reset(QThread::create([this, kind] { run(kind); }));
    slotOf(kind) = thread_.get();
    thread_->start();
    return true;
}

bool Link::startWithAddress(Kind kind, const std::string& ip)
{
    if (busy())
        return false;
    kx_.IPaddress = ip;
    return begin(kind);
}

bool Link::StartQuery(const std::string& ip) { return startWithAddress(Kind::Query, ip); }
bool Link::StartStreamerQuery() { return begin(Kind::StreamerQuery); }
bool Link::StartReset(const std::string& ip) { return startWithAddress(Kind::Reset, ip); }
bool Link::StartSendTo(const std::string& ip) { return startWithAddress(Kind::SendTo, ip); }
bool Link::StartLoad1(const std::string& ip) { return startWithAddress(Kind::Load1, ip); }

bool Link::startPageRead(Kind kind, MemStream& image, uint32_t startBlock, int32_t blockCount, const std::string& ip)
{
    if (busy())
        return false;
    kx_.SdramCount = blockCount;
    kx_.SdramIndex = 0;
    kx_.SdramStart = startBlock;
    kx_.IPaddress = ip;
    // The image keeps its size; the read appends from position 0.
    image.zeroFill();
    return begin(kind);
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

void Link::Socket1UDPRead(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(answerMutex_);
    const bool accept = startsWith(data, size, "RUDiRE") || (startsWith(data, size, "RE-Rez") && kx_.datasize == 0);
    if (!accept)
        return;
    kx_.datasize = static_cast<int32_t>(size);
    kx_.AnswerSize = static_cast<int32_t>(size);
    kx_.AnswerStream.seek(0);
    kx_.AnswerStream.write(data, static_cast<int64_t>(size));
    kx_.answerEvent.signal();
}

void Link::run(Kind kind)
{
    switch (kind) {
    case Kind::Reset:
        runReset();
        break;
    case Kind::SDRAMRead:
    case Kind::SDRAMTRead:
        runPages(kind);
        break;
    case Kind::SDRAMRead2:
        runRing();
        break;
    default:
        runSingle(kind);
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

bool Link::open(const std::string& ip)
{
    sockaddr_in dest;
    if (!toSockaddr(ip, static_cast<uint16_t>(kx_.portCom), dest))
        return false;
    // The endpoint listens on the local address that routes to the device, so
    // a simulator on another loopback address can use the same port number.
    int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    bool routed = ::connect(probe, reinterpret_cast<sockaddr*>(&dest), sizeof dest) == 0 &&
                  ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &len) == 0;
    ::close(probe);
    if (!routed)
        return false;
    local.sin_port = htons(static_cast<uint16_t>(kx_.portCom));
    sock_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sock_ < 0)
        return false;
    int big = 1 << 20;
    ::setsockopt(sock_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (::bind(sock_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close();
        return false;
    }
    destination_ = ip;
    return true;
}

bool Link::sendTo(const Bytes& frame, const std::string& ip)
{
    sockaddr_in dest;
    if (sock_ < 0 || !toSockaddr(ip, static_cast<uint16_t>(kx_.portCom), dest))
        return false;
    return ::sendto(sock_, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest) ==
           static_cast<ssize_t>(frame.size());
}

void Link::close()
{
    if (sock_ >= 0)
        ::close(sock_);
    sock_ = -1;
}

void Link::fail()
{
    kx_.answerEvent.signal();
    kx_.datasize = -1;
}

// Datagrams still queued from an earlier request (a late answer) must not end the next wait.
void Link::drain()
{
    uint8_t buf[kMaxDatagram];
    while (sock_ >= 0 && ::recv(sock_, buf, sizeof buf, 0) >= 0) {
    }
    kx_.answerEvent.reset();
}

bool Link::waitAnswer(int ms)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    uint8_t buf[kMaxDatagram];
    for (;;) {
        if (kx_.answerEvent.tryWait())
            return true;
        if (cancel_)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{sock_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int nfds = sock_ >= 0 ? 2 : 1;
        pollfd* first = sock_ >= 0 ? fds : fds + 1;
        int r = ::poll(first, static_cast<nfds_t>(nfds), static_cast<int>(left));
        if (r < 0 && errno != EINTR)
            return false;
        if (sock_ >= 0 && (fds[0].revents & POLLIN)) {
            ssize_t n;
            while ((n = ::recv(sock_, buf, sizeof buf, 0)) >= 0)
                Socket1UDPRead(buf, static_cast<size_t>(n));
        }
    }
}

void Link::runSingle(Kind kind)
{
    if (kind == Kind::Query) {
        kx_.AnswerStream.zeroFill();
        kx_.AnswerSize = 0;
    }
    kx_.datasize = 0;
    Bytes frame = (kind == Kind::Query || kind == Kind::StreamerQuery) ? buildStatusRequest(kx_.FrameAddress, apStatus)
                                                                       : kx_.Cmd;
    const std::string dest = kind == Kind::StreamerQuery ? kx_.AnalyzerIP : kx_.IPaddress;
    kx_.answerEvent.reset();
    if (!open(dest) || !sendTo(frame, dest))
        fail();
    waitAnswer(kind == Kind::Load1 ? kx_.Load1Wait : answerWaitMs);
}

void Link::runReset()
{
    Bytes frame = buildResetFrame(kx_.FrameAddress);
    kx_.datasize = 0;
    kx_.answerEvent.reset();
    bool sent = open(kx_.IPaddress) && sendTo(frame, kx_.IPaddress);
    // The device restarts; with the endpoint closed no answer is taken in.
    close();
    if (!sent)
        fail();
    waitAnswer(resetWaitMs);
}

void Link::appendAnswer(MemStream& image, size_t offset, size_t n)
{
    std::lock_guard<std::mutex> lock(answerMutex_);
    image.write(kx_.AnswerStream.data() + offset, static_cast<int64_t>(n));
}

bool Link::readPages(MemStream& image, size_t offset, size_t count)
{
    while (!cancel_ && kx_.SdramIndex >= 0 && kx_.SdramIndex < kx_.SdramCount) {
        const uint32_t page = kx_.SdramStart + static_cast<uint32_t>(kx_.SdramIndex.load());
        drain();
        kx_.datasize = 0;
        if (!sendTo(buildMemoryReadFrame(kx_.FrameAddress, page), kx_.IPaddress)) {
            fail();
            kx_.SdramIndex = TKXnet::kReadFailed;
            return false;
        }
        waitAnswer(answerWaitMs);
        // A short or foreign answer ends the read like a missing one.
        const int32_t size = kx_.datasize;
        if (size < 1 || !isPageAnswer(kx_.AnswerStream.data(), static_cast<size_t>(size))) {
            kx_.datasize = 0;
            kx_.SdramIndex = TKXnet::kReadFailed;
            return false;
        }
        ++kx_.SdramIndex;
        appendAnswer(image, offset, count);
    }
    if (cancel_)
        kx_.SdramIndex = TKXnet::kReadFailed;
    return !cancel_;
}

void Link::runPages(Kind kind)
{
    kx_.datasize = 0;
    if (!open(kx_.IPaddress)) {
        fail();
        kx_.SdramIndex = TKXnet::kReadFailed;
        return;
    }
    if (kind == Kind::SDRAMRead)
        readPages(kx_.SdramImage, kPageDataOffset, kPageSize);
    else
        readPages(kx_.SdramImage, kPageHeaderOffset, kPageSize + 16);
}

void Link::runRing()
{
    kx_.datasize = 0;
    if (!open(kx_.IPaddress)) {
        fail();
        kx_.SdramIndex = TKXnet::kReadFailed;
        return;
    }
    // The ring index page is the answer page 4: 1024 bytes from byte 22.
    auto requestIndexPage = [this]() {
        drain();
        kx_.datasize = 0;
        if (!sendTo(buildStatusRequest(kx_.FrameAddress, apRingPage), kx_.IPaddress)) {
            fail();
            return false;
        }
        waitAnswer(answerWaitMs);
        if (kx_.datasize > 0 && static_cast<size_t>(kx_.datasize) < kPageHeaderOffset + kPageSize)
            kx_.datasize = 0;
        return kx_.datasize > 0;
    };
    if (!requestIndexPage())
        return;
    appendAnswer(kx_.Sdram2Image, kPageHeaderOffset, kPageSize);
    readPages(kx_.Sdram2Image, kPageDataOffset, kPageSize);
    if (cancel_)
        return;
    if (requestIndexPage())
        appendAnswer(kx_.Sdram2Image, kPageHeaderOffset, kPageSize);
}
