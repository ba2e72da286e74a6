#pragma once
// The PSI analyzer data base file: the raw PSI capture of one input as read
// from the device, 1024 pages of 1024 bytes (128 slots of 32 packet records),
// no header. Byte 0 of the first record carries the input number - 1.

#include <cstdint>
#include <string>

#include "platform/MemStream.h"

struct TKXnet;

constexpr int64_t kPsiDatabaseFileSize = 1048576;

// Loads a file of exactly 1048576 bytes into the read-back image at 0 and
// sets the image's data length (its position) to it. False, image unchanged,
// when the file cannot be read or has another size.
bool LoadPsiDatabaseFile(const std::string& path, MemStream& sdramImage);
// Writes the first 1048576 bytes of the image; false when the write fails.
bool SavePsiDatabaseFile(const std::string& path, const MemStream& sdramImage);

// The read-back image holds a whole PSI capture: the last read started at an
// input's capture page and brought all 1024 pages.
bool HoldsCompletePsiCapture(const TKXnet& k);

// The input (1..64) whose capture the image holds.
int InputOfPsiCapture(const MemStream& sdramImage);
