#pragma once
// Frames built byte by byte as the device protocol lays them out, readers
// for answer fields, and a plain UDP peer, for the simulator's tests.

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace simtest {

using Bytes = std::vector<uint8_t>;

struct Rec {
    uint16_t reg;
    Bytes data;
    int words = -1; // word count written; -1: data size / 2
};

inline Bytes frame(std::initializer_list<Rec> records, const char* tag = "_Norvatelix-Net")
{
    Bytes f(22);
    std::memcpy(f.data(), "RUDiRE", 6);
    std::memcpy(f.data() + 6, tag, 15);
    f[21] = 0x02;
    for (const Rec& r : records) {
        const int words = r.words >= 0 ? r.words : static_cast<int>(r.data.size() / 2);
        f.push_back(static_cast<uint8_t>(r.reg >> 8));
        f.push_back(static_cast<uint8_t>(r.reg));
        f.push_back(static_cast<uint8_t>(words >> 8));
        f.push_back(static_cast<uint8_t>(words));
        f.insert(f.end(), r.data.begin(), r.data.end());
    }
    return f;
}

inline Bytes be(uint64_t v, int n)
{
    Bytes b(static_cast<size_t>(n));
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Rec answerRequest(uint8_t page) { return {0x0030, {0x00, page}}; }
inline Rec memoryRead(uint32_t page) { return {0x0620, be(page, 4)}; }
inline Rec memoryErase(uint32_t page) { return {0x0621, be(page, 4)}; }

inline uint64_t rd(const Bytes& a, size_t pos, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | a.at(pos + static_cast<size_t>(i));
    return v;
}

inline std::string text(const Bytes& a, size_t pos, size_t n) { return std::string(a.begin() + pos, a.begin() + pos + n); }

// A UDP endpoint on 127.0.0.1 that talks to the simulator.
class UdpPeer {
public:
    UdpPeer()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    ~UdpPeer() { ::close(fd_); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    void send(const Bytes& data, uint16_t port, const char* address = "127.0.0.2")
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &to.sin_addr);
        ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // The next datagram within ms, or nothing.
    std::optional<Bytes> receive(int ms)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return std::nullopt;
        Bytes buf(65536);
        const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        if (n < 0)
            return std::nullopt;
        buf.resize(static_cast<size_t>(n));
        return buf;
    }

    std::optional<Bytes> ask(const Bytes& data, uint16_t port, int ms = 1000)
    {
        send(data, port);
        return receive(ms);
    }

private:
    int fd_ = -1;
};

} // namespace simtest
