// The map window under Wine, in the running program: a full repaint (the plan drawn into the
// memory bitmap and blitted) at the fit and at 8x, a zoom step of the wheel with its repaint, the
// map looked at again after a change of the document, and Select All; on freedoom2.wad's largest
// map and on a generated map of 65,536 lines. Median of several runs each.
//   map_window_bench [WAD]   (default: the installed freedoom2.wad)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_window.h"
#include "app/startup.h"
#include "bench/wine/bench_clock.h"
#include "bench/wine/bench_program.h"
#include "fosker.h"
#include "lumps.h"
#include "map/map_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/mdi_child.h"

namespace {

constexpr int kRuns = 31;
constexpr int kStepsToEight = 9;  // zoom steps of the cube root of 2

using ui::Pump;

void Append(WadRecord* wad, const char* name, const std::vector<uint8_t>& bytes)
{
    PellamInsertEntry(wad, wad->numEntries, name);
    PellamReplaceEntryBytes(wad, wad->numEntries - 1, bytes.data(),
                            static_cast<int32_t>(bytes.size()));
}

void Put16(std::vector<uint8_t>& bytes, int value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// 16,384 rooms of 48 by 48 units on a 128 by 128 grid: 65,536 lines (every fourth two-sided,
// every sixteenth with a special), as many vertices, and a thing in every fourth room.
void LoadGeneratedMap()
{
    PellamAllocWad(app.currentWad);
    std::vector<uint8_t> things, lines, vertices;
    for (int room = 0; room < 16384; ++room) {
        const int x = (room % 128) * 64 - 4096, y = (room / 128) * 64 - 4096;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {48, 0}, {48, 48}, {0, 48}}) {
            Put16(vertices, x + dx);
            Put16(vertices, y + dy);
        }
        for (int side = 0; side < 4; ++side) {
            const int line = 4 * room + side;
            const bool twoSided = line % 4 == 1;
            for (int value : {line, 4 * room + (side + 1) % 4, twoSided ? 4 : 1,
                              line % 16 == 2 ? 1 : 0, 0, 0, twoSided ? 1 : 0xFFFF})
                Put16(lines, value);
        }
        if (room % 4 == 0)
            for (int value : {x + 24, y + 24, 0, room % 8 == 0 ? 3004 : 2011, 7})
                Put16(things, value);
    }
    Append(app.currentWad, "MAP01", {});
    Append(app.currentWad, "THINGS", things);
    Append(app.currentWad, "LINEDEFS", lines);
    Append(app.currentWad, "SIDEDEFS", std::vector<uint8_t>(60));
    Append(app.currentWad, "VERTEXES", vertices);
    Append(app.currentWad, "SECTORS", std::vector<uint8_t>(26 * 16384));
}

// The marker of the map with the largest LINEDEFS; -1 when the document has no map.
int32_t LargestMap()
{
    const WadRecord& wad = *app.currentWad;
    int32_t best = -1, bestSize = -1;
    for (int32_t i = 0; i < wad.numEntries; ++i) {
        LumpsMapRange range;
        if (std::strncmp(wad.entries[i].name, "LINEDEFS", 8) == 0 && LumpsFindMap(wad, i, &range) &&
            wad.entries[i].size > bestSize) {
            best = range.marker;
            bestSize = wad.entries[i].size;
        }
    }
    return best;
}

double TimeOnce(const std::function<void()>& action)
{
    const double start = Milliseconds();
    action();
    return Milliseconds() - start;
}

struct Spread {
    double median, lowest, highest;
};

// The action's times over the runs, each after the untimed prepare.
Spread Measure(const std::function<void()>& action, const std::function<void()>& prepare = [] {})
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        Pump();
        times.push_back(TimeOnce(action));
        Pump();
    }
    const auto [lowest, highest] = std::minmax_element(times.begin(), times.end());
    return {Median(times), *lowest, *highest};
}

// The floor, measured in the same run: a StretchDIBits of a 32-bit picture of the window's
// client size to the window, one copy of what a repaint shows.
Spread MeasureStretchFloor(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    std::vector<uint32_t> pixels(static_cast<size_t>(client.right) * client.bottom, 0x00182024);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(window);
    const Spread floor = Measure([&] {
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, client.right, client.bottom,
                      pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        GdiFlush();
    });
    ReleaseDC(window, dc);
    return floor;
}

// One row: median, lowest and highest, and the median against the floor's.
void Report(const char* label, const Spread& spread, const Spread& floor)
{
    std::printf("  %-54s %8.2f %8.2f %8.2f %7.1fx\n", label, spread.median, spread.lowest,
                spread.highest, spread.median / floor.median);
    std::fflush(stdout);
}

void Repaint(HWND map)
{
    InvalidateRect(map, nullptr, FALSE);
    UpdateWindow(map);
}

void Key(HWND map, WPARAM key)
{
    SendMessageA(map, WM_KEYDOWN, key, 1);
    UpdateWindow(map);
}

void MeasureMap(const char* label)
{
    const int32_t marker = LargestMap();
    if (marker < 0) {
        std::printf("%s: no map\n", label);
        return;
    }
    HWND map = CreateEntryWindow(kMapWindowClass, RefToEntry(*app.currentWad, marker));
    RECT client;
    GetClientRect(app.mdiClient, &client);
    MoveWindow(map, 0, 0, client.right, client.bottom, TRUE);
    Pump();
    char info[256] = "";
    GetWindowTextA(GetDlgItem(map, IDC_MAPINFO), info, sizeof info);
    GetClientRect(map, &client);
    std::printf("\n%s, %s; window client %ldx%ld (ms: median, lowest, highest of %d; the "
                "median against the floor's)\n",
                label, info, client.right, client.bottom, kRuns);

    const Spread floor = MeasureStretchFloor(map);
    Report("floor: a StretchDIBits of the window's client size", floor, floor);
    Report("repaint at the fit, the view unchanged", Measure([&] { Repaint(map); }), floor);
    // The view changed before each run: the plan drawn again, at the fit and at 8x.
    int nudge = 0;
    const auto resize = [&] {
        const int by = (nudge++ % 2 == 0) ? 1 : -1;
        RECT outer;
        GetWindowRect(map, &outer);
        SetWindowPos(map, nullptr, 0, 0, outer.right - outer.left + by, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ValidateRect(map, nullptr);
    };
    Report("repaint at the fit after a change of size", Measure([&] { Repaint(map); }, resize),
           floor);
    for (int i = 0; i < kStepsToEight; ++i)
        Key(map, VK_ADD);
    Report("repaint at 8x (around the centre), the view unchanged",
           Measure([&] { Repaint(map); }), floor);
    Report("repaint at 8x after a pan of one pixel", Measure([&] { Repaint(map); }, [&] {
               const POINT at = {client.right / 2, client.bottom / 2};
               SendMessageA(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
               SendMessageA(map, WM_MOUSEMOVE, MK_LBUTTON,
                            MAKELPARAM(at.x + (nudge++ % 2 == 0 ? 1 : -1), at.y));
               SendMessageA(map, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
               ValidateRect(map, nullptr);
           }), floor);
    Key(map, VK_HOME);
    // A wheel notch over the plan's centre, in and out in turn, and the repaint it causes.
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(map, &centre);
    int turn = 0;
    Report("zoom step: a wheel notch and its repaint", Measure([&] {
               const SHORT delta = (turn++ % 2 == 0) ? WHEEL_DELTA : -WHEEL_DELTA;
               SendMessageA(map, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                            MAKELPARAM(centre.x, centre.y));
               UpdateWindow(map);
           }), floor);
    Report("a change elsewhere: lumps compared, and repaint", Measure([&] {
               SendMessageA(map, MSG_DOCUMENT_CHANGED,
                            static_cast<WPARAM>(DocumentChange::lump), 0);
               UpdateWindow(map);
           }), floor);
    // The first vertex moved by a unit and back in turn, in place: the plan is drawn anew.
    const int32_t vertexes = marker + 4;
    Report("read again after a change of the map, and repaint", Measure([&] {
               SendMessageA(map, MSG_DOCUMENT_CHANGED,
                            static_cast<WPARAM>(DocumentChange::lump), 0);
               UpdateWindow(map);
           }, [&] { app.currentWad->lumpData[static_cast<size_t>(vertexes)][0] ^= 1; }), floor);
    // From the map window, active again before each run (untimed).
    Report("Select All: selected and shown in the directory window", Measure(
               [&] {
                   SendMessageA(app.frameWnd, WM_COMMAND, MAKEWPARAM(IDM_SELECTALL, 0), 0);
                   UpdateWindow(app.dirWnd);
               },
               [&] { ActivateChild(map); }), floor);
    Report("  of which the selection alone (MSG_SELECT_ENTRIES)", Measure(
               [&] {
                   SendMessageA(app.dirWnd, MSG_SELECT_ENTRIES, static_cast<WPARAM>(marker),
                                static_cast<LPARAM>(marker + 11));
                   UpdateWindow(app.dirWnd);
               },
               [&] { SendMessageA(app.dirWnd, MSG_SELECT_ENTRIES, 0, 1); }), floor);
    SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(map), 0);
    Pump();
}

}  // namespace

int main(int argc, char** argv)
{
    const char* wadPath = BenchWadPath(argc, argv);
    int problems = 0;
    if (!StartBenchProgram(problems))
        return 1;
    ShowWindow(app.frameWnd, SW_MAXIMIZE);
    Pump();

    if (OpenBenchWad(wadPath)) {
        MeasureMap("freedoom2.wad's largest map");
        CloseAllChildren();
    }
    LoadGeneratedMap();
    OpenDocumentWindow("generated.wad");
    Pump();
    MeasureMap("generated map");

    return EndBenchProgram(problems);
}
