#include "palette/palette_window.h"

HWND CreatePaletteWindow() { return nullptr; }

LRESULT CALLBACK PaletteWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefMDIChildProcA(window, message, wParam, lParam);
}
