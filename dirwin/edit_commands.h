// The directory window's edit commands.
#pragma once

#include <windows.h>

#include <cstdint>

// Carries out one of the commands IDM_CUT to IDM_CHANGETYPE or IDM_CLOSEWINDOW in the directory
// window, whose panel has room for dumpLines dump lines; any other id does nothing.
void RunEditCommand(HWND window, int command, int32_t dumpLines);

// Change IWAD/PWAD: the document's type tag switches between the two, and every window but
// source hears of the change (source shows it itself).
void SwitchWadType(HWND source);
