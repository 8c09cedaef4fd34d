#include "map/map_drawing.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kMarkSize = 5;     // a thing's square in the legend, in pixels
constexpr double kMinMarkSize = 3;  // the smallest square a thing is drawn as, in pixels

constexpr COLORREF kPlanColor = RGB(24, 28, 36);
constexpr COLORREF kMessageColor = RGB(200, 200, 200);
// Indexed by the values in MapWindow::lineKinds, so the order here must follow the line kind
// constants.
constexpr COLORREF kLineColors[kLineKinds] = {RGB(120, 124, 132), RGB(235, 235, 235),
                                              RGB(90, 160, 255)};
// By LumpsThingKind: other, player start, monster, weapon or ammunition, health or armour, key.
constexpr COLORREF kThingColors[kThingKinds] = {RGB(170, 140, 110), RGB(40, 220, 40),
                                                RGB(240, 60, 60),   RGB(255, 160, 30),
                                                RGB(40, 210, 210),  RGB(255, 240, 40)};

// The legend's rows: a line kind or a thing kind each.
struct LegendRow {
    const char* label;
    bool isLine;
    // Index into linePens when isLine is set, otherwise into thingBrushes.
    int kind;
};
constexpr LegendRow kLegend[] = {
    {"One-sided line", true, kOneSided},
    {"Two-sided line", true, kTwoSided},
    {"Line with a special", true, kSpecial},
    {"Player start", false, static_cast<int>(LumpsThingKind::playerStart)},
    {"Monster", false, static_cast<int>(LumpsThingKind::monster)},
    {"Weapon or ammunition", false, static_cast<int>(LumpsThingKind::weaponOrAmmo)},
    {"Health or armour", false, static_cast<int>(LumpsThingKind::healthOrArmour)},
    {"Key", false, static_cast<int>(LumpsThingKind::key)},
    {"Other thing", false, static_cast<int>(LumpsThingKind::other)},
};

// A rectangle of the plan in pixels (y grows downwards).
struct Bounds {
    double left, top, right, bottom;
};

// Cuts segment a-b to the rectangle (Liang and Barsky); false when no part of it is inside.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, const Bounds& box)
{
    const double dx = bx - ax, dy = by - ay;
    // A point of the segment is a + t * (b - a) with t from 0 to 1, and it is inside an edge while
    // t * p <= q. From x = -50 to 50 with left = 0, p is -100 and q is -50, so the segment enters
    // at t = 0.5 and a moves to x = 0.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - box.left, box.right - ax, ay - box.top, box.bottom - ay};
    double enter = 0, leave = 1;
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment is wholly outside it or not cut by it, and dividing
        // by p would fail. A segment of no length inside the box gets through here as a point.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    // b first, because both ends are computed from the unmoved a.
    bx = ax + leave * dx;
    by = ay + leave * dy;
    ax += enter * dx;
    ay += enter * dy;
    return true;
}

// 0x00RRGGBB, as the memory bitmap holds a pixel.
uint32_t BitmapPixel(COLORREF color)
{
    return static_cast<uint32_t>(GetRValue(color)) << 16 | GetGValue(color) << 8 | GetBValue(color);
}

// Every vertex as a pixel of the plan, once for the drawing rather than once for each line.
void TransformVertices(MapWindow& view)
{
    view.planVertices.resize(view.map.vertices.size());
    for (size_t i = 0; i < view.map.vertices.size(); ++i)
        view.planVertices[i] = {PlanX(view, view.map.vertices[i].x),
                                PlanY(view, view.map.vertices[i].y)};
}

bool Inside(const PlanPoint& point, const Bounds& box)
{
    return point.x >= box.left && point.x <= box.right && point.y >= box.top &&
           point.y <= box.bottom;
}

// Every line, clipped to the plan, with one PolyPolyline call per kind of line; a line whose
// ends fall in one pixel is left out, as it would draw nothing more than its neighbours do.
void DrawLines(MapWindow& view)
{
    const Bounds box = {static_cast<double>(view.plan.left), static_cast<double>(view.plan.top),
                        view.plan.right - 1.0, view.plan.bottom - 1.0};
    for (std::vector<POINT>& points : view.segments)
        points.clear();
    for (size_t i = 0; i < view.map.lines.size(); ++i) {
        const LumpsLine& line = view.map.lines[i];
        PlanPoint a = view.planVertices[line.v1], b = view.planVertices[line.v2];
        if (!(Inside(a, box) && Inside(b, box)) && !ClipSegment(a.x, a.y, b.x, b.y, box))
            continue;
        const POINT from = {Round(a.x), Round(a.y)}, to = {Round(b.x), Round(b.y)};
        if (from.x == to.x && from.y == to.y)
            continue;
        std::vector<POINT>& points = view.segments[view.lineKinds[i]];
        points.push_back(from);
        points.push_back(to);
    }
    for (int kind = 0; kind < kLineKinds; ++kind) {
        const std::vector<POINT>& points = view.segments[kind];
        if (points.empty())
            continue;
        if (view.twos.size() < points.size() / 2)
            view.twos.assign(points.size() / 2, 2);
        SelectObject(view.picture.dc, view.linePens[kind]);
        PolyPolyline(view.picture.dc, points.data(), view.twos.data(),
                     static_cast<DWORD>(points.size() / 2));
    }
}

// Every thing as a square of its size on the map, but never smaller than a few pixels, written
// straight into the bitmap's pixels (cut to the plan); a thing whose size is less than a pixel
// is left out, so that a large map at the fit is not buried under its things.
void DrawThings(const MapWindow& view)
{
    GdiFlush();  // the lines are in the pixels before they are written to
    const LONG stride = view.picture.size.cx;
    for (size_t i = 0; i < view.map.things.size(); ++i) {
        const double size = 2 * view.thingRadii[i] * view.scale;
        if (size < 1)
            continue;
        const double half = std::max(size, kMinMarkSize) / 2;
        const double x = PlanX(view, view.map.things[i].x), y = PlanY(view, view.map.things[i].y);
        const LONG left = std::max(view.plan.left, Round(x - half));
        const LONG right = std::min(view.plan.right, Round(x + half));
        const LONG top = std::max(view.plan.top, Round(y - half));
        const LONG bottom = std::min(view.plan.bottom, Round(y + half));
        if (left >= right || top >= bottom)
            continue;  // beyond an edge of the plan
        const uint32_t colour = BitmapPixel(kThingColors[view.thingKinds[i]]);
        for (LONG row = top; row < bottom; ++row)
            std::fill(view.picture.bits + row * stride + left,
                      view.picture.bits + row * stride + right, colour);
    }
}

void DrawLegend(const MapWindow& view)
{
    HDC dc = view.picture.dc;
    SelectObject(dc, view.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    const int sampleWidth = 3 * view.charWidth;
    for (size_t row = 0; row < std::size(kLegend); ++row) {
        const LegendRow& item = kLegend[row];
        const int top = view.legendAt.y + static_cast<int>(row) * view.rowHeight;
        const RECT sample = {view.legendAt.x, top + 2, view.legendAt.x + sampleWidth,
                             top + view.rowHeight - 2};
        // The plan's own background, so that the colours look the same here as on the map.
        FillRect(dc, &sample, view.planBrush);
        const int middle = (sample.top + sample.bottom) / 2;
        if (item.isLine) {
            SelectObject(dc, view.linePens[item.kind]);
            MoveToEx(dc, sample.left + 2, middle, nullptr);
            // LineTo leaves out its end point, so 2 pixels of background remain at both ends.
            LineTo(dc, sample.right - 2, middle);
        } else {
            SelectObject(dc, view.thingBrushes[item.kind]);
            PatBlt(dc, (sample.left + sample.right) / 2 - kMarkSize / 2, middle - kMarkSize / 2,
                   kMarkSize, kMarkSize, PATCOPY);
        }
        TextOutA(dc, sample.right + view.charWidth, top + (view.rowHeight - metrics.tmHeight) / 2,
                 item.label, static_cast<int>(std::strlen(item.label)));
    }
}

// The whole client area into the memory bitmap: the plan (or the message instead) and the legend.
void DrawClient(MapWindow& view, const RECT& client)
{
    HDC dc = view.picture.dc;
    const int saved = SaveDC(dc);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    FillRect(dc, &view.plan, view.planBrush);
    IntersectClipRect(dc, view.plan.left, view.plan.top, view.plan.right, view.plan.bottom);
    if (view.drawn) {
        TransformVertices(view);
        DrawLines(view);
        DrawThings(view);
    } else {
        SelectObject(dc, view.font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kMessageColor);
        RECT area = view.plan;
        DrawTextA(dc, view.message.c_str(), -1, &area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectClipRgn(dc, nullptr);
    DrawLegend(view);
    RestoreDC(dc, saved);
}

}  // namespace

// Meant to run once per view: a second call would overwrite the handles without deleting them.
void CreateDrawingTools(MapWindow& view)
{
    view.planBrush = CreateSolidBrush(kPlanColor);
    for (int kind = 0; kind < kLineKinds; ++kind)
        view.linePens[kind] = CreatePen(PS_SOLID, 1, kLineColors[kind]);
    for (int kind = 0; kind < kThingKinds; ++kind)
        view.thingBrushes[kind] = CreateSolidBrush(kThingColors[kind]);
}

// The handles keep their old values, so the view must not paint again until CreateDrawingTools has
// made new ones.
void ReleaseDrawingTools(MapWindow& view)
{
    ReleaseMemoryBitmap(view.picture);
    for (HPEN pen : view.linePens)
        DeleteObject(pen);
    for (HBRUSH brush : view.thingBrushes)
        DeleteObject(brush);
    DeleteObject(view.planBrush);
}

bool MakeRoom(MapWindow& view, int width, int height)
{
    if (view.picture.bitmap != nullptr && view.picture.size.cx >= width &&
        view.picture.size.cy >= height)
        return true;
    view.drawnView.valid = false;
    return MakeMemoryBitmap(view.picture, width, height);
}

namespace {

DrawnView ViewNow(const MapWindow& view, const RECT& client)
{
    return {true, view.centreX, view.centreY, view.scale, view.plan, {client.right, client.bottom},
            view.mapVersion};
}

bool SameView(const DrawnView& a, const DrawnView& b)
{
    return a.valid && b.valid && a.centreX == b.centreX && a.centreY == b.centreY &&
           a.scale == b.scale && EqualRect(&a.plan, &b.plan) && a.client.cx == b.client.cx &&
           a.client.cy == b.client.cy && a.mapVersion == b.mapVersion;
}

}  // namespace

void PaintMapWindow(HWND window, MapWindow& view)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (MakeRoom(view, client.right, client.bottom)) {
        // The kept picture is copied again as it is while the view has not changed.
        const DrawnView now = ViewNow(view, client);
        if (!SameView(now, view.drawnView)) {
            DrawClient(view, client);
            view.drawnView = now;
        }
        BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
               paint.rcPaint.bottom - paint.rcPaint.top, view.picture.dc, paint.rcPaint.left,
               paint.rcPaint.top, SRCCOPY);
    } else {
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    }
    EndPaint(window, &paint);
}
