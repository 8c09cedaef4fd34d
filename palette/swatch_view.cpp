#include "palette/swatch_view.h"

#include <windowsx.h>

#include "pellam.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/message_box.h"
#include "ui/window_record.h"

namespace {

struct SwatchView {
    int palette;
    int selected;  // -1 for none
};

// Swatch k sits in row k / 16, column k % 16; the edges split the client area evenly, so the
// swatches cover it all and differ in size by at most one pixel.
RECT SwatchRect(const RECT& client, int k)
{
    const int row = k / 16;
    const int column = k % 16;
    return {client.right * column / 16, client.bottom * row / 16,
            client.right * (column + 1) / 16, client.bottom * (row + 1) / 16};
}

// The swatch under a point of the client area; -1 outside them.
int SwatchAt(const RECT& client, LPARAM point)
{
    const POINT p = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    for (int k = 0; k < 256; k += 16) {
        const RECT row = SwatchRect(client, k);
        if (p.y < row.top || p.y >= row.bottom)
            continue;
        for (int column = 0; column < 16; ++column) {
            const RECT swatch = SwatchRect(client, k + column);
            if (PtInRect(&swatch, p))
                return k + column;
        }
    }
    return -1;
}

// The chosen swatch's focus rectangle: dotted, over a white frame, so that it shows on every
// colour.
void MarkSwatch(HDC dc, const RECT& client, int swatch)
{
    if (swatch < 0)
        return;
    const RECT rect = SwatchRect(client, swatch);
    FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawFocusRect(dc, &rect);
}

// Paints every swatch: the colours of the palette whose three bytes the entry holds, black for the
// rest. A palette choice repaints without erasing, so nothing may be left as the last paint had it.
void PaintSwatches(HDC dc, const RECT& client, const uint8_t* data, int32_t size, int palette)
{
    const int32_t start = palette * kPaletteBytes;
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int k = 0; k < 256; ++k) {
        const int32_t offset = start + 3 * k;
        const bool held = data != nullptr && offset + 3 <= size;
        HBRUSH brush =
            held ? CreateSolidBrush(RGB(data[offset], data[offset + 1], data[offset + 2])) : black;
        const RECT swatch = SwatchRect(client, k);
        FillRect(dc, &swatch, brush);
        if (held)
            DeleteObject(brush);
    }
}

LRESULT OnPaint(HWND window, const SwatchView& view, WPARAM wParam, LPARAM lParam)
{
    const int32_t index = PellamGetEntryIndex(app.currentWad, "PLAYPAL");
    RECT client;
    GetClientRect(window, &client);
    if (index < 0) {
        // Painted black and validated before the box: its own message loop must not be handed
        // this paint request again.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        PaintSwatches(dc, client, nullptr, 0, 0);
        EndPaint(window, &paint);
        Tell(app.frameWnd, "Cannot find PLAYPAL in wad", MB_ICONWARNING);
        return DefWindowProcA(window, WM_PAINT, wParam, lParam);
    }
    const uint8_t* data = app.currentWad->lumpData[index];
    const int32_t size = app.currentWad->entries[index].size;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    PaintSwatches(dc, client, data, size, view.palette);
    MarkSwatch(dc, client, view.selected);
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

void SetSwatchViewPalette(HWND view, int palette)
{
    if (SwatchView* state = RecordOf<SwatchView>(view, kSwatchViewClass)) {
        state->palette = palette >= 0 && palette < kPaletteCount ? palette : 0;
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE);
    }
}

int SwatchViewPalette(HWND view)
{
    const SwatchView* state = RecordOf<SwatchView>(view, kSwatchViewClass);
    return state != nullptr ? state->palette : 0;
}

void SetSwatchViewSelection(HWND view, int swatch)
{
    if (SwatchView* state = RecordOf<SwatchView>(view, kSwatchViewClass)) {
        state->selected = swatch >= 0 && swatch < 256 ? swatch : -1;
        InvalidateRect(view, nullptr, FALSE);
    }
}

int SwatchViewSelection(HWND view)
{
    const SwatchView* state = RecordOf<SwatchView>(view, kSwatchViewClass);
    return state != nullptr ? state->selected : -1;
}

LRESULT CALLBACK SwatchViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const SwatchView* view = RecordOf<SwatchView>(window);
    switch (message) {
    case WM_CREATE:
        AttachRecord<SwatchView>(window).selected = -1;
        return 0;
    case WM_PAINT:
        if (view == nullptr)
            break;
        return OnPaint(window, *view, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RECT client;
        GetClientRect(window, &client);
        const int swatch = SwatchAt(client, lParam);
        SetSwatchViewSelection(window, swatch);
        if (message == WM_LBUTTONDBLCLK && swatch >= 0)
            SendMessageA(GetParent(window), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(window), kSwatchDoubleClicked),
                         reinterpret_cast<LPARAM>(window));
        return 0;
    }
    case WM_NCDESTROY:
        FreeRecord<SwatchView>(window);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
