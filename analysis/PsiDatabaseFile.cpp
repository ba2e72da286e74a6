#include "PsiDatabaseFile.h"

#include <fstream>
#include <vector>

#include "device/Frames.h"
#include "device/KXmainR.h"

bool LoadPsiDatabaseFile(const std::string& path, MemStream& sdramImage)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() != kPsiDatabaseFileSize)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(kPsiDatabaseFileSize));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), kPsiDatabaseFileSize))
        return false;
    sdramImage.seek(0);
    sdramImage.write(bytes);
    sdramImage.seek(kPsiDatabaseFileSize);
    return true;
}

bool SavePsiDatabaseFile(const std::string& path, const MemStream& sdramImage)
{
    if (sdramImage.size() < kPsiDatabaseFileSize)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sdramImage.data()), kPsiDatabaseFileSize);
    out.close();
    return static_cast<bool>(out);
}

bool HoldsCompletePsiCapture(const TKXnet& k)
{
    const uint32_t first = k.SdramStart;
    const bool captureStart = first >= mm::psiData(1) && first <= mm::psiData(64) &&
                              (first - mm::psiData(1)) % mm::psiDataPages == 0;
    return captureStart && k.SdramIndex == mm::psiDataPages &&
           k.SdramImage.position() == kPsiDatabaseFileSize && k.SdramImage.size() >= kPsiDatabaseFileSize;
}

int InputOfPsiCapture(const MemStream& sdramImage) { return (sdramImage.byteAt(0) & 63) + 1; }
