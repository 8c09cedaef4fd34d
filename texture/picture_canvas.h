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
    // The picture's origin in the client area, crossed by two inverted lines through the whole
    // area at each paint, so that it shows on any colour and also beside the picture.
    bool hasCross = false;
    POINT cross = {};
    RECT area = {};
};

// The largest zoom from 1 to 8 at which a width x height picture fits the area.
int FitZoom(int32_t width, int32_t height, const RECT& area);

// How far a zoomed picture larger than its area is scrolled, in screen pixels from its left
// and top edges, each kept within 0 and the zoomed size less the area's.
POINT ClampScroll(POINT scroll, int32_t width, int32_t height, int zoom, const RECT& area);

// What the canvas draws over the picture: the parts to frame, and the origin that the picture's
// offsets give (marked with a cross, when hasOrigin), in picture pixels from its top-left corner.
struct CanvasMarks {
    const std::vector<LumpsPatchProblem>& outlines;
    HBRUSH outlineBrush;
    bool hasOrigin;
    POINT origin;
};

// Makes the canvas for a width x height picture (bgra: 4 bytes a pixel, alpha 0 where there is
// none) at zoom, centred in area along each side it fits in, else scrolled by scroll (as
// ClampScroll keeps it), and cut to the area. An empty picture leaves the canvas empty.
void DrawPictureCanvas(PictureCanvas& canvas, const std::vector<uint8_t>& bgra, int32_t width,
                       int32_t height, int zoom, const RECT& area, POINT scroll,
                       const CanvasMarks& marks);

// Fills rect but for the canvas with brush, then copies the canvas: each pixel is painted once;
// then the cross.
void PaintPictureArea(HDC dc, const PictureCanvas& canvas, const RECT& rect, HBRUSH brush);

void ReleasePictureCanvas(PictureCanvas& canvas);
