// The Choose IWAD dialog CHOOSEIWAD.
#pragma once

#include <windows.h>

INT_PTR CALLBACK ChooseIwadProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
