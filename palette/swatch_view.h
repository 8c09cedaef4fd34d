// The swatch view: the 256 colours of one palette of PLAYPAL as 16 rows of 16 swatches, a child
// control of the palette editor.
#pragma once

#include <windows.h>

constexpr char kSwatchViewClass[] = "PlaypalPalette";

// The notification code (high word of WM_COMMAND's wParam, the view's handle in lParam) that the
// view sends its parent when a swatch is double-clicked; SwatchViewSelection gives the swatch.
constexpr WORD kSwatchDoubleClicked = 1;

// Looks PLAYPAL up again at every paint and shows the palette it was given. A click chooses a
// colour, which a focus rectangle marks; a double-click chooses it and tells the parent.
LRESULT CALLBACK SwatchViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// The palette (0 to 13) that the view shows, 0 at first; a new one repaints the view without
// erasing it.
void SetSwatchViewPalette(HWND view, int palette);
int SwatchViewPalette(HWND view);

// The chosen colour (0 to 255), -1 for none; choosing repaints the view.
void SetSwatchViewSelection(HWND view, int swatch);
int SwatchViewSelection(HWND view);
