/*
 * Moves the raw PSI capture of one input, exactly kPsiDatabaseFileSize bytes, between disk files,
 * the device read-back image (SdramImage) and the capture the pages show (PsiCapture). A capture's
 * position marks how much of it holds data, so loading and taking both write at 0 and then seek to
 * the end. HoldsCompletePsiCapture checks exactly that position. TakePsiCaptureRead also works out
 * which input the capture came from, from the page where the read began. InputOfPsiCapture instead
 * reads the input from the capture's first byte.
 */
#include "PsiDatabaseFile.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "device/Frames.h"
#include "device/KXmainR.h"
#include "device/Routines.h"
#include "platform/FileBytes.h"

namespace {

std::string wrongSizeText(const std::string& path, uintmax_t size)
{
    // The plural follows the size, for example "… 1 byte, …" but "… 500 bytes, …".
    return path + " is not a PSI Analyzer data base: " + FormatThousands(static_cast<int64_t>(size)) +
           (size == 1 ? " byte, " : " bytes, ") + FormatThousands(kPsiDatabaseFileSize) + " expected";
}

} // namespace

std::string LoadPsiDatabaseFile(const std::string& path, MemStream& capture)
{
    std::vector<uint8_t> bytes;
    // The read stops at kPsiDatabaseFileSize, so a larger file comes back as TooLarge instead of
    // being read whole.
    const FileRead read = readFileBytes(path, bytes, kPsiDatabaseFileSize);
    if (read == FileRead::TooLarge) {
        // The file opened: its size says what is wrong with it.
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        // When the size cannot be queried, the generic too-large text is used. Otherwise the
        // actual size is reported against the expected one.
        return ec ? tooLargeText(path, "a PSI Analyzer Data Base") : wrongSizeText(path, size);
    }
    if (read != FileRead::Read)
        return "Cannot open  " + path;
    // A shorter file reads successfully but is refused here, and the capture is left untouched.
    if (bytes.size() != static_cast<size_t>(kPsiDatabaseFileSize))
        return wrongSizeText(path, bytes.size());
    capture.seek(0);
    capture.write(bytes);
    // The position ends at the data length, which is the mark HoldsCompletePsiCapture tests.
    capture.seek(kPsiDatabaseFileSize);
    return {};
}

bool SavePsiDatabaseFile(const std::string& path, const MemStream& capture)
{
    // A capture shorter than one data base is refused. A longer one has only its first
    // kPsiDatabaseFileSize bytes written.
    if (capture.size() < kPsiDatabaseFileSize)
        return false;
    return replaceFile(path, std::span(capture.data(), static_cast<size_t>(kPsiDatabaseFileSize))) ==
           FileWrite::Written;
}

bool HoldsCompletePsiCapture(const TKXnet& k)
{
    // The capture's buffer may be larger than one data base. The position is what says a whole
    // capture was written.
    return k.PsiCapture.position() == kPsiDatabaseFileSize && k.PsiCapture.size() >= kPsiDatabaseFileSize;
}

bool TakePsiCaptureRead(TKXnet& k)
{
    const uint32_t first = k.SdramStart;
    // The read must begin at the first page of some input's capture, from psiData(1) to
    // psiData(64), on a whole multiple of psiDataPages.
    const bool captureStart = first >= mm::psiData(1) && first <= mm::psiData(64) &&
                              (first - mm::psiData(1)) % mm::psiDataPages == 0;
    // The read index must have reached psiDataPages and the image must hold a full data base.
    // Otherwise nothing is copied and the shown capture stays as it was.
    const bool whole = captureStart && k.SdramIndex == mm::psiDataPages &&
                       k.SdramImage.position() == kPsiDatabaseFileSize && k.SdramImage.size() >= kPsiDatabaseFileSize;
    if (!whole)
        return false;
    k.PsiCapture.seek(0);
    k.PsiCapture.write(std::as_const(k.SdramImage).data(), kPsiDatabaseFileSize);
    k.PsiCapture.seek(kPsiDatabaseFileSize);
    // Example: a read starting at psiData(1) + 2 × psiDataPages gives (2 × psiDataPages) /
    // psiDataPages + 1 = input 3.
    k.PsiCaptureInput = static_cast<int32_t>((first - mm::psiData(1)) / mm::psiDataPages) + 1;
    return true;
}

// Only the low six bits count, giving 1 to 64. For example, byte 0x45 gives 5 + 1 = input 6.
int InputOfPsiCapture(const MemStream& capture) { return (capture.byteAt(0) & 63) + 1; }
