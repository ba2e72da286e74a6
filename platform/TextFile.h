#pragma once
#include <string>
#include <vector>

// Writes a text report for people: UTF-8, one line per entry, LF line ends.
bool writeTextLines(const std::string& path, const std::vector<std::string>& lines);
