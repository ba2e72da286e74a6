#include "TextFile.h"

#include <fstream>

bool writeTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    for (const auto& line : lines)
        out << line << '\n';
    out.flush();
    return static_cast<bool>(out);
}
