// make_seeds <output dir>: the full-length seeds of the fuzz
// harnesses, one file <output dir>/<harness>/full each. They come from what
// the simulator as shipped (every input carrying the built-in stream) sends
// the program when it reads the device, or are built by hand from the
// standards. The fuzz build makes them before the harnesses run; a harness
// whose full-length seed is a file of the source tree has it in its corpus.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "DeviceFrames.h"
#include "FileDescription.h"
#include "FileParts.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigFile.h"
#include "analysis/TsReportFile.h"
#include "analysis/TsSample.h"
#include "device/IpConnectionList.h"
#include "device/KXmainR.h"
#include "measure/IpDiagReport.h"
#include "measure/PidAnalysis.h"
#include "platform/Seams.h"
#include "sim/Device.h"
#include "sim/InputProfile.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsGenerator.h"
#include "sim/TsSections.h"

namespace {

using sim::Bytes;
namespace fs = std::filesystem;

// 9 December 2026, 10:00 on the device clock: day 46365 since 30 December 1899.
constexpr uint64_t kDeviceClock = (46365ULL * 86400 + 10 * 3600) * sim::kTicksPerSecond;
constexpr int64_t kPowerOn = 1000000000000;
// An exchange with the device takes about a millisecond on the wire.
constexpr int64_t kExchangeTicks = sim::kTicksPerMs;
constexpr size_t kPageHeader = 22; // page header and data of a memory answer
constexpr size_t kPageData = 38;
constexpr size_t kPageBytes = 1024;

// The ring of input 15 is read: a ring image begins with the index page's
// marker 0x0F, which the PCR harness takes as its input.
constexpr int kPcrInput = 15;

using frames::appendBE;

// The shipped simulator's device, read by a program that moves on a
// millisecond with every exchange.
class ShippedDevice {
public:
    ShippedDevice() : device_(sim::DeviceConfig{}, kPowerOn, kDeviceClock)
    {
        std::string error;
        device_.setStreamModel(sim::makeTsStreamModel({}, {}, &error));
    }

    Bytes ask(const Bytes& f)
    {
        now_ += kExchangeTicks;
        return device_.handle(f.data(), f.size(), now_).value_or(Bytes{});
    }
    Bytes page(uint8_t answerPage) { return ask(frames::answerRequest(answerPage)); }
    Bytes memory(uint32_t page) { return ask(frames::memoryRead(page)); }
    // Pages [first, first + count): each page's header and data, or its data only.
    Bytes memoryPages(uint32_t first, uint32_t count, bool withHeader)
    {
        Bytes out;
        for (uint32_t p = first; p < first + count; ++p) {
            const Bytes a = memory(p);
            out.insert(out.end(), a.begin() + (withHeader ? kPageHeader : kPageData), a.end());
        }
        return out;
    }
    void wait(int64_t ms) { now_ += ms * sim::kTicksPerMs; }

private:
    sim::Device device_;
    int64_t now_ = kPowerOn;
};

Bytes slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes bytesOf(const MemStream& s, int64_t n) { return Bytes(s.data(), s.data() + n); }

// The ring of collector 1 after it collected every PID of input 1 for two
// seconds: the first 1024 pages, a sample of 4096 packets.
Bytes collectorRingImage(ShippedDevice& dev)
{
    TCollectorEntry all;
    all.Channel = 1;
    all.PID = -1;
    dev.ask(tssample::startFrame(kFrameAddress, 0, all, false));
    dev.wait(2000);
    dev.ask(tssample::stopFrame(kFrameAddress, 0, 4));
    return dev.memoryPages(tssample::ringFirstPage(0), 1024, false);
}

// The PCR ring of an input as the program reads it: the index page, the 128 ring pages, the index page again.
Bytes pcrRingImage(ShippedDevice& dev, int input)
{
    const Bytes before = slice(dev.page(0x04), kPageHeader, kPageBytes);
    const Bytes ring = dev.memoryPages(sim::kPcrRingFirstPage + (input - 1) * sim::kRingPages, sim::kRingPages, false);
    const Bytes after = slice(dev.page(0x04), kPageHeader, kPageBytes);
    return cat({before, ring, after});
}

// The arrival ring of an input as the program reads it, like the PCR ring.
Bytes arrivalRingImage(ShippedDevice& dev, int input)
{
    const Bytes before = slice(dev.page(0x04), kPageHeader, kPageBytes);
    const Bytes ring =
        dev.memoryPages(sim::kArrivalRingFirstPage + (input - 1) * sim::kRingPages, sim::kRingPages, false);
    const Bytes after = slice(dev.page(0x04), kPageHeader, kPageBytes);
    return cat({before, ring, after});
}

// A whole packet arrival time data base file (2 MB) built by hand: the
// packets of an ASI input at its packet rate from the device clock on, as
// microseconds after the first, up to the end position at which a data base
// counts as full.
Bytes arrivalDataBaseFile()
{
    constexpr size_t kSize = 2 * 1024 * 1024;
    constexpr uint64_t kEnd = 2064000;
    const auto rate = static_cast<uint64_t>(sim::inputProfile(62).packetsPerSecond);
    Bytes file(kSize, 0);
    auto putLE = [&file](size_t pos, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i, v >>= 8)
            file[pos + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    };
    putLE(0, kEnd, 8);
    putLE(8, kDeviceClock, 8);
    for (int i = 0; i < 8; ++i)
        file[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(kDeviceClock >> (56 - 8 * i));
    // The first packet is the reference itself: entries begin with the second.
    for (uint64_t pos = 32, packet = 1; pos < kEnd; pos += 4, ++packet)
        putLE(pos, packet * sim::kTicksPerSecond / rate / 200, 4);
    return file;
}

// Input 1's PID memory read twice (the block images split into headers and
// entries), the counter page that follows, and a channel data base to take
// the PID records, each but the last led by its 24-bit length; before them
// the input (1), the pages byte (86 x 3, all 256 pages) and two address bytes.
Bytes pidMemoryInput(ShippedDevice& dev, const Bytes& dataBase)
{
    auto read = [&dev](Bytes& heads, Bytes& entries) {
        const Bytes blocks = dev.memoryPages(0, 256, true);
        for (size_t b = 0; b < 256; ++b) {
            const auto at = blocks.begin() + static_cast<ptrdiff_t>(b * (16 + kPageBytes));
            heads.insert(heads.end(), at, at + 16);
            entries.insert(entries.end(), at + 16, at + 16 + kPageBytes);
        }
    };
    Bytes headsPrev, entriesPrev, headsLast, entriesLast;
    read(headsPrev, entriesPrev);
    dev.wait(100);
    read(headsLast, entriesLast);
    const Bytes counters = dev.page(0x10);
    Bytes out = {0x00, 86, 239, 192};
    for (const Bytes* part : std::initializer_list<const Bytes*>{&headsPrev, &entriesPrev, &headsLast, &entriesLast, &counters}) {
        appendBE(out, part->size(), 3);
        out.insert(out.end(), part->begin(), part->end());
    }
    out.insert(out.end(), dataBase.begin(), dataBase.end());
    return out;
}

// The channel data base the program builds from input 1's capture.
Bytes channelDataBase(const Bytes& capture)
{
    installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 9, 10, 0, 0, 0}));
    static TKXnet k;
    CreateKXnetBuffers(k);
    k.PsiCapture.seek(0);
    k.PsiCapture.write(capture.data(), static_cast<int64_t>(capture.size()));
    // Input 1's capture words as the configuration download derives them from this PAT.
    BuildPmtPidList(PsiConfRowOf(k, 1), std::span(capture.data(), std::min<size_t>(capture.size(), 8192)),
                    k.ExtendedPsiMode);
    UnpackPsiSample(k);
    BuildChannelDatabase(k, 1, "Channel 1", "Seeds");
    return bytesOf(k.mFR, k.mFR.size());
}

// One second of input 1's built-in stream as a .ts file: every table of the
// multiplex at least once, 25 PCRs of each program.
Bytes tsFile()
{
    const sim::TsGenerator gen(1);
    Bytes out(4000 * sim::kTsPacketSize);
    for (uint64_t i = 0; i < 4000; ++i)
        gen.packet(i, out.data() + i * sim::kTsPacketSize);
    return out;
}

// The IP connection list upload, the longest frame the program sends: an
// entry record per input (type, index, address, port, comment), the commit
// and the status request.
Bytes ipListFrame()
{
    Bytes f = frames::frame({});
    auto record = [&f](uint16_t reg, const Bytes& data) { frames::appendRecord(f, {reg, data}); };
    for (int i = 0; i < 64; ++i) {
        const bool asi = i >= 60;
        Bytes e = {static_cast<uint8_t>(asi ? 3 : 1), static_cast<uint8_t>(i)};
        if (asi)
            e.insert(e.end(), {0, 0, 0, 0, 0, static_cast<uint8_t>(i - 59)});
        else
            e.insert(e.end(), {239, 192, 1, static_cast<uint8_t>(i + 1), 0x04, 0xD2});
        const std::string comment = (asi ? "ASI " : "Prog ") + std::to_string(i + 1) + "        ";
        e.insert(e.end(), comment.begin(), comment.begin() + 8);
        record(sim::kRegIpConnEntry, e);
    }
    record(sim::kRegIpConnCommit, {0x00, 0x00});
    record(sim::kRegAnswerRequest, {0x00, 0x00});
    return f;
}

// A news text in ISO/IEC 8859-9 (selector 0x05) with emphasis and line
// breaks, as long as a DVB text field gets (its length in one byte).
Bytes dvbText()
{
    Bytes t = {0x05, 0x86};
    const std::string head = "Haberler";
    t.insert(t.end(), head.begin(), head.end());
    t.insert(t.end(), {0x87, 0x8A});
    const Bytes body = {'G', 0xFC, 'n', 0xFC, 'n', ' ', 'o', 'l', 'a', 'y', 'l', 'a', 'r', 0xFD, ',', ' ',
                        0xDD, 's', 't', 'a', 'n', 'b', 'u', 'l', ' ', 'v', 'e', ' ', 'A', 'n', 'k', 'a', 'r',
                        'a', '\'', 'd', 'a', 'n', ' ', 'c', 'a', 'n', 'l', 0xFD, ' ', 'b', 'a', 0xF0, 'l', 'a',
                        'n', 't', 0xFD, 'l', 'a', 'r', ';', ' ', 'h', 'a', 'v', 'a', ' ', 'd', 'u', 'r', 'u',
                        'm', 'u', ' ', 'v', 'e', ' ', 'p', 'i', 'y', 'a', 's', 'a', 'l', 'a', 'r', '.', 0x8A};
    while (t.size() + body.size() <= 255)
        t.insert(t.end(), body.begin(), body.end());
    t.insert(t.end(), body.begin(), body.begin() + static_cast<ptrdiff_t>(255 - t.size()));
    return t;
}

// A PMT of a programme with many languages that fills the largest section
// (1024 bytes): video, audio and subtitles per language, teletext, and a
// CA descriptor whose private bytes take the rest.
Bytes fullPmt()
{
    using namespace sim;
    std::vector<EsEntry> streams = {{0x1B, 0x100, streamIdentifierDescriptor(1)}};
    const char* languages[] = {"deu", "eng", "fra", "ita", "spa", "nld", "pol", "ces", "hun", "tur",
                               "swe", "dan", "fin", "nor", "por", "ell", "ron", "bul", "hrv", "slk"};
    constexpr size_t kRoom = 1024 - 16; // behind the fixed fields and the CRC
    size_t used = 5 + 3;
    uint16_t pid = 0x101;
    uint8_t tag = 2;
    // Past the first twenty languages, audio description (audio type 3) and hard of hearing subtitles.
    for (size_t i = 0;; ++i) {
        const char* l = languages[i % std::size(languages)];
        const bool second = i >= std::size(languages);
        const Bytes audio =
            cat({iso639LanguageDescriptor(l, second ? 3 : 0), streamIdentifierDescriptor(tag++)});
        const Bytes subs = subtitlingDescriptor({{l, static_cast<uint8_t>(second ? 0x20 : 0x10), 1, 1}});
        if (used + 10 + audio.size() + subs.size() + 96 > kRoom)
            break;
        streams.push_back({0x04, pid++, audio});
        streams.push_back({0x06, pid++, subs});
        used += 10 + audio.size() + subs.size();
    }
    const Bytes teletext = teletextDescriptor({{"deu", 1, 1, 0x00}, {"deu", 2, 8, 0x88}, {"eng", 2, 8, 0x89}});
    streams.push_back({0x06, pid++, teletext});
    used += 5 + teletext.size();
    Bytes ca = {0x0D, 0x00, 0xE0 | 0x06, 0x00};
    while (used + 2 + ca.size() < kRoom)
        ca.push_back(static_cast<uint8_t>(ca.size()));
    return buildPmt(0x0101, 3, 0x100, descriptor(0x09, ca), streams);
}

// An SDT actual of a multiplex with many services that fills the largest
// section: a service descriptor each, the last service's name taking the rest.
Bytes fullSdt()
{
    using namespace sim;
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    std::vector<SdtService> services;
    constexpr size_t kRoom = 1024 - 15;
    size_t used = 0;
    for (uint16_t id = 1; used + 60 < kRoom; ++id) {
        const Bytes d = serviceDescriptor(0x01, text("Norvatelix"), text("Channel " + std::to_string(id) + " HD"));
        services.push_back({id, true, true, 4, false, d});
        used += 5 + d.size();
    }
    const size_t nameLength = kRoom - used - 5 - 5 - 10;
    services.push_back({0x0FFF, true, true, 4, false,
                        serviceDescriptor(0x02, text("Norvatelix"), Bytes(nameLength, 'R'))});
    return buildSdt(true, {0x42, 0x0001, 5}, sim::TsGenerator::kOriginalNetworkId, services);
}

// Input_DR.dat of 64 readings a second apart: each counter page's bytes
// 34..1057, with the device time (bytes 26..33) over the stop time at 42..49.
Bytes dataRateFile(ShippedDevice& dev)
{
    Bytes out;
    for (int n = 0; n < 64; ++n) {
        const Bytes a = dev.page(0x10);
        Bytes record = slice(a, 34, 1024);
        std::copy(a.begin() + 26, a.begin() + 34, record.begin() + 8);
        out.insert(out.end(), record.begin(), record.end());
        dev.wait(1000);
    }
    return out;
}

// Device answers as long as the link takes them (8192 bytes): each a sound
// answer of the shipped simulator followed by its own bytes again, as the
// harnesses that stand for an answer step take them, in front of them the
// bytes that pick the step; the PAT slot that the PSI configuration reads is
// as long. Files <harness>/long*.
bool makeAnswerSeeds(const fs::path& out, ShippedDevice& dev, const Bytes& dataBase)
{
    constexpr size_t kDatagram = 8192;
    auto longest = [](const Bytes& answer) {
        Bytes b;
        while (b.size() < kDatagram)
            b.insert(b.end(), answer.begin(), answer.begin() + static_cast<ptrdiff_t>(std::min(answer.size(), kDatagram - b.size())));
        return b;
    };
    auto put = [&out](const std::string& harness, const std::string& name, const Bytes& seed) {
        std::error_code ec;
        fs::create_directories(out / harness, ec);
        std::ofstream f(out / harness / name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        return static_cast<bool>(f);
    };
    const Bytes status = longest(dev.page(0x00));
    const Bytes counters = longest(dev.page(0x10));
    const Bytes list = dev.page(0x01);
    const Bytes patSlot = dev.memoryPages(0x4000, 8, false);
    const Bytes stopped = longest(dev.ask(frames::frame({{sim::kRegMeasStop, {0x00, 0x01}}, {sim::kRegAnswerRequest, {0x00, 0x00}}})));
    const Bytes readBack = longest(dev.ask(BuildPsiConfigReadFrame("_127.0.0.2_____", 1)));
    bool ok = true;
    ok &= put("status_answer", "long", status);
    ok &= put("device_diagnostics", "long", status);
    ok &= put("alarm_cycle", "long", counters);
    ok &= put("counter_page", "long", counters);
    ok &= put("pcr_device_time", "long", counters);
    ok &= put("ip_diagnostics", "long", cat({longest(dev.page(0x11)), longest(dev.page(0x12))}));
    // The actual list: the device's own with input 2 on another port.
    Bytes actual = slice(list, 26, 1024);
    actual[16 + 5] ^= 0x01;
    ok &= put("ip_list_device", "long", cat({actual, longest(list)}));
    // The PID reads as the PID memory seed has them, with the counter page answer as long as the link takes.
    Bytes pid = pidMemoryInput(dev, dataBase);
    size_t at = 4;
    for (int part = 0; part < 4; ++part)
        at += 3 + (static_cast<size_t>(pid[at]) << 16 | static_cast<size_t>(pid[at + 1]) << 8 | pid[at + 2]);
    const size_t oldCounters = static_cast<size_t>(pid[at]) << 16 | static_cast<size_t>(pid[at + 1]) << 8 | pid[at + 2];
    Bytes grown(pid.begin(), pid.begin() + static_cast<ptrdiff_t>(at));
    appendBE(grown, kDatagram, 3);
    grown.insert(grown.end(), counters.begin(), counters.end());
    grown.insert(grown.end(), pid.begin() + static_cast<ptrdiff_t>(at + 3 + oldCounters), pid.end());
    ok &= put("pid_memory", "long", grown);
    // The settings commands and the settings query, one seed each, the device's status answer to it.
    for (uint8_t c = 0; c < 12; ++c)
        ok &= put("settings_answer", "long_" + std::to_string(c), cat({{c}, status}));
    // The one-touch steps: the status answer (stopped for the stop), the PAT slot for its reads; input 1 or 64 next.
    for (uint8_t e = 0; e < 14; ++e)
        ok &= put("one_touch", "long_" + std::to_string(e),
                  cat({{e, static_cast<uint8_t>(e % 2 ? 0x3F : 0x80)}, e == 8 ? patSlot : e == 1 ? stopped : status}));
    // The PSI configuration of input 1 from its PAT slot, and the read-back of its words.
    ok &= put("psi_config_answer", "long_pat", cat({{0x00, 0x00}, patSlot}));
    ok &= put("psi_config_answer", "long_pat_extended", cat({{0x02, 0x00}, patSlot}));
    ok &= put("psi_config_answer", "long_read_back", cat({{0x01, 0x00}, readBack}));
    // The IP connection list: the download acknowledged, the read-back's status answer and list.
    ok &= put("ip_list_answer", "long_download", cat({{0x00}, status}));
    ok &= put("ip_list_answer", "long_read_back_status", cat({{0x01}, status}));
    ok &= put("ip_list_answer", "long_read_back_list", cat({{0x02}, longest(list)}));
    return ok;
}

bool write(const fs::path& dir, const std::string& harness, const Bytes& seed)
{
    std::error_code ec;
    fs::create_directories(dir / harness, ec);
    std::ofstream out(dir / harness / "full", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    return static_cast<bool>(out);
}

// The seeds of the harnesses that enter through the handlers of the files at
// their real sizes:
// - ts_sample_load: the .tst length (3 bytes), the stamps of the longest
//   sample the page shows, then input 1's stream a packet beyond the load's
//   8 MB cut; ts_sample_load_short: the same of a sample of 1024 packets;
// - sim_ts_open: a tenth of a second of input 1's stream (400 packets);
// - sim_ts_open_full: the description of an 8 MB .ts of input 1's stream, as
//   the program saves a loaded one, in 64 KB;
// - data_rate_view: Input_DR.dat of 4096 readings a second apart (256 blocks),
//   and its first 150 readings;
// - arrival_load: a data base file one byte longer than a data base, and a whole one.
bool makeSizeSeeds(const fs::path& out, ShippedDevice& dev)
{
    const sim::TsGenerator gen(1);
    auto stream = [&gen](size_t bytes) {
        Bytes ts((bytes / sim::kTsPacketSize + 1) * sim::kTsPacketSize);
        for (uint64_t i = 0; i * sim::kTsPacketSize < ts.size(); ++i)
            gen.packet(i, ts.data() + i * sim::kTsPacketSize);
        ts.resize(bytes);
        return ts;
    };
    // The .tst length (3 bytes), the stamps of `stamped` packets, then tsBytes of the stream.
    auto sampleFiles = [&stream](int64_t stamped, size_t tsBytes) {
        const int64_t stampBytes = 8 * stamped;
        Bytes files = {static_cast<uint8_t>(stampBytes >> 16), static_cast<uint8_t>(stampBytes >> 8),
                       static_cast<uint8_t>(stampBytes)};
        for (int64_t i = 0; i < stamped; ++i) {
            uint64_t stamp = kDeviceClock + static_cast<uint64_t>(i) * sim::TsGenerator::kPacketTicks;
            for (int b = 0; b < 8; ++b, stamp >>= 8)
                files.push_back(static_cast<uint8_t>(stamp));
        }
        const Bytes ts = stream(tsBytes);
        files.insert(files.end(), ts.begin(), ts.end());
        return files;
    };
    const Bytes sample = sampleFiles(tssample::kMaxStampBytes / 8, tssample::kMaxLoadBytes + tssample::kPacketSize);
    constexpr int64_t kOrdinarySample = 1024; // packets
    const Bytes ordinarySample = sampleFiles(kOrdinarySample, kOrdinarySample * tssample::kPacketSize);

    Bytes history;
    for (int n = 0; n < 4096; ++n) {
        const Bytes a = dev.page(0x10);
        Bytes record = slice(a, 34, 1024);
        std::copy(a.begin() + 26, a.begin() + 34, record.begin() + 8);
        history.insert(history.end(), record.begin(), record.end());
        dev.wait(1000);
    }

    const Bytes base = arrivalDataBaseFile();
    Bytes longer = base;
    longer.push_back(0);
    // Beside the full seeds: a whole data base, and a history whose playback ends within its first ticks.
    auto writeAs = [&out](const std::string& harness, const std::string& name, const Bytes& seed) {
        std::ofstream f(out / harness / name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        return static_cast<bool>(f);
    };
    return write(out, "ts_sample_load", sample) && write(out, "ts_sample_load_short", ordinarySample) &&
           write(out, "sim_ts_open", stream(400 * sim::kTsPacketSize)) &&
           write(out, "sim_ts_open_full", filedesc::wholeStreamDescription(stream(filedesc::kMaxFileBytes), 65536)) &&
           write(out, "data_rate_view", history) && write(out, "arrival_load", longer) &&
           writeAs("arrival_load", "whole", base) && writeAs("data_rate_view", "short", slice(history, 0, 150 * 1024));
}

// The seeds of the harnesses that enter where the operator's file enters,
// each the largest file of its kind the program meets:
//   ts_report_file    the TS report of all 64 inputs of the shipped
//                     simulator, each body with its input's PID records;
//   report_viewer     the sample report as shipped: the first two of them;
//   ts_report_append  input 1's channel data base, led by the count of
//                     bodies (63) the report holds when the last one comes;
//   load_settings     a settings file with 256 addresses and the device
//                     names, the list of the 64 inputs and the PSIconf.dat
//                     of their capture words, parted by the harness's
//                     separator;
//   ip_diag_file, pid_report_file  the reports the program saves of all 64
//                     inputs and of all 8192 PIDs, with the operator's
//                     comment below filling its harness's length;
//   pid_report_file_short  the report of the same input carrying 128 PIDs, likewise.
bool makeFileEntrySeeds(ShippedDevice& dev, const fs::path& out)
{
    // The lengths the two report harnesses declare.
    constexpr size_t kIpDiagFileBytes = 96256, kPidReportFileBytes = 3600000, kShortPidReportFileBytes = 65536;
    installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 9, 10, 0, 0, 0}));
    // The list of the shipped program folder's kind: 60 multicast inputs, then the four ASI inputs.
    IpConnTable list{};
    for (size_t i = 0; i < 64; ++i) {
        const bool asi = i >= 60;
        const Bytes head = asi ? Bytes{0, 0, 0, 0, 0, static_cast<uint8_t>(i - 59), 0, 3}
                               : Bytes{239, 192, 1, static_cast<uint8_t>(i + 1), 0x04, 0xD2, 0, 1};
        const std::string comment = ((asi ? "ASI " : "Prog ") + std::to_string(i + 1) + "        ").substr(0, 8);
        std::copy(head.begin(), head.end(), list.begin() + static_cast<ptrdiff_t>(16 * i));
        std::copy(comment.begin(), comment.end(), list.begin() + static_cast<ptrdiff_t>(16 * i + 8));
    }
    auto readBack = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(file);
        return b;
    };
    auto span = [](const MemStream& s) { return std::span<const uint8_t>(s.data(), static_cast<size_t>(s.size())); };

    // Each input as a report run reads it: its capture built into its
    // channel data base, then its PID memory read twice into PID records.
    auto k = std::make_unique<TKXnet>();
    CreateKXnetBuffers(*k);
    k->IPConnTable.seek(0);
    k->IPConnTable.write(list.data(), static_cast<int64_t>(list.size()));
    MemStream report, part;
    BuildTsReportHead(report, "  2011001", "   My first TS Report for ...");
    bool ok = true;
    for (int n = 1; n <= 64; ++n) {
        const Bytes capture = dev.memoryPages(0x4000 + static_cast<uint32_t>(n - 1) * 1024, 1024, false);
        k->PsiCapture.seek(0);
        k->PsiCapture.write(capture.data(), static_cast<int64_t>(capture.size()));
        k->PsiCaptureInput = n;
        BuildPmtPidList(PsiConfRowOf(*k, n), std::span(capture.data(), 8192), k->ExtendedPsiMode);
        UnpackPsiSample(*k);
        BuildChannelDatabase(*k, n, "Channel " + std::to_string(n), " Project-1");
        MemStream heads[2], entries[2];
        for (int r = 0; r < 2; ++r) {
            const Bytes blocks = dev.memoryPages(static_cast<uint32_t>(n - 1) * 256, 256, true);
            MemStream image;
            image.write(blocks.data(), static_cast<int64_t>(blocks.size()));
            pidmem::splitBlocks(image, 256, heads[r], entries[r]);
        }
        pidmem::InputSource in{n, {}};
        std::copy_n(list.begin() + 16 * (n - 1), 16, in.conn.begin());
        ok &= pidmem::BuildPidDatabase({span(heads[0]), span(entries[0]), span(heads[1]), span(entries[1])}, in,
                                       k->mFR).ok;
        if (n == 1)
            ok &= write(out, "ts_report_append", cat({{63}, bytesOf(k->mFR, k->mFR.size())}));
        ok &= AppendTsReportBody(report, k->mFR, part);
        if (n == 2)
            ok &= write(out, "report_viewer", bytesOf(report, report.size()));
    }
    ok &= write(out, "ts_report_file", bytesOf(report, report.size()));

    // The settings file as the program folder keeps it, the address list at its longest.
    std::string ini = "[Project]\r\nProject Name=Project-1\r\nDate=2026-12-09 12:00:00\r\nHelp=0\r\n\r\n"
                      "[IP Address]\r\nUse RE-Rez=0\r\nUp-Down IP-4=2\r\nAnalyzer IP=127.0.0.2\r\n"
                      "User Defined IP=127.0.0.2\r\nportCom=64947\r\nportTS=63947\r\n\r\n"
                      "[IP Address List]\r\nNumber of Items=256\r\n";
    for (int i = 1; i <= 256; ++i)
        ini += "IP Address " + std::to_string(i) + "=10.123." + std::to_string(13 + (i - 1) / 200) + "." +
               std::to_string(1 + (i - 1) % 200) + "\r\n";
    ini += "\r\n[Network Setup]\r\nARP Repetition Time=180\r\nIGMP Repetition Time=120\r\n\r\n"
           "[TS Analyzer]\r\nSelected Channel=1\r\nSelected Inputs1=1\r\nSelected Inputs2=0\r\nExtended PSI Mode=1\r\n\r\n"
           "[Settings]\r\nAuto Query=1\r\nForced Measurements=0\r\nSeparated Cycle=1\r\nBeep=1\r\n\r\n"
           "[Arrival Time]\r\nFile Number=1\r\nSampling Time=1\r\nSpan=5\r\nPacket Cutting=0\r\n\r\n[ES Analyzer]\r\n";
    const char* const collectorKeys[] = {"Sample Size", "PID", "Channel", "Mode"};
    for (int f = 0; f < 4; ++f)
        for (int c = 1; c <= 4; ++c) {
            const int values[] = {100, 100 * c + 1, c, 0};
            ini += collectorKeys[f] + std::to_string(c) + "=" + std::to_string(values[f]) + "\r\n";
        }
    ini += "Selected Ring Buffer=1\r\n\r\n[PCR Analyzer]\r\nMode=1\r\nFull Sample=0\r\nPCR Scale=0\r\nLast PCR PID=101\r\n\r\n"
           "[Device Name]\r\nKX-6201=RQ-6201 16-Channel TS Analyzer\r\nKX-6202=RQ-6202 32-Channel TS Analyzer\r\n"
           "KX-6203=RQ-6203 64-Channel Real-Time TS Analyzer\r\n";
    ok &= SaveIPConnectionList((out / "Connect.ini").string(), list, DateParts{2026, 12, 9, 10, 0, 0, 0}).ok;
    ok &= SavePsiConfDat((out / "PSIconf.dat").string(), k->PsiConfTable);
    // The settings harness: the same file with blank lines an operator's
    // hand editing may leave, up to its length.
    std::string padded = ini;
    while (padded.size() < 12288)
        padded += padded.size() + 1 == 12288 ? "\n" : "\r\n";
    ok &= write(out, "settings", Bytes(padded.begin(), padded.end()));
    const std::string sep(kFilePartSeparator);
    ok &= write(out, "load_settings",
                cat({Bytes(ini.begin(), ini.end()), Bytes(sep.begin(), sep.end()), readBack(out / "Connect.ini"),
                     Bytes(sep.begin(), sep.end()), readBack(out / "PSIconf.dat")}));

    // A saved report with the operator's comment (at most 64 KB) filling size bytes.
    auto saved = [](const std::vector<std::string>& lines, size_t size, Bytes& file) {
        std::string text;
        for (const std::string& line : lines)
            text += line + '\n';
        const size_t reportBytes = text.size();
        const std::string note = " Checked on site: every stream present, no error seen.";
        while (text.size() + note.size() + 1 < size)
            text += note + '\n';
        if (text.size() < size)
            text += std::string(size - text.size() - 1, ' ') + '\n';
        file.assign(text.begin(), text.end());
        return file.size() == size && size - reportBytes <= 64 * 1024;
    };
    MemStream diag(64 * 1024);
    ipdiag::takePart(dev.page(0x11), 1, diag);
    ipdiag::takePart(dev.page(0x12), 2, diag);
    std::vector<std::string> lines;
    IpDiagnosticsReport(diag, list, lines);
    Bytes file;
    ok &= saved(lines, kIpDiagFileBytes, file) && write(out, "ip_diag_file", file);

    // PID memory of an input whose stream carries every PID: pages read 100 ms apart.
    constexpr uint64_t kRead = kDeviceClock + 3600ULL * sim::kTicksPerSecond;
    Bytes pidHeads[2], pidEntries[2];
    for (int r = 0; r < 2; ++r) {
        pidHeads[r].assign(256 * 16, 0);
        pidEntries[r].assign(256 * 1024, 0);
        for (size_t b = 0; b < 256; ++b) {
            Bytes t;
            appendBE(t, kRead + (r * 100ULL + b) * sim::kTicksPerMs, 8);
            std::copy(t.begin(), t.end(), pidHeads[r].begin() + static_cast<ptrdiff_t>(16 * b + 8));
        }
        for (uint64_t pid = 0; pid < 8192; ++pid) {
            const uint64_t packets = 1000000 + pid * 37 + r * (25 + pid % 500);
            const uint64_t errors = (pid % 16) << 60 | (pid % 7) << 32 | (pid % 5) << 16 | pid % 3;
            const uint64_t times = (pid % 11 ? (kRead >> 16) - pid : 0) << 32 | (100 + pid % 900);
            const uint64_t flags = (pid % 4) << 62 | (pid % 8 == 1 ? 1ULL << 60 : 0) | (pid % 13) << 32 |
                                   ((kRead >> 16) & 0xFFFFFFFF);
            Bytes e;
            for (uint64_t w : {packets, errors, times, flags})
                appendBE(e, w, 8);
            std::copy(e.begin(), e.end(), pidEntries[r].begin() + static_cast<ptrdiff_t>(32 * pid));
        }
    }
    pidmem::InputSource in{1, {}};
    std::copy_n(list.begin(), 16, in.conn.begin());
    const Bytes counters = dev.page(0x10);
    lines = pidmem::PidAnalyzerReport({pidHeads[0], pidEntries[0], pidHeads[1], pidEntries[1]}, in, counters,
                                      [](const std::string& text) { return 6 * static_cast<int>(text.size()); });
    ok &= saved(lines, kPidReportFileBytes, file) && write(out, "pid_report_file", file);
    // The same input carrying only PIDs 0..127.
    for (Bytes& entries : pidEntries)
        std::fill(entries.begin() + 32 * 128, entries.end(), uint8_t{0});
    lines = pidmem::PidAnalyzerReport({pidHeads[0], pidEntries[0], pidHeads[1], pidEntries[1]}, in, counters,
                                      [](const std::string& text) { return 6 * static_cast<int>(text.size()); });
    ok &= saved(lines, kShortPidReportFileBytes, file) && write(out, "pid_report_file_short", file);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_seeds <output dir>\n";
        return 2;
    }
    const fs::path out = argv[1];
    ShippedDevice dev;

    const Bytes capture = dev.memoryPages(0x4000, 1024, false);
    MemStream sample, info, copy, times;
    UnpackPsiSample(capture, {sample, info, copy, times});
    const Bytes packets = bytesOf(sample, psi::kCaptureSampleBytes);
    auto slotPackets = [&packets](int slot) { return slice(packets, slot * psi::kSlotBytes, psi::kSlotBytes); };
    Bytes slots;
    for (int s : {0, 8, 3, 9, 1, 2, 4, 5, 6, 10, 11, 12})
        slots.insert(slots.end(), capture.begin() + s * psi::kSlotRecordBytes,
                     capture.begin() + (s + 1) * psi::kSlotRecordBytes);
    const Bytes dataBase = channelDataBase(capture);

    bool ok = true;
    ok &= write(out, "status_answer", dev.page(0x00));
    ok &= write(out, "device_diagnostics", dev.page(0x00));
    ok &= write(out, "alarm_cycle", dev.page(0x10));
    ok &= write(out, "ip_diagnostics", cat({dev.page(0x11), dev.page(0x12)}));
    ok &= write(out, "psi_capture", capture);
    ok &= write(out, "packet_grid", capture);
    ok &= write(out, "section_assembly", packets);
    ok &= write(out, "channel_db_build", slots);
    // Bit 7 of the first byte gives the packets their sync byte back; input 1.
    ok &= write(out, "eit_tdt", cat({{0x80}, slotPackets(6)}));
    ok &= write(out, "mip", cat({{0xFF}, slotPackets(7)}));
    ok &= write(out, "channel_db", dataBase);
    ok &= write(out, "ts_report_tree", dataBase);
    ok &= write(out, "ts_sample", collectorRingImage(dev));
    ok &= write(out, "pcr_analysis", pcrRingImage(dev, kPcrInput));
    ok &= write(out, "pid_memory", pidMemoryInput(dev, dataBase));
    ok &= write(out, "arrival_ring", arrivalRingImage(dev, kPcrInput));
    ok &= write(out, "arrival_file", arrivalDataBaseFile());
    ok &= write(out, "ts_file", tsFile());
    ok &= write(out, "sim_frame", ipListFrame());
    ok &= write(out, "sim_frame_ts", ipListFrame());
    ok &= write(out, "dvb_text", dvbText());
    // A PMT as the assembly leaves it (0x82: PMT, bit 7), an SDT likewise (0x80: SDT, bit 7).
    ok &= write(out, "sections", cat({{0x82}, fullPmt()}));
    ok &= write(out, "si_tables", cat({{0x80}, fullSdt()}));
    ok &= write(out, "data_rate_file", dataRateFile(dev));
    ok &= makeAnswerSeeds(out, dev, dataBase);
    ok &= makeSizeSeeds(out, dev);
    ok &= makeFileEntrySeeds(dev, out);
    if (!ok) {
        std::cerr << "make_seeds: cannot write the seeds to " << out << "\n";
        return 1;
    }
    return 0;
}
