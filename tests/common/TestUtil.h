#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class QImage;

namespace testutil {

// A UDP port that is free on 127.0.0.1 and 127.0.0.2 right now.
uint16_t freeUdpPort();

// A fresh, empty folder under the system temp folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::vector<uint8_t> bytesOf(const std::string& s);
// Colours of a picture, sampled every third pixel: a blank picture has a handful.
int distinctColours(const QImage& img);

// Settings of a program folder for tests: the device at the simulator's
// loopback address and no query at start, so no test reaches a real device.
// Written only when the folder holds other settings (or none).
void writeTestSettings(const std::filesystem::path& programDir);

// Every test program refuses any exchange of the link with an address
// outside 127.0.0.0/8 and fails the running test, naming the address. Inside
// this scope such exchanges are refused all the same but only recorded: for
// a test of what the program sends to its default device address.
class OutsideSends {
public:
    OutsideSends();
    ~OutsideSends();
    OutsideSends(const OutsideSends&) = delete;
    OutsideSends& operator=(const OutsideSends&) = delete;
    // "address:port" of each refused exchange, in order.
    std::vector<std::string> refused() const;
};
// Installs the guard into the link (the test programs' main does).
void installLoopbackGuard();

// Runs the Qt event loop until pred() holds or timeoutMs passes; true when pred() held.
template <class Pred> bool waitUntil(Pred pred, int timeoutMs = 5000);
bool processEventsFor(int ms);

} // namespace testutil

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

template <class Pred> bool testutil::waitUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
