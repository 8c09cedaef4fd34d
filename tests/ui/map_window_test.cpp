// The map window: opened from the entry list, the line above the plan on real and damaged maps,
// the plan's pixels against a projection of the map's own bytes made here, zoom and pan, the
// window following the document, and the whole-map commands saved and loaded again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "dirwin/entry_list.h"
#include "fosker.h"
#include "lumps.h"
#include "map/map_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/mdi_child.h"

using namespace ui;

namespace {

// ---- Maps built here, in the Doom layout

struct FixtureLine {
    // The vertex indices are written as given, without a check against the vertex list, so a test
    // can build a line that names a vertex past the end, such as {2, 9} on four vertices.
    int v1, v2;
    // This picks both the two-sided flag and the second side in the LINEDEFS record. The two must
    // agree, so MapFixture derives both from this one field.
    bool twoSided = false;
    int special = 0;
};

// Only the position and type vary between tests. MapFixture fills in the angle as 0 and the flags
// as 7.
struct FixtureThing {
    int x, y, type;
};

// Appends the low byte first, as WAD lumps store numbers. Only the low 16 bits are kept, so -1 and
// 0xFFFF both become the bytes FF FF.
void Put16(std::vector<uint8_t>& bytes, int value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Returns six entries in a fixed order: the marker, THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS.
// Tests rely on that order and count, for example when they take entry 2 as LINEDEFS or expect six
// selected rows, so a change here moves their indices.
std::vector<FixtureEntry> MapFixture(const std::string& name,
                                     const std::vector<std::pair<int, int>>& vertices,
                                     const std::vector<FixtureLine>& lines,
                                     const std::vector<FixtureThing>& things, int sectors = 1)
{
    std::vector<uint8_t> thingBytes, lineBytes, vertexBytes;
    // Five 16-bit values make the 10-byte THINGS record: x, y, angle, type, flags.
    for (const FixtureThing& t : things)
        for (int value : {t.x, t.y, 0, t.type, 7})
            Put16(thingBytes, value);
    // Seven 16-bit values make the 14-byte LINEDEFS record: two vertices, flags, special, tag,
    // right side, left side. Flag 4 marks a two-sided line, whose left side is sidedef 1; a
    // one-sided line has flag 1 and 0xFFFF, meaning no left side.
    for (const FixtureLine& l : lines)
        for (int value : {l.v1, l.v2, l.twoSided ? 4 : 1, l.special, 0, 0, l.twoSided ? 1 : 0xFFFF})
            Put16(lineBytes, value);
    for (const auto& [x, y] : vertices) {
        Put16(vertexBytes, x);
        Put16(vertexBytes, y);
    }
    // The marker has no data. The 60 zero bytes of SIDEDEFS hold two 30-byte records, so the side
    // indices 0 and 1 written above both exist, and each sector takes 26 bytes.
    return {{name, {}},
            {"THINGS", thingBytes},
            {"LINEDEFS", lineBytes},
            {"SIDEDEFS", std::vector<uint8_t>(60)},
            {"VERTEXES", vertexBytes},
            {"SECTORS", std::vector<uint8_t>(static_cast<size_t>(26 * sectors))}};
}

// A square of four one-sided lines from (0, 0) to (1024, 1024) and a monster at (600, 400).
std::vector<FixtureEntry> SquareMap(const std::string& name = "MAP01")
{
    // These lumps are what give "4 lines, 1 sector, 1 thing" in the tests: 56 bytes of LINEDEFS,
    // 26 of SECTORS and 10 of THINGS.
    return MapFixture(name, {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {{600, 400, 3004}});
}

// The first list is taken by value and extended, so the caller's own vector stays as it was, and
// calls can be nested to chain several maps.
template <typename T>
std::vector<T> Joined(std::vector<T> first, const std::vector<T>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// ---- The map as this test reads it from the lump bytes

int16_t S16(const uint8_t* p)
{
    // Coordinates are signed: the bytes FF FF must read as -1, not 65535, or everything left of or
    // below the origin would project far away.
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

uint16_t U16(const uint8_t* p)
{
    // Vertex indices are unsigned: FF FF reads as 65535, which the range test in Project then
    // rejects. Read as signed, it would become -1.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A name of the full eight characters has no terminating zero in the directory, so the search for
// one stops after eight bytes.
std::string EntryName(const WadRecord& wad, int index)
{
    const char* name = wad.entries[static_cast<size_t>(index)].name;
    return std::string(name, std::find(name, name + 8, '\0'));
}

int32_t EntrySize(int index)
{
    // The index isn't checked. Callers that get it from Find must first make sure that it isn't
    // -1.
    return app.currentWad->entries[static_cast<size_t>(index)].size;
}

// The index of the first entry of that name from index from on; -1 when there is none.
int Find(const char* name, int from = 0)
{
    // The whole name has to match, case included. A start past the last entry simply finds
    // nothing.
    for (int i = from; i < app.currentWad->numEntries; ++i)
        if (EntryName(*app.currentWad, i) == name)
            return i;
    return -1;
}

// The end points are client pixels after projection, kept as fractions so that rounding happens
// once, when a pixel is looked up.
struct Segment {
    double ax, ay, bx, by;
};

// The vertices and lines of the Doom map whose marker is entry marker, projected as the plan
// promises: the vertices' bounding box centred in the plan and as large as fits with 10 pixels
// to spare on each side, y growing upwards.
struct Projection {
    // The scale is in pixels per map unit. With left 10, width 500, centreX 512 and scale 0.5,
    // X(612) is 10 + 250 + 50 = 310. Y subtracts its offset because client rows grow downwards
    // while map y grows upwards.
    double left, top, width, height, centreX, centreY, scale;

    double X(double x) const { return left + width / 2 + (x - centreX) * scale; }
    double Y(double y) const { return top + height / 2 - (y - centreY) * scale; }
};

struct ReadThing {
    int x, y, type;
};

struct ReadMap {
    std::vector<std::pair<int, int>> vertices;
    std::vector<std::pair<int, int>> lines;
    std::vector<ReadThing> things;
};

ReadMap ReadMapBytes(int marker)
{
    ReadMap map;
    const WadRecord& wad = *app.currentWad;
    const auto lump = [&](const char* name) -> std::pair<const uint8_t*, size_t> {
        for (int i = marker + 1; i < marker + 11 && i < wad.numEntries; ++i)
            if (EntryName(wad, i) == name)
                return {wad.lumpData[static_cast<size_t>(i)],
                        static_cast<size_t>(wad.entries[static_cast<size_t>(i)].size)};
        return {nullptr, 0};
    };
    const auto [vertexBytes, vertexSize] = lump("VERTEXES");
    for (size_t at = 0; at + 4 <= vertexSize; at += 4)
        map.vertices.push_back({S16(vertexBytes + at), S16(vertexBytes + at + 2)});
    const auto [lineBytes, lineSize] = lump("LINEDEFS");
    for (size_t at = 0; at + 14 <= lineSize; at += 14)
        map.lines.push_back({U16(lineBytes + at), U16(lineBytes + at + 2)});
    const auto [thingBytes, thingSize] = lump("THINGS");
    for (size_t at = 0; at + 10 <= thingSize; at += 10)
        map.things.push_back(
            {S16(thingBytes + at), S16(thingBytes + at + 2), S16(thingBytes + at + 6)});
    return map;
}

// Needs at least one vertex, since the box starts inside out, and an extent in at least one
// direction. A map whose vertices lie on one horizontal line still works: the division by a height
// of zero gives infinity and the width decides the scale.
Projection FitProjection(const ReadMap& map, const RECT& plan)
{
    // The starting values lie far outside the 16-bit range of coordinates, so the first vertex
    // replaces all four.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& [x, y] : map.vertices) {
        minX = std::min<double>(minX, x);
        maxX = std::max<double>(maxX, x);
        minY = std::min<double>(minY, y);
        maxY = std::max<double>(maxY, y);
    }
    Projection p;
    p.left = plan.left;
    p.top = plan.top;
    p.width = plan.right - plan.left;
    p.height = plan.bottom - plan.top;
    p.centreX = (minX + maxX) / 2;
    p.centreY = (minY + maxY) / 2;
    // The 20 is the 10 pixels of margin on both sides. The smaller ratio wins so that both
    // directions fit: in a plan of 532 by 276, a square of 1024 units gives 0.5 and 0.25, and the
    // scale is 0.25.
    p.scale = std::min((p.width - 20) / (maxX - minX), (p.height - 20) / (maxY - minY));
    return p;
}

std::vector<Segment> Project(const ReadMap& map, const Projection& p)
{
    std::vector<Segment> segments;
    for (const auto& [v1, v2] : map.lines) {
        // Checking the larger index covers both ends. With four vertices, line {2, 9} is skipped
        // because 9 is past the last index, 3. The indices come from U16, so none is negative.
        if (static_cast<size_t>(std::max(v1, v2)) >= map.vertices.size())
            continue;
        const auto& a = map.vertices[static_cast<size_t>(v1)];
        const auto& b = map.vertices[static_cast<size_t>(v2)];
        segments.push_back({p.X(a.first), p.Y(a.second), p.X(b.first), p.Y(b.second)});
    }
    return segments;
}

// Projects the point onto the line and clamps the result to the segment, so beyond an end the
// distance is to that end. For the segment (0, 0) to (10, 0) and the point (13, 4), t is 1.3,
// clamped to 1, and the distance is 5. A segment of no length counts as its single point.
double Distance(double x, double y, const Segment& s)
{
    const double dx = s.bx - s.ax, dy = s.by - s.ay;
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / length, 0.0, 1.0)
                                : 0.0;
    return std::hypot(x - (s.ax + t * dx), y - (s.ay + t * dy));
}

// ---- What the window shows

// The client area's pixels as the screen shows them.
struct Shot {
    int width = 0, height = 0;
    // One colour per pixel, row by row from the top, so (x, y) is at y * width + x.
    std::vector<COLORREF> pixels;

    // Outside the shot the answer is CLR_INVALID, which equals no colour made by RGB, so callers
    // can probe around an edge without reading outside the vector.
    COLORREF At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height
                   ? pixels[static_cast<size_t>(y) * width + x]
                   : CLR_INVALID;
    }
    bool operator==(const Shot& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// Copies pixels from the window's own device context, so it must be visible. UpdateWindow comes
// first to have a pending repaint done now; otherwise the shot could show the state before the
// last key or edit.
Shot Capture(HWND window)
{
    UpdateWindow(window);
    RECT client;
    GetClientRect(window, &client);
    Shot shot;
    shot.width = client.right;
    shot.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    // A negative height makes the bitmap top-down, so that row 0 in memory is the top row. With a
    // positive one the shot would be upside down.
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, which lets the loop below step through the bits
    // as one run of 4-byte pixels.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    HDC screen = GetDC(window);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    // GDI may batch calls, so the copy must be flushed before the bits are read directly through
    // the pointer.
    GdiFlush();
    // The bytes of each pixel are in the order blue, green, red, unused, hence the swapped offsets
    // in RGB.
    const auto* bgra = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < shot.width * shot.height; ++i)
        shot.pixels.push_back(RGB(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]));
    // The bitmap has to be out of the device context before it is deleted, since GDI doesn't
    // delete a selected one.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return shot;
}

// The plan: the dark rectangle below the line above it. Its colour is the most common one that
// is not the window's; its edges are where the window's colour begins around the shot's middle.
struct Plan {
    // The right and bottom edges are exclusive, as usual for a RECT.
    RECT rect = {};
    COLORREF background = CLR_INVALID;
};

// Works on any shot in which the background outnumbers every other colour but the window's. It
// also needs a plan that reaches the row at two thirds of the height and isn't crossed there by
// the window colour.
Plan FindPlan(const Shot& shot)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    std::map<COLORREF, int> counts;
    for (COLORREF pixel : shot.pixels)
        if (pixel != window)
            ++counts[pixel];
    Plan plan;
    int most = 0;
    for (const auto& [color, count] : counts)
        if (count > most) {
            most = count;
            plan.background = color;
        }
    // Two thirds down lies below the line of text above the plan, so the scan from the left edge
    // can't meet its letters.
    const int midY = shot.height * 2 / 3;
    int left = 0;
    while (left < shot.width && shot.At(left, midY) != plan.background)
        ++left;
    // The right edge is found by the window's colour and not by the end of the background, because
    // a map line crossing this row would otherwise end the plan too early. The scans up and down
    // follow the same rule.
    int right = left;
    while (right < shot.width && shot.At(right, midY) != window)
        ++right;
    const int midX = (left + right) / 2;
    int top = midY, bottom = midY;
    while (top > 0 && shot.At(midX, top - 1) != window)
        --top;
    while (bottom < shot.height && shot.At(midX, bottom) != window)
        ++bottom;
    plan.rect = {left, top, right, bottom};
    return plan;
}

// The pixel that a projected coordinate falls on.
int Pixel(double coordinate)
{
    // Rounds to the nearest pixel, on the negative side too: -0.7 becomes -1, where a plain cast
    // would give 0.
    return static_cast<int>(std::floor(coordinate + 0.5));
}

// True when a pixel in the 3x3 square around (x, y) is not the plan's background.
bool DrawnNear(const Shot& shot, const Plan& plan, double x, double y)
{
    // The one-pixel tolerance allows for the window rounding its end points to whole pixels before
    // drawing, which can move the middle of a line slightly off the exact projection.
    const int cx = Pixel(x), cy = Pixel(y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (shot.At(cx + dx, cy + dy) != plan.background)
                return true;
    return false;
}

// The two counts of things checked matter as much as the failures: zero missing lines prove
// nothing if no line was long enough to check.
struct PixelCheck {
    int linesMissing = 0;
    int linesChecked = 0;
    int strayPixels = 0;
    int emptyChecked = 0;
};

// Every projected line has a drawn pixel at its middle; every point of a grid that is far from
// every projected line and thing shows the background.
PixelCheck CheckPixels(const Shot& shot, const Plan& plan, const ReadMap& map, const Projection& p)
{
    PixelCheck check;
    const std::vector<Segment> segments = Project(map, p);
    for (const Segment& s : segments) {
        if (std::hypot(s.bx - s.ax, s.by - s.ay) < 2)
            continue;  // a line shorter than two pixels may round to none
        ++check.linesChecked;
        if (!DrawnNear(shot, plan, (s.ax + s.bx) / 2, (s.ay + s.by) / 2))
            ++check.linesMissing;
    }
    const RECT& r = plan.rect;
    for (int y = r.top + 3; y < r.bottom - 3; y += 7) {
        for (int x = r.left + 3; x < r.right - 3; x += 7) {
            const bool nearLine = std::any_of(segments.begin(), segments.end(), [&](const Segment& s) {
                return Distance(x, y, s) < 3;
            });
            // A thing is a square of its size, never less than 3 pixels.
            const bool nearThing = std::any_of(map.things.begin(), map.things.end(), [&](const auto& t) {
                const double reach = std::max(3.0, 2 * LumpsThingRadius(t.type) * p.scale) / 2 + 2;
                return std::abs(p.X(t.x) - x) < reach && std::abs(p.Y(t.y) - y) < reach;
            });
            if (nearLine || nearThing)
                continue;
            ++check.emptyChecked;
            if (shot.At(x, y) != plan.background)
                ++check.strayPixels;
        }
    }
    return check;
}

// Looks only at direct children of the MDI client. Passing the last window found as the starting
// point moves the search on, and a null result ends it.
std::vector<HWND> MapWindows()
{
    std::vector<HWND> windows;
    for (HWND child = FindWindowExA(app.mdiClient, nullptr, kMapWindowClass, nullptr); child;
         child = FindWindowExA(app.mdiClient, child, kMapWindowClass, nullptr))
        windows.push_back(child);
    return windows;
}

HWND Active()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

std::string Info(HWND map)
{
    return WindowText(GetDlgItem(map, IDC_MAPINFO));
}

// The control is looked up on each call because a test closes the directory window and has it
// opened again, after which an old handle would be dead.
HWND List()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

// Opens the entry's window from the directory window, as a double-click does.
HWND OpenFromList(int index)
{
    // The directory window has to come to the front first, since an opened map window takes the
    // focus. The result is whichever child is active afterwards, so tests go on to check its title
    // or its info line.
    ActivateChild(app.dirWnd);
    DoubleClickEntry(index);
    return Active();
}

// A turn of the wheel by delta with the pointer at that point of the screen.
void Wheel(HWND window, POINT screen, int delta)
{
    // The high word of wParam carries a signed turn: -60 travels as 0xFFC4. Unlike the button
    // messages, this one takes its point in screen coordinates.
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))),
                 MAKELPARAM(screen.x, screen.y));
}

void CloseChild(HWND child)
{
    // An MDI child is closed through its client window, so that the client keeps its list of
    // children and the active one right.
    SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    Pump();
}

// Uses plurals throughout, which suits the large real maps. The window itself writes "1 sector"
// and "1 thing", so the small fixtures spell their text out.
std::string Counts(int lines, int sectors, int things)
{
    return std::to_string(lines) + " lines, " + std::to_string(sectors) + " sectors, " +
           std::to_string(things) + " things";
}

class MapWindowTest : public UiTest {
};

}  // namespace

TEST_F(MapWindowTest, EveryFreedoomMapOpensFromItsMarkerAndItsLumpsWithCountsFromItsLumpSizes)
{
    for (const char* file : {"freedoom1.wad", "freedoom2.wad"}) {
        SCOPED_TRACE(file);
        const std::string path = FreedoomPath(file);
        ASSERT_FALSE(path.empty());
        Restart();
        Start(path.c_str());
        int maps = 0;
        // The marker is the entry before THINGS. The next search starts at marker + 2, just past
        // that THINGS: with a marker at 6 it begins at 8. When none is left, Find gives -1, the
        // marker becomes -2 and the loop ends.
        for (int marker = Find("THINGS") - 1; marker >= 0; marker = Find("THINGS", marker + 2) - 1) {
            const std::string name = EntryName(*app.currentWad, marker);
            SCOPED_TRACE(name);
            ++maps;
            const int lines = Find("LINEDEFS", marker), sectors = Find("SECTORS", marker);
            // These stop the test before EntrySize would index the directory with -1.
            ASSERT_GT(lines, marker);
            ASSERT_GT(sectors, marker);
            HWND map = OpenFromList(marker);
            ASSERT_TRUE(IsWindow(map));
            EXPECT_EQ(MapWindows().size(), 1u);
            EXPECT_EQ(WindowText(map), name);
            EXPECT_EQ(GetMenu(app.frameWnd), app.mapMenu.menu);
            EXPECT_EQ(GetFocus(), map);
            // The expected counts come from the lump sizes alone, by the record sizes of 14, 26
            // and 10 bytes. THINGS is the entry right after the marker.
            EXPECT_EQ(Info(map), name + ": " + Counts(EntrySize(lines) / 14, EntrySize(sectors) / 26,
                                                      EntrySize(marker + 1) / 10));
            // Each lump of the map, the last one too, brings the same window back.
            for (int lump : {marker + 1, marker + 10}) {
                EXPECT_EQ(OpenFromList(lump), map) << EntryName(*app.currentWad, lump);
                EXPECT_EQ(MapWindows().size(), 1u);
            }
            // Closing it before the next marker keeps the count of one window meaningful for every
            // map.
            CloseChild(map);
        }
        // The totals also catch a loop that ends early: four episodes of nine maps in the first
        // file, MAP01 to MAP32 in the second.
        EXPECT_EQ(maps, std::string(file) == "freedoom1.wad" ? 36 : 32);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MapWindowTest, TheFittedPlanOfMap01HasLinesWhereItsVerticesProjectAndNothingElsewhere)
{
    const std::string path = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(path.empty());
    Start(path.c_str());
    const int marker = Find("MAP01");
    HWND map = OpenFromList(marker);
    ASSERT_TRUE(IsWindow(map));
    const Shot shot = Capture(map);
    const Plan plan = FindPlan(shot);
    // A lower bound on the size shows that FindPlan found the plan itself and not some small patch
    // of colour, before anything is measured against it.
    ASSERT_GT(plan.rect.right - plan.rect.left, 300);
    ASSERT_GT(plan.rect.bottom - plan.rect.top, 300);
    const ReadMap bytes = ReadMapBytes(marker);
    ASSERT_GT(bytes.lines.size(), 100u);
    const PixelCheck check = CheckPixels(shot, plan, bytes, FitProjection(bytes, plan.rect));
    EXPECT_EQ(check.linesMissing, 0) << "of " << check.linesChecked << " lines";
    EXPECT_GT(check.linesChecked, 100);
    EXPECT_EQ(check.strayPixels, 0) << "of " << check.emptyChecked << " empty places";
    EXPECT_GT(check.emptyChecked, 500);

    // A second window of another size projects the same way.
    MoveWindow(map, 0, 0, 900, 500, TRUE);
    // The rectangle is found anew and the projection computed again from it, because the scale
    // depends on the plan's size. A window that kept its old scale after resizing would fail here.
    const Shot wide = Capture(map);
    const Plan widePlan = FindPlan(wide);
    const PixelCheck wideCheck = CheckPixels(wide, widePlan, bytes, FitProjection(bytes, widePlan.rect));
    EXPECT_EQ(wideCheck.linesMissing, 0);
    EXPECT_EQ(wideCheck.strayPixels, 0);
}

TEST_F(MapWindowTest, LineAndThingKindsHaveColoursOfTheirOwnAndTwoSidedLinesAreFainter)
{
    Start();
    // Three lines far apart, and a thing of each kind in a row between them.
    const std::vector<FixtureThing> things = {{100, 500, 1},    {250, 500, 3004}, {400, 500, 2001},
                                              {550, 500, 2011}, {700, 500, 5},    {850, 500, 2035}};
    // The lines lie at y = 0, 200 and 1000 and the things at y = 500, so no sample of a thing can
    // hit a line. The second line is two-sided, and the third is one-sided with a special.
    OpenFixtureDocument(MapFixture("MAP01", {{0, 0}, {1000, 0}, {0, 200}, {1000, 200}, {0, 1000}, {1000, 1000}},
                                   {{0, 1}, {2, 3, true}, {4, 5, false, 11}}, things));
    HWND map = OpenFromList(0);
    const Shot shot = Capture(map);
    const Plan plan = FindPlan(shot);
    const ReadMap bytes = ReadMapBytes(0);
    const Projection p = FitProjection(bytes, plan.rect);
    const auto colorAt = [&](double x, double y) {
        return shot.At(Pixel(p.X(x)), Pixel(p.Y(y)));
    };
    // Sampled at x = 300 and not at the middle. The two-sided line is read again at x = 900 below
    // to show that its colour doesn't change along the way.
    const COLORREF oneSided = colorAt(300, 0), twoSided = colorAt(300, 200), special = colorAt(300, 1000);
    std::set<COLORREF> colors = {plan.background, oneSided, twoSided, special};
    // A set drops duplicates, so two kinds sharing a colour, or a thing that wasn't drawn, leave
    // fewer than the 10 expected: 1 background, 3 lines and 6 things.
    for (const FixtureThing& t : things)
        colors.insert(colorAt(t.x, t.y));
    EXPECT_EQ(colors.size(), 10u) << "the background, three kinds of line, six kinds of thing";
    EXPECT_EQ(colorAt(900, 200), twoSided) << "a line keeps its colour along its length";
    // The sum of the differences in red, green and blue from the background, a simple measure of
    // how strongly a line stands out.
    const auto contrast = [&](COLORREF c) {
        return std::abs(GetRValue(c) - GetRValue(plan.background)) +
               std::abs(GetGValue(c) - GetGValue(plan.background)) +
               std::abs(GetBValue(c) - GetBValue(plan.background));
    };
    EXPECT_LT(contrast(twoSided), contrast(oneSided));
    EXPECT_EQ(Info(map), "MAP01: 3 lines, 1 sector, 6 things");
}

TEST_F(MapWindowTest, DamagedAndForeignMapsShowWhatIsWrongAndDrawWhatCanBeRead)
{
    const std::vector<FixtureEntry> square = SquareMap();
    // Returns the square map with one lump taken out and the order of the others kept.
    const auto without = [&](const char* lump) {
        std::vector<FixtureEntry> entries;
        for (const FixtureEntry& e : square)
            if (e.name != lump)
                entries.push_back(e);
        return entries;
    };
    std::vector<FixtureEntry> pastVertices =
        MapFixture("MAP01", {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}},
                   {{0, 1}, {1, 2}, {2, 9}, {3, 0}, {7, 8}}, {{256, 256, 3004}});
    std::vector<FixtureEntry> ragged = square;
    // Entry 2 is LINEDEFS. Its four records take 56 bytes, and three more make the 59 that the
    // message names.
    ragged[2].data.resize(ragged[2].data.size() + 3);
    const struct {
        const char* label;
        std::vector<FixtureEntry> entries;
        std::string info;
        // False where there is no readable vertex. The pixel check is then skipped, since
        // FitProjection has no box to fit.
        bool drawn;
    } cases[] = {
        {"a vertex index past VERTEXES", pastVertices,
         "MAP01: 5 lines, 1 sector, 1 thing. 2 lines name a vertex that is not there.", true},
        {"one such line", MapFixture("MAP01", {{0, 0}, {1024, 0}}, {{0, 1}, {1, 2}}, {}),
         "MAP01: 2 lines, 1 sector, 0 things. 1 line names a vertex that is not there.", true},
        {"LINEDEFS of no whole number of records", ragged,
         "MAP01: 4 lines, 1 sector, 1 thing. LINEDEFS is 59 bytes, not a multiple of its 14-byte "
         "records.",
         true},
        {"no VERTEXES", without("VERTEXES"), "MAP01: The map has no VERTEXES lump.", false},
        {"no SECTORS", without("SECTORS"), "MAP01: 4 lines, 0 sectors, 1 thing. The map has no SECTORS lump.", true},
        {"the text layout", {{"MAP01", {}}, {"TEXTMAP", Bytes(40, 'a')}, {"ZNODES", Bytes(8)}, {"ENDMAP", {}}},
         "MAP01: This map format is not drawn.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Restart();
        Start();
        OpenFixtureDocument(c.entries);
        HWND map = OpenFromList(0);
        ASSERT_TRUE(IsWindow(map));
        EXPECT_EQ(Info(map), c.info);
        const Shot shot = Capture(map);
        const Plan plan = FindPlan(shot);
        if (c.drawn) {
            const ReadMap bytes = ReadMapBytes(0);
            // The projection spans all vertices, including any that only a bad line uses, and
            // Project drops the same bad lines that the info text counts.
            const PixelCheck check = CheckPixels(shot, plan, bytes, FitProjection(bytes, plan.rect));
            EXPECT_GT(check.linesChecked, 0);
            EXPECT_EQ(check.linesMissing, 0);
            EXPECT_EQ(check.strayPixels, 0);
        }
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(MapWindowTest, TheWheelZoomsAroundThePointerDraggingPansHomeFitsAndPlusAndMinusZoom)
{
    Start();
    // Two things inside the square, away from its lines: a monster and a player start.
    OpenFixtureDocument(MapFixture("MAP01", {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}},
                                   {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
                                   {{400, 400, 3004}, {700, 600, 1}}));
    HWND map = OpenFromList(0);
    ASSERT_EQ(GetFocus(), map);
    const Shot fitted = Capture(map);
    const Plan plan = FindPlan(fitted);
    const Projection p = FitProjection(ReadMapBytes(0), plan.rect);
    // The marks on the plan: the centre of the square of each thing's colour, the monster first.
    const auto marks = [&](const Shot& shot) {
        std::vector<POINT> found;
        for (COLORREF wanted : {fitted.At(Pixel(p.X(400)), Pixel(p.Y(400))),
                                fitted.At(Pixel(p.X(700)), Pixel(p.Y(600)))}) {
            RECT box = {LONG_MAX, LONG_MAX, -1, -1};
            for (int y = plan.rect.top; y < plan.rect.bottom; ++y)
                for (int x = plan.rect.left; x < plan.rect.right; ++x)
                    if (shot.At(x, y) == wanted)
                        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                               std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            found.push_back({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        }
        return found;
    };
    const auto apart = [](const std::vector<POINT>& m) {
        return std::hypot(m[1].x - m[0].x, m[1].y - m[0].y);
    };
    const std::vector<POINT> atFit = marks(fitted);
    EXPECT_NEAR(atFit[0].x, p.X(400), 1);
    EXPECT_NEAR(atFit[0].y, p.Y(400), 1);
    EXPECT_NEAR(atFit[1].x, p.X(700), 1);
    EXPECT_NEAR(atFit[1].y, p.Y(600), 1);
    const double step = std::cbrt(2.0);

    // A notch of the wheel over the monster: it stays where it was, the rest grows around it.
    POINT screen = atFit[0];
    ClientToScreen(map, &screen);
    Wheel(map, screen, WHEEL_DELTA);
    const Shot zoomedShot = Capture(map);
    const std::vector<POINT> zoomed = marks(zoomedShot);
    EXPECT_NEAR(zoomed[0].x, atFit[0].x, 1);
    EXPECT_NEAR(zoomed[0].y, atFit[0].y, 1);
    EXPECT_NEAR(apart(zoomed), apart(atFit) * step, 1.5);
    // A turn of half a notch does nothing yet; the second half completes a notch back.
    Wheel(map, screen, -WHEEL_DELTA / 2);
    EXPECT_TRUE(Capture(map) == zoomedShot);
    Wheel(map, screen, -WHEEL_DELTA / 2);
    const std::vector<POINT> unzoomed = marks(Capture(map));
    EXPECT_NEAR(unzoomed[0].x, atFit[0].x, 1);
    EXPECT_NEAR(apart(unzoomed), apart(atFit), 1);

    // Dragging with the left button moves the plan with the pointer.
    const POINT from = {plan.rect.left + 100, plan.rect.top + 100};
    PostMessageA(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    PostMessageA(map, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 20, from.y - 10));
    PostMessageA(map, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 30, from.y - 20));
    PostMessageA(map, WM_LBUTTONUP, 0, MAKELPARAM(from.x + 30, from.y - 20));
    Pump();
    const std::vector<POINT> dragged = marks(Capture(map));
    EXPECT_NEAR(dragged[0].x, atFit[0].x + 30, 1);
    EXPECT_NEAR(dragged[0].y, atFit[0].y - 20, 1);
    PostMessageA(map, WM_MOUSEMOVE, 0, MAKELPARAM(from.x + 90, from.y));
    Pump();
    EXPECT_EQ(marks(Capture(map))[0].x, dragged[0].x) << "moving without the button pans nothing";

    // Home fits again, pixel for pixel; + and - zoom around the plan's centre, which is the
    // square's centre at the fit.
    PressKey(VK_HOME);
    EXPECT_TRUE(Capture(map) == fitted);
    const double centreX = p.X(512), centreY = p.Y(512);
    for (WORD plus : {WORD(VK_ADD), WORD(VK_OEM_PLUS)}) {
        PressKey(plus);
        const std::vector<POINT> bigger = marks(Capture(map));
        EXPECT_NEAR(bigger[0].x - centreX, (atFit[0].x - centreX) * step, 1.5);
        EXPECT_NEAR(bigger[0].y - centreY, (atFit[0].y - centreY) * step, 1.5);
        PressKey(plus == VK_ADD ? VK_SUBTRACT : VK_OEM_MINUS);
        EXPECT_NEAR(apart(marks(Capture(map))), apart(atFit), 1);
    }
    // Zooming out stops at an eighth of the fit.
    for (int i = 0; i < 20; ++i)
        PressKey(VK_SUBTRACT);
    EXPECT_NEAR(apart(marks(Capture(map))), apart(atFit) / 8, 1.5);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MapWindowTest, TheWindowFollowsEditsOfItsMapInTheDirectoryWindow)
{
    const std::string lumpFile = "linedefs.lmp";
    const struct {
        const char* label;
        std::function<void()> edit;
        std::string info;
    } cases[] = {
        {"the marker deleted",
         [] {
             NotifyEntryList(0, LBN_SELCHANGE);
             Command(IDM_DELETEENTRY);
         },
         "MAP01 is no longer in the WAD: it was deleted."},
        {"the marker renamed",
         [] {
             NotifyEntryList(0, LBN_SELCHANGE);
             Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "MAP09", IDOK));
             Command(IDM_RENAMEENTRY);
         },
         "MAP09: 4 lines, 1 sector, 1 thing"},
        {"VERTEXES deleted",
         [] {
             NotifyEntryList(Find("VERTEXES"), LBN_SELCHANGE);
             Command(IDM_DELETEENTRY);
         },
         "MAP01: The map has no VERTEXES lump."},
        {"LINEDEFS renamed",
         [] {
             NotifyEntryList(Find("LINEDEFS"), LBN_SELCHANGE);
             Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "LINES", IDOK));
             Command(IDM_RENAMEENTRY);
         },
         "MAP01 is no longer followed by the lumps of a map."},
        {"SECTORS renamed",
         [] {
             NotifyEntryList(Find("SECTORS"), LBN_SELCHANGE);
             Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "ROOMS", IDOK));
             Command(IDM_RENAMEENTRY);
         },
         "MAP01: 4 lines, 0 sectors, 1 thing. The map has no SECTORS lump."},
        {"entries inserted before it",
         [] {
             NotifyEntryList(0, LBN_SELCHANGE);
             Expect("New Entry Name", SetTextAndPress(IDC_NAMEEDIT, "FIRST", IDOK));
             Command(IDM_NEWENTRY);
         },
         "MAP01: 4 lines, 1 sector, 1 thing"},
        {"LINEDEFS imported with two lines",
         [&] {
             std::vector<uint8_t> twoLines;
             for (int value : {0, 1, 1, 0, 0, 0, 0xFFFF, 1, 2, 1, 0, 0, 0, 0xFFFF})
                 Put16(twoLines, value);
             WriteFile(TestFolder() + lumpFile, twoLines);
             NotifyEntryList(Find("LINEDEFS"), LBN_SELCHANGE);
             Expect("Import Lump", ChooseFile(TestFolder() + lumpFile));
             Command(IDM_IMPORT);
         },
         "MAP01: 2 lines, 1 sector, 1 thing"},
        {"VERTEXES imported at the same size, a corner moved in",
         [&] {
             std::vector<uint8_t> moved;
             for (int value : {0, 0, 1024, 0, 512, 512, 0, 1024})
                 Put16(moved, value);
             WriteFile(TestFolder() + lumpFile, moved);
             NotifyEntryList(Find("VERTEXES"), LBN_SELCHANGE);
             Expect("Import Lump", ChooseFile(TestFolder() + lumpFile));
             Command(IDM_IMPORT);
         },
         "MAP01: 4 lines, 1 sector, 1 thing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Restart();
        Start();
        OpenFixtureDocument(SquareMap());
        HWND map = OpenFromList(0);
        const Plan plan = FindPlan(Capture(map));
        const Projection fit = FitProjection(ReadMapBytes(0), plan.rect);
        ActivateChild(app.dirWnd);
        c.edit();
        ASSERT_TRUE(IsWindow(map));
        EXPECT_EQ(Info(map), c.info);
        EXPECT_EQ(WindowText(map), c.info.substr(0, 5)) << "captioned with the marker's name";
        // The row of the square's bottom line, far below the message in the plan's middle: drawn
        // while the map is, empty when the window shows a warning instead. The map window in
        // front, so that the directory window covers none of it.
        ActivateChild(map);
        const Shot after = Capture(map);
        const bool drawn = c.info.find("lines") != std::string::npos;
        const int bottom = Pixel(fit.Y(0));
        int stale = 0;
        for (int x = plan.rect.left; x < plan.rect.right; ++x)
            stale += after.At(x, bottom) != plan.background;
        if (drawn)
            EXPECT_GT(stale, 0);
        else
            EXPECT_EQ(stale, 0);
        // A map drawn anew shows the edited lumps, nothing kept of the picture before.
        if (drawn) {
            const PixelCheck check = CheckPixels(after, plan, ReadMapBytes(Find("MAP01")), fit);
            EXPECT_EQ(check.linesMissing, 0);
            EXPECT_EQ(check.strayPixels, 0);
        }
        // Without its map the window's commands refuse, saying why.
        if (c.info.rfind("MAP01 is no longer", 0) == 0) {
            ActivateChild(map);
            Expect(c.info, Press(IDOK));
            PressKey('C', true);
            EXPECT_EQ(GetFocus(), map) << "back from the box";
        }
    }
}

TEST_F(MapWindowTest, ClosingTheDocumentClosesTheWindowAndChangingTypeReachesTheDirectoryWindow)
{
    Start();
    OpenFixtureDocument(SquareMap());
    HWND map = OpenFromList(0);
    ASSERT_EQ(Active(), map);
    Command(IDM_CHANGETYPE);
    // The type is four characters without a terminating zero, so the length is given explicitly.
    EXPECT_EQ(std::string(app.currentWad->type, 4), "IWAD");
    EXPECT_EQ(app.docSaved, 0);
    const std::string info = WindowText(GetDlgItem(app.dirWnd, IDC_INFOLINE));
    EXPECT_EQ(info.substr(info.size() - 4), "IWAD");
    Command(IDM_CHANGETYPE);
    EXPECT_EQ(std::string(app.currentWad->type, 4), "PWAD");

    // The type is PWAD again, but the document still counts as changed, so closing it asks.
    // Answering No lets the close go on without a file dialog.
    Expect("Save current wad before closing it?", Press(IDNO));
    Command(IDM_CLOSE);
    EXPECT_FALSE(IsWindow(map));
    EXPECT_TRUE(MapWindows().empty());
}

TEST_F(MapWindowTest, SelectAllSelectsTheWholeMapInTheDirectoryWindowAndOpensItWhenClosed)
{
    Start();
    // The entries are A at 0, MAP01 at 1 to 6 and MAP02 at 7 to 12, which gives the six selected
    // rows starting at 7 expected below.
    OpenFixtureDocument(Joined(Joined(std::vector<FixtureEntry>{{"A", Bytes(3)}}, SquareMap("MAP01")),
                               SquareMap("MAP02")));
    HWND map = OpenFromList(Find("MAP02"));
    PressKey('A', true);
    EXPECT_EQ(Active(), app.dirWnd);
    EXPECT_EQ(SelectedEntries(List()).Count(), 6);
    EXPECT_EQ(FirstSelected(List()), 7);
    EXPECT_EQ(WindowText(GetDlgItem(app.dirWnd, IDC_INFOLINE)).substr(0, 5), "MAP02");
    // Selecting isn't an edit, so the document still counts as saved.
    EXPECT_EQ(app.docSaved, 1);

    // The map window outlives the directory window, since both belong to the document. The command
    // then has to open the list again before it can select in it.
    CloseChild(app.dirWnd);
    ASSERT_EQ(app.dirWindowOpen, 0);
    ActivateChild(map);
    PressKey('A', true);
    ASSERT_EQ(app.dirWindowOpen, 1);
    EXPECT_EQ(Active(), app.dirWnd);
    EXPECT_EQ(SelectedEntries(List()).Count(), 6);
    EXPECT_EQ(FirstSelected(List()), 7);
}

// After Select All the directory window shows the whole map, also when it stood below the
// entries in view: every one of its entries lies in the list's visible rows.
TEST_F(MapWindowTest, SelectAllScrollsTheWholeMapIntoView)
{
    Start();
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({"F" + std::to_string(i), Bytes(1)});
    OpenFixtureDocument(Joined(Joined(entries, SquareMap("MAP01")), entries));
    HWND map = OpenFromList(300);
    SendMessageA(List(), LB_SETTOPINDEX, 0, 0);
    for (int first : {0, 600}) {
        SCOPED_TRACE("the list's top at " + std::to_string(first));
        ActivateChild(map);
        SendMessageA(List(), LB_SETTOPINDEX, static_cast<WPARAM>(first), 0);
        PressKey('A', true);
        ASSERT_EQ(Active(), app.dirWnd);
        RECT client;
        GetClientRect(List(), &client);
        const int itemHeight = static_cast<int>(SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0));
        const int rows = client.bottom / itemHeight;
        const int top = static_cast<int>(SendMessageA(List(), LB_GETTOPINDEX, 0, 0));
        ASSERT_GE(rows, 6);
        EXPECT_LE(top, 300);
        EXPECT_GE(top + rows, 306);
        EXPECT_EQ(SelectedEntries(List()).Count(), 6);
    }
}

// At the fit each thing is a square of its size on the map, its radius by its type, but never
// less than 3 pixels; a thing of less than a pixel is not drawn.
TEST_F(MapWindowTest, ThingsAreDrawnAtTheirRadiusNeverSmallerThanAFewPixels)
{
    const struct {
        const char* label;
        int side;  // of the square map, the thing at its centre
        int type;
    } cases[] = {
        {"a spider mastermind", 1024, 7},
        {"a barrel", 1024, 2035},
        {"an imp on a large map, at 3 pixels", 8000, 3001},
        {"a barrel of less than a pixel", 32000, 2035},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Restart();
        Start();
        const int side = c.side;
        OpenFixtureDocument(MapFixture("MAP01", {{0, 0}, {side, 0}, {side, side}, {0, side}},
                                       {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
                                       {{side / 2, side / 2, c.type}}));
        HWND map = OpenFromList(0);
        const Shot shot = Capture(map);
        const Plan plan = FindPlan(shot);
        const Projection p = FitProjection(ReadMapBytes(0), plan.rect);
        const double size = 2 * LumpsThingRadius(c.type) * p.scale;
        // The pixels of the thing's colour: the ones that are neither background nor line.
        const COLORREF line = shot.At(Pixel(p.X(side / 2)), Pixel(p.Y(0)));
        RECT box = {LONG_MAX, LONG_MAX, -1, -1};
        for (int y = plan.rect.top; y < plan.rect.bottom; ++y)
            for (int x = plan.rect.left; x < plan.rect.right; ++x) {
                const COLORREF pixel = shot.At(x, y);
                if (pixel != plan.background && pixel != line)
                    box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        if (size < 1) {
            EXPECT_EQ(box.right, -1) << "drawn at " << size << " pixels";
            continue;
        }
        const double expected = std::max(3.0, size);
        EXPECT_NEAR(box.right - box.left, expected, 1.5);
        EXPECT_NEAR(box.bottom - box.top, expected, 1.5);
        EXPECT_NEAR((box.left + box.right) / 2.0, p.X(side / 2), 1);
        EXPECT_NEAR((box.top + box.bottom) / 2.0, p.Y(side / 2), 1);
    }
}

// Zoomed in around the centre, a thing beside the centre's row lies past the plan's left or right
// edge, and one above or below its column past the top or bottom: none is drawn, nothing else
// changes.
TEST_F(MapWindowTest, ThingsBeyondAnEdgeOfThePlanAreNotDrawn)
{
    Start();
    OpenFixtureDocument(MapFixture("MAP01", {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}},
                                   {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
                                   {{100, 512, 3004}, {924, 512, 3004}, {512, 100, 3004},
                                    {512, 924, 3004}}));
    HWND map = OpenFromList(0);
    const Shot fitted = Capture(map);
    const Plan plan = FindPlan(fitted);
    const Projection p = FitProjection(ReadMapBytes(0), plan.rect);
    const COLORREF monster = fitted.At(Pixel(p.X(100)), Pixel(p.Y(512)));
    for (int i = 0; i < 12; ++i)
        PressKey(VK_ADD);
    const Shot zoomed = Capture(map);
    for (int y = plan.rect.top; y < plan.rect.bottom; ++y)
        for (int x = plan.rect.left; x < plan.rect.right; ++x)
            ASSERT_NE(zoomed.At(x, y), monster) << "a thing drawn at " << x << "," << y;
    EXPECT_TRUE(Shown().empty());
}

// Copy, then Paste in the directory window; Cut; Paste over a map, refused, declined and done;
// saved and loaded again, the WAD holds exactly the entries of a model kept beside it.
TEST_F(MapWindowTest, CopyCutAndPasteOverCarryWholeMapsIntoTheSavedWad)
{
    Start();
    std::vector<FixtureEntry> model =
        Joined(Joined(std::vector<FixtureEntry>{{"A", Bytes(3)}}, SquareMap("MAP01")),
               Joined(MapFixture("MAP02", {{0, 0}, {64, 0}, {64, 64}}, {{0, 1}, {1, 2}, {2, 0}},
                                 {{8, 8, 1}, {16, 16, 2}}, 2),
                      std::vector<FixtureEntry>{{"B", Bytes(5, 9)}}));
    OpenFixtureDocument(model);
    const auto expectModel = [&](const WadRecord& wad) {
        ASSERT_EQ(static_cast<size_t>(wad.numEntries), model.size());
        for (size_t i = 0; i < model.size(); ++i) {
            const int index = static_cast<int>(i);
            EXPECT_EQ(EntryName(wad, index), model[i].name) << "entry " << i;
            const uint8_t* data = wad.lumpData[i];
            EXPECT_EQ(std::vector<uint8_t>(data, data + wad.entries[i].size), model[i].data)
                << "entry " << i;
        }
    };

    // Paste with an empty clipboard, and with one that holds no map: refused.
    HWND map = OpenFromList(Find("MAP02"));
    Expect("Clipboard is empty", Press(IDOK));
    PressKey('V', true);
    ActivateChild(app.dirWnd);
    NotifyEntryList(0, LBN_SELCHANGE);
    Command(IDM_COPY);
    ActivateChild(map);
    const char noMap[] = "The clipboard holds no map. Copy or cut a map (its marker and its lumps) first.";
    Expect(noMap, Press(IDOK));
    PressKey('V', true);
    expectModel(*app.currentWad);
    EXPECT_EQ(app.docSaved, 1);

    // Copy MAP02 (a 6-entry map) in its window; Paste before B in the directory window.
    PressKey('C', true);
    EXPECT_EQ(app.docSaved, 1);
    Command(IDM_CLOSEWINDOW);
    EXPECT_FALSE(IsWindow(map));
    ASSERT_EQ(Active(), app.dirWnd);
    NotifyEntryList(Find("B"), LBN_SELCHANGE);
    Command(IDM_PASTE);
    const std::vector<FixtureEntry> map02(model.begin() + 7, model.begin() + 13);
    model.insert(model.begin() + 13, map02.begin(), map02.end());
    expectModel(*app.currentWad);

    // Cut MAP01 from the window opened on one of its lumps.
    map = OpenFromList(Find("LINEDEFS"));
    ASSERT_EQ(WindowText(map), "MAP01");
    PressKey('X', true);
    EXPECT_FALSE(IsWindow(map));
    const std::vector<FixtureEntry> map01(model.begin() + 1, model.begin() + 7);
    model.erase(model.begin() + 1, model.begin() + 7);
    expectModel(*app.currentWad);
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), static_cast<LRESULT>(model.size()));

    // Paste over the second MAP02: No keeps it, Yes puts MAP01 in its place under its name.
    const int second = Find("MAP02", Find("MAP02") + 1);
    ASSERT_EQ(second, 7);
    map = OpenFromList(second);
    const char question[] = "Replace the map MAP02 with the map MAP01 from the clipboard?\nIt keeps the name MAP02.";
    Expect(question, Inspect([](HWND box) {
               EXPECT_EQ(WindowText(box), "Tarvok");
           }, IDNO));
    PressKey('V', true);
    expectModel(*app.currentWad);
    EXPECT_EQ(Info(map), "MAP02: 3 lines, 2 sectors, 2 things");
    Expect(question, Press(IDYES));
    PressKey('V', true);
    std::vector<FixtureEntry> renamed = map01;
    renamed[0].name = "MAP02";
    std::copy(renamed.begin(), renamed.end(), model.begin() + second);
    expectModel(*app.currentWad);
    EXPECT_TRUE(IsWindow(map));
    EXPECT_EQ(Info(map), "MAP02: 4 lines, 1 sector, 1 thing");
    EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), static_cast<LRESULT>(model.size()));
    // Undo and Redo of the paste: the window shows the map that stands under its name each time.
    PressKey('Z', true);
    EXPECT_EQ(Info(map), "MAP02: 3 lines, 2 sectors, 2 things");
    PressKey('Y', true);
    EXPECT_EQ(Info(map), "MAP02: 4 lines, 1 sector, 1 thing");
    expectModel(*app.currentWad);

    const std::string saved = TestFolder() + "maps.wad";
    Expect("Save As", ChooseFile(saved));
    Command(IDM_SAVEAS);
    WadRecord reloaded{};
    PellamDeallocWad(&reloaded);
    ASSERT_TRUE(FoskerLoadWadFile(saved.c_str(), &reloaded));
    expectModel(reloaded);
    PellamDeallocWad(&reloaded);
}
