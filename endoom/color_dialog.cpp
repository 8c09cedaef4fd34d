/*
 * Lets the user pick a text and a background colour by clicking owner-drawn swatches.
 * ChooseCellColors runs the modal dialog on a masked copy of the caller's colours; the dialog
 * keeps a pointer to that copy, clicks write into it, and the caller's colours change only after
 * OK. Each click also invalidates the swatches and the sample, and the WM_DRAWITEM messages that
 * follow paint them from the copy.
 */
#include "endoom/color_dialog.h"

#include <string>

#include "lumps.h"
#include "resource.h"
#include "ui/app_state.h"

namespace {

constexpr int kTextColors = 16;
constexpr int kBackColors = 8;

const char* const kColorNames[kTextColors] = {
    "Black",     "Blue",       "Green",       "Cyan",      "Red",        "Magenta",
    "Brown",     "Light Gray", "Dark Gray",   "Light Blue", "Light Green", "Light Cyan",
    "Light Red", "Light Magenta", "Yellow",   "White"};

// Valid only once WM_INITDIALOG has stored the pointer. It points at a local of ChooseCellColors,
// which outlives the dialog because the dialog is modal.
CellColors* ColorsOf(HWND dialog)
{
    return reinterpret_cast<CellColors*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The sample's text, which it draws in the colours it names.
void ShowChoice(HWND dialog, const CellColors& colors)
{
    // Foreground 14 on background 1 gives "Yellow on Blue".
    const std::string text = std::string(kColorNames[colors.foreground]) + " on " +
                             kColorNames[colors.background];
    HWND sample = GetDlgItem(dialog, IDC_COLORSAMPLE);
    SetWindowTextA(sample, text.c_str());
    InvalidateRect(sample, nullptr, FALSE);
    // All swatches are redrawn, as the one chosen before has to lose its frame.
    for (int i = 0; i < kTextColors; ++i)
        InvalidateRect(GetDlgItem(dialog, IDC_TEXTCOLOR0 + i), nullptr, FALSE);
    for (int i = 0; i < kBackColors; ++i)
        InvalidateRect(GetDlgItem(dialog, IDC_BACKCOLOR0 + i), nullptr, FALSE);
}

void FillWith(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A swatch in its colour inside a thin frame (white and light grey have an edge too); the chosen
// one framed in black and white, the focused one with a focus rectangle inside.
void DrawSwatch(const DRAWITEMSTRUCT& item, int color, bool chosen)
{
    RECT rect = item.rcItem;
    FillWith(item.hDC, rect, VgaTextColor(color));
    FrameRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
    // Three nested one-pixel frames, so that the mark stands out on black and white swatches
    // alike.
    if (chosen) {
        FrameRect(item.hDC, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&rect, -1, -1);
        FrameRect(item.hDC, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        InflateRect(&rect, -1, -1);
        FrameRect(item.hDC, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    if (item.itemState & ODS_FOCUS) {
        // Starts again from the full rectangle, which the chosen frame may have shrunk; an inset
        // of 4 clears its three pixels.
        rect = item.rcItem;
        InflateRect(&rect, -4, -4);
        DrawFocusRect(item.hDC, &rect);
    }
}

// Draws the text that ShowChoice gave the control, so the two stay in step.
void DrawSample(const DRAWITEMSTRUCT& item, const CellColors& colors)
{
    FillWith(item.hDC, item.rcItem, VgaTextColor(colors.background));
    char text[64] = "";
    GetWindowTextA(item.hwndItem, text, sizeof text);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, VgaTextColor(colors.foreground));
    RECT rect = item.rcItem;
    DrawTextA(item.hDC, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void OnDrawItem(HWND dialog, const DRAWITEMSTRUCT& item)
{
    const CellColors& colors = *ColorsOf(dialog);
    const int id = static_cast<int>(item.CtlID);
    // A swatch's colour is its distance from the first control id of its group, so the ids of a
    // group must be consecutive.
    if (id >= IDC_TEXTCOLOR0 && id < IDC_TEXTCOLOR0 + kTextColors)
        DrawSwatch(item, id - IDC_TEXTCOLOR0, id - IDC_TEXTCOLOR0 == colors.foreground);
    else if (id >= IDC_BACKCOLOR0 && id < IDC_BACKCOLOR0 + kBackColors)
        DrawSwatch(item, id - IDC_BACKCOLOR0, id - IDC_BACKCOLOR0 == colors.background);
    else if (id == IDC_COLORSAMPLE)
        DrawSample(item, colors);
}

// A click on a swatch chooses its colour; OK keeps the choice.
void OnCommand(HWND dialog, int id)
{
    CellColors& colors = *ColorsOf(dialog);
    if (id >= IDC_TEXTCOLOR0 && id < IDC_TEXTCOLOR0 + kTextColors) {
        colors.foreground = static_cast<uint8_t>(id - IDC_TEXTCOLOR0);
        ShowChoice(dialog, colors);
    } else if (id >= IDC_BACKCOLOR0 && id < IDC_BACKCOLOR0 + kBackColors) {
        colors.background = static_cast<uint8_t>(id - IDC_BACKCOLOR0);
        ShowChoice(dialog, colors);
    } else if (id == IDOK || id == IDCANCEL) {
        // The id becomes the result of DialogBoxParamA; on Cancel the clicked choice is simply
        // dropped with the copy.
        EndDialog(dialog, id);
    }
}

INT_PTR CALLBACK CellColorsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Must come before ShowChoice, whose argument is read through this pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        ShowChoice(dialog, *ColorsOf(dialog));
        return TRUE;
    case WM_DRAWITEM:
        OnDrawItem(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        // Enter and Esc arrive here too, as IDOK and IDCANCEL with a zero high word, which equals
        // BN_CLICKED.
        if (HIWORD(wParam) == BN_CLICKED) {
            OnCommand(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

COLORREF VgaTextColor(int index)
{
    const LumpsRgb rgb = LumpsTextColor(index);
    return RGB(rgb.r, rgb.g, rgb.b);
}

bool ChooseCellColors(HWND owner, CellColors* colors)
{
    // The masks keep both values inside kColorNames and the swatch groups: a background of 9
    // becomes 1.
    CellColors choice = {static_cast<uint8_t>(colors->foreground & 15),
                         static_cast<uint8_t>(colors->background & 7)};
    // A dialog that could not be created returns 0 or -1, which counts as a cancel.
    if (DialogBoxParamA(app.appInstance, "CELLCOLORS", owner, CellColorsProc,
                        reinterpret_cast<LPARAM>(&choice)) != IDOK)
        return false;
    *colors = choice;
    return true;
}
