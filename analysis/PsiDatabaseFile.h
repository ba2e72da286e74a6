#pragma once
// The PSI analyzer data base file: the raw PSI capture of one input as read
// from the device, 1024 pages of 1024 bytes (128 slots of 32 packet records),
// no header. Byte 0 of the first record carries the input number - 1.

#include <cstdint>
#include <string>

#include "platform/FileBytes.h"
#include "platform/MemStream.h"

struct TKXnet;

constexpr int64_t kPsiDatabaseFileSize = 1048576;

// Loads a file of exactly 1048576 bytes into the capture at 0 and sets the
// capture's data length (its position) to it. Returns the status text of a
// file that is refused, the capture then unchanged: "Cannot open  " + path
// for a file that cannot be read, "<path> is not a PSI Analyzer data base:
// N bytes, 1 048 576 expected" for one of another size; empty when loaded.
std::string LoadPsiDatabaseFile(const std::string& path, MemStream& capture);
// Writes the first 1048576 bytes of the capture; false when the write fails.
bool SavePsiDatabaseFile(const std::string& path, const MemStream& capture);

// The capture the pages show (KXnet.PsiCapture) is a whole one, read or loaded.
bool HoldsCompletePsiCapture(const TKXnet& k);

// When the last page read brought a whole PSI capture into the read-back
// image (it started at an input's capture page and all 1024 pages arrived),
// that capture becomes the one the pages show, of the input whose pages the
// read started at. False, nothing changed, otherwise.
bool TakePsiCaptureRead(TKXnet& k);

// The input (1..64) whose capture the image holds.
int InputOfPsiCapture(const MemStream& capture);
