// The picture as the texture window draws it: the part of the zoomed picture that its area shows,
// made once into a 32-bit DIB section (a checkerboard where the picture has no pixel, a red
// outline around each patch that could not be drawn) and copied to the screen at each paint.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "lumps.h"
#include "ui/memory_bitmap.h"

struct PictureCanvas {
    MemoryBitmap pixels;
    RECT place = {};  // where it stands in the window's client area; empty for none
};

// The largest zoom from 1 to 8 at which a width x height picture fits the area.
int FitZoom(int32_t width, int32_t height, const RECT& area);

// Makes the canvas for a width x height picture (bgra: 4 bytes a pixel, alpha 0 where there is
// none) at zoom, centred in area and cut to it; outlines are the parts of the picture to frame.
// An empty picture leaves the canvas empty.
void DrawPictureCanvas(PictureCanvas& canvas, const std::vector<uint8_t>& bgra, int32_t width,
                       int32_t height, int zoom, const RECT& area,
                       const std::vector<LumpsPatchProblem>& outlines, HBRUSH outlineBrush);

// Fills rect but for the canvas with brush, then copies the canvas: each pixel is painted once.
void PaintPictureArea(HDC dc, const PictureCanvas& canvas, const RECT& rect, HBRUSH brush);

void ReleasePictureCanvas(PictureCanvas& canvas);
