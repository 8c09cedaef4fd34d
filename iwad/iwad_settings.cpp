#include "iwad/iwad_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"

static const char kSection[] = "IWAD";

void InitIwadSlots()
{
    char modulePath[kIniPathSize] = "";
    GetModuleFileNameA(nullptr, modulePath, kIniPathSize);
    char* fileName = nullptr;
    DWORD length = GetFullPathNameA(modulePath, kIniPathSize, app.iniPath, &fileName);
    if (length == 0 || length >= kIniPathSize || fileName == nullptr) {
        std::strcpy(app.iniPath, "TARVOK.INI");
    } else {
        size_t room = sizeof app.iniPath - static_cast<size_t>(fileName - app.iniPath);
        std::snprintf(fileName, room, "%s", "TARVOK.INI");
    }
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

void LoadIwadSettings()
{
    app.useIwad = ReadSettingsInteger("UseIWAD") != 0;
    for (IwadSlot& slot : app.iwadSlots)
        GetPrivateProfileStringA(kSection, slot.key, kEmptySlot, slot.path, kPathSize, app.iniPath);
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
