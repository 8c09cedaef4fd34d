// The swatch view: the 256 colours of one palette as 16 rows of 16 swatches.
#pragma once

#include <windows.h>

// Looks PLAYPAL up again at every paint and shows the palette that its editor (the parent
// window) has chosen. A click chooses a colour, which a focus rectangle marks; a double-click
// opens the colour dialog on it.
LRESULT CALLBACK SwatchViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
