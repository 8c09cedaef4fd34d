// The entry name dialogs NEWNAMEENTRY and RENAMEENTRY. lParam of WM_INITDIALOG: a 9-byte buffer.
#pragma once

#include <windows.h>

INT_PTR CALLBACK NewEntryNameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RenameEntryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
