// The palette editor: an MDI child that lists the 14 PLAYPAL palettes beside the swatch view.
#pragma once

#include <windows.h>

HWND CreatePaletteWindow();

LRESULT CALLBACK PaletteWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
