#include "TextFile.h"

#include "FileBytes.h"

bool writeTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text.append(line).push_back('\n');
    return replaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ==
           FileWrite::Written;
}
