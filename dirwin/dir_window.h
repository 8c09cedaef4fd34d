// The directory window: the entry list, the information panel and their layout.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr char kDirectoryWindowClass[] = "MDIWadDirChild";

LRESULT CALLBACK DirWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The number of dump lines that fit in the dump area as it is now.
int32_t DirDumpLines();
