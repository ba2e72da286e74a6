#include "PsiDatabaseFile.h"

#include <fstream>
#include <utility>
#include <vector>

#include "device/Frames.h"
#include "device/KXmainR.h"
#include "platform/FileBytes.h"

FileRead LoadPsiDatabaseFile(const std::string& path, MemStream& capture)
{
    std::vector<uint8_t> bytes;
    const FileRead read = readFileBytes(path, bytes, kPsiDatabaseFileSize);
    if (read != FileRead::Read)
        return read;
    if (bytes.size() != static_cast<size_t>(kPsiDatabaseFileSize))
        return FileRead::Failed;
    capture.seek(0);
    capture.write(bytes);
    capture.seek(kPsiDatabaseFileSize);
    return FileRead::Read;
}

bool SavePsiDatabaseFile(const std::string& path, const MemStream& capture)
{
    if (capture.size() < kPsiDatabaseFileSize)
        return false;
    return replaceFile(path, std::span(capture.data(), static_cast<size_t>(kPsiDatabaseFileSize))) ==
           FileWrite::Written;
}

bool HoldsCompletePsiCapture(const TKXnet& k)
{
    return k.PsiCapture.position() == kPsiDatabaseFileSize && k.PsiCapture.size() >= kPsiDatabaseFileSize;
}

bool TakePsiCaptureRead(TKXnet& k)
{
    const uint32_t first = k.SdramStart;
    const bool captureStart = first >= mm::psiData(1) && first <= mm::psiData(64) &&
                              (first - mm::psiData(1)) % mm::psiDataPages == 0;
    const bool whole = captureStart && k.SdramIndex == mm::psiDataPages &&
                       k.SdramImage.position() == kPsiDatabaseFileSize && k.SdramImage.size() >= kPsiDatabaseFileSize;
    if (!whole)
        return false;
    k.PsiCapture.seek(0);
    k.PsiCapture.write(std::as_const(k.SdramImage).data(), kPsiDatabaseFileSize);
    k.PsiCapture.seek(kPsiDatabaseFileSize);
    k.PsiCaptureInput = static_cast<int32_t>((first - mm::psiData(1)) / mm::psiDataPages) + 1;
    return true;
}

int InputOfPsiCapture(const MemStream& capture) { return (capture.byteAt(0) & 63) + 1; }
