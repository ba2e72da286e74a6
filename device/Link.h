#pragma once
// The UDP link to the device. Every conversation is one exchange: a start
// procedure on the main thread starts one sender thread, which opens its own
// endpoint on local port portCom, sends one datagram (or, for memory reads,
// one request per page), waits for the answers, closes the endpoint and hands
// the exchange back to the main thread (exchangeDone). One exchange at a
// time: a start while one is open is refused.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "device/KXmainR.h"

class QThread;

class Link : public QObject {
    Q_OBJECT
public:
    enum class Kind { Query, StreamerQuery, Reset, SendTo, Load1, SDRAMRead, SDRAMTRead, SDRAMRead2 };

    explicit Link(TKXnet& kx, QObject* parent = nullptr);
    ~Link() override;

    // Each returns false, and starts nothing, while an exchange is open.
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
    // its size in datasize, and the answer event is signalled.
    void Socket1UDPRead(const uint8_t* data, size_t size);

    // Cancels an open exchange and waits for its thread (closing the program).
    void shutdown();

    // Waits of the exchanges in milliseconds (the device's timing; tests shorten them).
    int answerWaitMs = 1000;
    int resetWaitMs = 5000;

signals:
    // Emitted on the main thread when an exchange has ended.
    void exchangeDone();

private:
    bool begin(Kind kind);
    bool startWithAddress(Kind kind, const std::string& ip);
    bool startPageRead(Kind kind, MemStream& image, uint32_t startBlock, int32_t blockCount, const std::string& ip);
    void run(Kind kind);
    void runSingle(Kind kind);
    void runReset();
    void runPages(Kind kind);
    void runRing();
    bool readPages(MemStream& image, size_t offset, size_t count);
    bool open(const std::string& ip);
    bool sendTo(const Bytes& frame, const std::string& ip);
    void close();
    bool waitAnswer(int ms);
    void drain();
    void fail();
    // Copies n bytes of the stored answer from offset into image.
    void appendAnswer(MemStream& image, size_t offset, size_t n);
    void finish();
    QThread*& slotOf(Kind kind);

    TKXnet& kx_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> cancel_{false};
    std::mutex answerMutex_;
    std::unique_ptr<QThread> thread_;
    int sock_ = -1;
    int wakeFd_ = -1;
    std::string destination_;
};
