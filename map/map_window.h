// The map window: an MDI child that draws a map of the document as a plan (lines and things, with
// a legend), zoomed with the wheel, + and -, panned by dragging, and that copies, cuts, pastes
// over and selects the whole map (the marker and its lumps) through its menu.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr char kMapWindowClass[] = "MDIMapEditChild";

// Opens a map window on the map whose marker is entry marker of the document; null when the
// window could not be created.
HWND CreateMapWindow(int32_t marker);

LRESULT CALLBACK MapWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
