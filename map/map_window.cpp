#include "map/map_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/entry_ref.h"
#include "app/mdi_child.h"
#include "lumps.h"
#include "map/map_commands.h"
#include "resource.h"

namespace {

constexpr int kMargin = 10;
constexpr int kFitMargin = 10;       // pixels between the fitted map and the plan's edges
constexpr double kZoomStep = 1.2599210498948732;  // the cube root of 2: three steps double
constexpr double kMaxScale = 64;     // pixels per map unit, unless the fit needs more
constexpr double kMinFitShare = 1.0 / 8;  // the smallest scale, against the fit
constexpr int kMarkSize = 5;         // a thing's square, in pixels

constexpr DWORD kInfoStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | SS_SUNKEN | SS_LEFT | SS_NOPREFIX;

// The three kinds of line, in the order they are drawn (fainter ones first, under the others).
enum LineKind : uint8_t { kTwoSided, kOneSided, kSpecial, kLineKinds };
constexpr int kThingKinds = 6;  // LumpsThingKind's values

constexpr COLORREF kPlanColor = RGB(24, 28, 36);
constexpr COLORREF kMessageColor = RGB(200, 200, 200);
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

// A rectangle of the map in map units (y grows upwards).
struct Extent {
    double minX, minY, maxX, maxY;
};

// One record per map window.
struct MapWindow {
    EntryRef marker;

    // What was read at the last look at the document: the map (drawn) or a message instead.
    bool drawn;
    std::string message;
    LumpsMap map;
    std::vector<uint8_t> lineKinds;   // per line of map
    std::vector<uint8_t> thingKinds;  // per thing of map
    Extent extent;                    // of the vertices (of the things when there are none)

    // The view: the map point at the plan's centre, pixels per map unit, and whether it is the
    // fit (which a new size or a new reading then fits again).
    double centreX, centreY, scale;
    bool fitted;
    int wheelRest;  // wheel turns of less than a notch, kept for the next
    bool dragging;
    POINT dragFrom;
    double dragCentreX, dragCentreY;

    // Layout, from the window's own text metrics.
    HFONT font;
    HWND info;
    int rowHeight;
    int charWidth;
    int infoHeight;
    int legendWidth;
    POINT minTrackSize;
    RECT plan;
    POINT legendAt;

    // The memory bitmap that every paint draws into before one blit, and the drawing tools.
    HDC memoryDc;
    HBITMAP bitmap;
    HGDIOBJ firstBitmap;
    SIZE bitmapSize;
    HPEN linePens[kLineKinds];
    HBRUSH thingBrushes[kThingKinds];
    HBRUSH planBrush;

    // Kept between paints so that a paint allocates nothing once they have grown.
    std::vector<POINT> segments[kLineKinds];
    std::vector<DWORD> twos;
};

MapWindow* ViewOf(HWND window)
{
    return reinterpret_cast<MapWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

std::string Counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

LONG Round(double value)
{
    return static_cast<LONG>(std::floor(value + 0.5));
}

// ---- Reading

LineKind KindOf(const LumpsLine& line)
{
    if (line.special != 0)
        return kSpecial;
    return line.twoSided ? kTwoSided : kOneSided;
}

Extent ExtentOf(const LumpsMap& map)
{
    Extent extent = {0, 0, 0, 0};
    bool any = false;
    const auto take = [&](double x, double y) {
        if (!any)
            extent = {x, y, x, y};
        any = true;
        extent = {std::min(extent.minX, x), std::min(extent.minY, y), std::max(extent.maxX, x),
                  std::max(extent.maxY, y)};
    };
    for (const LumpsVertex& vertex : map.vertices)
        take(vertex.x, vertex.y);
    if (!any)
        for (const LumpsThing& thing : map.things)
            take(thing.x, thing.y);
    return extent;
}

// The problems of a map that was read in part, as sentences.
std::string ProblemsOf(const LumpsResult& result, const LumpsMap& map)
{
    std::string problems;
    if (result.status == LumpsStatus::damaged &&
        result.reason.find("vertex that is not there") == std::string::npos)
        problems = result.reason;
    if (map.skippedLines > 0) {
        if (!problems.empty())
            problems += " ";
        problems += map.skippedLines == 1
                        ? "1 line names a vertex that is not there."
                        : std::to_string(map.skippedLines) + " lines name a vertex that is not there.";
    }
    return problems;
}

// The line above the plan for a map that was read.
std::string Summary(const std::string& name, const LumpsMap& map, const std::string& problems)
{
    const size_t lines = map.lines.size() + static_cast<size_t>(map.skippedLines);
    std::string text = name + ": " + Counted(lines, "line", "lines") + ", " +
                       Counted(static_cast<size_t>(map.sectorCount), "sector", "sectors") + ", " +
                       Counted(map.things.size(), "thing", "things");
    return problems.empty() ? text : text + ". " + problems;
}

// Reads the map from the document again: its marker found by name, the lumps behind it, and
// either what there is to draw or the message to show instead.
void ReadShownMap(MapWindow& view)
{
    const WadRecord& wad = *app.currentWad;
    const std::string name = NameOf(view.marker);
    view.map = LumpsMap();
    view.drawn = false;
    view.message.clear();
    LumpsMapRange range;
    std::string info;
    if (!FindShownMap(view.marker, &range)) {
        view.message = MapMissing(view.marker);
        info = view.message;
    } else if (range.format == LumpsMapFormat::udmf) {
        view.message = "This map format is not drawn.";
        info = name + ": " + view.message;
    } else {
        const LumpsResult result = LumpsReadMap(wad, range, &view.map);
        if (result.status == LumpsStatus::refused) {
            view.message = result.reason;
            info = name + ": " + view.message;
        } else {
            view.drawn = true;
            info = Summary(name, view.map, ProblemsOf(result, view.map));
        }
    }
    view.lineKinds.clear();
    for (const LumpsLine& line : view.map.lines)
        view.lineKinds.push_back(KindOf(line));
    view.thingKinds.clear();
    for (const LumpsThing& thing : view.map.things)
        view.thingKinds.push_back(static_cast<uint8_t>(LumpsThingKindOf(thing.type)));
    view.extent = ExtentOf(view.map);
    SetWindowTextA(view.info, info.c_str());
}

// ---- The view

double PlanWidth(const MapWindow& view)
{
    return view.plan.right - view.plan.left;
}

double PlanHeight(const MapWindow& view)
{
    return view.plan.bottom - view.plan.top;
}

// The scale at which the extent fills the plan but for the fit margin.
double FitScale(const MapWindow& view)
{
    const double width = view.extent.maxX - view.extent.minX;
    const double height = view.extent.maxY - view.extent.minY;
    const double roomX = std::max(1.0, PlanWidth(view) - 2 * kFitMargin);
    const double roomY = std::max(1.0, PlanHeight(view) - 2 * kFitMargin);
    if (width <= 0 && height <= 0)
        return 1;
    if (width <= 0)
        return roomY / height;
    if (height <= 0)
        return roomX / width;
    return std::min(roomX / width, roomY / height);
}

void Fit(MapWindow& view)
{
    view.centreX = (view.extent.minX + view.extent.maxX) / 2;
    view.centreY = (view.extent.minY + view.extent.maxY) / 2;
    view.scale = FitScale(view);
    view.fitted = true;
}

// The plan's pixel (as a real number) of map point x, y: y grows upwards on the map.
double PlanX(const MapWindow& view, double x)
{
    return view.plan.left + PlanWidth(view) / 2 + (x - view.centreX) * view.scale;
}

double PlanY(const MapWindow& view, double y)
{
    return view.plan.top + PlanHeight(view) / 2 - (y - view.centreY) * view.scale;
}

// The centre stays over the map, so that panning never loses it.
void KeepCentreOnMap(MapWindow& view)
{
    view.centreX = std::clamp(view.centreX, view.extent.minX, view.extent.maxX);
    view.centreY = std::clamp(view.centreY, view.extent.minY, view.extent.maxY);
    view.fitted = false;
}

// Zooms by factor (within the limits) so that the map point under at stays under it.
void ZoomAround(HWND window, MapWindow& view, POINT at, double factor)
{
    const double fit = FitScale(view);
    const double scale = std::clamp(view.scale * factor, fit * kMinFitShare,
                                    std::max(kMaxScale, fit));
    const double dx = at.x - (view.plan.left + PlanWidth(view) / 2);
    const double dy = at.y - (view.plan.top + PlanHeight(view) / 2);
    view.centreX += dx / view.scale - dx / scale;
    view.centreY -= dy / view.scale - dy / scale;
    view.scale = scale;
    KeepCentreOnMap(view);
    InvalidateRect(window, nullptr, FALSE);
}

void ZoomAroundCentre(HWND window, MapWindow& view, double factor)
{
    const POINT centre = {Round(view.plan.left + PlanWidth(view) / 2),
                          Round(view.plan.top + PlanHeight(view) / 2)};
    ZoomAround(window, view, centre, factor);
}

void OnWheel(HWND window, MapWindow& view, WPARAM wParam, LPARAM lParam)
{
    POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &at);
    if (!PtInRect(&view.plan, at))
        at = {Round(view.plan.left + PlanWidth(view) / 2), Round(view.plan.top + PlanHeight(view) / 2)};
    view.wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = view.wheelRest / WHEEL_DELTA;
    view.wheelRest -= notches * WHEEL_DELTA;
    if (notches != 0)
        ZoomAround(window, view, at, std::pow(kZoomStep, notches));
}

bool OnKey(HWND window, MapWindow& view, WPARAM key)
{
    switch (key) {
    case VK_HOME:
        Fit(view);
        InvalidateRect(window, nullptr, FALSE);
        return true;
    case VK_ADD:
    case VK_OEM_PLUS:
        ZoomAroundCentre(window, view, kZoomStep);
        return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        ZoomAroundCentre(window, view, 1 / kZoomStep);
        return true;
    }
    return false;
}

void OnButtonDown(HWND window, MapWindow& view, LPARAM lParam)
{
    SetFocus(window);
    SetCapture(window);
    view.dragging = true;
    view.dragFrom = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    view.dragCentreX = view.centreX;
    view.dragCentreY = view.centreY;
}

void OnMouseMove(HWND window, MapWindow& view, LPARAM lParam)
{
    if (!view.dragging)
        return;
    view.centreX = view.dragCentreX - (GET_X_LPARAM(lParam) - view.dragFrom.x) / view.scale;
    view.centreY = view.dragCentreY + (GET_Y_LPARAM(lParam) - view.dragFrom.y) / view.scale;
    KeepCentreOnMap(view);
    InvalidateRect(window, nullptr, FALSE);
}

// ---- Drawing

// Cuts segment a-b to the rectangle (Liang and Barsky); false when no part of it is inside.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, const Bounds& box)
{
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - box.left, box.right - ax, ay - box.top, box.bottom - ay};
    double enter = 0, leave = 1;
    for (int i = 0; i < 4; ++i) {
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
    bx = ax + leave * dx;
    by = ay + leave * dy;
    ax += enter * dx;
    ay += enter * dy;
    return true;
}

// Every line, clipped to the plan, with one PolyPolyline call per kind of line.
void DrawLines(MapWindow& view)
{
    const Bounds box = {static_cast<double>(view.plan.left), static_cast<double>(view.plan.top),
                        view.plan.right - 1.0, view.plan.bottom - 1.0};
    for (std::vector<POINT>& points : view.segments)
        points.clear();
    const std::vector<LumpsVertex>& vertices = view.map.vertices;
    for (size_t i = 0; i < view.map.lines.size(); ++i) {
        const LumpsLine& line = view.map.lines[i];
        double ax = PlanX(view, vertices[line.v1].x), ay = PlanY(view, vertices[line.v1].y);
        double bx = PlanX(view, vertices[line.v2].x), by = PlanY(view, vertices[line.v2].y);
        if (!ClipSegment(ax, ay, bx, by, box))
            continue;
        std::vector<POINT>& points = view.segments[view.lineKinds[i]];
        points.push_back({Round(ax), Round(ay)});
        points.push_back({Round(bx), Round(by)});
    }
    for (int kind = 0; kind < kLineKinds; ++kind) {
        const std::vector<POINT>& points = view.segments[kind];
        if (points.empty())
            continue;
        if (view.twos.size() < points.size() / 2)
            view.twos.assign(points.size() / 2, 2);
        SelectObject(view.memoryDc, view.linePens[kind]);
        PolyPolyline(view.memoryDc, points.data(), view.twos.data(),
                     static_cast<DWORD>(points.size() / 2));
    }
}

// Every thing inside the plan as a small square, one brush per kind.
void DrawThings(const MapWindow& view)
{
    const int half = kMarkSize / 2;
    for (int kind = 0; kind < kThingKinds; ++kind) {
        SelectObject(view.memoryDc, view.thingBrushes[kind]);
        for (size_t i = 0; i < view.map.things.size(); ++i) {
            if (view.thingKinds[i] != kind)
                continue;
            const LONG x = Round(PlanX(view, view.map.things[i].x));
            const LONG y = Round(PlanY(view, view.map.things[i].y));
            if (x + half >= view.plan.left && x - half < view.plan.right &&
                y + half >= view.plan.top && y - half < view.plan.bottom)
                PatBlt(view.memoryDc, x - half, y - half, kMarkSize, kMarkSize, PATCOPY);
        }
    }
}

void DrawLegend(const MapWindow& view)
{
    HDC dc = view.memoryDc;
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
        FillRect(dc, &sample, view.planBrush);
        const int middle = (sample.top + sample.bottom) / 2;
        if (item.isLine) {
            SelectObject(dc, view.linePens[item.kind]);
            MoveToEx(dc, sample.left + 2, middle, nullptr);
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
    HDC dc = view.memoryDc;
    const int saved = SaveDC(dc);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    FillRect(dc, &view.plan, view.planBrush);
    IntersectClipRect(dc, view.plan.left, view.plan.top, view.plan.right, view.plan.bottom);
    if (view.drawn) {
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

// A memory bitmap at least as large as the client area; false when there is no memory for it.
bool MakeRoom(MapWindow& view, int width, int height)
{
    if (view.bitmap != nullptr && view.bitmapSize.cx >= width && view.bitmapSize.cy >= height)
        return true;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = std::max(width, 1);
    info.bmiHeader.biHeight = -std::max(height, 1);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || view.memoryDc == nullptr)
        return false;
    HGDIOBJ previous = SelectObject(view.memoryDc, bitmap);
    if (view.bitmap != nullptr)
        DeleteObject(view.bitmap);
    else
        view.firstBitmap = previous;
    view.bitmap = bitmap;
    view.bitmapSize = {info.bmiHeader.biWidth, -info.bmiHeader.biHeight};
    return true;
}

void OnPaint(HWND window, MapWindow& view)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (MakeRoom(view, client.right, client.bottom)) {
        DrawClient(view, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, view.memoryDc, 0, 0, SRCCOPY);
    } else {
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    }
    EndPaint(window, &paint);
}

// ---- Life

void ComputeLayout(HWND window, MapWindow& view)
{
    TEXTMETRICA metrics = {};
    TEXTMETRICA listMetrics = {};
    HDC dc = GetDC(window);
    GetTextMetricsA(dc, &metrics);
    HGDIOBJ previous = SelectObject(dc, view.font);
    GetTextMetricsA(dc, &listMetrics);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    view.rowHeight = metrics.tmHeight + metrics.tmExternalLeading;
    view.charWidth = metrics.tmAveCharWidth;
    // Room for two lines of the list font: a long message wraps once.
    view.infoHeight = 2 * (listMetrics.tmHeight + listMetrics.tmExternalLeading) + 6;
    view.legendWidth = 26 * view.charWidth;
    RECT outer = {0, 0, 50 * view.charWidth + view.legendWidth + 3 * kMargin,
                  22 * view.rowHeight + view.infoHeight + 3 * kMargin};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    view.minTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
}

void LayOut(HWND window, MapWindow& view, int width, int height)
{
    const int top = 2 * kMargin + view.infoHeight;
    view.plan = {kMargin, top, std::max(kMargin + 1, width - 2 * kMargin - view.legendWidth),
                 std::max(top + 1, height - kMargin)};
    view.legendAt = {view.plan.right + kMargin, top};
    if (view.info != nullptr)
        MoveWindow(view.info, kMargin, kMargin, std::max(1, width - 2 * kMargin),
                   view.infoHeight, TRUE);
    if (view.fitted)
        Fit(view);
    MakeRoom(view, width, height);
    InvalidateRect(window, nullptr, FALSE);
}

void OnCreate(HWND window)
{
    auto* view = new (std::nothrow) MapWindow{};
    if (view == nullptr)
        FatalError("Memory allocation failed", MB_ICONINFORMATION);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    // The plan is blitted over the whole client area; the info line keeps its own pixels.
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | WS_CLIPCHILDREN);
    view->fitted = true;
    view->font = CreateChildListFont();
    view->planBrush = CreateSolidBrush(kPlanColor);
    for (int kind = 0; kind < kLineKinds; ++kind)
        view->linePens[kind] = CreatePen(PS_SOLID, 1, kLineColors[kind]);
    for (int kind = 0; kind < kThingKinds; ++kind)
        view->thingBrushes[kind] = CreateSolidBrush(kThingColors[kind]);
    view->memoryDc = CreateCompatibleDC(nullptr);
    ComputeLayout(window, *view);
    MoveWindow(window, 0, 0, view->minTrackSize.x, view->minTrackSize.y, FALSE);
    view->info = CreateChildControl(window, "static", kInfoStyle, IDC_MAPINFO, kMargin, kMargin,
                                    view->plan.right - kMargin, view->infoHeight);
    if (view->info == nullptr)
        FatalError("Unable to create child window controls");
    SendMessageA(view->info, WM_SETFONT, reinterpret_cast<WPARAM>(view->font), TRUE);
    RECT client;
    GetClientRect(window, &client);
    LayOut(window, *view, client.right, client.bottom);
}

void OnDestroy(MapWindow& view)
{
    if (view.memoryDc != nullptr) {
        if (view.bitmap != nullptr)
            SelectObject(view.memoryDc, view.firstBitmap);
        DeleteDC(view.memoryDc);
    }
    DeleteObject(view.bitmap);
    for (HPEN pen : view.linePens)
        DeleteObject(pen);
    for (HBRUSH brush : view.thingBrushes)
        DeleteObject(brush);
    DeleteObject(view.planBrush);
    DeleteObject(view.font);
}

// The document changed (here or in another window): the map is read again and drawn anew.
void Reread(HWND window, MapWindow& view)
{
    ReadShownMap(view);
    if (view.fitted)
        Fit(view);
    else
        KeepCentreOnMap(view);
    InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

HWND CreateMapWindow(int32_t marker)
{
    if (marker < 0 || marker >= app.currentWad->numEntries)
        return nullptr;
    const EntryRef ref = RefToEntry(*app.currentWad, marker);
    HWND window = CreateMdiChild(kMapWindowClass, NameOf(ref).c_str());
    if (MapWindow* view = window != nullptr ? ViewOf(window) : nullptr) {
        view->marker = ref;
        ReadShownMap(*view);
        Fit(*view);
        InvalidateRect(window, nullptr, FALSE);
    }
    return window;
}

LRESULT CALLBACK MapWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MapWindow* view = ViewOf(window);
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_SIZE:
        SwitchMenuOnSize(wParam, app.mapMenu);
        if (view != nullptr && wParam != SIZE_MINIMIZED)
            LayOut(window, *view, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_GETMINMAXINFO:
        if (view != nullptr)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = view->minTrackSize;
        break;
    case WM_MDIACTIVATE:
        SwitchMenuOnActivate(window, lParam, app.mapMenu);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers everything
    case WM_PAINT:
        if (view != nullptr) {
            OnPaint(window, *view);
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_MOUSEWHEEL:
        if (view != nullptr)
            OnWheel(window, *view, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (view != nullptr && OnKey(window, *view, wParam))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        if (view != nullptr)
            OnButtonDown(window, *view, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (view != nullptr)
            OnMouseMove(window, *view, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (view != nullptr)
            view->dragging = false;
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        if (view != nullptr)
            view->dragging = false;
        return 0;
    case WM_COMMAND:
        if (view != nullptr) {
            const bool changed = RunMapCommand(window, LOWORD(wParam), view->marker);
            if (!IsWindow(window))
                return 0;  // Cut or Close destroyed it, and its record
            if (changed)
                Reread(window, *view);
        }
        break;
    case MSG_SHOWS_ENTRY:
        return view != nullptr &&
               ResolveEntry(*app.currentWad, view->marker) == static_cast<int32_t>(wParam);
    case MSG_DOCUMENT_CHANGED:
        if (view != nullptr)
            Reread(window, *view);
        return 0;
    case WM_DESTROY:
        if (view != nullptr)
            OnDestroy(*view);
        break;
    case WM_NCDESTROY:
        delete view;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}
