#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Appends one Unicode code point as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

// Ini files and the device's texts are Latin-1; the program's own strings are UTF-8.
std::string latin1ToUtf8(const std::string& latin1);
// Characters outside Latin-1 become '?'.
std::string utf8ToLatin1(const std::string& utf8);
// Reads a text report: ours are UTF-8, reports written on Windows are Windows-1252.
std::string reportTextToUtf8(const std::string& bytes);
bool isValidUtf8(const std::string& bytes);

// How many blanks, at most maxBlanks, a text needs to measure at least px in
// the window's font; measured(n) is its width with n blanks added. The count
// comes from the width of one blank and is settled by measuring around it, so
// a long column costs a few measures instead of one per blank.
size_t blanksForWidth(int px, const std::function<int(size_t)>& measured, size_t maxBlanks);
