// The built-in stream of the simulator's inputs: its tables, timing, clock
// references and counters, read back byte by byte here and by ffprobe.

#include "sim/TsGenerator.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

using namespace sim;

namespace {

constexpr uint64_t kPass = TsGenerator::kPassPackets;

// Device ticks at 00:00 UTC of a day given as MJD.
uint64_t ticksOfMjd(uint32_t mjd) { return uint64_t{mjd - 15018} * 86400 * kTicksPerSecond; }

TsPacket packetAt(const TsSource& src, uint64_t index)
{
    TsPacket p;
    src.packet(index, p.data());
    return p;
}

// Indices of the packets of a PID among count packets from first.
std::vector<uint64_t> indicesOfPid(const TsSource& src, uint16_t pid, uint64_t first, uint64_t count)
{
    std::vector<uint64_t> out;
    for (uint64_t i = first; i < first + count; ++i)
        if (src.pidAt(i % src.passPackets()) == pid)
            out.push_back(i);
    return out;
}

std::vector<Bytes> sectionsOfPid(const TsSource& src, uint16_t pid, uint64_t first, uint64_t count)
{
    std::vector<TsPacket> packets;
    for (uint64_t i : indicesOfPid(src, pid, first, count))
        packets.push_back(packetAt(src, i));
    std::vector<const uint8_t*> ptrs;
    for (const auto& p : packets)
        ptrs.push_back(p.data());
    return sectionsOfPackets(ptrs);
}

unsigned bcd(uint8_t b) { return (b >> 4) * 10u + (b & 0x0Fu); }

// Seconds since the device's zero date of a 5-byte UTC_time, decoded here.
uint64_t utcSeconds(const uint8_t* t)
{
    uint64_t mjd = (uint64_t{t[0]} << 8) | t[1];
    return (mjd - 15018) * 86400 + bcd(t[2]) * 3600 + bcd(t[3]) * 60 + bcd(t[4]);
}

uint64_t pcrOfPacket(const TsPacket& p)
{
    uint64_t base = (uint64_t{p[6]} << 25) | (uint64_t{p[7]} << 17) | (uint64_t{p[8]} << 9) | (uint64_t{p[9]} << 1) |
                    (p[10] >> 7);
    return base * 300 + (((p[10] & 1u) << 8) | p[11]);
}

bool hasPcr(const TsPacket& p) { return (p[3] & 0x20) && p[4] >= 7 && (p[5] & 0x10); }

} // namespace

TEST(TsGenerator, EveryInputCarriesItsOwnPat)
{
    for (int input = 1; input <= 64; ++input) {
        TsGenerator g(input);
        auto pat = indicesOfPid(g, 0x0000, 0, 1000);
        ASSERT_FALSE(pat.empty()) << input;
        TsPacket p = packetAt(g, pat.front());
        // One section right after a zero pointer: tsid, then four programs.
        ASSERT_EQ(p[4], 0) << input;
        EXPECT_EQ(p[5], 0x00);
        EXPECT_EQ((p[8] << 8) | p[9], input) << input;
        EXPECT_EQ(((p[6] & 0x0F) << 8) | p[7], 5 + 4 * 4 + 4) << input;
        const int want[4][2] = {{0, 0x0010}, {input * 10 + 1, 0x0100}, {input * 10 + 2, 0x0200}, {input * 10 + 3, 0x0300}};
        for (int e = 0; e < 4; ++e) {
            const uint8_t* at = &p[13 + 4 * e];
            EXPECT_EQ((at[0] << 8) | at[1], want[e][0]) << input;
            EXPECT_EQ(((at[2] & 0x1F) << 8) | at[3], want[e][1]) << input;
        }
    }
}

TEST(TsGenerator, SameInputSameBytes)
{
    TsGenerator a(12), b(12);
    uint64_t from = 123'456'789;
    for (uint64_t i = from; i < from + 2000; ++i)
        ASSERT_EQ(packetAt(a, i), packetAt(b, i)) << i;
    TsGenerator c(13);
    EXPECT_NE(packetAt(a, 0), packetAt(c, 0));
}

TEST(TsGenerator, RunsAtFourThousandPacketsASecond)
{
    TsGenerator g(1);
    EXPECT_EQ(g.packetTicks() * 4000, kTicksPerSecond);
    EXPECT_EQ(g.arrivalTicks(4000), kTicksPerSecond);
    EXPECT_EQ(g.packetsBefore(0), 0u);
    EXPECT_EQ(g.packetsBefore(1), 1u);
    EXPECT_EQ(g.packetsBefore(g.packetTicks()), 1u);
    EXPECT_EQ(g.packetsBefore(g.packetTicks() + 1), 2u);
}

TEST(TsGenerator, TablesRepeatAtTheirIntervals)
{
    TsGenerator g(5);
    struct Case {
        uint16_t pid;
        uint8_t tableId;
        double ms;
    } cases[] = {
        {0x0000, 0x00, 100}, {0x0100, 0x02, 100}, {0x0300, 0x02, 100}, {0x0001, 0x01, 500},
        {0x0010, 0x40, 2000}, {0x0010, 0x41, 10000}, {0x0011, 0x42, 1000}, {0x0011, 0x46, 5000},
        {0x0011, 0x4A, 5000}, {0x0012, 0x4E, 1000}, {0x0012, 0x4F, 5000}, {0x0012, 0x50, 10000},
        {0x0014, 0x70, 1000}, {0x0014, 0x73, 5000},
    };
    for (const auto& c : cases) {
        // Arrival times of the starts of section 0 of one sub-table over 3 passes.
        std::vector<uint64_t> starts;
        int extension = -1;
        for (uint64_t i : indicesOfPid(g, c.pid, 0, 3 * kPass)) {
            TsPacket p = packetAt(g, i);
            const uint8_t* s = &p[5 + p[4]];
            if (!(p[1] & 0x40) || s[0] != c.tableId)
                continue;
            bool longForm = (s[1] & 0x80) != 0;
            if (longForm && (s[6] != 0 || (extension >= 0 && ((s[3] << 8) | s[4]) != extension)))
                continue;
            if (longForm)
                extension = (s[3] << 8) | s[4];
            starts.push_back(g.arrivalTicks(i));
        }
        ASSERT_GE(starts.size(), 3u) << c.pid << " " << int(c.tableId);
        for (size_t k = 1; k < starts.size(); ++k) {
            double gap = double(starts[k] - starts[k - 1]) / kTicksPerMs;
            EXPECT_NEAR(gap, c.ms, 5.0) << c.pid << " " << int(c.tableId);
        }
    }
}

TEST(TsGenerator, PcrEvery40MsCarriesTheArrivalTime)
{
    TsGenerator g(9);
    uint64_t from = 3 * kPass - 6000; // across the end of a pass
    for (uint16_t pid : {0x0101, 0x0201, 0x0301}) {
        std::vector<uint64_t> at;
        for (uint64_t i : indicesOfPid(g, pid, from, 12000)) {
            TsPacket p = packetAt(g, i);
            if (!hasPcr(p))
                continue;
            // 27 MHz clock: 27 periods per 200 ticks of 5 ns.
            EXPECT_EQ(pcrOfPacket(p), g.arrivalTicks(i) * 27 / 200) << pid;
            at.push_back(g.arrivalTicks(i));
        }
        ASSERT_GE(at.size(), 70u) << pid;
        for (size_t k = 1; k < at.size(); ++k) {
            double gap = double(at[k] - at[k - 1]) / kTicksPerMs;
            EXPECT_GT(gap, 30.0) << pid;
            EXPECT_LT(gap, 50.0) << pid;
        }
    }
    // Other PIDs carry no PCR.
    for (uint64_t i : indicesOfPid(g, 0x0102, 0, 4000))
        EXPECT_FALSE(hasPcr(packetAt(g, i)));
}

TEST(TsGenerator, PcrIndexNamesEveryPacketOfThePassWithAPcr)
{
    TsGenerator g(9);
    std::vector<uint32_t> withPcr;
    for (uint16_t pid : {0x0101, 0x0201, 0x0301})
        for (uint64_t i : indicesOfPid(g, pid, 0, kPass))
            if (hasPcr(packetAt(g, i)))
                withPcr.push_back(static_cast<uint32_t>(i));
    std::sort(withPcr.begin(), withPcr.end());
    EXPECT_EQ(g.pcrPositions(), withPcr);
    EXPECT_EQ(g.pcrPassOffset(7), 0u) << "the PCRs carry the running clock already";
}

TEST(TsGenerator, PesPacketsStartWithTheirHeaders)
{
    TsGenerator g(3);
    struct Case {
        uint16_t pid;
        uint8_t streamId;
    } cases[] = {{0x0101, 0xE0}, {0x0102, 0xC0}, {0x0104, 0xBD}, {0x0105, 0xBD}, {0x0301, 0xC0}};
    for (const auto& c : cases) {
        int starts = 0;
        for (uint64_t i : indicesOfPid(g, c.pid, kPass, 8000)) {
            TsPacket p = packetAt(g, i);
            if (!(p[1] & 0x40))
                continue;
            ++starts;
            size_t at = (p[3] & 0x20) ? 5 + p[4] : 4;
            EXPECT_EQ(p[at], 0x00);
            EXPECT_EQ(p[at + 1], 0x00);
            EXPECT_EQ(p[at + 2], 0x01);
            EXPECT_EQ(p[at + 3], c.streamId) << c.pid;
            EXPECT_EQ(p[at + 7] & 0xC0, 0x80) << c.pid; // PTS only
        }
        EXPECT_GT(starts, 0) << c.pid;
    }
}

TEST(TsGenerator, CountersRunOnAcrossPasses)
{
    TsGenerator g(2);
    std::map<uint16_t, int> last;
    uint64_t from = kPass - 20000;
    for (uint64_t i = from; i < from + 60000; ++i) {
        TsPacket p = packetAt(g, i);
        uint16_t pid = packetPid(p.data());
        if (pid == kNullPid)
            continue;
        int cc = p[3] & 0x0F;
        auto it = last.find(pid);
        if (it != last.end()) {
            ASSERT_EQ(cc, (it->second + 1) & 0x0F) << "PID " << pid << " packet " << i;
        }
        last[pid] = cc;
    }
}

TEST(TsGenerator, DamagedCountersMissOnceEveryEighthPacket)
{
    TsGenerator g(2);
    g.setCcDamage(true);
    std::map<uint16_t, std::pair<int, int>> seen; // last counter, errors
    std::map<uint16_t, int> packets;
    for (uint64_t i = 0; i < 2 * kPass; ++i) {
        TsPacket p = packetAt(g, i);
        uint16_t pid = packetPid(p.data());
        int cc = p[3] & 0x0F;
        if (packets[pid]++ > 0 && cc != ((seen[pid].first + 1) & 0x0F))
            ++seen[pid].second;
        seen[pid].first = cc;
    }
    for (uint16_t pid : {0x0000, 0x0101, 0x0014}) {
        int n = packets[pid];
        EXPECT_NEAR(seen[pid].second, n / 8, 1) << pid;
    }
}

TEST(TsGenerator, AllSectionsAreWholeAndSoundAtAnyTime)
{
    TsGenerator g(64);
    const uint64_t day = ticksOfMjd(61222) / g.packetTicks(); // 1 Jul 2026
    for (uint64_t first : {uint64_t{0}, day, day + 8640 * kPass + kPass}) {
        std::map<uint8_t, int> tables;
        for (uint16_t pid : {0x0000, 0x0001, 0x0010, 0x0011, 0x0012, 0x0014, 0x0100, 0x0200, 0x0300}) {
            for (const Bytes& s : sectionsOfPid(g, pid, first, kPass)) {
                ++tables[s[0]];
                if (s[0] != 0x70) { // the TDT has no CRC
                    EXPECT_EQ(crc32Mpeg2(s), 0u) << pid << " table " << int(s[0]);
                }
                EXPECT_LE(s.size(), 1024u);
            }
        }
        // Per 10 s: sections of each table times its repetitions.
        const std::map<uint8_t, int> want{{0x00, 100}, {0x01, 20}, {0x02, 300}, {0x40, 5},  {0x41, 2},
                                          {0x42, 20},  {0x46, 4},  {0x4A, 2},   {0x4E, 60}, {0x4F, 12},
                                          {0x50, 24},  {0x70, 10}, {0x73, 2}};
        EXPECT_EQ(tables, want);
    }
}

TEST(TsGenerator, TdtAndEitFollowTheClock)
{
    TsGenerator g(4);
    const uint64_t first = (ticksOfMjd(61222) + 3599 * kTicksPerSecond) / g.packetTicks(); // 00:59:59
    int tdts = 0;
    for (uint64_t i : indicesOfPid(g, 0x0014, first, 12000)) {
        TsPacket p = packetAt(g, i);
        if (p[5] != 0x70)
            continue;
        ++tdts;
        EXPECT_EQ(utcSeconds(&p[8]), g.arrivalTicks(i) / kTicksPerSecond);
    }
    EXPECT_EQ(tdts, 3);
    // The present event of each service holds the time of its section.
    int present = 0;
    for (uint64_t i : indicesOfPid(g, 0x0012, first, 12000)) {
        TsPacket p = packetAt(g, i);
        if (!(p[1] & 0x40))
            continue;
        const uint8_t* s = &p[5 + p[4]];
        if (s[0] != 0x4E || s[6] != 0)
            continue;
        ASSERT_LE(5 + p[4] + 21, 188);
        ++present;
        uint64_t start = utcSeconds(s + 16);
        uint64_t now = g.arrivalTicks(i) / kTicksPerSecond;
        EXPECT_LE(start, now);
        EXPECT_GT(start + 3600, now);
        EXPECT_EQ((s[3] << 8) | s[4], 40 + (present - 1) % 3 + 1); // service ids 41, 42, 43
    }
    EXPECT_EQ(present, 9);
}

TEST(TsGenerator, TotAnnouncesTheNextSummerTimeChange)
{
    struct Case {
        uint32_t mjd;
        const char* offset;
        uint32_t changeMjd;
        const char* next;
    } cases[] = {
        {61100, "01 00", 61128, "02 00"}, // 1 Mar 2026: spring change on 29 Mar
        {61222, "02 00", 61338, "01 00"}, // 1 Jul 2026: autumn change on 25 Oct
        {61359, "01 00", 61492, "02 00"}, // 15 Nov 2026: next spring, 28 Mar 2027
    };
    TsGenerator g(1);
    for (const auto& c : cases) {
        bool found = false;
        for (uint64_t i : indicesOfPid(g, 0x0014, ticksOfMjd(c.mjd) / g.packetTicks(), kPass)) {
            TsPacket p = packetAt(g, i);
            if (p[5] != 0x73)
                continue;
            found = true;
            // 73 70 1A utc(5) F0 0F 58 0D 'DEU' flags offset(2) change(5) next(2) CRC
            const uint8_t* d = &p[15];
            ASSERT_EQ(d[0], 0x58);
            EXPECT_EQ(std::string(d + 2, d + 5), "DEU");
            char text[16];
            std::snprintf(text, sizeof text, "%02X %02X", d[6], d[7]);
            EXPECT_EQ(std::string(text), c.offset) << c.mjd;
            EXPECT_EQ(utcSeconds(d + 8), uint64_t{c.changeMjd - 15018} * 86400 + 3600) << c.mjd;
            std::snprintf(text, sizeof text, "%02X %02X", d[13], d[14]);
            EXPECT_EQ(std::string(text), c.next) << c.mjd;
            EXPECT_EQ(crc32Mpeg2(&p[5], 3 + 0x1A), 0u);
            break;
        }
        EXPECT_TRUE(found) << c.mjd;
    }
}

TEST(TsGenerator, MipEveryHalfSecondWithTheTimeWithinTheSecond)
{
    TsGenerator g(6);
    auto mips = indicesOfPid(g, kMipPid, 5 * kPass, kPass);
    ASSERT_EQ(mips.size(), 20u);
    for (uint64_t i : mips) {
        TsPacket p = packetAt(g, i);
        EXPECT_EQ(p[1], 0x60); // PUSI and transport_priority set
        EXPECT_EQ(p[3] & 0x30, 0x10);
        EXPECT_EQ(p[5], 0x13);
        uint32_t stamp = (p[10] << 16) | (p[11] << 8) | p[12];
        EXPECT_EQ(stamp, g.arrivalTicks(i) % kTicksPerSecond / 20);
        EXPECT_EQ(crc32Mpeg2(p.data(), 25), 0u);
    }
}

TEST(TsGenerator, FfprobeSeesTheProgramsAndPids)
{
    if (std::system("command -v ffprobe > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    testutil::TempDir dir;
    const std::string path = dir.file("generated.ts");
    TsGenerator g(7);
    {
        std::ofstream out(path, std::ios::binary);
        for (uint64_t i = 0; i < 20000; ++i) {
            TsPacket p = packetAt(g, i);
            out.write(reinterpret_cast<const char*>(p.data()), kTsPacketSize);
        }
    }
    std::string cmd = "ffprobe -v error -show_programs -of json '" + path + "'";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string json;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        json.append(buf, n);
    ASSERT_EQ(::pclose(pipe), 0);

    QJsonArray programs = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["programs"].toArray();
    ASSERT_EQ(programs.size(), 3);
    std::map<int, const GeneratedService*> byNumber;
    for (const auto& s : g.services())
        byNumber[s.serviceId] = &s;
    for (const auto& v : programs) {
        QJsonObject p = v.toObject();
        const GeneratedService* s = byNumber[p["program_num"].toInt()];
        ASSERT_NE(s, nullptr) << p["program_num"].toInt();
        EXPECT_EQ(p["pmt_pid"].toInt(), s->pmtPid);
        EXPECT_EQ(p["pcr_pid"].toInt(), s->pcrPid);
        EXPECT_EQ(p["tags"].toObject()["service_provider"].toString().toStdString(), "Simulator");
        std::string name = p["tags"].toObject()["service_name"].toString().toStdString();
        EXPECT_NE(name.find("Sim"), std::string::npos);
        EXPECT_NE(name.find(" 7"), std::string::npos);
        std::set<int> pids, want;
        for (const auto& st : p["streams"].toArray())
            pids.insert(st.toObject()["id"].toString().toInt(nullptr, 0));
        for (const auto& st : s->streams)
            want.insert(st.pid);
        EXPECT_EQ(pids, want) << s->serviceId;
    }
}
