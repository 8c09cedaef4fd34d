#include "dirwin/dir_window.h"

#include "app/app_state.h"
#include "app/menus.h"

LRESULT CALLBACK DirWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        app.dirWindowOpen = 1;
        UpdateMenuState();
        break;
    case WM_DESTROY:
        app.dirWindowOpen = 0;
        UpdateMenuState();
        DrawMenuBar(app.frameWnd);
        return 0;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

void FillEntryList(HWND) {}
int FirstSelected(HWND) { return -1; }
bool AnySelected(HWND) { return false; }
bool OneSelected(HWND) { return false; }
int CountSelected(HWND) { return 0; }
void CollectSelected(HWND, int*, int) {}
