// The information panel of the directory window: the info line and the hex dump.
#pragma once

#include <windows.h>

#include <cstdint>

void RefreshEntryInfo(HWND window, int32_t dumpLines);
