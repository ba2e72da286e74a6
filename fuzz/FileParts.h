#pragma once
// One harness input standing for several files that one handler reads: the
// files one after the other, each but the last followed by the separator.
// Where the input ends before a file's separator, the files behind it are
// missing; a file of no bytes between separators is there and empty.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

constexpr std::string_view kFilePartSeparator{"\0--8<--\0", 8};

// The first `count` files of the input; the last takes all bytes behind the
// separator before it.
inline std::vector<std::optional<std::span<const uint8_t>>> fileParts(std::span<const uint8_t> input, size_t count)
{
    std::vector<std::optional<std::span<const uint8_t>>> parts(count);
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t end = i + 1 == count ? text.size() : text.find(kFilePartSeparator, at);
        parts[i] = input.subspan(at, (end == std::string_view::npos ? text.size() : end) - at);
        if (end == std::string_view::npos || end == text.size())
            break;
        at = end + kFilePartSeparator.size();
    }
    return parts;
}
