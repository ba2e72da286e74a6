// The PID memory of an input: entries, reports and PID records from pages
// built by hand after the device's entry layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/ChannelDb.h"
#include "measure/PidAnalysis.h"
#include "platform/MemStream.h"

namespace {

using namespace pidmem;

// Device ticks per millisecond; page times below are kBase plus whole multiples of it, so 1000 *
// kMs is one second between reads.
constexpr uint64_t kMs = 200000; // device ticks
// The size word and the record pointers of the body at 4096.
constexpr int64_t kBodySizeAt = 4096;
// Section pointer i is the little-endian word at kSectionPointersAt + 4 * i, as channelDb writes
// it and the records tests read it back.
constexpr int64_t kSectionPointersAt = 4116;
constexpr uint64_t kBase = 45000ULL * 86400 * 1000 * kMs; // a day in 2023, in device ticks

// Writes x most significant byte first into v[at] through v[at + 7]; nothing checks bounds, so at
// + 8 must not pass v.size().
void putBe(std::vector<uint8_t>& v, size_t at, uint64_t x)
{
    for (int i = 0; i < 8; ++i)
        v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (56 - 8 * i));
}

// One read of the device: kPages page headers and the PID entry pages, both zero-filled, with
// setters that return the Read so calls chain.
struct Read {
    std::vector<uint8_t> heads = std::vector<uint8_t>(kPages * kHeadSize, 0);
    std::vector<uint8_t> entries = std::vector<uint8_t>(kPages * kPageSize, 0);
    Read& time(int page, uint64_t t)
    {
        // A page's time is the big-endian word at offset 8 of its header.
        putBe(heads, static_cast<size_t>(page) * kHeadSize + 8, t);
        return *this;
    }
    Read& allTimes(uint64_t t)
    {
        for (int p = 0; p < kPages; ++p)
            time(p, t);
        return *this;
    }
    Read& word(int pid, int w, uint64_t x)
    {
        // The entry of pid starts at pid * kEntrySize, and its words are 8 bytes each, stored
        // big-endian, so word 3 ends at byte 31 of the entry.
        putBe(entries, static_cast<size_t>(pid) * kEntrySize + 8 * static_cast<size_t>(w), x);
        return *this;
    }
    Read& packets(int pid, uint64_t n) { return word(pid, 0, n); }
};

// The earlier and later read that the report and the database builder compare; pages is how many
// pages arrived in both reads, all of them by default.
struct TwoReads {
    Read prev, last;
    int pages = kPages;
    Reads reads() const { return {prev.heads, prev.entries, last.heads, last.entries, pages}; }
};

// Conn holds the IPv4 address in bytes 0-3, the port big-endian in bytes 4-5, then 0 and 1, then
// the name in bytes 8-15; name needs at least eight characters, since eight are copied.
InputSource ipInput(int channel, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port, const char* name)
{
    InputSource in;
    in.channel = channel;
    in.conn = {a, b, c, d, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), 0, 1};
    std::copy(name, name + 8, in.conn.begin() + 8);
    return in;
}

// Every character 6 pixels wide.
const TextWidth kWidth = [](const std::string& s) { return static_cast<int>(s.size()) * 6; };

// Keeps the matching lines in their order; the tests count them, for example four lines per
// reported PID.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& part)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos)
            out.push_back(l);
    return out;
}

std::string trimmed(std::string s)
{
    // Only leading blanks go; a string of blanks alone becomes empty, because npos as the position
    // erases to the end.
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

// The rate field of a PID's data rate line.
std::string rateField(const std::vector<std::string>& report, int pid)
{
    const std::string head = " PID\t" + std::to_string(pid) + "\t";
    for (const auto& l : report)
        if (l.rfind(head, 0) == 0 && l.find("kbit/s") != std::string::npos) {
            // The search starts inside the field that follows the head, so tab ends that field and
            // the rate is the next field.
            const size_t tab = l.find('\t', head.size() + 1);
            return trimmed(l.substr(tab + 1, l.find('\t', tab + 1) - tab - 1));
        }
    // A PID with no rate line yields "missing", so the comparison fails with a readable value.
    return "missing";
}

TEST(PidReport, RatesOfOnePageFollowTheTimeBetweenTheReads)
{
    struct Case {
        const char* name;
        uint64_t first, last;
        uint64_t t0, t1;
        const char* rate;
    } cases[] = {
        {"1000 packets in 1000 ms", 5000, 6000, kBase, kBase + 1000 * kMs, "1 504 kbit/s"},
        {"equal page times count as 1 ms", 5000, 5001, kBase, kBase, "1 504 kbit/s"},
        {"a page time that went back counts as 1 ms", 5000, 5002, kBase + 10 * kMs, kBase, "3 008 kbit/s"},
        {"less than 1 ms counts as 1 ms", 5000, 5001, kBase, kBase + kMs / 2, "1 504 kbit/s"},
        {"a count that fell (erased between the reads) is 0", 5000, 20, kBase, kBase + 1000 * kMs, "0 kbit/s"},
        {"no new packets", 5000, 5000, kBase, kBase + 1000 * kMs, "0 kbit/s"},
    };
    // Each case uses fresh reads with every page at the same time, so the gate is t1 - t0 with a
    // floor of 1 ms: 1000 packets in 1000 ms and one packet in the 1 ms floor both give 1 504
    // kbit/s, two packets give 3 008.
    for (const Case& c : cases) {
        TwoReads r;
        r.prev.allTimes(c.t0).packets(100, c.first);
        r.last.allTimes(c.t1).packets(100, c.last);
        const auto report = PidAnalyzerReport(r.reads(), ipInput(1, 239, 1, 1, 1, 5000, "News    "), {}, kWidth);
        EXPECT_EQ(rateField(report, 100), c.rate) << c.name;
    }
    // The bare rule fits (last - first) * fourth / third: (2000 - 1000) * 1504000 / 1000 =
    // 1504000; a fallen count gives 0.
    EXPECT_EQ(rateOf(1000, 2000, 1000, 1504000), 1504000);
    EXPECT_EQ(rateOf(2000, 1000, 1000, 1504000), 0);
    // A product too large for int64 saturates at INT64_MAX instead of wrapping.
    EXPECT_EQ(rateOf(0, UINT64_MAX, 1, 1504000), INT64_MAX);
}

TEST(PidReport, EntryFieldsAreTakenFromTheirBits)
{
    Read r;
    // Word 1 packs lastCc in its top four bits, CC errors from bit 32, TS errors in bits 16-31 and
    // sync errors in the low 16; word 2 holds last error high and max distance low; word 3 has
    // four flag bits on top, CRC errors from bit 32 and the last packet low.
    r.packets(33, 0x0123456789ABCDEFULL)
        .word(33, 1, 0xA000000000000000ULL | (0x0ABCDEFULL << 32) | (0x1234ULL << 16) | 0x5678ULL)
        .word(33, 2, (0xCAFEBABEULL << 32) | 0x00000BECULL)
        .word(33, 3, (0xFULL << 60) | (0x00ABCDEFULL << 32) | 0x13572468ULL);
    const PidEntry e = entryOf(r.entries, 33);
    EXPECT_EQ(e.packets, 0x0123456789ABCDEFULL);
    EXPECT_EQ(e.lastCc, 0xA);
    EXPECT_EQ(e.ccErrors, 0x0ABCDEFu);
    EXPECT_EQ(e.tsErrors, 0x1234u);
    EXPECT_EQ(e.syncErrors, 0x5678u);
    EXPECT_EQ(e.lastError, 0xCAFEBABEu);
    EXPECT_EQ(e.maxDistance, 0xBECu);
    EXPECT_TRUE(e.scrambled && e.pcr && e.scrambledNow && e.priority);
    EXPECT_EQ(e.crcErrors, 0xABCDEFu);
    EXPECT_EQ(e.lastPacket, 0x13572468u);
    // Each error column of the report shows its own field.
    TwoReads two{Read().packets(33, 1), r};
    // The first read counts PID 33, so it is reported; 0x0ABCDEF shows as 11 259 375 in the CC
    // column but ungrouped in the CRC column, and an empty width function still yields the line.
    EXPECT_EQ(linesWith(PidAnalyzerReport(two.reads(), ipInput(1, 10, 0, 0, 1, 1, "        "), {}, {}),
                        "\tCC Error: 11 259 375\tTSP Error: 4 660\t  Sync Error: 22 136\tCRC Error: 11259375\t  CC: 0xA")
                  .size(),
              1u);
    // Outside the image or the PID range: an empty entry.
    EXPECT_EQ(entryOf(std::span<const uint8_t>(r.entries).first(100), 33).packets, 0u);
    // PIDs outside 0..8191 give an empty entry, as a cut-short image does.
    EXPECT_EQ(entryOf(r.entries, 8192).packets, 0u);
    EXPECT_EQ(entryOf(r.entries, -1).packets, 0u);

    const uint64_t t = 0x0001234567890000ULL | 0xABCD;
    // The 32-bit value replaces bits 16-47 of t, keeping t's top and low 16 bits; 0x23456780 is
    // not above t's 0x23456789, so it is taken as is.
    EXPECT_EQ(rebuildTime(0x23456780, t), 0x0001234567800000ULL | 0xABCD);
    // 0x23456799 lies above t's 0x23456789, so the result is moved back by 2^48 to land before t.
    EXPECT_EQ(rebuildTime(0x23456799, t), 0x0001234567990000ULL - (1ULL << 48) + 0xABCD);
}

TEST(PidReport, OnlyPidsCountedInTheFirstReadAreReported)
{
    TwoReads r;
    // Bit 62 of word 3 is set only for PID 17, the source of the report's single PCR detected
    // line.
    r.prev.allTimes(kBase).packets(0, 100).packets(17, 50).word(17, 3, 1ULL << 62);
    // PID 18 has no count in the first read, so its 999 packets are not reported.
    r.last.allTimes(kBase + 500 * kMs).packets(0, 200).packets(17, 60).packets(18, 999).word(17, 3, 1ULL << 62);
    r.last.time(0, kBase + 250 * kMs); // the gate is the first page's
    const auto report = PidAnalyzerReport(r.reads(), ipInput(7, 10, 0, 0, 9, 1234, "Sport   "), {}, kWidth);
    EXPECT_EQ(linesWith(report, " PID\t18\t").size(), 0u);
    EXPECT_EQ(linesWith(report, " PID\t0\t0x0000").size(), 4u);
    EXPECT_EQ(linesWith(report, " PID\t17\t0x0011").size(), 4u);
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(report[0], " Transport Stream Packet Identifier - PID Analyzer Report");
    EXPECT_EQ(report[2], " Channel 7\t\t\tIP Address/Port \t10.0.0.9 / 1234\tUser Name: Sport   ");
    // Page 0's times differ by 250 ms while the other pages differ by 500, and the report shows
    // 250 ms.
    EXPECT_EQ(report[4], " Time Gate \t\t\t250 ms");
    EXPECT_EQ(linesWith(report, "PCR detected ").size(), 1u);
    // Both PIDs keep word 2 at zero, and each gets one No data last-error line.
    EXPECT_EQ(linesWith(report, "Last Error     --------- No data ---------\t").size(), 2u);
    // No counter page answer: the measurement times say so instead of reading past the answer.
    EXPECT_EQ(linesWith(report, " Device Time \t\t\t\tNo Data").size(), 1u);
    EXPECT_EQ(report.back(), " My comment:");
}

TEST(PidReport, AsiInputsAndMissingTimesHaveTheirOwnTexts)
{
    TwoReads r;
    r.prev.packets(256, 1).word(256, 2, 3052);
    r.last.packets(256, 2);
    const auto report = PidAnalyzerReport(r.reads(), ipInput(62, 1, 2, 3, 4, 5, "Feed 2  "), {}, kWidth);
    // Channel 62 shows as ASI 2, as sourceWord takes channel 61 as the first ASI input.
    EXPECT_EQ(report[2], " Channel 62\t\t\tASI 2\t\t\t\tUser Name: Feed 2  ");
    EXPECT_EQ(report[3], " Time \t\t\t\tNo Data");
    const auto distance = linesWith(report, "Max Packet Distance ");
    ASSERT_EQ(distance.size(), 1u);
    // Word 2 is set only in the first read, yet its distance 3052 shows as 1 000 079 us.
    EXPECT_NE(distance[0].find("1 000 079 us"), std::string::npos) << distance[0];
}

TEST(PidReport, PagesNotReadAreNotDecoded)
{
    TwoReads r;
    r.prev.packets(5, 10).packets(40, 10);
    r.last.packets(5, 20).packets(40, 20);
    r.pages = 1; // only page 0 (PIDs 0..31) arrived in both reads
    const auto report = PidAnalyzerReport(r.reads(), ipInput(1, 239, 1, 1, 1, 5000, "x       "), {}, kWidth);
    // PID 5 is on page 0; PID 40 is on page 1, outside pages, so its counts are ignored.
    EXPECT_EQ(linesWith(report, " PID\t5\t").size(), 4u);
    EXPECT_EQ(linesWith(report, " PID\t40\t").size(), 0u);
}

TEST(PidImages, SplitClearsAndTakesOnlyWholeBlocks)
{
    MemStream image;
    std::vector<uint8_t> block(kBlockSize, 0x11);
    image.write(block);
    image.write(block.data(), 500); // a block cut short
    MemStream heads, entries;
    heads.setSize(kPages * kHeadSize);
    std::fill(heads.data(), heads.data() + heads.size(), 0xEE);
    // Two blocks are asked for, but the image holds one whole block and 500 bytes, so one is
    // split.
    EXPECT_EQ(splitBlocks(image, 2, heads, entries), 1);
    EXPECT_EQ(heads.byteAt(0), 0x11);
    EXPECT_EQ(heads.byteAt(kHeadSize), 0x00) << "an earlier read's header must not survive";
    EXPECT_EQ(entries.byteAt(kPageSize - 1), 0x11);
    // Only page 0 comes from the block; the rest is zero, and entries is sized to all kPages
    // pages.
    EXPECT_EQ(entries.byteAt(kPageSize), 0x00);
    EXPECT_EQ(entries.size(), kPages * kPageSize);
    EXPECT_EQ(splitBlocks(image, -5, heads, entries), 0);
}

// A channel data base as the builder leaves it: size word, body size word,
// section pointers, and marked bytes behind 7168 that must move up.
MemStream channelDb(int64_t size, std::vector<std::pair<int, uint32_t>> pointers)
{
    MemStream db;
    db.setSize(size);
    db.putU32le(0, static_cast<uint32_t>(size));
    db.putU32le(kBodySizeAt, static_cast<uint32_t>(size - 4096));
    for (const auto& [i, v] : pointers)
        db.putU32le(kSectionPointersAt + 4 * i, v);
    // Each marker word holds its own offset, so a word found 2048 bytes higher shows which old
    // word moved there.
    for (int64_t at = kRecordsAt; at < size; at += 4)
        db.putU32le(at, static_cast<uint32_t>(at));
    return db;
}

TEST(PidRecords, RecordsGoIn7168AndTheDataBaseGrows)
{
    TwoReads r;
    r.prev.allTimes(kBase).packets(0, 100).packets(0x1FFF, 3000);
    r.last.allTimes(kBase + 1000 * kMs).packets(0, 1100).packets(0x1FFF, 2000).word(0x1FFF, 3, 0x77);
    MemStream db = channelDb(40960, {{0, 4096}, {1, 6144}});
    const InputSource in = ipInput(12, 239, 2, 3, 4, 0x1388, "Channel ");
    const InsertResult res = BuildPidDatabase(r.reads(), in, db);
    ASSERT_TRUE(res.ok) << res.error;
    // Each PID counted in the first read gets a record; two records grow the stream by 2048 bytes,
    // inserted at kRecordsAt.
    ASSERT_EQ(res.records, 2);
    EXPECT_EQ(db.size(), 40960 + 2048);
    EXPECT_EQ(db.u32le(0), 40960u + 2048);
    EXPECT_EQ(db.u32le(kBodySizeAt), 40960u + 2048 - 4096);
    // Set pointers move up by the inserted bytes along with what they point at.
    EXPECT_EQ(db.u32le(kSectionPointersAt), 4096u + 2048);
    EXPECT_EQ(db.u32le(kSectionPointersAt + 4), 6144u + 2048);
    EXPECT_EQ(db.u32le(kSectionPointersAt + 8), 0u) << "a pointer that is not set stays 0";
    EXPECT_EQ(db.u32le(5184), 2u);
    EXPECT_EQ(db.u32le(5156), 1000u);
    EXPECT_EQ(db.u32le(5832), 0xEF020304u);
    EXPECT_EQ(db.u32le(5836), 0x11388u) << "239.x is multicast";
    EXPECT_EQ(db.u32le(5860), 0xEF020304u);
    EXPECT_EQ(db.u32le(kRecordsAt + 2048), static_cast<uint32_t>(kRecordsAt)) << "the old bytes moved up";
    EXPECT_EQ(db.u32le(40960 + 2048 - 4), 40956u);

    const int64_t r0 = kRecordsAt, r1 = kRecordsAt + kRecordSize;
    // Records are numbered from 1, and the PID word carries 0x4000 above the PID.
    EXPECT_EQ(db.u32le(r0 + 8), 1u);
    EXPECT_EQ(db.u32le(r0 + 12), 0x4000u);
    // 1000 new packets in 1000 ms store the rate 1504000, the figure the report shows as 1 504
    // kbit/s.
    EXPECT_EQ(db.u32le(r0 + 60), 1000u);
    EXPECT_EQ(db.u32le(r0 + 64), 1504000u);
    EXPECT_EQ(db.u32le(r0 + 1000), 0xEF020304u);
    EXPECT_EQ(db.u32le(r0 + 20), 0x11388u) << "source: port 5000, multicast";
    EXPECT_EQ(db.u32le(r0 + 1004), 0x11388u);
    EXPECT_EQ(db.bytes(r0 + 1008, 8), std::vector<uint8_t>(in.conn.begin() + 8, in.conn.end()));
    EXPECT_EQ(db.u32le(r1 + 8), 2u);
    EXPECT_EQ(db.u32le(r1 + 12), 0x1FFFu | 0x4000u);
    // A count that fell from 3000 to 2000 stores 0 packets and 0 rate, as in the report.
    EXPECT_EQ(db.u32le(r1 + 60), 0u) << "a count that fell is no packet";
    EXPECT_EQ(db.u32le(r1 + 64), 0u);
    EXPECT_EQ(db.byteAt(r1 + 500 + 31), 0x77) << "the second read's entry as stored";
    // The first read's page time, cut to 32 bits; offset 548 holds the 1000 ms gate.
    EXPECT_EQ(db.u32le(r1 + 532), static_cast<uint32_t>(kBase));
    EXPECT_EQ(db.u32le(r1 + 548), 1000u);
}

TEST(PidRecords, FirstOfTwoBodiesGrowsAndTheSecondMovesBehindIt)
{
    TwoReads r;
    r.prev.packets(0, 100);
    r.last.packets(0, 200);
    // Bodies of 36864 and 8192 bytes behind the full header, the second one's start in word 1.
    MemStream db = channelDb(49152, {{0, 4096}, {1, 6144}});
    // Body 1 is 36864 bytes, ending at 40960 where body 2 starts with its size word 8192; word 4
    // holds that start.
    db.putU32le(kBodySizeAt, 36864);
    db.putU32le(4, 40960);
    db.putU32le(40960, 8192);
    ASSERT_TRUE(BuildPidDatabase(r.reads(), ipInput(1, 10, 0, 0, 1, 1, "        "), db).ok);
    // One record adds 1024 bytes inside body 1, so the total, body 1's size and body 2's start
    // each grow by 1024.
    EXPECT_EQ(db.u32le(0), 49152u + 1024);
    EXPECT_EQ(db.u32le(kBodySizeAt), 36864u + 1024);
    EXPECT_EQ(db.u32le(4), 40960u + 1024);
    EXPECT_EQ(db.u32le(40960 + 1024), 8192u) << "the second body moved whole";
    EXPECT_EQ(CheckChannelDatabase(db), "");
}

TEST(PidRecords, SourceWordAndSizeChecks)
{
    // A unicast input gives 0x20000 or'd with its port; a multicast address such as 224.x gives
    // 0x10000 instead.
    EXPECT_EQ(sourceWord(ipInput(1, 10, 1, 1, 1, 1234, "        ")), 0x20000u | 1234);
    EXPECT_EQ(sourceWord(ipInput(1, 224, 1, 1, 1, 1, "        ")), 0x10001u);
    // Channels above 60 are ASI inputs, giving 0x20000000 or'd with the channel less 60, so 63
    // gives 3, whatever the address.
    EXPECT_EQ(sourceWord(ipInput(63, 10, 1, 1, 1, 1234, "        ")), 0x20000003u);
    EXPECT_EQ(sourceWord(ipInput(60, 10, 1, 1, 1, 1234, "        ")), 0x20000u | 1234) << "the last IP input";
    EXPECT_EQ(sourceWord(ipInput(61, 10, 1, 1, 1, 1234, "        ")), 0x20000001u) << "the first ASI input";

    TwoReads r;
    r.prev.packets(0, 1);
    r.last.packets(0, 2);
    struct Case {
        const char* name;
        int64_t streamSize;
        uint32_t sizeWord;
    } bad[] = {{"size word below 7168", 9216, 4096},
               {"size word beyond the stream", 9216, 50000},
               {"size word negative", 9216, 0xFFFFFFF0u},
               {"empty stream", 0, 0}};
    // Each bad database is refused and must stay byte for byte as it was.
    for (const Case& c : bad) {
        MemStream db;
        db.setSize(c.streamSize);
        // A stream under 4 bytes has no room for the size word.
        if (c.streamSize >= 4)
            db.putU32le(0, c.sizeWord);
        const std::vector<uint8_t> before = db.bytes(0, db.size());
        const InsertResult res = BuildPidDatabase(r.reads(), ipInput(1, 10, 0, 0, 1, 1, "        "), db);
        EXPECT_FALSE(res.ok) << c.name;
        EXPECT_EQ(db.bytes(0, db.size()), before) << c.name;
    }
}

} // namespace

// The widest report (8192 PIDs, numbers at their longest, padded in blanks of one pixel) fits a saved report's bound.
TEST(PidReport, WidestReportFitsTheSavedReportBound)
{
    // Every entry byte is 0xFF, so each field is at its largest; a first-read count of 1 puts all
    // kPids PIDs in the report.
    TwoReads r;
    std::fill(r.prev.entries.begin(), r.prev.entries.end(), 0xFF);
    std::fill(r.last.entries.begin(), r.last.entries.end(), 0xFF);
    for (int pid = 0; pid < kPids; ++pid)
        r.prev.packets(pid, 1);
    // The width function counts blanks, so padding to a pixel width takes one blank per pixel, the
    // most padding there can be.
    const auto lines = PidAnalyzerReport(r.reads(), ipInput(60, 255, 255, 255, 255, 65535, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), {},
                                         [](const std::string& s) { return int(std::count(s.begin(), s.end(), ' ')); });
    ASSERT_EQ(lines.size(), kReportLines);
    // Two bytes stay free for the CRLF a saved line ends with.
    for (const std::string& line : lines)
        ASSERT_LT(line.size() + 2, kReportLineBytes) << line; // with CRLF
}
