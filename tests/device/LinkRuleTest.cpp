#include <QElapsedTimer>
#include <QLabel>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TestUtil.h"
#include "device/FormRd.h"
#include "device/Link.h"

namespace {

std::vector<uint8_t> datagram(const char* magic, size_t size, uint8_t fill)
{
    std::vector<uint8_t> d(size, fill);
    std::copy(magic, magic + 6, d.begin());
    return d;
}

} // namespace

TEST(LinkReceiveRule, AcceptsDeviceAnswersOnly)
{
    TKXnet k;
    CreateKXnetBuffers(k);
    Link link(k);
    k.AnswerStream.zeroFill();

    auto rez = datagram("RE-Rez", 40, 0x11);
    link.Socket1UDPRead(rez.data(), rez.size()); // taken while nothing is stored
    EXPECT_EQ(k.datasize, 40);
    EXPECT_EQ(k.AnswerStream.byteAt(39), 0x11);

    auto rudi = datagram("RUDiRE", 30, 0x22);
    link.Socket1UDPRead(rudi.data(), rudi.size()); // replaces the stored answer
    EXPECT_EQ(k.datasize, 30);
    EXPECT_EQ(k.AnswerStream.byteAt(29), 0x22);
    EXPECT_EQ(k.AnswerStream.byteAt(30), 0x11); // bytes past the datagram keep older content
    EXPECT_EQ(k.AnswerSize, 30);

    auto rez2 = datagram("RE-Rez", 50, 0x33);
    link.Socket1UDPRead(rez2.data(), rez2.size()); // ignored once an answer is stored
    EXPECT_EQ(k.datasize, 30);
    EXPECT_EQ(k.AnswerStream.byteAt(29), 0x22);

    for (auto bad : {datagram("XUDiRE", 30, 0), datagram("rudire", 30, 0), std::vector<uint8_t>{'R', 'U', 'D'}}) {
        link.Socket1UDPRead(bad.data(), bad.size());
        EXPECT_EQ(k.datasize, 30);
    }
    EXPECT_TRUE(k.answerEvent.tryWait()); // accepted answers signalled the event
}

TEST(Link, PortTakenByAnotherProgramFailsTheExchange)
{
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
    int done = 0;
    QObject::connect(&rd.link, &Link::exchangeDone, [&] { ++done; });
    ASSERT_TRUE(rd.link.StartQuery("127.0.0.2"));
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 3000));
    EXPECT_EQ(rd.KXnet.datasize, -1);
    ::close(other);
}

TEST(Link, OneExchangeAtATime)
{
    TFormRd rd;
    rd.FormCreate();
    rd.KXnet.portCom = testutil::freeUdpPort(); // nobody answers there
    rd.link.answerWaitMs = 300;
    int done = 0;
    QObject::connect(&rd.link, &Link::exchangeDone, [&] { ++done; });
    ASSERT_TRUE(rd.startExchange(10, 50, [&] { return rd.link.StartQuery("127.0.0.2"); }));
    EXPECT_TRUE(rd.busy());
    rd.setStatus("");
    EXPECT_FALSE(rd.startExchange(11, 50, [&] { return rd.link.StartQuery("127.0.0.2"); }));
    EXPECT_EQ(rd.ComLab->text(), TFormRd::kBusyText);
    EXPECT_EQ(rd.KXnet.WaitCode, 10); // the open exchange keeps its wait code
    EXPECT_FALSE(rd.link.StartSDRAMRead(0, 4, "127.0.0.2"));
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 3000));
    EXPECT_EQ(rd.KXnet.datasize, 0); // no answer within the wait
    EXPECT_TRUE(rd.busy()); // the answer timer still has to hand the answer over
}

TEST(Link, ClosingCancelsAnOpenExchange)
{
    auto rd = std::make_unique<TFormRd>();
    rd->FormCreate();
    rd->KXnet.portCom = testutil::freeUdpPort();
    rd->link.resetWaitMs = 60000;
    ASSERT_TRUE(rd->link.StartReset("127.0.0.2"));
    QElapsedTimer t;
    t.start();
    rd.reset(); // must not wait for the minute of the reset
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(Link, BadAddressFailsTheExchange)
{
    TFormRd rd;
    rd.FormCreate();
    int done = 0;
    QObject::connect(&rd.link, &Link::exchangeDone, [&] { ++done; });
    ASSERT_TRUE(rd.link.StartQuery("not an address"));
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 3000));
    EXPECT_EQ(rd.KXnet.datasize, -1);
}
