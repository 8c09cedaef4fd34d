// The palette editor: an MDI child that lists the 14 PLAYPAL palettes beside the swatch view.
#pragma once

#include <windows.h>

constexpr char kPaletteWindowClass[] = "MDIPlaypalChild";

// Opens a palette editor on the document's PLAYPAL (WM_MDICREATE); null when creation failed or
// was refused.
HWND CreatePaletteWindow();

LRESULT CALLBACK PaletteWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The palette (0 to 13) that this editor window shows; 0 for any other window.
int ShownPalette(HWND editor);

// The colour (0 to 255) chosen in the editor's swatch view, -1 for none (or another window).
int SelectedSwatch(HWND editor);
