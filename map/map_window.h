// The map window: an MDI child that draws a map of the document as a plan (lines and things, with
// a legend), zoomed with the wheel, + and -, panned by dragging, and that copies, cuts, pastes
// over and selects the whole map (the marker and its lumps) through its menu.
#pragma once

#include <windows.h>

// An entry window (CreateEntryWindow) on the map whose marker is the entry.
constexpr char kMapWindowClass[] = "MDIMapEditChild";

LRESULT CALLBACK MapWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
