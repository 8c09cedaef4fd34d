// The ENDOOM editor and the palette editor under Wine, in the running program on freedoom2.wad,
// their windows shown: each step sent as the window gets it and painted at once (UpdateWindow),
// median of many runs. Each step is set against the floor of what it does: a repaint, which
// blits the screen drawn before, against one blit of a DIB section of the screen's size; a step
// that draws the screen again against the 2,000 cells' pixels written into that DIB section, and
// blitted.
//   endoom_bench [WAD]   (default: the installed freedoom2.wad)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_window.h"
#include "app/open_entry.h"
#include "bench/wine/bench_clock.h"
#include "bench/wine/bench_program.h"
#include "fosker.h"
#include "palette/palette_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"
#include "ui/memory_bitmap.h"

namespace {

constexpr int kRuns = 41;

using ui::Pump;

double Time(const std::function<void()>& step)
{
    const double start = Milliseconds();
    step();
    return Milliseconds() - start;
}

double Report(const char* label, const std::function<void()>& step)
{
    step();  // warm-up
    Pump();
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        times.push_back(Time(step));
        Pump();
    }
    std::printf("%-52s %8.3f ms\n", label, Median(times));
    std::fflush(stdout);
    return Median(times);
}

// A step's median against its floor's, measured in the same run.
void PrintRatio(const char* step, double time, const char* floor, double floorTime)
{
    std::printf("  %s %.3f ms / %s %.3f ms = %.2fx\n", step, time, floor, floorTime,
                time / floorTime);
}

void Repaint(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    SendMessageA(window, message, wParam, lParam);
    UpdateWindow(window);
}

void HoldShift(bool held)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = keys[VK_LSHIFT] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

constexpr int kCellWidth = 8;  // the editor's cells: its own 8x16 glyphs at 1:1
constexpr int kCellHeight = 16;
constexpr SIZE kScreen = {80 * kCellWidth, 25 * kCellHeight};

// The 2,000 cells written into the bitmap as pixels, as the editor writes them: each cell's 8x16
// pixels from a glyph of one byte a scan line, in its own two colours. The floor's glyph is the
// light shade (alternate pixels), the same for every cell; the work does not depend on its bits.
void WriteCells(MemoryBitmap& screen)
{
    static const uint8_t kShade[kCellHeight] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55,
                                                0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    const size_t stride = static_cast<size_t>(screen.size.cx);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const uint32_t fore = 0xFFFF55 ^ static_cast<uint32_t>(column);
            const uint32_t back = 0x0000AA ^ static_cast<uint32_t>(row);
            uint32_t* pixel = screen.bits + static_cast<size_t>(row * kCellHeight) * stride +
                              column * kCellWidth;
            for (int line = 0; line < kCellHeight; ++line, pixel += stride)
                for (int x = 0; x < kCellWidth; ++x)
                    pixel[x] = (kShade[line] & (0x80 >> x)) ? fore : back;
        }
    GdiFlush();
}

// One blit of the screen's bitmap into the window, where the editor puts its screen.
void BlitScreen(HWND window, const MemoryBitmap& screen)
{
    HDC dc = GetDC(window);
    BitBlt(dc, 10, 10, screen.size.cx, screen.size.cy, screen.dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

void MeasureEndoom(HWND editor)
{
    RECT client;
    GetClientRect(editor, &client);
    const SIZE cell = {(client.right - 20) / 80, (client.bottom - 20) / 25};
    std::printf("\nENDOOM editor, %ldx%ld cells of %ldx%ld pixels (median of %d)\n", 80L, 25L,
                cell.cx, cell.cy, kRuns);
    MemoryBitmap screen;
    if (!MakeMemoryBitmap(screen, kScreen.cx, kScreen.cy))
        return;
    const double drawFloor = Report("floor: 2,000 cells written as pixels, blitted", [&] {
        WriteCells(screen);
        BlitScreen(editor, screen);
    });
    const double blitFloor =
        Report("floor: one blit of a screen drawn before", [&] { BlitScreen(editor, screen); });
    ReleaseMemoryBitmap(screen);

    const double repaint = Report("repaint of the whole window", [&] { Repaint(editor); });
    const double blink =
        Report("blink phase: screen drawn again, painted", [&] { Send(editor, WM_TIMER, 1); });
    bool right = true;
    HoldShift(true);
    Report("Shift+Right / Shift+Left: selection grown, painted", [&] {
        Send(editor, WM_KEYDOWN, right ? VK_RIGHT : VK_LEFT);
        right = !right;
    });
    HoldShift(false);
    Report("Select All (Ctrl+A), painted", [&] { Send(editor, WM_COMMAND, IDM_SELECTALL); });
    Report("Blink of all 2,000 cells: written back, painted",
           [&] { Send(editor, WM_COMMAND, IDM_BLINK); });
    // Typed along the top row, which holds blocks: every character changes the screen.
    Send(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    Send(editor, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    const double typed =
        Report("a typed character: written back, painted", [&] { Send(editor, WM_CHAR, 'A'); });
    std::printf("each step against its floor, same run:\n");
    PrintRatio("repaint", repaint, "one blit", blitFloor);
    PrintRatio("blink phase", blink, "cells written and blitted", drawFloor);
    PrintRatio("typed character", typed, "cells written and blitted", drawFloor);
}

void MeasurePalette(HWND editor)
{
    std::printf("\npalette editor (median of %d)\n", kRuns);
    HWND view = GetDlgItem(editor, IDC_SWATCHVIEW);
    RECT client;
    GetClientRect(view, &client);
    Report("repaint of the swatch view", [&] { Repaint(view); });
    int swatch = 0;
    Report("a click on a swatch: chosen, painted", [&] {
        const int k = swatch++ % 256;
        Send(view, WM_LBUTTONDOWN, MK_LBUTTON,
             MAKELPARAM(client.right * (2 * (k % 16) + 1) / 32,
                        client.bottom * (2 * (k / 16) + 1) / 32));
        Send(view, WM_LBUTTONUP, 0);
    });
    Send(editor, WM_COMMAND, IDM_COPY);
    Report("Paste of a palette: written back, painted", [&] { Send(editor, WM_COMMAND, IDM_PASTE); });
}

}  // namespace

int main(int argc, char** argv)
{
    const char* wadPath = BenchWadPath(argc, argv);
    int problems = 0;
    if (!StartBenchProgram(problems))
        return 1;
    if (!OpenBenchWad(wadPath))
        return EndBenchProgram(1);

    const int32_t endoom = PellamGetEntryIndex(app.currentWad, "ENDOOM");
    OpenEntryWindow(endoom);
    Pump();
    const std::vector<HWND> endoomEditors = ui::ChildrenOfClass("MDIEndoomChild");
    if (endoom < 0 || endoomEditors.size() != 1) {
        std::printf("%s: no ENDOOM editor\n", wadPath);
        ++problems;
    } else {
        MeasureEndoom(endoomEditors[0]);
    }

    HWND palette = CreatePaletteWindow();
    Pump();
    if (palette == nullptr)
        ++problems;
    else
        MeasurePalette(palette);

    return EndBenchProgram(problems);
}
