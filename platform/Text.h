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
// Texts the program writes into the device are Windows-1252: one byte per
// character; a character without a Windows-1252 byte (or a C1 control) becomes '?'.
std::string utf8ToWindows1252(const std::string& utf8);
// The character of a Windows-1252 byte; 0 for the five bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, which have none.
uint32_t windows1252Char(uint8_t byte);
// Windows-1252 bytes as UTF-8; the five bytes without a character stay C1 controls.
std::string windows1252ToUtf8(const std::string& bytes);
bool isValidUtf8(const std::string& bytes);

// How many blanks, at most maxBlanks, a text needs to measure at least px in
// the window's font; measured(n) is its width with n blanks added. The count
// comes from the width of one blank and is settled by measuring around it, so
// a long column costs a few measures instead of one per blank.
size_t blanksForWidth(int px, const std::function<int(size_t)>& measured, size_t maxBlanks);
