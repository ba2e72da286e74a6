// The IP connection list read back from the device: any actual list and any
// answer datagram. The answer is taken only whole and with the list page's
// head, and then as its bytes; the comparison with the actual list is
// symmetric and blind to comments, byte 6 and the ASI inputs; the report
// counts what differs; the list saved to its file loads back as the list the
// loader makes sound of it (ASI ports, type range, control bytes of comments).
//
// Input: the actual list (1024 bytes, zeros where the input is shorter), then
// the answer datagram, as long as the link takes.
// max_len: 9216
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "device/Frames.h"
#include "device/IpConnectionList.h"

namespace {

constexpr size_t kListAt = 26;

int sevenPixelsPerCharacter(const std::string& text) { return 7 * static_cast<int>(text.size()); }

uint8_t* entry(IpConnTable& t, int input) { return t.data() + static_cast<size_t>(input - 1) * ipconn::kEntrySize; }

// The list as the loader makes a list file's values sound.
IpConnTable asLoaded(IpConnTable t)
{
    using namespace ipconn;
    for (int n = 1; n <= kInputs; ++n) {
        uint8_t* e = entry(t, n);
        if (n >= kFirstAsiInput) {
            e[4] = 0;
            e[5] = static_cast<uint8_t>(n - kLastIpInput);
        }
        e[6] = 0;
        if (e[7] > Asi)
            e[7] = Disabled;
        for (size_t i = 8; i < kEntrySize; ++i)
            if (e[i] < 0x20)
                e[i] = ' ';
    }
    return t;
}

// What the comparison must not see: comments, byte 6, type bits above the
// lowest two, the ASI inputs.
IpConnTable withUncomparedBytesChanged(IpConnTable t)
{
    using namespace ipconn;
    for (int n = 1; n <= kInputs; ++n) {
        uint8_t* e = entry(t, n);
        const size_t from = n >= kFirstAsiInput ? 0 : 8;
        for (size_t i = from; i < kEntrySize; ++i)
            e[i] = static_cast<uint8_t>(~e[i]);
        if (n < kFirstAsiInput) {
            e[6] = static_cast<uint8_t>(~e[6]);
            e[7] ^= 0xFC;
        }
    }
    return t;
}

bool countLineSays(const std::vector<std::string>& report, size_t differing)
{
    const std::string count = " Number of errors: " + std::to_string(differing);
    const bool same = std::find(report.begin(), report.end(), " from Device are same !") != report.end();
    const bool counted = std::find(report.begin(), report.end(), count) != report.end();
    return differing == 0 ? same && !counted : counted && !same;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t listBytes = std::min(size, ipconn::kTableSize);
    const IpConnTable actual = ipConnTableOf(std::span<const uint8_t>(data, listBytes));
    const uint8_t* answer = data + listBytes;
    const size_t answerSize = size - listBytes;

    // The answer processor's head checks read only what the datagram holds.
    answerTypeOk(answer, answerSize);
    isFullStatusAnswer(answer, answerSize);

    IpConnTable device{};
    device.fill(0xEE);
    const IpConnTable before = device;
    if (!readIpConnListAnswer(answer, answerSize, device)) {
        if (device != before)
            __builtin_trap();
        return 0;
    }
    if (answerSize < kListAt + ipconn::kTableSize || !std::equal(device.begin(), device.end(), answer + kListAt))
        __builtin_trap();

    for (const std::string& line : PrintIPConnectionList(device, true, sevenPixelsPerCharacter))
        for (unsigned char c : line)
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                __builtin_trap();

    const std::vector<int> differing = DifferingInputs(actual, device);
    if (DifferingInputs(device, actual) != differing || !DifferingInputs(device, device).empty() ||
        DifferingInputs(actual, withUncomparedBytesChanged(device)) != differing)
        __builtin_trap();
    for (size_t i = 0; i < differing.size(); ++i)
        if (differing[i] < 1 || differing[i] > ipconn::kLastIpInput || (i > 0 && differing[i] <= differing[i - 1]))
            __builtin_trap();
    const std::vector<std::string> report = ReadBackReport(differing);
    if (!countLineSays(report, differing.size()))
        __builtin_trap();
    for (int n : differing)
        if (std::find(report.begin(), report.end(), " Error found at Input - " + std::to_string(n)) == report.end())
            __builtin_trap();

    static const std::string file = harnessFolder() + "/ReadConn.ini";
    if (!SaveIPConnectionList(file, device, DateParts{2026, 7, 1, 12, 0, 0, 0}).ok)
        __builtin_trap();
    IpConnTable loaded{};
    if (!LoadIPConnectionList(file, loaded).ok || loaded != asLoaded(device))
        __builtin_trap();
    return 0;
}
