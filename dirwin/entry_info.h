// The information panel of the directory window: the info line and the hex dump.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "wad_record.h"

// Rebuilds the dump area (control 11) and the info line (control 12) for the first selected entry.
void RefreshEntryInfo(HWND window, int32_t dumpLines);

// The info line of an entry in a WAD of that type: 67 columns for a 4-character type tag.
std::string FormatInfoLine(const WadDirEntry& entry, const char (&type)[4]);
