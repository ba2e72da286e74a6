#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reading a whole file as a loader needs it: a missing file is no failure (the
// loader keeps its defaults), while a file that is there but cannot be read (a
// folder at its path, a read error) is one. No exception leaves it.
enum class FileRead { Read, Missing, Failed };
FileRead readFileBytes(const std::string& path, std::vector<uint8_t>& bytes);
