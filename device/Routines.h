#pragma once
// Small shared routines: operator text to numbers and addresses, the section
// CRC, integers at stream positions, byte-order swaps and the device's tick
// counters as date and time. None keeps state or shows a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/DateTime.h"
#include "platform/MemStream.h"

// CRC-32/MPEG-2: polynomial 0x04C11DB7, initial 0xFFFFFFFF, MSB first, no final inversion.
uint32_t Crc32Mpeg2(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFF);
// CRC over bytes first..last of the stream, written most significant byte first at last+1..last+4.
void AppendCrc32(MemStream& s, int64_t first, int64_t last);

// The first run of decimal digits of a text; -1 when there is none or it exceeds 32 bits.
int32_t ExtractNumber(const std::string& text);
// Dotted IPv4 text to a value (first octet on top); octets clamped to 0..255;
// prefix = the first three octets, each followed by a dot.
void ParseIpAddress(const std::string& text, uint32_t& value, std::string& prefix);
// Six colon-separated hexadecimal bytes to a 48-bit value; text = the address rebuilt ("00:1B:...").
void ParseMacAddress(const std::string& text, uint64_t& value, std::string& rebuilt);
std::string DottedText(uint32_t ip);
// How a typed value that was not taken as typed is named to the operator:
// "IP Address 300.1.2.abc taken as 255.1.2.0" (an empty text as "").
std::string takenAsText(const std::string& field, const std::string& typed, const std::string& used);
std::string MacText(const uint8_t* six);

// 32-bit little-endian integers at absolute stream positions.
void StreamWriteInt(int64_t pos, int32_t value, MemStream& s);
// Returns the bytes read; value keeps its old bytes where fewer than 4 could be read.
int64_t StreamReadInt(int64_t pos, int32_t& value, MemStream& s);
void StreamZeroFill(MemStream& s);

// The device names of the settings file, section "Device Name", key "KX-" +
// device type, read in one go so that a status answer needs no file access.
class DeviceNames {
public:
    DeviceNames() = default;
    explicit DeviceNames(const std::string& iniFile);
    // "Unknown Device" for a type the file does not name.
    std::string nameOf(int deviceType) const;
    // False when the file was there but could not be read.
    bool ok() const { return ok_; }

private:
    std::unordered_map<std::string, std::string> byKey_; // key in IniFile::foldName form
    bool ok_ = true;
};

// Name of a device type from the settings file: section "Device Name", key "KX-" + type.
void GetDeviceName(int deviceType, const std::string& iniFile, std::string& name);
// Empties an existing file; never creates one.
bool ClearFile(const std::string& fileName);

void SwapBytes32(uint32_t& v);
void SwapBytes64(uint64_t& v);
// The big-endian 64-bit value at index × 8 + offset.
uint64_t ReadCounter64BE(int64_t index, int64_t offset, const MemStream& s);
// Device ticks (5 ns) as "date  time"; false (text = the millisecond count) when out of range.
bool FormatCounterDateTime(int64_t index, int64_t offset, std::string& text, const MemStream& s);
bool FormatTicksDateTime(std::string& text, int64_t ticks);
// A PC date and time as device ticks (5 ns since 30 Dec 1899), as the device timer is set.
int64_t DeviceTicksFromDate(const DateParts& moment);

// Decimal text with a blank before every group of three characters from the right: "1 234 567".
std::string FormatThousands(int64_t value);
// Upper-case hexadecimal, zero-padded to at least `digits` digits.
std::string HexDigits(uint64_t value, int digits);
