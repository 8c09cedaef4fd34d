// The ENDOOM editor and the palette editor under Wine, in the running program on freedoom2.wad,
// their windows shown: each step sent as the window gets it and painted at once (UpdateWindow),
// median of many runs. Each step is set against the floor of what it does: a repaint, which
// blits the screen drawn before, against one blit of a bitmap of the same size; a step that
// draws the screen again against the screen's 25 rows drawn in one colour each into a bitmap of
// that size, and blitted.
//   endoom_bench [WAD]   (default: the installed freedoom2.wad)
#include <windows.h>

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

namespace {

// Measures how long two editor windows take to handle a message and paint the result. Once the
// program is up and the WAD loaded, main opens each editor and passes it to its measuring
// function, which hands steps to Report for timing and printing. Steps on the editors go through
// Send or Repaint, so painting falls inside the measured time. Order matters, because a step can
// use the selection or clipboard that an earlier one left.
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
    // UpdateWindow paints nothing unless some part of the window is invalid, so the whole client
    // area is marked first.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    SendMessageA(window, message, wParam, lParam);
    UpdateWindow(window);
}

// A sent WM_KEYDOWN leaves the thread's key state alone, so Shift is set in the table that
// GetKeyState reads, where 0x80 means held down. Each call with true needs one with false, or
// later steps would run with Shift down.
void HoldShift(bool held)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = keys[VK_LSHIFT] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

// A bitmap the size of the screen in a memory DC compatible with the window's.
struct ScreenBitmap {
    HDC memory;
    HBITMAP bitmap;
    HGDIOBJ before;
    ScreenBitmap(HDC dc, SIZE cell)
        : memory(CreateCompatibleDC(dc)),
          bitmap(CreateCompatibleBitmap(dc, 80 * cell.cx, 25 * cell.cy)),
          before(SelectObject(memory, bitmap))
    {
    }
    ~ScreenBitmap()
    {
        SelectObject(memory, before);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
};

// 25 rows of 80 characters, each row one ExtTextOut in one colour.
void DrawRows(HDC memory, SIZE cell, HFONT font)
{
    HGDIOBJ fontBefore = SelectObject(memory, font);
    std::vector<wchar_t> row(80, 0x2591);
    std::vector<INT> advances(80, cell.cx);
    for (int y = 0; y < 25; ++y) {
        SetTextColor(memory, RGB(255, 255, 85));
        SetBkColor(memory, RGB(0, 0, 170));
        const RECT line = {0, y * cell.cy, 80 * cell.cx, (y + 1) * cell.cy};
        ExtTextOutW(memory, 0, line.top, ETO_OPAQUE | ETO_CLIPPED, &line, row.data(), 80,
                    advances.data());
    }
    SelectObject(memory, fontBefore);
}

// The screen drawn into a new bitmap and blitted into the window: the floor of a drawing step.
void DrawFloor(HWND window, SIZE cell, HFONT font)
{
    HDC dc = GetDC(window);
    {
        ScreenBitmap screen(dc, cell);
        DrawRows(screen.memory, cell, font);
        BitBlt(dc, 10, 10, 80 * cell.cx, 25 * cell.cy, screen.memory, 0, 0, SRCCOPY);
    }
    ReleaseDC(window, dc);
}

// One blit of a screen drawn before: the floor of a repaint.
void BlitFloor(HWND window, SIZE cell, const ScreenBitmap& screen)
{
    HDC dc = GetDC(window);
    BitBlt(dc, 10, 10, 80 * cell.cx, 25 * cell.cy, screen.memory, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

void MeasureEndoom(HWND editor)
{
    RECT client;
    GetClientRect(editor, &client);
    const SIZE cell = {(client.right - 20) / 80, (client.bottom - 20) / 25};
    std::printf("\nENDOOM editor, %ldx%ld cells of %ldx%ld pixels (median of %d)\n", 80L, 25L,
                cell.cx, cell.cy, kRuns);
    LOGFONTA font = {};
    font.lfHeight = cell.cy;
    font.lfQuality = NONANTIALIASED_QUALITY;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpyA(font.lfFaceName, "Courier New");
    HFONT floorFont = CreateFontIndirectA(&font);
    const double drawFloor = Report("floor: 25 rows drawn into a bitmap and blitted",
                                    [&] { DrawFloor(editor, cell, floorFont); });
    double blitFloor = 0;
    {
        HDC dc = GetDC(editor);
        ScreenBitmap drawn(dc, cell);
        DrawRows(drawn.memory, cell, floorFont);
        ReleaseDC(editor, dc);
        blitFloor = Report("floor: one blit of a screen drawn before",
                           [&] { BlitFloor(editor, cell, drawn); });
    }
    DeleteObject(floorFont);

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
    PrintRatio("blink phase", blink, "rows drawn and blitted", drawFloor);
    PrintRatio("typed character", typed, "rows drawn and blitted", drawFloor);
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
        // Aims at the middle of square k in a 16 by 16 grid: k = 17 is column 1, row 1, so the
        // click lands at 3/32 of the width and height.
        Send(view, WM_LBUTTONDOWN, MK_LBUTTON,
             MAKELPARAM(client.right * (2 * (k % 16) + 1) / 32,
                        client.bottom * (2 * (k / 16) + 1) / 32));
        Send(view, WM_LBUTTONUP, 0);
    });
    // Fills the clipboard once, untimed, for the Paste runs that follow.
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
    // The session still has to be ended here; passing 1 makes the exit code a failure even if the
    // driver reported no problem.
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
