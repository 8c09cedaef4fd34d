// The information panel of the directory window: the info line and the hex dump.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "wad_record.h"

// Rebuilds the dump area (IDC_DUMPAREA) and the info line (IDC_INFOLINE) of the directory window
// for its first selected entry, with at most dumpLines lines of dump.
void RefreshEntryInfo(HWND window, int32_t dumpLines);

// The info line of an entry in a WAD of that type: 67 columns for a 4-character type tag.
std::string FormatInfoLine(const WadDirEntry& entry, const char (&type)[4]);
