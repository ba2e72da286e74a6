#pragma once
// DVB text (names and event texts of the service information) to UTF-8.
// The first byte may select a character table; without one the Latin table
// of the DVB standard applies, whose non-spacing diacritical marks combine
// with the letter that follows. Control codes are mapped (0x8A a line break)
// or dropped, so no control byte reaches a report or a widget.

#include <cstdint>
#include <span>
#include <string>

std::string ConvertDvbText(std::span<const uint8_t> text);
void ConvertDvbText(const std::string& text, std::string& display);

// Three-letter language and country codes: printable ASCII kept, any other byte shown as '.'.
std::string CodeText(std::span<const uint8_t> code);
