#include "FileBytes.h"

#include <filesystem>
#include <fstream>

FileRead readFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    namespace fs = std::filesystem;
    bytes.clear();
    std::error_code ec;
    if (fs::status(path, ec).type() == fs::file_type::not_found)
        return FileRead::Missing;
    // A folder opens, but its first read fails.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileRead::Failed;
    // istream::read turns a failing read into badbit; reading through the
    // stream buffer directly would throw instead.
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (in.bad()) {
        bytes.clear();
        return FileRead::Failed;
    }
    return FileRead::Read;
}
