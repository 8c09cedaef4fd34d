/*
 * Both dialog procedures answer FALSE to every message they get.
 */
#include "dirwin/name_dialogs.h"

INT_PTR CALLBACK NewEntryNameProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK RenameEntryProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
