#include "TestUtil.h"

#include <QImage>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "device/Link.h"
#include "device/Routines.h"

namespace testutil {

int distinctColours(const QImage& img)
{
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y));
    return static_cast<int>(colours.size());
}

static bool udpPortFree(const char* addr, uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, addr, &sa.sin_addr);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

uint16_t freeUdpPort()
{
    // Random ports in a high range: test programs run in parallel under ctest -j.
    static std::mt19937 rng(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    for (int i = 0; i < 1000; ++i) {
        uint16_t p = static_cast<uint16_t>(20000 + rng() % 30000);
        if (udpPortFree("127.0.0.1", p) && udpPortFree("127.0.0.2", p) && udpPortFree("0.0.0.0", p))
            return p;
    }
    return 0;
}

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    std::ostringstream name;
    name << "rq6203-test-" << ::getpid() << "-" << counter++;
    path_ = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

void writeTestSettings(const std::filesystem::path& programDir)
{
    const std::string settings = "[IP Address]\r\nUse RE-Rez=0\r\nUser Defined IP=127.0.0.2\r\n"
                                 "Analyzer IP=127.0.0.2\r\n\r\n[IP Address List]\r\nNumber of Items=2\r\n"
                                 "IP Address 1=10.123.13.101\r\nIP Address 2=192.168.1.101\r\n\r\n"
                                 "[Settings]\r\nAuto Query=0\r\n\r\n[PCR Analyzer]\r\nLast PCR PID=-1\r\n";
    const std::filesystem::path file = programDir / "Settings" / "RQ6203a.ini";
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && readFile(file.string()) == settings)
        return;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Test programs running side by side share the folder: the file is replaced whole.
    const std::filesystem::path part = file.string() + "." + std::to_string(::getpid());
    writeFile(part.string(), settings);
    std::filesystem::rename(part, file, ec);
}

bool processEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

namespace {

std::mutex outsideMutex;
int outsideScopes = 0;
std::vector<std::string> outsideRefused;

bool loopbackOnly(uint32_t address, uint16_t port)
{
    if (address >> 24 == 127)
        return true;
    const std::string where = DottedText(address) + ":" + std::to_string(port);
    std::lock_guard<std::mutex> lock(outsideMutex);
    if (outsideScopes > 0)
        outsideRefused.push_back(where);
    else
        ADD_FAILURE() << "the test sent to " << where << ", outside the loopback";
    return false;
}

} // namespace

OutsideSends::OutsideSends()
{
    std::lock_guard<std::mutex> lock(outsideMutex);
    if (outsideScopes++ == 0)
        outsideRefused.clear();
}

OutsideSends::~OutsideSends()
{
    std::lock_guard<std::mutex> lock(outsideMutex);
    --outsideScopes;
}

std::vector<std::string> OutsideSends::refused() const
{
    std::lock_guard<std::mutex> lock(outsideMutex);
    return outsideRefused;
}

void installLoopbackGuard() { Link::setSendGuard(loopbackOnly); }

} // namespace testutil
