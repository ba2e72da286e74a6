// The simulator under large .ts inputs: the time of each answer while the
// program reads an input's whole PSI capture with 128 capture words, and the
// memory the simulator takes for the file.
//
//   sim_large_inputs sections MB FILE   long sections of many tables and services
//   sim_large_inputs tiny MB FILE       packets packed with 5-byte sections
//
// The file is generated first when it is missing or of another size; keep it
// out of the repository (/tmp).

#include "sim/Device.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsSections.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sim;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return 0;
}

void appendPackets(std::vector<uint8_t>& out, const std::vector<TsPacket>& packets)
{
    for (const auto& p : packets)
        out.insert(out.end(), p.begin(), p.end());
}

// One cycle of the long-section stream: a PAT of 100 programs, their PMTs,
// and EIT sections of 100 services in 17 tables on PID 0x12.
std::vector<uint8_t> sectionsCycle()
{
    std::vector<uint8_t> cycle;
    std::vector<PatEntry> programs;
    for (uint16_t n = 1; n <= 100; ++n)
        programs.push_back({n, static_cast<uint16_t>(0x100 + n)});
    appendPackets(cycle, packetizeSections(0, {buildPat(1, 0, programs)}));
    for (const auto& p : programs)
        appendPackets(cycle, packetizeSections(p.pid, {buildPmt(p.programNumber, 0, 0x1FFF, {}, {{2, 0x200, {}}})}));
    std::vector<Bytes> eit;
    for (uint16_t service = 1; service <= 100; ++service)
        for (uint8_t table : {0x4E, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C,
                              0x5D, 0x5E, 0x5F}) {
            Bytes body(3000, static_cast<uint8_t>(service));
            eit.push_back(longSection({table, service, 0}, body, true));
        }
    appendPackets(cycle, packetizeSections(0x12, eit));
    return cycle;
}

// One cycle of tiny sections: every packet of PIDs 0, 1 and 0x10..0x14
// carries 36 sections of 5 bytes (table id, length 2, extension).
std::vector<uint8_t> tinyCycle()
{
    std::vector<uint8_t> cycle;
    const uint16_t pids[] = {0x00, 0x01, 0x10, 0x11, 0x12, 0x14};
    for (int k = 0; k < 600; ++k) {
        TsPacket p;
        p.fill(0xFF);
        writePacketHeader(p.data(), pids[k % 6], true, static_cast<uint8_t>(k / 6));
        p[4] = 0;
        for (int s = 0; s < 36; ++s) {
            uint8_t* at = &p[5 + 5 * s];
            at[0] = static_cast<uint8_t>(0x40 + (k + s) % 0x30);
            at[1] = 0x00;
            at[2] = 0x02;
            at[3] = static_cast<uint8_t>(s);
            at[4] = static_cast<uint8_t>(k);
        }
        cycle.insert(cycle.end(), p.begin(), p.end());
    }
    return cycle;
}

bool generate(const std::string& kind, uint64_t bytes, const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == bytes && !ec)
        return true;
    const std::vector<uint8_t> cycle = kind == "tiny" ? tinyCycle() : sectionsCycle();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint64_t left = bytes; left > 0 && out;) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(left, cycle.size()));
        out.write(reinterpret_cast<const char*>(cycle.data()), static_cast<std::streamsize>(n));
        left -= n;
    }
    return static_cast<bool>(out);
}

std::vector<uint8_t> frame(uint16_t reg, const std::vector<uint8_t>& data, uint16_t words)
{
    std::vector<uint8_t> f(22);
    std::memcpy(f.data(), "RUDiRE_Norvatelix-Net", 21);
    f[21] = 0x02;
    for (unsigned v : {unsigned(reg >> 8), unsigned(reg & 0xFF), unsigned(words >> 8), unsigned(words & 0xFF)})
        f.push_back(static_cast<uint8_t>(v));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// 128 words with id filters: services 1..64 on PID 0x12 and tables 0x4E..0x5F,
// then PID 0x10..0x14 tables and services, so every slot has to look at sections.
std::vector<uint8_t> psiConfigRecord()
{
    std::vector<uint8_t> d{0x80, 0x00};
    for (uint32_t k = 0; k < kPsiSlots; ++k) {
        uint32_t word;
        if (k < 64)
            word = 0x60000000u | 0x12u << 16 | (k + 1);
        else if (k < 96)
            word = 0xE0000000u | 0x12u << 16 | (0x4E + k % 18);
        else
            word = 0xE0000000u | (0x10u + k % 5) << 16 | (0x40 + k % 0x30);
        for (int i = 3; i >= 0; --i)
            d.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::string(argv[1]) != "sections" && std::string(argv[1]) != "tiny")) {
        std::fprintf(stderr, "usage: %s sections|tiny MB FILE\n", argv[0]);
        return 2;
    }
    const uint64_t fileBytes = std::stoull(argv[2]) << 20;
    const std::string path = argv[3];
    if (!generate(argv[1], fileBytes, path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const long baseKb = statusKb("VmRSS:");

    auto t0 = Clock::now();
    std::string error;
    auto model = makeTsStreamModel({{1, path}}, {}, &error);
    if (!model) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double loadMs = msSince(t0);
    const long loadPeakKb = statusKb("VmHWM:");

    const int64_t second = kTicksPerSecond;
    int64_t now = 1000 * second;
    Device device(DeviceConfig{}, now, 631169280000000000ULL);
    t0 = Clock::now();
    device.setStreamModel(std::move(model));
    const double defaultsMs = msSince(t0);

    // Reads of the whole capture as the program's page loop does them, first
    // with the default words, then with 128 uploaded words.
    double slowest = 0, total = 0;
    int answers = 0;
    auto readCapture = [&] {
        now += 2 * second; // the last read's capture has gone stale
        for (uint32_t page = 0x4000; page < 0x4000 + 1024; ++page) {
            const auto f = frame(0x0620, {uint8_t(page >> 24), uint8_t(page >> 16), uint8_t(page >> 8), uint8_t(page)}, 2);
            auto t = Clock::now();
            auto a = device.handle(f.data(), f.size(), now);
            const double ms = msSince(t);
            slowest = std::max(slowest, ms);
            total += ms;
            ++answers;
            now += second / 100;
            if (!a)
                std::fprintf(stderr, "page %x not answered\n", page);
        }
    };
    readCapture();
    const auto config = frame(0x0630, psiConfigRecord(), 0x0101);
    t0 = Clock::now();
    device.handle(config.data(), config.size(), now);
    const double uploadMs = msSince(t0);
    readCapture();
    readCapture();

    const long peakKb = statusKb("VmHWM:");
    std::printf("%s input of %llu MB: file load %.0f ms, default words %.0f ms, word upload %.1f ms\n", argv[1],
                static_cast<unsigned long long>(fileBytes >> 20), loadMs, defaultsMs, uploadMs);
    std::printf("  %d page answers: slowest %.1f ms, mean %.3f ms\n", answers, slowest, total / answers);
    auto mb = [](long kb) { return kb / 1024.0; };
    std::printf("  memory: file input loaded %.0f MB (%.2f times the file), peak of the whole device %.0f MB "
                "(the other 63 inputs carry the built-in stream)\n",
                mb(loadPeakKb - baseKb), (loadPeakKb - baseKb) * 1024.0 / static_cast<double>(fileBytes),
                mb(peakKb - baseKb));
    return 0;
}
