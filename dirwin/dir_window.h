// The directory window: the entry list, its layout and the selection queries.
#pragma once

#include <windows.h>

#include <cstdint>

LRESULT CALLBACK DirWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the entry list of the directory window from currentWad and selects item 0.
void FillEntryList(HWND window);

// The selection queries walk items 0 to numEntries - 1, numEntries read afresh at each step.
int FirstSelected(HWND list);
bool AnySelected(HWND list);
bool OneSelected(HWND list);
int CountSelected(HWND list);
void CollectSelected(HWND list, int* indices, int capacity);
