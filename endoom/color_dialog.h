// The ENDOOM editor's colour dialog (CELLCOLORS): the 16 text colours and the 8 background
// colours of the VGA text palette as swatches, and a sample of the two chosen.
#pragma once

#include <windows.h>

#include <cstdint>

struct CellColors {
    uint8_t foreground;  // 0-15
    uint8_t background;  // 0-7
};

// One of the 16 VGA text colours (LumpsTextColor) as a COLORREF.
COLORREF VgaTextColor(int index);

// Runs the dialog on colors, which it shows chosen at first; true, with colors holding the
// user's choice, when the user pressed OK.
bool ChooseCellColors(HWND owner, CellColors* colors);
