#include "sim/TsFileSource.h"

#include "sim/TsGenerator.h"
#include "sim/TsSections.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr size_t kPacket = kTsPacketSize;
// Sync is taken where this many packets in a row (or all that are left) begin with 0x47.
constexpr size_t kSyncRun = 5;
constexpr uint64_t kPcrPerSecond = 27'000'000;

bool syncRunAt(const std::vector<uint8_t>& b, size_t pos)
{
    size_t n = 0;
    for (size_t p = pos; p + kPacket <= b.size() && n < kSyncRun; p += kPacket, ++n)
        if (b[p] != kSyncByte)
            return false;
    return n > 0;
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

std::unique_ptr<TsFileSource> TsFileSource::open(const std::string& path, std::string* error)
{
    // Opened without waiting: a FIFO would block the open until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, path + ": " + (errno == ENOENT ? "file not found" : std::strerror(errno)));
        return nullptr;
    }
    struct stat st {};
    std::vector<uint8_t> bytes;
    std::string why;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        why = "file larger than 256 MB";
    else {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t have = 0;
        while (have < bytes.size()) {
            const ssize_t got = ::pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            have += static_cast<size_t>(got);
        }
        if (have < bytes.size())
            why = "cannot read the file";
    }
    ::close(fd);
    if (why.empty()) {
        auto src = fromBuffer(std::move(bytes), &why);
        if (src)
            return src;
    }
    setError(error, path + ": " + why);
    return nullptr;
}

std::unique_ptr<TsFileSource> TsFileSource::fromBytes(std::span<const uint8_t> bytes, std::string* error)
{
    return fromBuffer(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

std::unique_ptr<TsFileSource> TsFileSource::fromBuffer(std::vector<uint8_t> bytes, std::string* error)
{
    std::unique_ptr<TsFileSource> src(new TsFileSource);
    if (!src->load(std::move(bytes), error))
        return nullptr;
    return src;
}

bool TsFileSource::load(std::vector<uint8_t> bytes, std::string* error)
{
    if (bytes.empty()) {
        setError(error, "the file is empty");
        return false;
    }
    if (bytes.size() < kPacket) {
        setError(error, "the file is shorter than one transport packet (" + std::to_string(bytes.size()) + " bytes)");
        return false;
    }
    // Whole packets only; garbage between them is skipped up to the next run
    // of sync bytes, and a cut-off packet at the end is left out. Packets
    // move down over the skipped bytes, so the file is held once.
    size_t pos = 0, kept = 0;
    uint64_t skipped = 0;
    bool synced = false;
    while (pos + kPacket <= bytes.size()) {
        if (bytes[pos] == kSyncByte && (synced || syncRunAt(bytes, pos))) {
            if (kept != pos)
                std::memmove(&bytes[kept], &bytes[pos], kPacket);
            kept += kPacket;
            pos += kPacket;
            synced = true;
        } else {
            synced = false;
            ++pos;
            ++skipped;
        }
    }
    skippedBytes_ = skipped + bytes.size() - pos;
    bytes.resize(kept);
    packets_ = std::move(bytes);
    if (packets_.empty()) {
        setError(error, "no transport stream packets found (no sync byte 0x47 every 188 bytes)");
        return false;
    }
    size_t count = packets_.size() / kPacket;
    std::vector<uint16_t> pids(count);
    std::vector<uint8_t> payload(count);
    std::vector<uint8_t> cc(count);
    std::vector<uint8_t> flags(count);
    std::vector<uint32_t> withPcr;
    // Read through a local name: a checked build checks every access to a member on its own.
    const uint8_t* const data = packets_.data();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * kPacket;
        pids[i] = packetPid(p);
        payload[i] = packetHasPayload(p);
        cc[i] = packetCc(p);
        flags[i] = static_cast<uint8_t>(((p[1] & 0x80) ? kFlagTei : 0) | ((p[3] & 0xC0) ? kFlagScrambled : 0) |
                                        ((p[1] & 0x20) ? kFlagPriority : 0));
        // Only a packet with an adaptation field can signal a discontinuity or carry a PCR.
        if (!packetHasAdaptation(p))
            continue;
        if (packetDiscontinuity(p))
            flags[i] |= kFlagDiscontinuity;
        if (packetPcr(p)) {
            flags[i] |= kFlagPcr;
            withPcr.push_back(static_cast<uint32_t>(i));
        }
    }
    // The pass lasts the span of the PCR clock its packets take; a file
    // without a usable PCR rate plays at the built-in stream's rate.
    const uint64_t periods = passPeriodsFromPcr(withPcr);
    const uint64_t ticks = (periods * 200 + count * 27 / 2) / (count * 27);
    rateFromPcr_ = ticks != 0;
    setPass(std::move(pids), std::move(payload), cc, rateFromPcr_ ? ticks : TsGenerator::kPacketTicks);
    if (rateFromPcr_)
        setPassPeriods(periods);
    setPacketFlags(flags);
    return true;
}

uint64_t TsFileSource::passPeriodsFromPcr(const std::vector<uint32_t>& withPcr) const
{
    // The first PID that carries a PCR; its PCRs must advance steadily (less
    // than a second apart, a wrap of the 33-bit base allowed) to give a rate.
    std::optional<uint16_t> pcrPid;
    uint64_t firstIndex = 0, lastIndex = 0, prev = 0, span = 0;
    size_t count = packets_.size() / kPacket;
    const uint8_t* const data = packets_.data();
    for (uint32_t i : withPcr) {
        const uint8_t* p = data + size_t{i} * kPacket;
        auto pcr = packetPcr(p);
        if (pcrPid && packetPid(p) != *pcrPid)
            continue;
        if (!pcrPid) {
            pcrPid = packetPid(p);
            firstIndex = i;
        } else {
            uint64_t step = (*pcr + kPcrWrap - prev) % kPcrWrap;
            if (step == 0 || step > kPcrPerSecond)
                return 0;
            span += step;
            lastIndex = i;
        }
        prev = *pcr;
    }
    if (span == 0 || lastIndex <= firstIndex)
        return 0;
    // The PCRs' rate carried on over the whole pass, so that the first PCR
    // of the next pass comes at the same rate after the last of this one.
    const uint64_t packets = lastIndex - firstIndex;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(span) * count + packets / 2) / packets);
}

const uint8_t* TsFileSource::heldPass() const { return packets_.data(); }

void TsFileSource::fillPacket(uint64_t, uint64_t pos, uint8_t cc, uint8_t* out) const
{
    std::memcpy(out, &packets_[pos * kPacket], kPacket);
    setPacketCc(out, cc);
}

} // namespace sim
