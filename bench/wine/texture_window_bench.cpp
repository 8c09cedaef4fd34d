// The texture window under Wine, in the running program with freedoom2.wad open: opening
// TEXTURE1 (the list filled and the first texture drawn) beside a default MDI child, moving the
// selection through every texture with the Down key (each change drawn at once), and repainting
// TITLEPIC at 4x. Run on a virtual desktop large enough for 1280x800 (scripts/bench-wine).
//   texture_window_bench [WAD]   (default: the installed freedoom2.wad)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/open_entry.h"
#include "app/startup.h"
#include "bench/wine/bench_clock.h"
#include "bench/wine/bench_program.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "texture/texture_window.h"
#include "ui/app_state.h"
#include "ui/mdi_child.h"

namespace {

constexpr int kRuns = 11;
constexpr int kRepaints = 100;

using ui::Pump;

void Close(HWND window)
{
    SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    Pump();
}

// The value below which the given share of the sorted times lie.
double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// Opening an entry by the directory window's double-click path, until it is drawn.
double TimeOpen(int32_t index, HWND* opened)
{
    const double start = Milliseconds();
    OpenEntryWindow(index);
    Pump();
    *opened = reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
    UpdateWindow(*opened);
    return Milliseconds() - start;
}

void MeasureOpening(int32_t texture1)
{
    std::vector<double> opens, floors;
    for (int run = 0; run < kRuns; ++run) {
        HWND window = nullptr;
        opens.push_back(TimeOpen(texture1, &window));
        const int count =
            static_cast<int>(SendMessageA(GetDlgItem(window, IDC_TEXTURELIST), LB_GETCOUNT, 0, 0));
        Close(window);
        const double start = Milliseconds();
        HWND child = ui::CreateDefaultChild("floor");
        UpdateWindow(child);
        floors.push_back(Milliseconds() - start);
        Close(child);
        if (run == 0)
            std::printf("TEXTURE1: %d textures\n", count);
    }
    std::printf("%-46s %8.1f ms\n", "open TEXTURE1, list filled, first drawn", Median(opens));
    std::printf("%-46s %8.1f ms\n", "  a default MDI child, created and drawn", Median(floors));
}

// Down pressed in the list of window until its last item, each change drawn at once.
std::vector<double> TimeDownKeys(HWND window, HWND list)
{
    SetFocus(list);
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    std::vector<double> changes;
    for (int i = 1; i < count; ++i) {
        const double start = Milliseconds();
        ui::PressKey(VK_DOWN);
        UpdateWindow(window);
        changes.push_back(Milliseconds() - start);
    }
    const int reached = static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0)) + 1;
    if (reached != count)
        std::printf("the Down key reached item %d of %d\n", reached, count);
    return changes;
}

void PrintChanges(const char* label, const std::vector<double>& changes)
{
    std::printf("%-46s %8.2f ms (95%%: %.2f, max %.2f)\n", label, Median(changes),
                Percentile(changes, 0.95), Percentile(changes, 1.0));
}

// Against its floor: the same keys in a bare list box of the same style, font and names in a
// default MDI child.
void MeasureSelection(int32_t texture1)
{
    HWND window = nullptr;
    TimeOpen(texture1, &window);
    HWND list = GetDlgItem(window, IDC_TEXTURELIST);
    HWND host = ui::CreateDefaultChild("floor");
    RECT place;
    GetWindowRect(list, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    HWND bare = CreateChildControl(
        host, "listbox", static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE)), IDC_TEXTURELIST,
        place.left, place.top, place.right - place.left, place.bottom - place.top);
    SendMessageA(bare, WM_SETFONT, SendMessageA(list, WM_GETFONT, 0, 0), TRUE);
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char name[16] = "";
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        SendMessageA(bare, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendMessageA(bare, LB_SETSEL, TRUE, 0);
    const std::vector<double> floor = TimeDownKeys(host, bare);
    Close(host);
    ActivateChild(window);
    Pump();
    PrintChanges("selection change with Down, drawn", TimeDownKeys(window, list));
    PrintChanges("  the same in a bare list box", floor);
    // The window's own part: the list's notification handled (the texture drawn from its
    // patches, the line) and the window painted, without the list's key handling and paint.
    std::vector<double> own;
    for (int i = 0; i < count; ++i) {
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        SendMessageA(list, LB_SETSEL, TRUE, i);
        SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(i), FALSE);
        const double start = Milliseconds();
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_TEXTURELIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        UpdateWindow(window);
        own.push_back(Milliseconds() - start);
        Pump();
    }
    PrintChanges("  of which the window's own work", own);
    Close(window);
}

void MeasureRepaint(int32_t titlepic)
{
    HWND window = nullptr;
    TimeOpen(titlepic, &window);
    // Room for 1280x800 in the picture's area, as far as the desktop allows.
    SetWindowPos(app.frameWnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
    RECT client;
    GetClientRect(app.mdiClient, &client);
    MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
    Pump();
    GetClientRect(window, &client);
    std::printf("TITLEPIC at %dx in a %ld x %ld client area\n", ShownZoom(window), client.right,
                client.bottom);
    std::vector<double> repaints, zooms;
    for (int run = 0; run < kRepaints; ++run) {
        double start = Milliseconds();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        repaints.push_back(Milliseconds() - start);
    }
    const int fitted = ShownZoom(window);
    for (int run = 0; run < kRuns; ++run) {
        ui::PressKey(VK_SUBTRACT);
        UpdateWindow(window);
        const double start = Milliseconds();
        ui::PressKey(VK_ADD);
        UpdateWindow(window);
        zooms.push_back(Milliseconds() - start);
    }
    std::printf("%-46s %8.2f ms (max %.2f)\n", "repaint of the whole window", Median(repaints),
                Percentile(repaints, 1.0));
    std::printf("%-46s %8.2f ms (zoom %d)\n", "zoom change back: picture remade and drawn",
                Median(zooms), fitted);
    Close(window);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* wadPath = BenchWadPath(argc, argv);
    int problems = 0;
    if (!StartBenchProgram(problems))
        return 1;
    if (!OpenBenchWad(wadPath))
        return EndBenchProgram(problems + 1);
    const int32_t texture1 = PellamGetEntryIndex(app.currentWad, "TEXTURE1");
    const int32_t titlepic = PellamGetEntryIndex(app.currentWad, "TITLEPIC");
    std::printf("texture window, %s (median of %d; %d repaints)\n", wadPath, kRuns, kRepaints);
    MeasureOpening(texture1);
    MeasureSelection(texture1);
    MeasureRepaint(titlepic);
    std::fflush(stdout);
    return EndBenchProgram(problems);
}
