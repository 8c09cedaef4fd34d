#include "palette/swatch_view.h"

LRESULT CALLBACK SwatchViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}
