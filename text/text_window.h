// The text window: a text lump (DEHACKED, MAPINFO, scripts, plain text) in an edit control.
#pragma once

#include <windows.h>

constexpr char kTextWindowClass[] = "MDITextChild";

LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
