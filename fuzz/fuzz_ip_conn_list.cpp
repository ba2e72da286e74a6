// IP connection list: any list file bytes, then any editor text. Whatever
// the list holds, its print compiles back to the same cleaned list.
// The split byte, an IP connection list file of 64 used inputs and the
// editor text of such a list.
// max_len: 8795
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/IpConnectionList.h"

namespace {

int sixPixelsPerCharacter(const std::string& text) { return 6 * static_cast<int>(text.size()); }

std::vector<std::string> linesOf(std::span<const uint8_t> text)
{
    std::vector<std::string> lines(1);
    for (uint8_t b : text) {
        if (b == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(b);
    }
    return lines;
}

// The list as its print reads back: a loaded file may hold what compiling
// never writes (an ASI type on an IP input, an address on an ASI input), and
// inputs the editor text had no row for are zeros; the print shows them by
// the list's rules.
IpConnTable asPrinted(IpConnTable t)
{
    using namespace ipconn;
    for (int n = 1; n <= kInputs; ++n) {
        uint8_t* e = t.data() + static_cast<size_t>(n - 1) * kEntrySize;
        if (n >= kFirstAsiInput) {
            e[0] = e[1] = e[2] = e[3] = e[4] = 0;
            e[5] = static_cast<uint8_t>(n - kLastIpInput);
            e[7] = Asi;
        } else if (e[7] > Unicast) {
            e[7] = Disabled;
        }
        // Control bytes (C0, DEL and C1) print as blanks.
        for (size_t i = 8; i < kEntrySize; ++i)
            if (e[i] < 0x20 || (e[i] >= 0x7F && e[i] <= 0x9F))
                e[i] = ' ';
    }
    RemoveDuplicateIPConnections(t);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    const size_t cut = rest.size() * data[0] / 255;

    IpConnTable table = IpConnTableFromIni(rest.first(cut));
    CompileIPConnectionList(linesOf(rest.subspan(cut)), table);

    const std::vector<std::string> printed = PrintIPConnectionList(table, true, sixPixelsPerCharacter);
    for (const std::string& line : printed)
        for (unsigned char c : line)
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                __builtin_trap();
    IpConnTable again{};
    if (CompileIPConnectionList(printed, again).outcome != CompileOutcome::Done)
        __builtin_trap();
    RemoveDuplicateIPConnections(again);
    if (again != asPrinted(table))
        __builtin_trap();
    return 0;
}
