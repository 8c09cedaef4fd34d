// The ENDOOM editor: an MDI child that shows an 80x25 text screen (ENDOOM, ENDTEXT, ENDBOOM,
// ENDSTRF) as DOS showed it, and edits its characters, colours and blinking.
#pragma once

#include <windows.h>

#include <cstdint>

// Opens an ENDOOM editor on entry index of the document (WM_MDICREATE); null when creation
// failed.
HWND CreateEndoomWindow(int32_t index);

LRESULT CALLBACK EndoomWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
