/*
 * Runs the map window. MapWindowProc hands each message to a helper that works on the window's one
 * MapWindow record; helpers that alter the view invalidate the client area, and the drawing itself
 * waits for WM_PAINT. ReadShownMap fills the record with the map or a message, and with the extent
 * on which Fit, ZoomAround and KeepCentreOnMap base the centre and scale. So a reading must come
 * before the fit, and so must LayOut, which sets the plan's size. While fitted is set, a new size
 * or reading fits again; panning or zooming clears it.
 */
#include "map/map_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "lumps.h"
#include "map/map_commands.h"
#include "map/map_drawing.h"
#include "map/map_view.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/entry_ref.h"
#include "ui/mdi_child.h"
#include "ui/message_box.h"
#include "ui/window_record.h"

namespace {

constexpr int kMargin = 10;
constexpr int kFitMargin = 10;       // pixels between the fitted map and the plan's edges
constexpr double kZoomStep = 1.2599210498948732;  // the cube root of 2: three steps double
constexpr double kMaxScale = 64;     // pixels per map unit, unless the fit needs more
constexpr double kMinFitShare = 1.0 / 8;  // the smallest scale, against the fit

// SS_NOPREFIX shows an ampersand in a name or message as it is, instead of underlining the letter
// after it.
constexpr DWORD kInfoStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | SS_SUNKEN | SS_LEFT | SS_NOPREFIX;

// Only 1 takes the singular, so an empty map reads "0 lines".
std::string Counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// ---- Reading

LineKind KindOf(const LumpsLine& line)
{
    // The special is tested first, so a two-sided line with a special counts as kSpecial and is
    // drawn with the last kind, over the others.
    if (line.special != 0)
        return kSpecial;
    return line.twoSided ? kTwoSided : kOneSided;
}

// The smallest rectangle round the vertices, or round the things when there is no vertex; all
// zeros when there is neither. Vertices (-64, 0) and (128, 256) give {-64, 0, 128, 256}. A minimum
// never exceeds its maximum here, which std::clamp in KeepCentreOnMap relies on.
Extent ExtentOf(const LumpsMap& map)
{
    Extent extent = {0, 0, 0, 0};
    bool any = false;
    const auto take = [&](double x, double y) {
        // The first point replaces the zeros. Without this the origin would count as a point, and
        // a map lying between x 1000 and 2000 would get an extent from 0 to 2000.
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
    // A reason about missing vertices is left out because the count of skipped lines below tells
    // the same with a number.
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
    // The skipped lines are counted too: 98 lines held and 2 skipped are told as 100 lines, with
    // the 2 explained in the problems.
    const size_t lines = map.lines.size() + static_cast<size_t>(map.skippedLines);
    std::string text = name + ": " + Counted(lines, "line", "lines") + ", " +
                       Counted(static_cast<size_t>(map.sectorCount), "sector", "sectors") + ", " +
                       Counted(map.things.size(), "thing", "things");
    return problems.empty() ? text : text + ". " + problems;
}

bool SameVertex(const LumpsVertex& a, const LumpsVertex& b)
{
    return a.x == b.x && a.y == b.y;
}

// These fields settle a line's two ends and, through KindOf, its kind; another field of the line
// that comes to affect the drawing must be added here.
bool SameLine(const LumpsLine& a, const LumpsLine& b)
{
    return a.v1 == b.v1 && a.v2 == b.v2 && a.special == b.special && a.twoSided == b.twoSided;
}

// The type stands for both the kind and the radius, since ReadShownMap derives the two from it
// alone.
bool SameThing(const LumpsThing& a, const LumpsThing& b)
{
    return a.x == b.x && a.y == b.y && a.type == b.type;
}

// Whether two readings draw the same plan: the same vertices, lines and things as drawn.
bool DrawsTheSame(const LumpsMap& a, const LumpsMap& b)
{
    // With both ends given for each range, std::equal also compares the lengths, so a line added
    // at the end counts as a difference. The order counts as well: the same things in another
    // order are not the same.
    return std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), b.vertices.end(),
                      SameVertex) &&
           std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(), SameLine) &&
           std::equal(a.things.begin(), a.things.end(), b.things.begin(), b.things.end(),
                      SameThing);
}

// The whole name array is compared, bytes after a terminator included. Names that read alike but
// are padded differently only cost another reading.
bool SameEntry(const WadDirEntry& a, const WadDirEntry& b)
{
    return a.size == b.size && std::memcmp(a.name, b.name, sizeof a.name) == 0;
}

// Whether the map's entries hold the names, sizes and bytes they held when the map was read.
bool SameAsRead(const MapWindow& view, const WadRecord& wad, const LumpsMapRange& range)
{
    // The range is half open and starts with the marker: marker 10 and end 21 make 11 entries.
    const size_t count = static_cast<size_t>(range.end - range.marker);
    if (view.readEntries.size() != count)
        return false;
    // The offset into readBytes, where KeepAsRead put the entries' bytes one after another with
    // nothing between them.
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t index = static_cast<size_t>(range.marker) + i;
        const WadDirEntry& entry = wad.entries[index];
        if (!SameEntry(entry, view.readEntries[i]))
            return false;
        // A negative size counts as no bytes, as it does in KeepAsRead.
        const auto size = static_cast<size_t>(std::max(entry.size, 0));
        // The length is checked before memcmp, so the comparison stays within the kept bytes.
        // Since at never passes the end, the subtraction cannot wrap round. The test for size > 0
        // keeps an empty last lump from indexing readBytes at its very end.
        if (size > view.readBytes.size() - at ||
            (size > 0 && std::memcmp(wad.lumpData[index], &view.readBytes[at], size) != 0))
            return false;
        at += size;
    }
    // Kept bytes left over after the last entry also mean a difference.
    return at == view.readBytes.size();
}

// Keeps the map's entries as SameAsRead compares them; without the memory for it, keeps none
// (and the next look reads the map again).
void KeepAsRead(MapWindow& view, const WadRecord& wad, const LumpsMapRange& range)
{
    view.readEntries.clear();
    view.readBytes.clear();
    try {
        for (int32_t index = range.marker; index < range.end; ++index) {
            const WadDirEntry& entry = wad.entries[static_cast<size_t>(index)];
            view.readEntries.push_back(entry);
            const uint8_t* bytes = wad.lumpData[static_cast<size_t>(index)];
            if (entry.size > 0 && bytes != nullptr)
                view.readBytes.insert(view.readBytes.end(), bytes, bytes + entry.size);
        }
    } catch (const std::bad_alloc&) {
        // Half a copy is of no use: with both lists empty, the count in SameAsRead does not match
        // a range that holds at least its marker, so the next look takes the full path.
        view.readEntries = {};
        view.readBytes = {};
    }
}

// Reads the map from the document again: its marker found again, the lumps behind it, and
// either what there is to draw or the message to show instead. The kept picture is drawn again
// only when the reading draws something else. A drawn map whose entries are as they were read
// is not read again: only its name may be new.
void ReadShownMap(MapWindow& view)
{
    const WadRecord& wad = *app.currentWad;
    LumpsMapRange range;
    const bool found = FindShownMap(view.entry, &range);
    const std::string name = EntryName(view.entry);  // as it is called now
    // The short way is only for a map that is on show: a window with a message has no entries kept
    // to compare. It returns before mapVersion is touched, so the kept picture stays valid.
    if (found && view.drawn && range.format != LumpsMapFormat::udmf &&
        SameAsRead(view, wad, range)) {
        SetWindowTextA(view.info, Summary(name, view.map, view.problems).c_str());
        return;
    }
    // The old map, flag and message are put aside for the comparison at the end. The move leaves
    // view.map in no particular state, which is why it is assigned anew just below.
    const LumpsMap before = std::move(view.map);
    const bool drawnBefore = view.drawn;
    const std::string messageBefore = view.message;
    view.map = LumpsMap();
    // Everything starts out as "nothing to draw", so the branches below set only what differs. A
    // map that is missing or of the undrawn format leaves view.map empty, and with it the kinds
    // and radii.
    view.drawn = false;
    view.message.clear();
    view.problems.clear();
    view.readEntries.clear();
    view.readBytes.clear();
    std::string info;
    if (!found) {
        view.message = MapMissing(view.entry);
        info = view.message;
    } else if (range.format == LumpsMapFormat::udmf) {
        view.message = "This map format is not drawn.";
        info = name + ": " + view.message;
    } else {
        const LumpsResult result = LumpsReadMap(wad, range, &view.map);
        // Only a refused reading ends in a message. A damaged one is drawn as far as it was read,
        // with its problems added to the info line.
        if (result.status == LumpsStatus::refused) {
            view.message = result.reason;
            info = name + ": " + view.message;
        } else {
            view.drawn = true;
            view.problems = ProblemsOf(result, view.map);
            info = Summary(name, view.map, view.problems);
            KeepAsRead(view, wad, range);
        }
    }
    // The kinds and radii run parallel to the map's lines and things, index for index, so they are
    // built again with every new map, including the empty one behind a message.
    view.lineKinds.clear();
    for (const LumpsLine& line : view.map.lines)
        view.lineKinds.push_back(KindOf(line));
    view.thingKinds.clear();
    view.thingRadii.clear();
    for (const LumpsThing& thing : view.map.things) {
        view.thingKinds.push_back(static_cast<uint8_t>(LumpsThingKindOf(thing.type)));
        view.thingRadii.push_back(LumpsThingRadius(thing.type));
    }
    view.extent = ExtentOf(view.map);
    // The paint compares mapVersion with the one in drawnView, so raising it is what has the
    // picture drawn again. A new name or new problems change the info line alone and do not raise
    // it. The kinds and radii need no comparison, as they follow from fields that DrawsTheSame
    // looks at.
    if (view.drawn != drawnBefore || view.message != messageBefore ||
        !DrawsTheSame(view.map, before))
        ++view.mapVersion;
    SetWindowTextA(view.info, info.c_str());
}
// ---- The view

// The scale at which the extent fills the plan but for the fit margin.
double FitScale(const MapWindow& view)
{
    const double width = view.extent.maxX - view.extent.minX;
    const double height = view.extent.maxY - view.extent.minY;
    // At least one pixel of room, however small the plan, keeps the scale above zero; ZoomAround
    // and OnMouseMove divide by it.
    const double roomX = std::max(1.0, PlanWidth(view) - 2 * kFitMargin);
    const double roomY = std::max(1.0, PlanHeight(view) - 2 * kFitMargin);
    // An extent without width or height would divide by zero. A single point gets scale 1, and a
    // straight row of points is fitted along its one direction.
    if (width <= 0 && height <= 0)
        return 1;
    if (width <= 0)
        return roomY / height;
    if (height <= 0)
        return roomX / width;
    // The tighter direction decides. A map of 2000 x 1000 units in a plan of 820 x 320 pixels has
    // room for 800 x 300, so the scales are 0.4 and 0.3, and 0.3 shows all of it.
    return std::min(roomX / width, roomY / height);
}

// Puts the middle of the extent at the plan's centre. The fitted flag set here makes LayOut and
// ReadEntryAgain call this again, until KeepCentreOnMap clears it.
void Fit(MapWindow& view)
{
    view.centreX = (view.extent.minX + view.extent.maxX) / 2;
    view.centreY = (view.extent.minY + view.extent.maxY) / 2;
    view.scale = FitScale(view);
    view.fitted = true;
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
    // The limits follow the current fit. With a fit of 0.5 the scale runs from 0.0625 to 64; a
    // tiny map with a fit of 100 may go up to 100, so the fit itself can be reached and the lower
    // limit stays below the upper.
    const double fit = FitScale(view);
    const double scale = std::clamp(view.scale * factor, fit * kMinFitShare,
                                    std::max(kMaxScale, fit));
    const double dx = at.x - (view.plan.left + PlanWidth(view) / 2);
    const double dy = at.y - (view.plan.top + PlanHeight(view) / 2);
    // The point under the pixel is centre + dx / scale, and it must be the same before and after.
    // With dx 100 and the scale going from 1 to 2, the centre moves by 100 - 50 = 50 units towards
    // it. The y sign is turned because y grows upwards on the map. Both lines need the old
    // view.scale, so the new one is stored after them.
    view.centreX += dx / view.scale - dx / scale;
    view.centreY -= dy / view.scale - dy / scale;
    view.scale = scale;
    // Near the map's edge this may pull the centre back, and then the point under the pointer does
    // shift.
    KeepCentreOnMap(view);
    InvalidateRect(window, nullptr, FALSE);
}

// The centre is rounded to a whole pixel, so on a plan 101 pixels wide it lies half a pixel off
// and the zoom moves the view very slightly.
void ZoomAroundCentre(HWND window, MapWindow& view, double factor)
{
    const POINT centre = {Round(view.plan.left + PlanWidth(view) / 2),
                          Round(view.plan.top + PlanHeight(view) / 2)};
    ZoomAround(window, view, centre, factor);
}

void OnWheel(HWND window, MapWindow& view, WPARAM wParam, LPARAM lParam)
{
    // WM_MOUSEWHEEL gives screen coordinates, unlike the button and move messages, so they are
    // converted first. They may be negative on a monitor left of or above the main one, hence the
    // signed macros.
    POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &at);
    // With the pointer over the legend or a margin there is no map point to hold still, so the
    // plan's centre is used.
    if (!PtInRect(&view.plan, at))
        at = {Round(view.plan.left + PlanWidth(view) / 2), Round(view.plan.top + PlanHeight(view) / 2)};
    // Fine wheels send parts of a notch (WHEEL_DELTA, 120). Three turns of 50 add up to 150: one
    // notch is used and 30 kept. Division drops the fraction towards zero, so -150 gives -1 notch
    // and -30 kept, and the negative power zooms out.
    view.wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = view.wheelRest / WHEEL_DELTA;
    view.wheelRest -= notches * WHEEL_DELTA;
    if (notches != 0)
        ZoomAround(window, view, at, std::pow(kZoomStep, notches));
}

// Returns whether the key was used; the window procedure passes the others on to the default
// handling.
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

// Takes the focus so that the keys work after a click, and the capture so that the drag goes on
// when the pointer leaves the window. The start point and the centre at that moment are what
// OnMouseMove reckons from.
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
    // Reckoned from the start of the drag, not from the last move, so rounding and clamping do not
    // add up. At scale 0.5, dragging 50 pixels to the right moves the centre 100 units to the
    // left, and the map follows the pointer.
    view.centreX = view.dragCentreX - (GET_X_LPARAM(lParam) - view.dragFrom.x) / view.scale;
    view.centreY = view.dragCentreY + (GET_Y_LPARAM(lParam) - view.dragFrom.y) / view.scale;
    KeepCentreOnMap(view);
    InvalidateRect(window, nullptr, FALSE);
}
// The document changed (here or in another window), or the window opened: the map is read again
// and drawn anew, fitted while the view is the fit.
void ReadEntryAgain(HWND window, MapWindow& view)
{
    // The reading comes first because it sets the extent. A view that is not fitted keeps its
    // centre and scale, but the centre is clamped again, as the map may have shrunk.
    ReadShownMap(view);
    CaptionWithEntryName(window, view.entry);
    if (view.fitted)
        Fit(view);
    else
        KeepCentreOnMap(view);
    InvalidateRect(window, nullptr, FALSE);
}

// ---- Life

void ComputeLayout(HWND window, MapWindow& view)
{
    // Two fonts are measured: the one the device context comes with, for rowHeight and charWidth,
    // and the list font, for the info line. The first is selected back before the context is
    // released.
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
    // The smallest client area: 50 characters of plan, the legend and three margins across. With 7
    // pixels a character that is 350 + 182 + 30 = 562. AdjustWindowRectEx adds the frame and may
    // make left and top negative, so the size is taken as differences.
    RECT outer = {0, 0, 50 * view.charWidth + view.legendWidth + 3 * kMargin,
                  22 * view.rowHeight + view.infoHeight + 3 * kMargin};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    view.minTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
}

// Places the info line on top, the plan below it and the legend to its right. In a client area of
// 800 x 600, with an info line of 32 and a legend of 182, the plan runs from (10, 52) to (598,
// 590) and the legend starts at (608, 52). The plan keeps at least one pixel each way in a window
// too small for it.
void LayOut(HWND window, MapWindow& view, int width, int height)
{
    const int top = 2 * kMargin + view.infoHeight;
    view.plan = {kMargin, top, std::max(kMargin + 1, width - 2 * kMargin - view.legendWidth),
                 std::max(top + 1, height - kMargin)};
    view.legendAt = {view.plan.right + kMargin, top};
    // A WM_SIZE can come before OnCreate has made the info line; the rest is laid out all the
    // same.
    if (view.info != nullptr)
        MoveWindow(view.info, kMargin, kMargin, std::max(1, width - 2 * kMargin),
                   view.infoHeight, TRUE);
    // Fitted only once the new plan is set, as FitScale reads its size.
    if (view.fitted)
        Fit(view);
    MakeRoom(view, width, height);
    InvalidateRect(window, nullptr, FALSE);
}

// The order matters: ComputeLayout measures the font made before it, the info line must exist
// before LayOut can place it and ReadEntryAgain can write to it, and the first fit needs both the
// plan and the map. Returning false makes WM_CREATE answer -1, which stops the window's creation.
bool OnCreate(HWND window, LPARAM createParam)
{
    MapWindow* view = AttachEntryRecord<MapWindow>(window, createParam);
    if (view == nullptr)
        return false;
    // The plan is blitted over the whole client area; the info line keeps its own pixels.
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | WS_CLIPCHILDREN);
    // Set before the first layout, so that the window opens showing the whole map.
    view->fitted = true;
    view->font = CreateChildListFont();
    CreateDrawingTools(*view);
    ComputeLayout(window, *view);
    // The plan shows more of the map the larger it is: the window takes the whole MDI client.
    OpenAtSize(window, {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max()});
    view->info = CreateChildControl(window, "static", kInfoStyle, IDC_MAPINFO, kMargin, kMargin,
                                    view->plan.right - kMargin, view->infoHeight);
    if (view->info == nullptr)
        FatalError("Unable to create child window controls");
    SendMessageA(view->info, WM_SETFONT, reinterpret_cast<WPARAM>(view->font), TRUE);
    // Laid out explicitly, since any size set by OpenAtSize came before the info line existed.
    RECT client;
    GetClientRect(window, &client);
    LayOut(window, *view, client.right, client.bottom);
    ReadEntryAgain(window, *view);
    return true;
}

// Gives back the drawing objects only. The record lives on until WM_NCDESTROY, because messages
// still arrive in between and look it up.
void OnDestroy(MapWindow& view)
{
    ReleaseDrawingTools(view);
    DeleteObject(view.font);
}

}  // namespace

// The view may be null, as for messages that come before WM_CREATE has attached the record, so
// each use is tested. Cases that break, instead of returning, go on to DefMDIChildProcA.
LRESULT CALLBACK MapWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MapWindow* view = RecordOf<MapWindow>(window);
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, lParam) ? 0 : -1;
    case WM_SIZE:
        SwitchMenuOnSize(window, wParam, app.mapMenu);
        // A minimised window has no useful client size; skipping it keeps the layout and bitmap
        // for when it is restored. The message goes on to the default procedure, which MDI needs
        // for maximised children.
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
            PaintMapWindow(window, *view);
            return 0;
        }
        break;
    // Gives the info line the window's own background instead of the grey of a dialog.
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
        // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED.
        if (view != nullptr)
            view->dragging = false;
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    // Also ends a drag when another window takes the capture and no button-up will reach this one.
    case WM_CAPTURECHANGED:
        if (view != nullptr)
            view->dragging = false;
        return 0;
    case WM_COMMAND:
        if (view != nullptr) {
            const bool changed = RunMapCommand(window, LOWORD(wParam), view->entry);
            if (!IsWindow(window))
                return 0;  // Cut or Close destroyed it, and its record
            if (changed)
                ReadEntryAgain(window, *view);
        }
        break;
    case MSG_SHOWS_ENTRY:
        // Answers whether this window's entry is now the one at index wParam. The entry is
        // resolved at each question because indexes shift as the document changes.
        return view != nullptr &&
               ResolveEntry(*app.currentWad, view->entry) == static_cast<int32_t>(wParam);
    case MSG_DOCUMENT_CHANGED:
        if (view != nullptr)
            ReadEntryAgain(window, *view);
        return 0;
    case WM_DESTROY:
        if (view != nullptr)
            OnDestroy(*view);
        break;
    // The last message a window gets, so nothing looks the record up after this.
    case WM_NCDESTROY:
        FreeRecord<MapWindow>(window);
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}
