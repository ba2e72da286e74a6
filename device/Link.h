#pragma once
// The UDP link to the device. Every conversation is one exchange: a start
// procedure on the main thread starts one sender thread, which opens its own
// endpoint on local port portCom, sends one datagram (or, for memory reads,
// one request per page), waits for the answers, closes the endpoint and hands
// the exchange back to the main thread (exchangeDone). One exchange at a
// time: a start while one is open is refused. A local port that another
// program holds is waited for up to the exchange's wait, then named
// (portInUse) and the exchange fails.

#include <QObject>
#include <netinet/in.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "device/Frames.h"
#include "device/KXmainR.h"

class QThread;

class Link : public QObject {
    Q_OBJECT
public:
    enum class Kind { Query, StreamerQuery, Reset, SendTo, Load1, SDRAMRead, SDRAMTRead, SDRAMRead2 };

    explicit Link(TKXnet& kx, QObject* parent = nullptr);
    ~Link() override;

    // Each returns false, and starts nothing, while an exchange is open. The
    // exchange keeps the address, port, frame and wait it started with to its
    // end, whatever the record says meanwhile.
    bool StartQuery(const std::string& ip);
    bool StartStreamerQuery();
    bool StartReset(const std::string& ip);
    bool StartSendTo(const std::string& ip);
    bool StartLoad1(const std::string& ip);
    bool StartSDRAMRead(uint32_t startBlock, int32_t blockCount, const std::string& ip);
    bool StartSDRAMTRead(uint32_t startBlock, int32_t blockCount, const std::string& ip);
    bool StartSDRAMRead2(uint32_t startBlock, int32_t blockCount, const std::string& ip);

    // Open from the start procedure until the main thread has taken the exchange back.
    bool busy() const { return busy_.load(); }

    // Receive rule of the endpoint: a datagram that begins with "RUDiRE" (or
    // "RE-Rez" while no answer is stored) is stored whole in the answer buffer,
    // its size in datasize, and the answer event is signalled. True when taken.
    bool Socket1UDPRead(const uint8_t* data, size_t size);

    // Cancels an open exchange and waits for its thread (closing the program).
    void shutdown();

    // The local port that the last exchange could not have because another
    // program held it for the whole wait; 0 when it had its port.
    int portInUse() const { return portInUse_.load(); }

    // Test programs set a guard: every exchange asks it, on the main thread
    // when the exchange starts, whether it may reach the device's address
    // (IPv4, host byte order); a refused exchange opens no endpoint, sends
    // nothing and fails as an unreachable network does.
    using SendGuard = bool (*)(uint32_t address, uint16_t port);
    static void setSendGuard(SendGuard guard);

    // Waits of the exchanges in milliseconds (the device's timing).
    int answerWaitMs = 1000;
    int resetWaitMs = 5000;

signals:
    // Emitted on the main thread when an exchange has ended.
    void exchangeDone();

private:
    // What the sender thread works from: copied from the record when the exchange starts.
    struct Exchange {
        Kind kind = Kind::Query;
        std::string address;
        uint16_t port = 0;
        Bytes frame;              // the datagram of a single exchange
        AnswerTag asked;          // what its answer names
        std::string frameAddress; // tag of the requests a page read builds
        int waitMs = 0;
        uint32_t firstPage = 0;
        int32_t pageCount = 0;
        bool refused = false; // by the send guard
    };

    Exchange exchangeOf(Kind kind, const std::string& address) const;
    bool begin(Exchange ex);
    bool startSingle(Kind kind, const std::string& ip);
    bool startPageRead(Kind kind, MemStream& image, uint32_t startBlock, int32_t blockCount, const std::string& ip);
    void freeThread();
    std::array<QThread**, 8> threadSlots();
    void run();
    void runSingle();
    void runReset();
    void runPages();
    void runRing();
    bool readPages(MemStream& image, size_t offset, size_t count);
    bool readIndexPage();
    bool request(const Bytes& frame, const AnswerTag& asked);
    bool open();
    bool bindPort(const sockaddr_in& local);
    bool send(const Bytes& frame);
    void close();
    bool waitAnswer(int ms, const AnswerTag& asked);
    void receive(const AnswerTag& asked);
    void receiveOne(const AnswerTag& asked);
    bool take(const uint8_t* data, ssize_t n, const AnswerTag& asked);
    void wakeReceive();
    void drain();
    void fail();
    void failRead();
    // Copies n bytes of the stored answer from offset into image.
    void appendAnswer(MemStream& image, size_t offset, size_t n);
    void finish();

    TKXnet& kx_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<int> portInUse_{0};
    // How often a port held by another program is tried again.
    static constexpr int kPortRetryMs = 10;
    // How far inside the wait the receive limit ends besides its eighth: two clock ticks at 100 Hz.
    static constexpr int kReceiveLimitMarginMs = 20;
    std::mutex answerMutex_;
    std::unique_ptr<QThread> thread_;
    Exchange ex_;
    std::mutex sockMutex_; // sock_ is opened and closed under it, for the wake-up of closing
    int sock_ = -1;
    int receiveLimitMs_ = 0; // of the endpoint's first receive after a request; 0: none
    sockaddr_in dest_{}; // the device, set by open()
    int wakeFd_ = -1;
};
