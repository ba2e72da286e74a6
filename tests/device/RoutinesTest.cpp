/*
 * Tests helper routines used by the device code: the CRC-32/MPEG-2 routines against a bitwise
 * reference, parsing numbers, IP and MAC addresses, little-endian stream integers and big-endian
 * counters, device ticks as dates, counter differences across a wrap, thousands grouping, device
 * names from an ini file, and emptying files. Each test is table-driven or a few direct checks
 * with nothing shared between tests. The last test checks that ConfigPage names the device from
 * the names TFormRd read with its settings, and takes a renamed device only after LoadDeviceNames.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <sys/stat.h>

#include "TestUtil.h"
#include "device/ConfigPage.h"
#include "device/CounterWrap.h"
#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/StatusAnswer.h"
#include "platform/DateTime.h"

namespace {

// Bitwise reference of CRC-32/MPEG-2 written from the definition, independent of the table-free loop.
uint32_t referenceCrc(const std::vector<uint8_t>& data)
{
    // MSB-first CRC with the register starting at 0xFFFFFFFF, polynomial 0x04C11DB7 and no final
    // XOR: each input bit is compared with the register's top bit before the shift, and the
    // polynomial is XORed in when they differ.
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t byte : data)
        for (int bit = 7; bit >= 0; --bit) {
            bool top = (crc >> 31) != static_cast<uint32_t>((byte >> bit) & 1);
            crc <<= 1;
            if (top)
                crc ^= 0x04C11DB7;
        }
    return crc;
}

} // namespace

TEST(Crc32, CheckValueAndHandBuiltSection)
{
    // 0x0376E6E7 is the published check value of CRC-32/MPEG-2 for the nine ASCII digits.
    EXPECT_EQ(Crc32Mpeg2(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x0376E6E7u);

    MemStream s;
    s.write(reinterpret_cast<const uint8_t*>("123456789"), 9);
    // Covers bytes 0 through 8 and writes the CRC big-endian at the stream's current position 9,
    // which moves the position on by four to 13.
    AppendCrc32(s, 0, 8);
    EXPECT_EQ(s.bytes(9, 4), (std::vector<uint8_t>{0x03, 0x76, 0xE6, 0xE7}));
    EXPECT_EQ(s.position(), 13);

    // A PAT written from ISO/IEC 13818-1: table_id 0, section_length 13,
    // transport_stream_id 1, version 0, current, program 1 on PMT PID 0x1000.
    std::vector<uint8_t> pat{0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xF0, 0x00};
    // The CRC is appended big-endian, high byte first, which is the order the MPEG-2 residue check
    // below needs.
    uint32_t crc = referenceCrc(pat);
    for (int i = 3; i >= 0; --i)
        pat.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    // A section that carries its CRC leaves the register at zero.
    EXPECT_EQ(Crc32Mpeg2(pat.data(), pat.size()), 0u);
    EXPECT_EQ(pat[12], 0x2A); // the well-known CRC of this PAT: 2A B1 04 B2
    EXPECT_EQ(pat[15], 0xB2);
    // Flipping any single bit, here every 13th, must leave a non-zero register, so a damaged
    // section is caught.
    for (size_t bit = 0; bit < pat.size() * 8; bit += 13) {
        auto flipped = pat;
        flipped[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
        EXPECT_NE(Crc32Mpeg2(flipped.data(), flipped.size()), 0u) << "bit " << bit;
    }

    MemStream empty;
    // With no bytes covered the CRC stays at its start value 0xFFFFFFFF, and writing it at offset
    // 5 grows the empty stream.
    AppendCrc32(empty, 5, 4); // Last below First: the initial register value at First
    EXPECT_EQ(empty.bytes(5, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Routines, ExtractNumber)
{
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {{"", -1},         {"abc", -1},        {"ab12cd34", 12},   {"99999999999", -1},
                 {"  233 sec", 233}, {"2147483647", 2147483647}, {"2147483648", -1}, {"007", 7}, {"-5", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtractNumber(c.text), c.want) << c.text;
}

TEST(Routines, ParseIpAddress)
{
    struct Case {
        const char* text;
        uint32_t value;
        const char* prefix;
    } cases[] = {
        {"192.168.1.101", 0xC0A80165, "192.168.1."}, {"10.1", 0x0A010000, "10.1.0."},
        {"1a2.3x.4", 0x0C030400, "12.3.4."},        {"300.2.3.4", 0xFF020304, "255.2.3."},
        {"1234.5.6.7", 0x7B050607, "123.5.6."},     {"", 0, "0.0.0."},
        {"  10.123.13.101", 0x0A7B0D65, "10.123.13."}, {"1.2.3.4.5.6", 0x01020304, "1.2.3."},
        {"a.b.c.d", 0, "0.0.0."},                   {"...............................", 0, "0.0.0."},
    };
    for (const auto& c : cases) {
        // v starts at 1 so each case proves ParseIpAddress writes the value, 0 included.
        uint32_t v = 1;
        std::string prefix;
        ParseIpAddress(c.text, v, prefix);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(prefix, c.prefix) << c.text;
    }
    EXPECT_EQ(DottedText(0xC0A80165), "192.168.1.101");
}

TEST(Routines, ParseMacAddress)
{
    struct Case {
        const char* text;
        uint64_t value;
        const char* rebuilt;
    } cases[] = {
        {"0:1b:C:ddd:e:f", 0x001B0CDD0E0FULL, "00:1B:0C:DD:0E:0F"},
        {"", 0, "00:00:00:00:00:00"},
        {"zz:gg:11", 0x000011000000ULL, "00:00:11:00:00:00"},
        {"FF:FF:FF:FF:FF:FF:FF", 0xFFFFFFFFFFFFULL, "FF:FF:FF:FF:FF:FF"},
    };
    for (const auto& c : cases) {
        uint64_t v = 1;
        std::string text;
        ParseMacAddress(c.text, v, text);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(text, c.rebuilt) << c.text;
    }
}

TEST(Routines, StreamIntegersAndSwaps)
{
    MemStream s;
    // Writing at offset 6 of an empty stream grows it to 10 bytes, with the value stored
    // little-endian.
    StreamWriteInt(6, 0x11223344, s); // grows the stream
    EXPECT_EQ(s.size(), 10);
    EXPECT_EQ(s.bytes(6, 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    int32_t v = 0;
    EXPECT_EQ(StreamReadInt(6, v, s), 4);
    EXPECT_EQ(v, 0x11223344);
    v = 0x55667788;
    // StreamReadInt returns how many bytes it read; from offset 8 the two bytes 22 11 replace only
    // the low half of v.
    EXPECT_EQ(StreamReadInt(8, v, s), 2); // only two bytes left: the other two keep their value
    EXPECT_EQ(static_cast<uint32_t>(v), 0x55661122u);
    EXPECT_EQ(StreamReadInt(100, v, s), 0);

    uint64_t w = 0x0102030405060708ULL;
    SwapBytes64(w);
    EXPECT_EQ(w, 0x0807060504030201ULL);
    uint32_t x = 0x01020304;
    SwapBytes32(x);
    EXPECT_EQ(x, 0x04030201u);

    MemStream counters;
    uint8_t be[16] = {0, 0, 0, 0, 0, 0, 0, 1, 0x80, 0, 0, 0, 0, 0, 0, 2};
    counters.write(be, 16);
    // The counter read starts at index * 8 + offset: (1, 0) reads bytes 8..15 and (0, 4) reads
    // bytes 4..11, both big-endian.
    EXPECT_EQ(ReadCounter64BE(1, 0, counters), 0x8000000000000002ULL);
    EXPECT_EQ(ReadCounter64BE(0, 4, counters), 0x0000000180000000ULL);
    EXPECT_EQ(ReadCounter64BE(2, 0, counters), 0u); // past the end reads zero
}

TEST(Routines, DeviceTicksAsDateAndTime)
{
    // A device tick is 1/200000 ms, so 200000 * 86400000 ticks make one day.
    EXPECT_EQ(TicksPerMs, 200000);
    struct Case {
        int64_t ticks;
        bool ok;
        const char* text;
    } cases[] = {
        {0, true, "1899-12-30  00:00:00"},
        {200000LL * 86400000LL, true, "1899-12-31  00:00:00"},
        {199999, true, "1899-12-30  00:00:00"},
        // The 64-bit tick range (about 438 to 3361) lies inside the date range.
        {INT64_MAX, true, "3361-05-18  22:56:24"},
        {INT64_MIN, true, "0438-08-11  01:03:35"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(FormatTicksDateTime(text, c.ticks), c.ok) << c.ticks;
        EXPECT_EQ(text, c.text) << c.ticks;
    }
    // Round trips: date to device ticks and back, at the zero date, today and a far date.
    for (DateParts moment : {DateParts{1899, 12, 30, 0, 0, 0, 0}, DateParts{2026, 12, 9, 10, 30, 0, 0},
                             DateParts{3300, 2, 28, 23, 59, 59, 999}}) {
        DateParts back;
        ASSERT_TRUE(msToDateParts(DeviceTicksFromDate(moment) / TicksPerMs, back));
        EXPECT_EQ(formatDate(back) + formatTime(back), formatDate(moment) + formatTime(moment));
        EXPECT_EQ(back.msec, moment.msec);
    }
    // One millisecond after the zero date is exactly TicksPerMs ticks.
    EXPECT_EQ(DeviceTicksFromDate(DateParts{1899, 12, 30, 0, 0, 0, 1}), 200000);
    EXPECT_EQ(DeviceTicksFromDate(DateParts{1899, 12, 31, 0, 0, 0, 0}), 200000LL * 86400000LL);
    // Today as the device counts it: ticks of a known moment.
    DateParts today{2026, 12, 9, 10, 30, 0, 0};
    const int64_t ticks = DeviceTicksFromDate(today);
    std::string text;
    ASSERT_TRUE(FormatTicksDateTime(text, ticks));
    EXPECT_EQ(text, "2026-12-09  10:30:00");
    // A far date, still inside the date range.
    ASSERT_TRUE(FormatTicksDateTime(text, datePartsToMs(DateParts{3000, 1, 1, 0, 0, 1}) * TicksPerMs));
    EXPECT_EQ(text, "3000-01-01  00:00:01");

    MemStream s;
    uint8_t be[8];
    for (int i = 0; i < 8; ++i)
        be[i] = static_cast<uint8_t>(static_cast<uint64_t>(ticks) >> (56 - 8 * i));
    s.seek(26);
    s.write(be, 8);
    ASSERT_TRUE(FormatCounterDateTime(0, 26, text, s));
    EXPECT_EQ(text, "2026-12-09  10:30:00");
}

TEST(Routines, CounterDifferencesAcrossTheirWrap)
{
    struct Case {
        const char* name;
        uint64_t now, before, modulus;
        uint64_t forward;
        int64_t nearest;
    };
    // The PCR wraps at 2^33 periods of 300 counts each.
    const uint64_t pcr = (uint64_t{1} << 33) * 300;
    const Case cases[] = {
        {"plain step", 110, 100, uint64_t{1} << 32, 10, 10},
        {"32-bit wrap counts 32", 0x10, 0xFFFFFFF0, uint64_t{1} << 32, 0x20, 0x20},
        {"24-bit packet counter wrap", 5, 0xFFFFFE, uint64_t{1} << 24, 7, 7},
        {"40-bit stamp wrap", 1000, (uint64_t{1} << 40) - 1000, uint64_t{1} << 40, 2000, 2000},
        {"PCR wrap at 2^33 x 300", 2700, pcr - 2700, pcr, 5400, 5400},
        {"PCR a little behind", 1000, 1300, pcr, pcr - 300, -300},
        {"equal", 7, 7, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrap::forward(c.now, c.before, c.modulus), c.forward);
        EXPECT_EQ(wrap::nearest(c.now, c.before, c.modulus), c.nearest);
    }
}

TEST(Routines, FormatThousands)
{
    struct Case {
        int64_t v;
        const char* want;
    } cases[] = {{0, "0"},         {999, "999"},           {1000, "1 000"}, {1234567, "1 234 567"},
                 {-999, "- 999"},  {-12, "-12"},           {-1000, "-1 000"},
                 {INT64_MAX, "9 223 372 036 854 775 807"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatThousands(c.v), c.want) << c.v;
}

TEST(Routines, DeviceNameAndClearFile)
{
    testutil::TempDir dir;
    // The device name is looked up under the key KX-<type> in the [Device Name] section; any type
    // not found, or a file that does not exist, gives "Unknown Device".
    const std::string ini = dir.file("RQ6203a.ini");
    testutil::writeFile(ini, "[Device Name]\r\nKX-6203=RQ-6203 Analyzer\r\n");
    std::string name;
    GetDeviceName(6203, ini, name);
    EXPECT_EQ(name, "RQ-6203 Analyzer");
    GetDeviceName(1, ini, name);
    EXPECT_EQ(name, "Unknown Device");
    GetDeviceName(6203, dir.file("missing.ini"), name);
    EXPECT_EQ(name, "Unknown Device");

    // Keys match without regard to case, the first of two wins, and a key
    // of another form ("KX-06203") is another key.
    testutil::writeFile(ini, "[device name]\nkx-6203=First\nKX-6203=Second\nKX-06204=Padded\n"
                             "[Other]\nKX-7=Elsewhere\n[Device Name]\nKX-7=Later section\n");
    // The names are read from the file once when DeviceNames is built; a DeviceNames built with no
    // file names every type "Unknown Device".
    const DeviceNames names(ini);
    struct Case {
        int type;
        const char* want;
    } cases[] = {{6203, "First"}, {6204, "Unknown Device"}, {7, "Later section"}, {-1, "Unknown Device"}};
    for (const auto& c : cases) {
        EXPECT_EQ(names.nameOf(c.type), c.want) << c.type;
        GetDeviceName(c.type, ini, name);
        EXPECT_EQ(name, c.want) << c.type;
    }
    EXPECT_EQ(DeviceNames().nameOf(6203), "Unknown Device");

    testutil::writeFile(dir.file("data.dat"), "some bytes");
    EXPECT_TRUE(ClearFile(dir.file("data.dat")));
    EXPECT_EQ(testutil::readFile(dir.file("data.dat")), "");
    // ClearFile fails on a file that does not exist and does not create it, as the last check
    // confirms.
    EXPECT_FALSE(ClearFile(dir.file("never.dat")));
    ASSERT_EQ(::mkfifo(dir.file("fifo.dat").c_str(), 0600), 0);
    EXPECT_FALSE(ClearFile(dir.file("fifo.dat"))) << "a FIFO is no file to empty, and nothing waits on it";
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.dat")));
}

// The status answer names the device from the names read with the settings,
// not from the file as it is at the moment of the answer.
TEST(Routines, StatusAnswerTakesTheDeviceNameReadWithTheSettings)
{
    testutil::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Settings");
    const std::string ini = dir.file("Settings/RQ6203a.ini");
    testutil::writeFile(ini, "[Device Name]\r\nKX-6203=Studio analyzer\r\n");
    const QString before = QDir::currentPath();
    // The current directory is switched only around FormCreate, so the form reads its device names
    // from Settings/RQ6203a.ini in the temporary directory.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    TFormRd rd;
    rd.FormCreate();
    QDir::setCurrent(before);
    ConfigPage page(rd);
    StatusAnswer s;
    s.deviceType = 6203;

    page.showStatusAnswer(s);
    EXPECT_EQ(page.NameLabel->text(), "Name: \tStudio analyzer");
    // Renaming the device in the file changes nothing until the names are read again.
    testutil::writeFile(ini, "[Device Name]\r\nKX-6203=Renamed\r\n");
    page.showStatusAnswer(s);
    EXPECT_EQ(page.NameLabel->text(), "Name: \tStudio analyzer");
    rd.LoadDeviceNames(); // as a settings load does
    page.showStatusAnswer(s);
    EXPECT_EQ(page.NameLabel->text(), "Name: \tRenamed");
    s.deviceType = 1;
    page.showStatusAnswer(s);
    EXPECT_EQ(page.NameLabel->text(), "Name: \tUnknown Device");
}
