// Entry list fill under Wine: FillEntryList beside the floor, a bare loop of LB_ADDSTRING calls
// (redraw off) into the same kind of list box, in the same run. Median of several runs each,
// interleaved so that both see the same machine.
//   list_fill_bench [WAD]   (default: the installed freedoom2.wad)
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/wine/bench_clock.h"
#include "dirwin/entry_list.h"
#include "fosker.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"
#include "ui/mdi_child.h"

namespace {

// Compares FillEntryList with the cheapest way of putting the same names into a list box. main
// sets up a document record and one host window, then calls Measure for the WAD file, if it loads,
// and for a generated directory of 65,536 entries. Measure takes its names from app.currentWad, so
// the document must be in place before the call. It times both ways on the same list box and
// prints the ratio of their medians.
constexpr int kRuns = 15;
// Without LBS_SORT, LB_ADDSTRING appends instead of searching for a sorted position, which keeps
// the floor low and the entries in directory order.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                             LBS_EXTENDEDSEL | LBS_DISABLENOSCROLL;

using ui::Pump;

// A shown window holding the list box as IDC_ENTRYLIST, as the directory window does.
HWND CreateHost()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ListFillBenchHost";
    RegisterClassA(&windowClass);
    HWND host = CreateWindowExA(0, "ListFillBenchHost", "list fill", WS_OVERLAPPEDWINDOW, 0, 0,
                                300, 600, nullptr, nullptr, windowClass.hInstance, nullptr);
    // For a child window the menu argument is its control ID, by which Measure finds the list
    // again with GetDlgItem.
    HWND list = CreateWindowExA(0, "listbox", nullptr, kListStyle, 10, 10, 200, 500, host,
                                reinterpret_cast<HMENU>(IDC_ENTRYLIST), windowClass.hInstance,
                                nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(CreateChildListFont()), TRUE);
    ShowWindow(host, SW_SHOWNORMAL);
    UpdateWindow(host);
    Pump();
    return host;
}

void Empty(HWND list)
{
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    Pump();
}

double TimeFloor(HWND list, const std::vector<std::array<char, 9>>& names)
{
    // Emptying comes before the clock starts, so removing the previous run's items is not counted.
    Empty(list);
    double start = Milliseconds();
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (const auto& name : names)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.data()));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    // Read before Pump, so paint messages still waiting are left out, as they are in TimeFill.
    double elapsed = Milliseconds() - start;
    Pump();
    return elapsed;
}

double TimeFill(HWND host, HWND list)
{
    Empty(list);
    double start = Milliseconds();
    FillEntryList(host);
    double elapsed = Milliseconds() - start;
    Pump();
    return elapsed;
}

// Fills and floors over the names of currentWad; false when the list did not take them all.
bool Measure(const char* label, HWND host)
{
    HWND list = GetDlgItem(host, IDC_ENTRYLIST);
    // The strings are built before any timing, so the floor pays only for the list box calls. A
    // name that uses all 8 bytes, such as L0000012, has no terminator of its own, hence the ninth.
    std::vector<std::array<char, 9>> names(static_cast<size_t>(app.currentWad->numEntries));
    for (size_t i = 0; i < names.size(); ++i) {
        std::memcpy(names[i].data(), app.currentWad->entries[i].name, 8);
        names[i][8] = '\0';
    }
    TimeFloor(list, names);  // warm-up
    TimeFill(host, list);
    std::vector<double> floors, fills;
    for (int run = 0; run < kRuns; ++run) {
        floors.push_back(TimeFloor(list, names));
        fills.push_back(TimeFill(host, list));
    }
    // The last run was a fill, so this count checks the work of FillEntryList and not of the
    // floor.
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) != app.currentWad->numEntries) {
        std::printf("%s: the list holds %ld items, not %d\n", label,
                    static_cast<long>(SendMessageA(list, LB_GETCOUNT, 0, 0)),
                    app.currentWad->numEntries);
        return false;
    }
    double floor = Median(floors), fill = Median(fills);
    std::printf("%-22s %8d %16.1f %16.1f %7.2fx\n", label, app.currentWad->numEntries, floor,
                fill, fill / floor);
    return true;
}

// Replaces the document with count entries of distinct names: i = 42 gives L0000042, exactly 8
// characters. Each entry is inserted at index i, the end of those added so far.
void SyntheticWad(int count)
{
    PellamDeallocWad(app.currentWad);
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%07d", i);
        PellamInsertEntry(app.currentWad, i, name);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* wadPath = argc > 1 ? argv[1] : "Z:\\usr\\share\\games\\doom\\freedoom2.wad";
    // The application itself is not started here, so main creates the record and deletes it at the
    // end.
    app.currentWad = new WadRecord{};
    PellamDeallocWad(app.currentWad);
    HWND host = CreateHost();
    std::printf("%-22s %8s %16s %16s %8s\n", "directory", "entries", "LB_ADDSTRING ms",
                "FillEntryList ms", "ratio");
    bool ok = true;
    // A WAD that does not load is only skipped; the exit code stays 0 if the synthetic run passes.
    if (FoskerLoadWadFile(wadPath, app.currentWad))
        ok = Measure("freedoom2.wad", host) && ok;
    else
        std::printf("%s: could not load it, skipped\n", wadPath);
    SyntheticWad(65536);
    // Measure stands left of &&, so it runs even when the first directory failed, and that failure
    // is kept.
    ok = Measure("synthetic", host) && ok;
    DestroyWindow(host);
    PellamDeallocWad(app.currentWad);
    delete app.currentWad;
    return ok ? 0 : 1;
}
