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
// Writes at most capacity selected indices, ascending, then -1; nothing when indices is null.
void CollectSelected(HWND list, int* indices, int capacity);

// For the edit commands: the entry list of the directory window, and the number of dump lines
// that fit in its dump area as it is now.
HWND DirEntryList();
int32_t DirDumpLines();
