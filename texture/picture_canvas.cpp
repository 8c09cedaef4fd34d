/*
 * Renders the visible part of a zoomed picture into an off-screen bitmap and copies that bitmap to
 * the window at each paint. DrawPictureCanvas places the picture with ClampScroll, cuts it to the
 * area and fills the bitmap; PaintPictureArea only reads what the last draw left in the canvas. A
 * change of picture, zoom, scroll, area or marks therefore needs a new draw before the next paint.
 */
#include "texture/picture_canvas.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxZoom = 8;
constexpr int kSquare = 8;  // checkerboard squares, in screen pixels
constexpr uint32_t kChecker[2] = {0xCCCCCC, 0x999999};

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

}  // namespace

int FitZoom(int32_t width, int32_t height, const RECT& area)
{
    if (width <= 0 || height <= 0)
        return 1;
    // Integer division rounds down: 320 x 200 in a 1000 x 700 area gives min(3, 3) = 3. A picture
    // larger than the area gives 0, raised to 1, so the result may still need scrolling.
    return std::clamp(std::min(Width(area) / width, Height(area) / height), 1, kMaxZoom);
}

POINT ClampScroll(POINT scroll, int32_t width, int32_t height, int zoom, const RECT& area)
{
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow. A
    // width of 320 at zoom 4 in an area 1000 wide scrolls from 0 to 280.
    return {std::clamp<LONG>(scroll.x, 0, std::max(0, width * zoom - Width(area))),
            std::clamp<LONG>(scroll.y, 0, std::max(0, height * zoom - Height(area)))};
}

void DrawPictureCanvas(PictureCanvas& canvas, const std::vector<uint8_t>& bgra, int32_t width,
                       int32_t height, int zoom, const RECT& area, POINT scroll,
                       const CanvasMarks& marks)
{
    // The picture's place: centred along a side where it fits, scrolled where it is larger.
    const int zoomedWidth = width * zoom, zoomedHeight = height * zoom;
    const POINT by = ClampScroll(scroll, width, height, zoom, area);
    const int left = zoomedWidth > Width(area) ? area.left - by.x
                                               : area.left + (Width(area) - zoomedWidth) / 2;
    const int top = zoomedHeight > Height(area) ? area.top - by.y
                                                : area.top + (Height(area) - zoomedHeight) / 2;
    const RECT picture = {left, top, left + zoomedWidth, top + zoomedHeight};
    RECT visible = {};
    // The size check keeps the row reads below inside bgra.
    const bool empty = width <= 0 || height <= 0 ||
                       bgra.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (empty || !IntersectRect(&visible, &picture, &area)) {
        ReleasePictureCanvas(canvas);
        return;
    }
    const int canvasWidth = Width(visible), canvasHeight = Height(visible);
    // A bitmap of the right size is reused, as when scrolling; each of its pixels is written again
    // below.
    if (canvas.pixels.bitmap == nullptr || Width(canvas.place) != canvasWidth ||
        Height(canvas.place) != canvasHeight) {
        ReleasePictureCanvas(canvas);
        if (!MakeMemoryBitmap(canvas.pixels, canvasWidth, canvasHeight))
            return;
    }
    canvas.place = visible;
    GdiFlush();  // GDI may still be drawing into the bits (the last outlines)

    // The picture column of each canvas column, and its square of the checkerboard.
    std::vector<int32_t> column(static_cast<size_t>(canvasWidth));
    std::vector<uint8_t> square(static_cast<size_t>(canvasWidth));
    for (int x = 0; x < canvasWidth; ++x) {
        // Counted from the picture's edge, not the canvas's, so the checkerboard scrolls with the
        // picture. At zoom 3, 10 gives column 3 and square 1.
        const int fromLeft = visible.left - picture.left + x;
        column[x] = fromLeft / zoom;
        square[x] = static_cast<uint8_t>((fromLeft / kSquare) & 1);
    }
    // No row matches -1, so the first row is built in full and the copy never reads above the
    // bitmap.
    int previousRow = -1, previousSquare = -1;
    for (int y = 0; y < canvasHeight; ++y) {
        const int fromTop = visible.top - picture.top + y;
        const int row = fromTop / zoom, rowSquare = (fromTop / kSquare) & 1;
        uint32_t* out = canvas.pixels.bits + static_cast<size_t>(y) * canvasWidth;
        // A zoomed row repeats the one above it while the checkerboard does too.
        if (row == previousRow && rowSquare == previousSquare) {
            std::memcpy(out, out - canvasWidth, sizeof(uint32_t) * canvasWidth);
            continue;
        }
        previousRow = row;
        previousSquare = rowSquare;
        const uint8_t* in = bgra.data() + static_cast<size_t>(row) * width * 4;
        for (int x = 0; x < canvasWidth; ++x) {
            const uint8_t* pixel = in + static_cast<size_t>(column[x]) * 4;
            // Any alpha but 0 counts as opaque; there is no blending.
            out[x] = pixel[3] != 0 ? pixel[0] | pixel[1] << 8 | pixel[2] << 16
                                   : kChecker[square[x] ^ rowSquare];
        }
    }

    for (const LumpsPatchProblem& outline : marks.outlines) {
        // In bitmap coordinates, hence less visible's corner; GDI clips what falls outside.
        RECT frame = {picture.left + outline.x * zoom - visible.left,
                      picture.top + outline.y * zoom - visible.top,
                      picture.left + (outline.x + outline.width) * zoom - visible.left,
                      picture.top + (outline.y + outline.height) * zoom - visible.top};
        // Two pixels wide, so that it shows against any picture.
        for (int ring = 0; ring < 2 && !IsRectEmpty(&frame); ++ring) {
            FrameRect(canvas.pixels.dc, &frame, marks.outlineBrush);
            InflateRect(&frame, -1, -1);
        }
    }
    canvas.hasCross = marks.hasOrigin;
    // In client coordinates, unlike the outlines, because the lines also run beside the picture.
    canvas.cross = {picture.left + marks.origin.x * zoom, picture.top + marks.origin.y * zoom};
    canvas.area = area;
}

void PaintPictureArea(HDC dc, const PictureCanvas& canvas, const RECT& rect, HBRUSH brush)
{
    const RECT& place = canvas.place;
    // The exclusion must be undone before the BitBlt, which would otherwise be clipped away.
    const int saved = SaveDC(dc);
    if (canvas.pixels.bitmap != nullptr)
        ExcludeClipRect(dc, place.left, place.top, place.right, place.bottom);
    FillRect(dc, &rect, brush);
    RestoreDC(dc, saved);
    if (canvas.pixels.bitmap == nullptr)
        return;
    BitBlt(dc, place.left, place.top, Width(place), Height(place), canvas.pixels.dc, 0, 0,
           SRCCOPY);
    const RECT& area = canvas.area;
    if (!canvas.hasCross)
        return;
    // Inverting works on what is already there, so it comes after the fill and the copy.
    if (canvas.cross.x >= area.left && canvas.cross.x < area.right)
        PatBlt(dc, canvas.cross.x, area.top, 1, Height(area), DSTINVERT);
    if (canvas.cross.y >= area.top && canvas.cross.y < area.bottom)
        PatBlt(dc, area.left, canvas.cross.y, Width(area), 1, DSTINVERT);
}

void ReleasePictureCanvas(PictureCanvas& canvas)
{
    ReleaseMemoryBitmap(canvas.pixels);
    // Clears the place and cross too; the bitmap goes first, while its handles are still known.
    canvas = PictureCanvas{};
}
