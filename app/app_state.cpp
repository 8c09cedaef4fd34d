/*
 * Holds the program's one shared state and its fatal exit.
 */
#include "app/app_state.h"

AppState app;

void FatalError(const char* text, UINT icon)
{
    MessageBoxA(app.frameWnd, text, "Tarvok", icon);
    ExitProcess(1);
}
