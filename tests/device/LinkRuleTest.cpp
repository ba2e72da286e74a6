#include <QElapsedTimer>
#include <QLabel>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "TestUtil.h"
#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/Link.h"

namespace {

// Builds a datagram of size bytes, all set to fill, with the first six characters of magic copied
// over its start; size must be at least 6 and magic must hold six characters, because the copy
// takes exactly six.
std::vector<uint8_t> datagram(const char* magic, size_t size, uint8_t fill)
{
    std::vector<uint8_t> d(size, fill);
    std::copy(magic, magic + 6, d.begin());
    return d;
}

} // namespace

TEST(LinkReceiveRule, AcceptsDeviceAnswersOnly)
{
    // The buffers must exist before Link is built on k, and the answer stream is zeroed so the
    // later byte checks see only what the datagrams wrote.
    TKXnet k;
    CreateKXnetBuffers(k);
    Link link(k);
    k.AnswerStream.zeroFill();

    // An RE-Rez datagram counts as an answer only while no answer is stored: here it sets datasize
    // to its 40 bytes.
    auto rez = datagram("RE-Rez", 40, 0x11);
    link.Socket1UDPRead(rez.data(), rez.size()); // taken while nothing is stored
    EXPECT_EQ(k.datasize, 40);
    EXPECT_EQ(k.AnswerStream.byteAt(39), 0x11);

    auto rudi = datagram("RUDiRE", 30, 0x22);
    link.Socket1UDPRead(rudi.data(), rudi.size()); // replaces the stored answer
    EXPECT_EQ(k.datasize, 30);
    EXPECT_EQ(k.AnswerStream.byteAt(29), 0x22);
    // Byte 30 still holds 0x11 from the 40-byte RE-Rez datagram, so a shorter answer overwrites
    // only its own length and AnswerSize (30) marks where it ends.
    EXPECT_EQ(k.AnswerStream.byteAt(30), 0x11); // bytes past the datagram keep older content
    EXPECT_EQ(k.AnswerSize, 30);

    auto rez2 = datagram("RE-Rez", 50, 0x33);
    link.Socket1UDPRead(rez2.data(), rez2.size()); // ignored once an answer is stored
    EXPECT_EQ(k.datasize, 30);
    EXPECT_EQ(k.AnswerStream.byteAt(29), 0x22);

    // A wrong first letter, a lower-case magic and a 3-byte datagram too short to hold the magic
    // are all dropped; datasize stays at the 30 of the stored answer.
    for (auto bad : {datagram("XUDiRE", 30, 0), datagram("rudire", 30, 0), std::vector<uint8_t>{'R', 'U', 'D'}}) {
        link.Socket1UDPRead(bad.data(), bad.size());
        EXPECT_EQ(k.datasize, 30);
    }
    EXPECT_TRUE(k.answerEvent.tryWait()); // accepted answers signalled the event
}

TEST(Link, PortTakenByAnotherProgramFailsTheExchange)
{
    // freeUdpPort returns 0 when it finds no port, so the test stops there rather than bind port
    // 0.
    const uint16_t port = testutil::freeUdpPort();
    ASSERT_NE(port, 0);
    // Another program holds the port on every address.
    int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);

    TFormRd rd;
    rd.FormCreate();
    rd.KXnet.portCom = port;
    rd.link.answerWaitMs = 100; // the port is held throughout: the outcome does not depend on the wait
    int done = 0;
    QObject::connect(&rd.link, &Link::exchangeDone, [&] { ++done; });
    ASSERT_TRUE(rd.link.StartQuery("127.0.0.2"));
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 3000));
    // A port that cannot be taken fails the exchange with datasize -1, not the 0 of a wait with no
    // answer.
    EXPECT_EQ(rd.KXnet.datasize, -1);
    ::close(other);
}

TEST(Link, OneExchangeAtATime)
{
    TFormRd rd;
    rd.FormCreate();
    // Nothing is bound to this free port, so the exchange can only end when its 300 ms wait runs
    // out.
    rd.KXnet.portCom = testutil::freeUdpPort(); // nobody answers there
    rd.link.answerWaitMs = 300;
    int done = 0;
    QObject::connect(&rd.link, &Link::exchangeDone, [&] { ++done; });
    // The first exchange opens with wait code 10 and leaves the form busy.
    ASSERT_TRUE(rd.startExchange(10, 50, [&] { return rd.link.StartQuery("127.0.0.2"); }));
    EXPECT_TRUE(rd.busy());
    // The status text is cleared so the check below can only see the busy text that the refused
    // request writes.
    rd.setStatus("");
    EXPECT_TRUE(rd.startExchange(11, 50, [&] { return rd.link.StartQuery("127.0.0.2"); })); // waits
    // With one exchange open and one already waiting, a third is refused and the status label
    // shows TFormRd::kBusyText.
    EXPECT_FALSE(rd.startExchange(12, 50, [&] { return rd.link.StartQuery("127.0.0.2"); }));
    EXPECT_EQ(rd.ComLab->text(), TFormRd::kBusyText);
    EXPECT_EQ(rd.KXnet.WaitCode, 10); // the open exchange keeps its wait code
    // Starting a memory read directly on the link is also refused while the exchange is open.
    EXPECT_FALSE(rd.link.StartSDRAMRead(0, 4, "127.0.0.2"));
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 3000));
    EXPECT_EQ(rd.KXnet.datasize, 0); // no answer within the wait
    EXPECT_TRUE(rd.busy()); // the answer timer still has to hand the answer over
}

TEST(Link, ClosingCancelsAnOpenExchange)
{
    // The form is held through a unique_ptr so the test can time its destruction with reset().
    auto rd = std::make_unique<TFormRd>();
    rd->FormCreate();
    rd->KXnet.portCom = testutil::freeUdpPort();
    // A one-minute reset wait lets the timing check below tell a cancelled exchange from one left
    // to run out.
    rd->link.resetWaitMs = 60000;
    ASSERT_TRUE(rd->link.StartReset("127.0.0.2"));
    QElapsedTimer t;
    t.start();
    rd.reset(); // must not wait for the minute of the reset
    EXPECT_LT(t.elapsed(), 5000);
}

// The test programs' guard sits in front of every exchange: one it refuses
// opens no endpoint and sends nothing, and fails as an unreachable network.
TEST(Link, AnExchangeTheSendGuardRefusesSendsNothing)
{
    const uint16_t port = testutil::freeUdpPort();
    // A non-blocking socket stands for the device, so the recv below returns at once instead of
    // hanging when nothing was sent.
    int device = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(::bind(device, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    // The guard lambda captures nothing, so the calls it records are kept in a static vector,
    // cleared first so an earlier run leaves nothing in it.
    static std::vector<std::pair<uint32_t, uint16_t>> asked;
    asked.clear();
    // The guard is called with the address as a host-order number and the destination port;
    // returning false refuses the send.
    Link::setSendGuard([](uint32_t address, uint16_t to) {
        asked.push_back({address, to});
        return false;
    });
    TFormRd rd;
    rd.FormCreate();
    rd.KXnet.portCom = port;
    int done = 0;
    QObject::connect(&rd.link, &Link::exchangeDone, [&] { ++done; });
    // The leading blank in the address is accepted: the guard below sees 127.0.0.2.
    const bool started = rd.link.StartQuery(" 127.0.0.2");
    const bool ended = testutil::waitUntil([&] { return done == 1; }, 3000);
    // The default loopback guard is put back before any ASSERT can return early, so a failure here
    // cannot leave the refusing guard in force for later tests.
    testutil::installLoopbackGuard();
    ASSERT_TRUE(started && ended);
    EXPECT_EQ(rd.KXnet.datasize, -1);
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint16_t>>{{0x7F000002, port}}));
    uint8_t buf[64];
    // recv on the non-blocking socket fails because no datagram reached the device.
    EXPECT_LT(::recv(device, buf, sizeof buf, 0), 0);
    ::close(device);
}

TEST(Link, BadAddressFailsTheExchange)
{
    TFormRd rd;
    rd.FormCreate();
    int done = 0;
    QObject::connect(&rd.link, &Link::exchangeDone, [&] { ++done; });
    // StartQuery still reports a started exchange for an unparseable address; the failure arrives
    // later through exchangeDone with datasize -1.
    ASSERT_TRUE(rd.link.StartQuery("not an address"));
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 3000));
    EXPECT_EQ(rd.KXnet.datasize, -1);
}

namespace {

// Builds an answer of size zero bytes headed by the RUDiRE magic; byte 21 is set to 0x02 only when
// the answer reaches it, and bytes 22..25 only when all four fit (size 26 or more), so shorter
// answers carry none of them.
Bytes answerWithHead(size_t size, uint8_t b22, uint8_t b23, uint8_t b24 = 0x02, uint8_t b25 = 0x00)
{
    Bytes a(size, 0);
    std::copy_n("RUDiRE", 6, a.begin());
    if (size > 21)
        a[21] = 0x02;
    if (size > 25) {
        a[22] = b22;
        a[23] = b23;
        a[24] = b24;
        a[25] = b25;
    }
    return a;
}

// A memory page answer carrying its page number at bytes 22..25 and a fill byte in its data.
Bytes pageAnswer(uint32_t page, uint8_t fill = 0)
{
    // The page number goes big-endian into bytes 22..25: page 0x14000 gives 00 01 40 00.
    Bytes a = answerWithHead(kPageAnswerSize, static_cast<uint8_t>(page >> 24), static_cast<uint8_t>(page >> 16),
                             static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page));
    std::fill(a.begin() + kPageDataOffset, a.end(), fill);
    return a;
}

// Takes the vector by value and shortens the copy to n bytes, leaving the caller's vector as it
// was.
Bytes cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

} // namespace

TEST(AnswerChecks, WhatAnAnswerNamesAndWhatAFrameAsksFor)
{
    using K = AnswerTag::Kind;
    struct Case {
        const char* name;
        Bytes answer;
        AnswerTag named;
        bool ringIndex;
    } answers[] = {
        {"status answer", answerWithHead(1072, 0x0F, 0x00), {K::Page, 0}, false},
        {"status answer cut to 30 bytes", answerWithHead(30, 0x0F, 0x00), {K::Page, 0}, false},
        {"ring index page", answerWithHead(1046, 0x0F, 0x04), {K::Page, 4}, true},
        {"ring index page one byte short", answerWithHead(1045, 0x0F, 0x04), {K::Page, 4}, false},
        {"memory page answer", pageAnswer(0x14000), {K::Memory, 0x14000}, false},
        {"memory page answer cut to 30 bytes", cut(pageAnswer(0x16001), 30), {K::Memory, 0x16001}, false},
        {"too short to name anything", answerWithHead(23, 0, 0), {}, false},
    };
    for (const Case& c : answers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answerTagOf(c.answer.data(), c.answer.size()), c.named);
        EXPECT_EQ(isRingIndexAnswer(c.answer.data(), c.answer.size()), c.ringIndex);
    }
    struct Asked {
        const char* name;
        Bytes frame;
        AnswerTag asked;
    } frames[] = {
        {"status request", buildStatusRequest(kFrameAddress), {K::Page, 0}},
        {"ring index request", buildStatusRequest(kFrameAddress, apRingPage), {K::Page, 4}},
        {"memory read", buildMemoryReadFrame(kFrameAddress, 0x14000), {K::Memory, 0x14000}},
        {"configuration read-back", FrameBuilder(kFrameAddress).psiConfigRead(64).answerRequest(0).bytes(),
         {K::Page, 0}},
        {"counter reset riding on a page request",
         FrameBuilder(kFrameAddress).answerRequest(apIpDiag2).counterReset(0x000C).bytes(), {K::Page, 0x12}},
        {"information table request", buildDitRequest(kFrameAddress), {}},
        {"reset", buildResetFrame(kFrameAddress), {}},
        {"cut inside a record", cut(buildStatusRequest(kFrameAddress), 27), {}},
    };
    for (const Asked& f : frames) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(requestedAnswerOf(f.frame), f.asked);
    }
}

TEST(Link, ThreadSlotsHoldOnlyTheThreadThatExists)
{
    TFormRd rd;
    rd.FormCreate();
    // Every exchange fails at once on the address, so each ends without a device.
    rd.KXnet.AnalyzerIP = "no address";
    TKXnet& k = rd.KXnet;
    // The slots are listed in the same order as the start calls below, so index kind names the
    // thread that start should leave in its slot.
    QThread* TKXnet::*const threadSlots[] = {&TKXnet::ThQuery,     &TKXnet::ThSQuery,    &TKXnet::ThReset,
                                             &TKXnet::ThSendTo,    &TKXnet::ThLoad1,     &TKXnet::ThSDRAMread,
                                             &TKXnet::ThSDRAMTread, &TKXnet::ThSDRAMread2};
    const std::function<bool()> starts[] = {
        [&] { return rd.link.StartQuery("no address"); },
        [&] { return rd.link.StartStreamerQuery(); },
        [&] { return rd.link.StartReset("no address"); },
        [&] { return rd.link.StartSendTo("no address"); },
        [&] { return rd.link.StartLoad1("no address"); },
        [&] { return rd.link.StartSDRAMRead(0, 1, "no address"); },
        [&] { return rd.link.StartSDRAMTRead(0, 1, "no address"); },
        [&] { return rd.link.StartSDRAMRead2(0, 1, "no address"); },
    };
    // Two rounds make each kind start while the thread of another kind from the previous exchange
    // is still held.
    for (size_t round = 0; round < 2; ++round) {
        for (size_t kind = 0; kind < std::size(starts); ++kind) {
            SCOPED_TRACE(kind);
            ASSERT_TRUE(starts[kind]());
            ASSERT_TRUE(testutil::waitUntil([&] { return !rd.link.busy(); }, 5000));
            EXPECT_EQ(k.datasize, -1);
            // After each exchange only the slot of the kind just started holds a thread; the one
            // left by the previous kind has been cleared.
            for (size_t other = 0; other < std::size(threadSlots); ++other)
                EXPECT_EQ(k.*threadSlots[other] != nullptr, other == kind) << other;
        }
    }
    // shutdown clears every slot.
    rd.link.shutdown();
    for (auto slot : threadSlots)
        EXPECT_EQ(k.*slot, nullptr);
}

namespace {

// A device on 127.0.0.2 that answers each memory read with the datagrams
// answersFor gives for the page asked.
class ScriptedDevice {
public:
    explicit ScriptedDevice(std::function<std::vector<Bytes>(uint32_t page)> answersFor)
        : answersFor_(std::move(answersFor))
    {
        port_ = testutil::freeUdpPort();
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port_);
        ::inet_pton(AF_INET, "127.0.0.2", &sa.sin_addr);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedDevice()
    {
        // stop_ is set before the join so serve leaves its loop within one 20 ms poll, and the
        // socket is closed only after the join so serve never polls a closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    bool bound() const { return bound_; }
    uint16_t port() const { return port_; }

private:
    // Waits up to 20 ms at a time so it keeps checking stop_; only datagrams of exactly 30 bytes
    // with 0x06 at byte 22 and 0x20 at byte 23 are answered, others are dropped.
    void serve()
    {
        uint8_t buf[2048];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n != 30 || buf[22] != 0x06 || buf[23] != 0x20)
                continue;
            // The page asked for is read big-endian from bytes 26..29 of the request.
            const uint32_t page = static_cast<uint32_t>(buf[26]) << 24 | buf[27] << 16 | buf[28] << 8 | buf[29];
            // Every answer answersFor gives is sent back, in order, to the address and port the
            // request came from.
            for (const Bytes& a : answersFor_(page))
                ::sendto(fd_, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    std::function<std::vector<Bytes>(uint32_t)> answersFor_;
    uint16_t port_ = 0;
    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

TEST(Link, PageAnswersMustCarryThePageAsked)
{
    struct Case {
        const char* name;
        std::function<std::vector<Bytes>(uint32_t)> answersFor;
        // kReadFailed when the read stopped on a wrong answer.
        int32_t index;    // SdramIndex at the end
        // Each page accepted appends its 1024 data bytes.
        int64_t position; // bytes appended to the image
    } cases[] = {
        {"each page answered for the page asked", [](uint32_t p) { return std::vector<Bytes>{pageAnswer(p, 0x11)}; },
         3, 3 * 1024},
        {"an answer for an earlier page first",
         [](uint32_t p) { return std::vector<Bytes>{pageAnswer(p - 1, 0xEE), pageAnswer(p, 0x11)}; }, 3, 3 * 1024},
        {"the second page answered for another page",
         [](uint32_t p) { return std::vector<Bytes>{pageAnswer(p == 0x4001 ? 0x4000 : p, 0x11)}; },
         TKXnet::kReadFailed, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice device(c.answersFor);
        ASSERT_TRUE(device.bound());
        TFormRd rd;
        rd.FormCreate();
        rd.KXnet.portCom = device.port();
        // Reads three pages starting at page 0x4000.
        ASSERT_TRUE(rd.link.StartSDRAMRead(0x4000, 3, "127.0.0.2"));
        ASSERT_TRUE(testutil::waitUntil([&] { return !rd.link.busy(); }, 20000));
        EXPECT_EQ(rd.KXnet.SdramIndex, c.index);
        EXPECT_EQ(rd.KXnet.SdramImage.position(), c.position);
        // Only the data of the pages asked for: never a byte of another page's answer.
        for (int64_t i = 0; i < c.position; ++i)
            ASSERT_EQ(rd.KXnet.SdramImage.byteAt(i), 0x11) << i;
        // A read stopped on a wrong page leaves datasize at 0.
        if (c.index < 0) {
            EXPECT_EQ(rd.KXnet.datasize, 0);
        }
    }
}
