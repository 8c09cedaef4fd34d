#include "iwad/iwad_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/app_state.h"

static const char kSection[] = "IWAD";

static const char kIniName[] = "TARVOK.INI";

// iniPath: TARVOK.INI beside the program, or the bare name (which Windows looks for in its own
// folder) when that path does not fit. GetModuleFileNameA cuts a path too long for its buffer,
// without a terminator under Wine and Windows XP; a cut path would name another file.
static void FindIniPath()
{
    char modulePath[kIniPathSize] = "";
    DWORD moduleLength = GetModuleFileNameA(nullptr, modulePath, kIniPathSize);
    char* fileName = nullptr;
    DWORD length = moduleLength > 0 && moduleLength < kIniPathSize
                       ? GetFullPathNameA(modulePath, kIniPathSize, app.iniPath, &fileName)
                       : 0;
    if (length == 0 || length >= kIniPathSize || fileName == nullptr ||
        static_cast<size_t>(fileName - app.iniPath) + sizeof kIniName > sizeof app.iniPath) {
        std::strcpy(app.iniPath, kIniName);
        return;
    }
    std::strcpy(fileName, kIniName);
}

void InitIwadSlots()
{
    FindIniPath();
    for (int n = 0; n < kIwadSlotCount; ++n) {
        std::snprintf(app.iwadSlots[n].key, kIwadKeySize, "IWAD%i", n);
        std::strcpy(app.iwadSlots[n].path, kEmptySlot);
    }
}

// Reads a settings integer into a 9-byte buffer, as the file holds it: optional blanks and sign,
// then digits up to the first other character; no digits gives 0. strtol reads the same prefix
// and saturates instead of overflowing.
static long ReadSettingsInteger(const char* key)
{
    char value[9];
    GetPrivateProfileStringA(kSection, key, "0", value, sizeof value, app.iniPath);
    return std::strtol(value, nullptr, 10);
}

// The bytes of the longest start of text that ends with a whole character and has at most limit
// bytes, in the code page of the "A" calls: UTF-8 with the manifest, a single- or double-byte
// code page on Windows before 10 1903.
static size_t WholeCharacters(const char* text, size_t limit)
{
    const bool utf8 = GetACP() == CP_UTF8;
    size_t end = 0;
    while (text[end] != '\0') {
        size_t next = end + 1;
        if (utf8) {
            while ((static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
        } else if (IsDBCSLeadByte(static_cast<BYTE>(text[end])) && text[next] != '\0') {
            ++next;
        }
        if (next > limit)
            break;
        end = next;
    }
    return end;
}

// A slot's path, cut to the 511 bytes of the slot's buffer after its last whole character. The
// value is read into a larger buffer first: GetPrivateProfileStringA cuts where the buffer ends,
// and under Wine with UTF-8 it leaves the bytes between the last whole character and the cut as
// they were.
static void ReadSlotPath(IwadSlot& slot)
{
    char value[4 * kPathSize] = {};
    GetPrivateProfileStringA(kSection, slot.key, kEmptySlot, value, sizeof value, app.iniPath);
    const size_t length = WholeCharacters(value, kPathSize - 1);
    std::memcpy(slot.path, value, length);
    slot.path[length] = '\0';
}

void LoadIwadSettings()
{
    app.useIwad = ReadSettingsInteger("UseIWAD") != 0;
    for (IwadSlot& slot : app.iwadSlots)
        ReadSlotPath(slot);
    long index = ReadSettingsInteger("IWADIndex");
    app.iwadIndex = index < 0 ? 0 : index > kIwadSlotCount - 1 ? kIwadSlotCount - 1 : index;
}

void SaveIwadSettings()
{
    WritePrivateProfileStringA(kSection, "UseIWAD", app.useIwad ? "1" : "0", app.iniPath);
    char index[16];
    std::snprintf(index, sizeof index, "%i", static_cast<int>(app.iwadIndex));
    WritePrivateProfileStringA(kSection, "IWADIndex", index, app.iniPath);
    for (const IwadSlot& slot : app.iwadSlots)
        WritePrivateProfileStringA(kSection, slot.key, slot.path, app.iniPath);
}
