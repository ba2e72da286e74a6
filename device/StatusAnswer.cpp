/*
 * Decodes a device's status answer into a StatusAnswer record, field by field at fixed byte
 * offsets. A local Reader reads big-endian values from the raw bytes and depends on the
 * isFullStatusAnswer check made first. When that check fails, readStatusAnswer returns false and
 * leaves the record as it was. Two small helpers turn decoded values into display text and
 * numbers.
 */
#include "StatusAnswer.h"

#include "device/Frames.h"

namespace {

struct Reader {
    const uint8_t* p;
    uint8_t u8(size_t pos) const { return p[pos]; }
    uint16_t u16(size_t pos) const { return static_cast<uint16_t>(p[pos] << 8 | p[pos + 1]); }
    // Two big-endian halves joined: bytes 0A 7B 0D 65 give 0x0A7B0D65.
    uint32_t u32(size_t pos) const { return static_cast<uint32_t>(u16(pos)) << 16 | u16(pos + 2); }
    std::array<uint8_t, 6> mac(size_t pos) const
    {
        std::array<uint8_t, 6> m{};
        for (size_t i = 0; i < 6; ++i)
            m[i] = p[pos + i];
        return m;
    }
    GatewayBlock gateway(size_t pos) const
    {
        // A 16-byte block: state in the low 3 bits of byte 0, the used flag in bit 0 of byte 1,
        // MAC at +2, IP at +8, mask at +12; the blocks at 218 and 234 are adjacent.
        GatewayBlock g;
        g.state = u8(pos) & 0x07;
        g.used = (u8(pos + 1) & 0x01) != 0;
        g.mac = mac(pos + 2);
        g.ip = u32(pos + 8);
        g.mask = u32(pos + 12);
        return g;
    }
};

} // namespace

int CollectorSetting::mode() const
{
    // Mode 3 needs the top two bits of b0 to be exactly 10 as well as ringBuffer(); otherwise
    // enabled() picks 1 or 2.
    if ((b0 & 0xC0) == 0x80 && ringBuffer())
        return 3;
    return enabled() ? 1 : 2;
}

bool readStatusAnswer(const uint8_t* answer, size_t size, StatusAnswer& s)
{
    return readStatusAnswer(std::span<const uint8_t>(answer, size), s);
}

bool readStatusAnswer(std::span<const uint8_t> bytes, StatusAnswer& s)
{
    const uint8_t* answer = bytes.data();
    if (!isFullStatusAnswer(answer, bytes.size()))
        return false;
    Reader r{answer};
    s.swMajor = r.u8(26);
    s.swMinor = r.u8(27);
    s.manufacturerCode = r.u16(28);
    s.fwMajor = r.u8(30);
    s.fwMinor = r.u8(31);
    s.crcErrorsControl = r.u16(34);
    s.crcErrorsAnalyzer = r.u16(36);
    s.links = r.u8(43);
    s.upTimeMinutes = r.u16(46);
    s.supply18 = r.u16(50);
    s.supply25 = r.u16(52);
    s.supply33 = r.u16(54);
    s.temperature = r.u16(56);
    s.crcPassed = r.u16(138);
    s.crcMissed = r.u16(140);
    s.crcOk = r.u16(142);
    s.crcBad = r.u16(144);
    s.deviceType = r.u16(156);
    s.serialNumber = r.u32(158);
    s.lockState = r.u8(162);
    s.analyzerInputConfig = r.u8(163);
    // Copied as 15 raw bytes, zero bytes included.
    s.userText.assign(reinterpret_cast<const char*>(answer + 164), 15);
    for (size_t i = 0; i < s.userData.size(); ++i)
        s.userData[i] = r.u8(180 + i);
    s.controlGateway = r.gateway(218);
    s.analyzerGateway = r.gateway(234);
    s.controlMacMode = r.u8(251);
    s.controlMac = r.mac(252);
    s.controlIp = r.u32(258);
    s.controlPort = r.u16(262);
    s.controlArpTime = r.u16(264);
    s.analyzerMacMode = r.u8(267);
    s.analyzerMac = r.mac(268);
    s.analyzerIp = r.u32(274);
    s.analyzerPort = r.u16(278);
    s.analyzerArpTime = r.u16(280);
    s.measState = r.u8(283);
    // Byte 288 serves twice: its bit 7 becomes sdramLock (0x80 or 0), and its bit 0 becomes bit 24
    // of the 25-bit sdramStop.
    s.sdramStart = r.u32(284) & 0x01FFFFFF;
    s.sdramLock = r.u8(288) & 0x80;
    s.sdramStop = r.u32(288) & 0x01FFFFFF;
    // Collector n takes the four bytes from 292 + 4n.
    for (size_t n = 0; n < 4; ++n)
        s.collectors[n] = {r.u8(292 + 4 * n), r.u8(293 + 4 * n), r.u8(294 + 4 * n), r.u8(295 + 4 * n)};
    s.multicastSwitch = r.u8(314);
    s.switchMac = r.mac(316);
    s.switchIp = r.u32(322);
    s.enabledInputs = r.u8(338);
    s.multicastStreams = r.u8(339);
    s.analyzerIgmpTime = r.u16(342);
    return true;
}

std::string versionText(uint8_t major, uint8_t minor)
{
    // A minor below 10 gets a leading zero: 2 and 5 give "2.05", and 2 and 12 give "2.12".
    return std::to_string(major) + (minor < 10 ? ".0" : ".") + std::to_string(minor);
}

// Values above 255 are reported as 255.
int reportSeconds(uint16_t raw) { return raw > 255 ? 255 : raw; }
