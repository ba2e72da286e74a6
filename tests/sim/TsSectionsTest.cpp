// Sections, descriptors and packets of the simulator's streams, checked
// against bytes written out by hand from ISO/IEC 13818-1 and ETSI EN 300 468
// and against the sections of a stream made by ffmpeg.

#include "sim/TsSections.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace sim;

namespace {

Bytes hex(const std::string& text)
{
    std::istringstream in(text);
    Bytes out;
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

Bytes withoutCrc(const Bytes& section) { return Bytes(section.begin(), section.end() - 4); }

// Device seconds (since 30 Dec 1899) of a UTC date and time.
uint64_t deviceSeconds(uint32_t mjd, unsigned h, unsigned m, unsigned s)
{
    return uint64_t{mjd - kMjdOfDeviceDayZero} * 86400 + h * 3600 + m * 60 + s;
}

// The first packet of a PID in the ffmpeg-made test stream.
Bytes firstSectionOfPid(uint16_t pid)
{
    std::string ts = testutil::readFile(std::string(RQ_SOURCE_DIR) + "/tests/data/two_programs.ts");
    for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
        auto p = reinterpret_cast<const uint8_t*>(ts.data() + at);
        if (packetPid(p) == pid && packetUnitStart(p)) {
            auto s = sectionsOfPackets({p});
            if (!s.empty())
                return s.front();
        }
    }
    return {};
}

} // namespace

TEST(TsCrc32, MatchesTheCheckValueOfCrc32Mpeg2)
{
    const std::string check = "123456789";
    EXPECT_EQ(crc32Mpeg2(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x0376E6E7u);
    EXPECT_EQ(crc32Mpeg2(nullptr, 0), 0xFFFFFFFFu);
}

TEST(TsCrc32, SectionsOfAnotherMultiplexerCheckToZero)
{
    for (uint16_t pid : {0x0000, 0x0011, 0x0100, 0x0101}) {
        Bytes s = firstSectionOfPid(pid);
        ASSERT_FALSE(s.empty()) << pid;
        EXPECT_EQ(crc32Mpeg2(s), 0u) << pid;
    }
}

TEST(TsSections, PatPmtAndSdtEqualThoseOfFfmpeg)
{
    EXPECT_EQ(buildPat(0x0123, 0, {{257, 0x0100}, {258, 0x0101}}), firstSectionOfPid(0x0000));
    EXPECT_EQ(buildPmt(257, 0, 0x0200, {}, {{0x02, 0x0200, {}}, {0x03, 0x0201, {}}}), firstSectionOfPid(0x0100));
    auto service = [](uint16_t id, const char* name) {
        return SdtService{id, false, false, 4, false, serviceDescriptor(0x01, hex("53 69 6D 2D 54 65 73 74"), Bytes(name, name + 8))};
    };
    EXPECT_EQ(buildSdt(true, {0, 0x0123, 0}, 0x2222, {service(257, "Test-One"), service(258, "Test-Two")}),
              firstSectionOfPid(0x0011));
}

TEST(TsSections, PatByHand)
{
    // tsid 7, version 1, the network PID and one program.
    Bytes pat = buildPat(7, 1, {{0, 0x0010}, {71, 0x0100}});
    EXPECT_EQ(withoutCrc(pat), hex("00 B0 11 00 07 C3 00 00 00 00 E0 10 00 47 E1 00"));
    EXPECT_EQ(crc32Mpeg2(pat), 0u);
}

TEST(TsSections, CatByHand)
{
    Bytes cat = buildCat(1, caDescriptor(0x0B00, 0x0050));
    EXPECT_EQ(withoutCrc(cat), hex("01 B0 0F FF FF C3 00 00 09 04 0B 00 E0 50"));
    EXPECT_EQ(crc32Mpeg2(cat), 0u);
}

TEST(TsSections, PmtWithDescriptorsByHand)
{
    Bytes pmt = buildPmt(71, 1, 0x0101, maximumBitrateDescriptor(4'000'000),
                         {{0x02, 0x0101, streamIdentifierDescriptor(1)},
                          {0x04, 0x0102, iso639LanguageDescriptor("eng", 0)}});
    EXPECT_EQ(withoutCrc(pmt), hex("02 B0 25 00 47 C3 00 00 E1 01 F0 05 0E 03 C0 27 10"
                                   " 02 E1 01 F0 03 52 01 01"
                                   " 04 E1 02 F0 06 0A 04 65 6E 67 00"));
    EXPECT_EQ(crc32Mpeg2(pmt), 0u);
}

TEST(TsSections, NitAndBatByHand)
{
    std::vector<TsLoopEntry> ts{{7, 0x2001, serviceListDescriptor({{71, 0x01}})}};
    Bytes nit = buildNit(true, {0, 0x3001, 1}, networkNameDescriptor("N"), ts);
    EXPECT_EQ(withoutCrc(nit), hex("40 F0 1B 30 01 C3 00 00 F0 03 40 01 4E F0 0B 00 07 20 01 F0 05 41 03 00 47 01"));
    EXPECT_EQ(crc32Mpeg2(nit), 0u);
    Bytes other = buildNit(false, {0, 0x3002, 1, 0, 0}, {}, {});
    EXPECT_EQ(withoutCrc(other), hex("41 F0 0D 30 02 C3 00 00 F0 00 F0 00"));
    Bytes bat = buildBat({0, 0x0001, 1}, bouquetNameDescriptor("B"), ts);
    EXPECT_EQ(withoutCrc(bat), hex("4A F0 1B 00 01 C3 00 00 F0 03 47 01 42 F0 0B 00 07 20 01 F0 05 41 03 00 47 01"));
    EXPECT_EQ(crc32Mpeg2(bat), 0u);
}

TEST(TsSections, SdtOtherWithSectionNumbersByHand)
{
    Bytes sdt = buildSdt(false, {0, 8, 1, 1, 1}, 0x2001, {{81, true, true, 4, true, {}}});
    // EIT flags in the low bits of 0xFF, running 4 and free CA in the length nibble.
    EXPECT_EQ(withoutCrc(sdt), hex("46 F0 11 00 08 C3 01 01 20 01 FF 00 51 FF 90 00"));
    EXPECT_EQ(crc32Mpeg2(sdt), 0u);
}

TEST(TsSections, EitWithOneEventByHand)
{
    // The worked date of EN 300 468 Annex C: 93/10/13 12:45:00 is MJD 0xC079.
    EitHeader h{{0x4E, 71, 1, 0, 1}, 7, 0x2001, 1, 0x4E};
    Bytes eit = buildEit(h, {{0x1234, deviceSeconds(0xC079, 12, 45, 0), 5400, 4, false, {}}});
    EXPECT_EQ(withoutCrc(eit), hex("4E F0 1B 00 47 C3 00 01 00 07 20 01 01 4E 12 34 C0 79 12 45 00 01 30 00 80 00"));
    EXPECT_EQ(crc32Mpeg2(eit), 0u);
}

TEST(TsSections, TdtAndTotByHand)
{
    uint64_t t = deviceSeconds(0xC079, 12, 45, 0);
    EXPECT_EQ(buildTdt(t), hex("70 70 05 C0 79 12 45 00"));
    Bytes lto = localTimeOffsetDescriptor({{"DEU", 0, false, 60, deviceSeconds(60400, 1, 0, 0), 120}});
    Bytes tot = buildTot(t, lto);
    EXPECT_EQ(withoutCrc(tot), hex("73 70 1A C0 79 12 45 00 F0 0F 58 0D 44 45 55 02 01 00 EB F0 01 00 00 02 00"));
    EXPECT_EQ(crc32Mpeg2(tot), 0u);
}

TEST(TsSections, DeviceTimeToMjdAndBcd)
{
    struct Case {
        uint64_t seconds;
        const char* bytes;
    } cases[] = {
        {0, "3A AA 00 00 00"},                                  // 30 Dec 1899, MJD 15018
        {deviceSeconds(0xC079, 12, 45, 0), "C0 79 12 45 00"},
        {deviceSeconds(60400, 23, 59, 59), "EB F0 23 59 59"},
    };
    for (const auto& c : cases) {
        auto t = mjdUtc(c.seconds);
        EXPECT_EQ(Bytes(t.begin(), t.end()), hex(c.bytes)) << c.bytes;
    }
    EXPECT_EQ(bcdDuration(5400), 0x013000u);
    EXPECT_EQ(bcdDuration(0), 0u);
    EXPECT_EQ(bcdDuration(99 * 3600 + 59 * 60 + 59), 0x995959u);
}

TEST(TsDescriptors, BytesByHand)
{
    struct Case {
        const char* name;
        Bytes got;
        const char* want;
    } cases[] = {
        {"CA", caDescriptor(0x0B00, 0x0210), "09 04 0B 00 E2 10"},
        {"ISO 639", iso639LanguageDescriptor("eng", 3), "0A 04 65 6E 67 03"},
        {"maximum bitrate", maximumBitrateDescriptor(4'000'000), "0E 03 C0 27 10"},
        {"stream identifier", streamIdentifierDescriptor(5), "52 01 05"},
        {"teletext", teletextDescriptor({{"eng", 1, 1, 0x00}, {"eng", 2, 0, 0x88}}),
         "56 0A 65 6E 67 09 00 65 6E 67 10 88"},
        {"subtitling", subtitlingDescriptor({{"eng", 0x10, 1, 2}}), "59 08 65 6E 67 10 00 01 00 02"},
        {"network name", networkNameDescriptor("Net"), "40 03 4E 65 74"},
        {"bouquet name", bouquetNameDescriptor(""), "47 00"},
        {"service list", serviceListDescriptor({{0x0101, 1}, {0x0102, 2}}), "41 06 01 01 01 01 02 02"},
        {"service", serviceDescriptor(0x01, hex("05 53 69 6D"), hex("86 54 87")), "48 0A 01 04 05 53 69 6D 03 86 54 87"},
        {"satellite", satelliteDeliveryDescriptor({"01175375", "0192", true, 0, 0, true, 2, "0275000", 2}),
         "43 0B 01 17 53 75 01 92 86 02 75 00 02"},
        {"satellite DVB-S", satelliteDeliveryDescriptor({"01221400", "0130", false, 1, 3, false, 1, "0275000", 3}),
         "43 0B 01 22 14 00 01 30 21 02 75 00 03"},
        {"cable", cableDeliveryDescriptor({"03460000", 2, 3, "0069000", 0x0F}), "44 0B 03 46 00 00 FF F2 03 00 69 00 0F"},
        {"terrestrial", terrestrialDeliveryDescriptor({474'000'000, 0, true, 2, 0, 1, 0, 3, 1, false}),
         "5A 0B 02 D3 44 40 1F 81 1A FF FF FF FF"},
        {"short event", shortEventDescriptor("eng", hex("4E 65 77 73"), hex("54 65 78 74")),
         "4D 0D 65 6E 67 04 4E 65 77 73 04 54 65 78 74"},
        {"content", contentDescriptor({0x2000}), "54 02 20 00"},
        {"parental rating", parentalRatingDescriptor("DEU", 9), "55 04 44 45 55 09"},
        {"local time offset negative",
         localTimeOffsetDescriptor({{"USA", 3, true, 300, deviceSeconds(0xC079, 12, 45, 0), 240}}),
         "58 0D 55 53 41 0F 05 00 C0 79 12 45 00 04 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, hex(c.want)) << c.name;
}

TEST(TsDescriptors, RefusesWhatDoesNotFit)
{
    EXPECT_THROW(descriptor(0x80, Bytes(256, 0)), std::length_error);
    EXPECT_NO_THROW(descriptor(0x80, Bytes(255, 0)));
    EXPECT_THROW(iso639LanguageDescriptor("en", 0), std::invalid_argument);
    EXPECT_THROW(cableDeliveryDescriptor({"0346000", 2, 3, "0069000", 0}), std::invalid_argument);
    EXPECT_THROW(cableDeliveryDescriptor({"0346000A", 2, 3, "0069000", 0}), std::invalid_argument);
    // A PAT holds at most (1021 - 9) / 4 = 253 programs.
    EXPECT_NO_THROW(buildPat(1, 0, std::vector<PatEntry>(253, {1, 0x100})));
    EXPECT_THROW(buildPat(1, 0, std::vector<PatEntry>(254, {1, 0x100})), std::length_error);
}

namespace {

Bytes sectionOfSize(size_t total, uint8_t tableId)
{
    // A private long section of the given total size with its CRC.
    return longSection({tableId, 0x0001, 0}, Bytes(total - 12, 0x5A), true);
}

} // namespace

TEST(TsPacketize, OneShortSectionIsOnePacketWithStuffing)
{
    Bytes pat = buildPat(7, 1, {{71, 0x0100}});
    auto packets = packetizeSections(0x0000, {pat}, 9);
    ASSERT_EQ(packets.size(), 1u);
    const auto& p = packets[0];
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 5), hex("47 40 00 19 00"));
    EXPECT_TRUE(std::equal(pat.begin(), pat.end(), p.begin() + 5));
    EXPECT_TRUE(std::all_of(p.begin() + 5 + static_cast<long>(pat.size()), p.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(TsPacketize, LongSectionSpansPacketsWithRunningCounters)
{
    // section_length 367: 183 bytes after the pointer, 184 bytes, then 3 bytes.
    Bytes s = sectionOfSize(370, 0x80);
    auto packets = packetizeSections(0x0123, {s}, 15);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(Bytes(packets[0].begin(), packets[0].begin() + 4), hex("47 41 23 1F"));
    EXPECT_EQ(Bytes(packets[1].begin(), packets[1].begin() + 4), hex("47 01 23 10"));
    EXPECT_EQ(Bytes(packets[2].begin(), packets[2].begin() + 4), hex("47 01 23 11"));
    EXPECT_EQ(packets[0][4], 0);
    EXPECT_TRUE(std::equal(s.begin(), s.begin() + 183, packets[0].begin() + 5));
    EXPECT_TRUE(std::equal(s.begin() + 183, s.begin() + 367, packets[1].begin() + 4));
    EXPECT_TRUE(std::equal(s.begin() + 367, s.end(), packets[2].begin() + 4));
    EXPECT_EQ(packets[2][7], 0xFF);
}

TEST(TsPacketize, NextSectionStartsBehindTheTailWithItsPointer)
{
    Bytes a = sectionOfSize(200, 0x42), b = sectionOfSize(100, 0x46);
    auto packets = packetizeSections(0x0011, {a, b});
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_TRUE(packetUnitStart(packets[1].data()));
    EXPECT_EQ(packets[1][4], 17); // the 17 bytes of a that did not fit the first packet
    EXPECT_TRUE(std::equal(a.begin() + 183, a.end(), packets[1].begin() + 5));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), packets[1].begin() + 22));
    EXPECT_EQ(packets[1][122], 0xFF);
}

TEST(TsPacketize, SectionStartNeedsRoomForItsHeader)
{
    struct Case {
        size_t first;
        size_t packets;
        bool secondPacketStarts;
    } cases[] = {
        {183 + 175, 3, true},  // tail 175: pointer 175 leaves the 8 header bytes
        {183 + 176, 3, false}, // tail 176: no room, stuffing, next packet
        {183, 2, true},        // exactly one packet
        {184, 2, true},        // tail of 1 byte
        {183 + 184, 3, false}, // tail fills the second packet
    };
    for (const auto& c : cases) {
        auto packets = packetizeSections(0x0012, {sectionOfSize(c.first, 0x4E), sectionOfSize(20, 0x4E)});
        ASSERT_EQ(packets.size(), c.packets) << c.first;
        EXPECT_EQ(packetUnitStart(packets[1].data()), c.secondPacketStarts) << c.first;
        std::vector<const uint8_t*> ptrs;
        for (const auto& p : packets)
            ptrs.push_back(p.data());
        auto sections = sectionsOfPackets(ptrs);
        ASSERT_EQ(sections.size(), 2u) << c.first;
        EXPECT_EQ(sections[0].size(), c.first);
        EXPECT_EQ(sections[1].size(), 20u);
    }
}

TEST(TsPacketize, OneSectionStartPerPacket)
{
    Bytes s = sectionOfSize(20, 0x4E);
    auto packets = packetizeSections(0x0012, {s, s, s});
    ASSERT_EQ(packets.size(), 3u);
    for (const auto& p : packets) {
        EXPECT_TRUE(packetUnitStart(p.data()));
        EXPECT_EQ(p[4], 0);
        EXPECT_EQ(p[25], 0xFF);
    }
    EXPECT_TRUE(packetizeSections(0x0012, {}).empty());
}

TEST(TsPacketize, SectionsComeBackFromTheirPackets)
{
    std::vector<Bytes> in{sectionOfSize(12, 0x42), sectionOfSize(500, 0x42), sectionOfSize(1024, 0x46),
                          sectionOfSize(190, 0x4A)};
    auto packets = packetizeSections(0x0011, in);
    std::vector<const uint8_t*> ptrs;
    for (const auto& p : packets)
        ptrs.push_back(p.data());
    EXPECT_EQ(sectionsOfPackets(ptrs), in);
    // A lost packet costs the section it carried, not the ones after it.
    ptrs.erase(ptrs.begin() + 2);
    auto got = sectionsOfPackets(ptrs);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], in[0]);
    EXPECT_EQ(got[2], in[3]);
}

TEST(TsPacketize, SpansNameThePacketsOfEachSection)
{
    // 370 bytes over packets 0..2; 20 bytes behind the tail in packet 2; a
    // third section cut off after packet 3.
    auto packets = packetizeSections(0x0011, {sectionOfSize(370, 0x42), sectionOfSize(20, 0x46), sectionOfSize(400, 0x4A)});
    ASSERT_EQ(packets.size(), 6u);
    std::vector<const uint8_t*> ptrs;
    for (size_t i = 0; i < 4; ++i)
        ptrs.push_back(packets[i].data());
    auto spans = sectionSpans(ptrs);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].firstPacket, 0u);
    EXPECT_EQ(spans[0].lastPacket, 2u);
    EXPECT_TRUE(spans[0].complete);
    EXPECT_EQ(spans[1].firstPacket, 2u);
    EXPECT_EQ(spans[1].lastPacket, 2u);
    EXPECT_EQ(spans[1].bytes[0], 0x46);
    EXPECT_EQ(spans[2].firstPacket, 3u);
    EXPECT_EQ(spans[2].lastPacket, 3u);
    EXPECT_FALSE(spans[2].complete);
    EXPECT_EQ(spans[2].bytes.size(), 183u);
}

TEST(TsPacketize, DamagedPacketsYieldNoSections)
{
    TsPacket p;
    p.fill(0xFF);
    writePacketHeader(p.data(), 0x0011, true, 0);
    p[4] = 200; // pointer past the packet end
    EXPECT_TRUE(sectionsOfPackets({p.data()}).empty());
    p[4] = 0;
    p[5] = 0x42;
    p[6] = 0xF3; // section_length 1000: cut off
    p[7] = 0xE8;
    EXPECT_TRUE(sectionsOfPackets({p.data()}).empty());
    p[3] = 0x20; // adaptation field only
    p[4] = 183;
    EXPECT_EQ(payloadOffset(p.data()), 188);
    EXPECT_TRUE(sectionsOfPackets({p.data()}).empty());
    p[3] = 0x30;
    p[4] = 250; // adaptation field longer than the packet
    EXPECT_EQ(payloadOffset(p.data()), 188);
}

TEST(TsMip, PacketByHand)
{
    uint32_t tps = mipTps(2, 0, 1, 3, 1, 1, true);
    EXPECT_EQ(tps, 0x81D67FFFu);
    TsPacket p = buildMipPacket({1000, false, 100, 5'000'000, tps}, 3);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 21),
              hex("47 60 15 13 00 13 03 E8 7F FF 00 00 64 4C 4B 40 81 D6 7F FF 00"));
    // CRC_32 at section_length + 2 closes the packet from its first byte.
    EXPECT_EQ(crc32Mpeg2(p.data(), 25), 0u);
    EXPECT_TRUE(std::all_of(p.begin() + 25, p.end(), [](uint8_t b) { return b == 0xFF; }));
    TsPacket periodic = buildMipPacket({0, true, 0xFFFFFF, 0, 0}, 0);
    EXPECT_EQ(Bytes(periodic.begin() + 6, periodic.begin() + 16), hex("00 00 FF FF FF FF FF 00 00 00"));
}
