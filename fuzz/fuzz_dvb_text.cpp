// DVB text of service and event names: any bytes, any selector.
// The longest DVB text field: its length is one byte.
// max_len: 255
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "analysis/DvbText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> text(data, size);
    const std::string utf8 = ConvertDvbText(text);
    // No control byte may reach a widget or a report.
    for (unsigned char c : utf8)
        if (c < 0x20 && c != '\n')
            __builtin_trap();
    CodeText(text.first(size < 3 ? size : 3));
    return 0;
}
