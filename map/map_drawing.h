// The map window's drawing: the plan with its lines and things (or the message in their place)
// and the legend, drawn into the window's memory bitmap and copied to the window in one blit.
#pragma once

#include <windows.h>

#include "map/map_view.h"

// The pens and brushes of the lines, things and plan; released with the memory bitmap.
void CreateDrawingTools(MapWindow& view);
void ReleaseDrawingTools(MapWindow& view);

// A memory bitmap at least width x height; false when there is no memory for it.
bool MakeRoom(MapWindow& view, int width, int height);

// WM_PAINT: the whole client area drawn and copied (the window colour alone without a bitmap).
void PaintMapWindow(HWND window, MapWindow& view);
