/*
 * Implements the TS collector routines: turns the operator's texts into clamped sizes, inputs and
 * PIDs, packs them into start, stop and erase frames built with FrameBuilder, and unpacks
 * read-back device records into a packet stream and a stamp stream. It also reads sample files and
 * stamp files into MemStreams. In each, the stream's position is left at the end of its data,
 * which is how data length is carried.
 */
#include "TsSample.h"

#include <algorithm>

#include "device/Frames.h"
#include "device/Routines.h"
#include "platform/FileBytes.h"

namespace tssample {

int sampleSizeOf(const std::string& text)
{
    const int n = std::clamp(ExtractNumber(text), kMinSampleSize, kMaxSampleSize);
    // Clamped first, then rounded up to a multiple of 4: text "10" gives 12, and 32768 stays
    // 32768.
    return (n + 3) / 4 * 4;
}

int channelOf(const std::string& text) { return std::clamp(ExtractNumber(text), 1, 64); }

int pidOf(const std::string& text)
{
    const int n = ExtractNumber(text);
    // A negative number stands for all PIDs and becomes -1.
    return n < 0 ? -1 : std::min(n, kMaxPid);
}

// Example: input 1 gives 0; input 64 gives 64 & 63 = 0, minus 1, which is 0xFF.
uint8_t channelByte(int channel) { return static_cast<uint8_t>(((channel & 63) - 1) & 0xFF); }

uint16_t pidWord(int pid, bool ringMode)
{
    // Example: PID -1 gives 0x1FFF | 0x8000 = 0x9FFF, and 0xDFFF in ring buffer mode.
    uint16_t w = static_cast<uint16_t>(pid & 0x1FFF);
    if (pid < 0)
        w |= 0x8000;
    if (ringMode)
        w |= 0x4000;
    return w;
}

Bytes startFrame(const std::string& frameAddress, int k, const TCollectorEntry& e, bool ringMode)
{
    const uint16_t w = pidWord(e.PID, ringMode);
    // The flags byte keeps the high byte's top three bits, bits 15..13 of the word; the PID goes
    // as its own 13-bit value, and k & 3 picks one of the four collectors.
    return FrameBuilder(frameAddress)
        .collectorStart(static_cast<uint8_t>(k & 3), e.Channel, static_cast<uint8_t>(w >> 8 & 0xE0),
                        static_cast<uint16_t>(w & 0x1FFF))
        .answerRequest(0)
        .bytes();
}

Bytes stopFrame(const std::string& frameAddress, int k, uint8_t answerPage)
{
    return FrameBuilder(frameAddress).collectorStop(static_cast<uint8_t>(k & 3)).answerRequest(answerPage).bytes();
}

Bytes eraseFrame(const std::string& frameAddress, uint32_t firstPage, uint32_t count)
{
    return FrameBuilder(frameAddress).memoryErase(firstPage, count).answerRequest(0).bytes();
}

int64_t UnpackTsSample(const MemStream& image, MemStream& sample, MemStream& times)
{
    // The data length of the image is its position, never more than it holds.
    const int64_t n = std::min(image.position(), image.size()) / kRecordSize;
    sample.setSize(n * kPacketSize);
    sample.zeroFill();
    times.zeroFill();
    for (int64_t j = 0; j < n; ++j) {
        // The first 188 bytes of each record are its packet; the stamp is read big-endian at byte
        // 192 and written out least significant byte first.
        sample.write(image.bytes(j * kRecordSize, kPacketSize));
        uint64_t stamp = image.u64be(j * kRecordSize + kStampInRecord);
        // Stored least significant byte first, as the stamp files hold it.
        uint8_t le[8];
        for (int b = 0; b < 8; ++b, stamp >>= 8)
            le[b] = static_cast<uint8_t>(stamp);
        times.write(le, 8);
    }
    const uint8_t sync = 0x47;
    // A second pass writes 0x47 over each packet's first byte.
    for (int64_t j = 0; j < n; ++j) {
        sample.seek(j * kPacketSize);
        sample.write(&sync, 1);
    }
    // Leaving the position at n packets marks the sample's data length.
    sample.seek(n * kPacketSize);
    return n;
}

EditTexts editTexts(const TCollectorEntry& e, bool fromFile)
{
    EditTexts t;
    t.size = " " + std::to_string(e.SampleSize) + " Packets";
    if (fromFile) {
        t.channel = " TS from File";
        t.pid = " Unfiltered";
        return t;
    }
    t.channel = "  Channel " + std::to_string(e.Channel);
    t.pid = e.PID < 0 ? "  All PIDs" : " " + std::to_string(e.PID) + "  h" + HexDigits(static_cast<uint64_t>(e.PID), 4);
    return t;
}

std::string sampleFile(const std::string& programDir, int e)
{
    return programDir + "/TSsample/Sample" + std::to_string(e) + ".ts";
}

Loaded loadTsFile(const std::string& file, MemStream& sample, int64_t limit)
{
    Loaded l;
    InputFile in;
    if (in.open(file) != FileRead::Read)
        return l;
    // At most limit bytes are taken from the file's start, while fileSize keeps the whole size so
    // the caller can tell when the file was cut.
    const int64_t taken = std::clamp<int64_t>(in.size(), 0, limit);
    // Read straight into the sample's storage (up to 8 MB); a read that
    // fails midway leaves the sample empty.
    sample.setSize(taken);
    if (!in.readAt(0, sample.data(), static_cast<size_t>(taken))) {
        sample.setSize(0);
        return l;
    }
    // The position marks how many bytes the sample holds.
    sample.seek(taken);
    l.fileSize = in.size();
    l.taken = taken;
    l.ok = true;
    return l;
}

std::string notTransportStreamReason(std::span<const uint8_t> bytes)
{
    const size_t packets = bytes.size() / kPacketSize;
    if (packets == 0)
        return "no whole packet of 188 bytes";
    // Packets are numbered from 1 for the operator; bytes after the last whole packet are not
    // checked.
    for (size_t j = 0; j < packets; ++j)
        if (bytes[j * kPacketSize] != 0x47)
            return "packet " + std::to_string(j + 1) + " does not begin with the sync byte 0x47";
    return {};
}

void loadStampFile(const std::string& file, MemStream& times)
{
    std::vector<uint8_t> bytes;
    // Any read failure leaves the preset-size stream zero-filled, meaning no stamps.
    if (readFileBytes(file, bytes, kMaxStampBytes) != FileRead::Read) {
        times.setSize(kStampStreamBytes);
        times.zeroFill();
        return;
    }
    times.setSize(static_cast<int64_t>(bytes.size()));
    times.zeroFill();
    times.write(bytes);
    // Rewound so stamps are read from the first one.
    times.rewind();
}

} // namespace tssample
