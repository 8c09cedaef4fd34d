#include "endoom/endoom_window.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "endoom/color_dialog.h"
#include "endoom/endoom_commands.h"
#include "endoom/screen_font.h"
#include "lumps.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/entry_ref.h"
#include "ui/mdi_child.h"
#include "ui/memory_bitmap.h"
#include "ui/message_box.h"
#include "ui/window_record.h"

namespace {

constexpr int kMargin = 10;
constexpr int kCaretHeight = 2;  // the underline cursor of DOS
constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkPhase = 250;  // milliseconds shown, then as long hidden: twice a second
// The smallest the window can be dragged to, in cells; below 80x25 it scrolls.
constexpr int kMinColumns = 20;
constexpr int kMinRows = 5;

// One record per editor window.
struct EndoomEditor {
    EntryRef entry;
    std::string problem;  // why no screen is shown (the entry is gone or not 4,000 bytes)
    LumpsEndoom screen;
    HFONT font;
    SIZE cell;  // pixels of one character cell
    // The whole screen, drawn again after each change and at each blink phase.
    MemoryBitmap drawn;
    bool blinkShown;  // the blink phase: blinking characters visible
    bool blinkTimer;
    EndoomCursor cursor;
    POINT scroll;  // pixels of the screen and its margins scrolled out at the left and top
    POINT minTrackSize;
    bool settingScrollBars;
};

SIZE ContentSize(const EndoomEditor& editor)
{
    return {kColumns * editor.cell.cx + 2 * kMargin, kRows * editor.cell.cy + 2 * kMargin};
}

// The screen's place in the client area, as scrolled.
RECT ScreenRect(const EndoomEditor& editor)
{
    const int left = kMargin - editor.scroll.x;
    const int top = kMargin - editor.scroll.y;
    return {left, top, left + kColumns * editor.cell.cx, top + kRows * editor.cell.cy};
}

// 0x00RRGGBB, as the memory bitmap holds a pixel.
uint32_t BitmapPixel(COLORREF color)
{
    return static_cast<uint32_t>(GetRValue(color)) << 16 | GetGValue(color) << 8 | GetBValue(color);
}

// The screen into its bitmap, pixel by pixel from the screen font: every cell exactly 8x16, no
// smoothing, so block and shade characters meet their neighbours without a seam.
void DrawScreen(EndoomEditor& editor)
{
    const int stride = editor.drawn.size.cx;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const LumpsTextCell& cell = CellAt(editor.screen, column, row);
            const bool hidden = cell.blink && !editor.blinkShown;
            const uint32_t back = BitmapPixel(VgaTextColor(cell.background));
            const uint32_t fore = hidden ? back : BitmapPixel(VgaTextColor(cell.foreground));
            // The blank of byte 0 is the font's own first glyph.
            const uint8_t* glyph = kScreenFont[cell.character];
            uint32_t* pixel = editor.drawn.bits + static_cast<size_t>(row * kGlyphHeight) * stride +
                              column * kGlyphWidth;
            for (int line = 0; line < kGlyphHeight; ++line, pixel += stride)
                for (int x = 0; x < kGlyphWidth; ++x)
                    pixel[x] = (glyph[line] & (0x80 >> x)) ? fore : back;
        }
    GdiFlush();
}

bool AnyBlinking(const EndoomEditor& editor)
{
    return std::any_of(editor.screen.cells.begin(), editor.screen.cells.end(),
                       [](const LumpsTextCell& cell) { return cell.blink; });
}

void InvalidateScreen(HWND window, const EndoomEditor& editor)
{
    const RECT screen = ScreenRect(editor);
    InvalidateRect(window, &screen, FALSE);
}

// The blink timer runs while blinking cells are shown in a visible, not minimised window; when
// it stops, the blinking characters stay visible.
void UpdateBlinkTimer(HWND window, EndoomEditor& editor, bool visible)
{
    const bool wanted = visible && !IsIconic(window) && editor.problem.empty() &&
                        AnyBlinking(editor);
    if (wanted == editor.blinkTimer)
        return;
    editor.blinkTimer = wanted;
    if (wanted) {
        SetTimer(window, kBlinkTimer, kBlinkPhase, nullptr);
    } else {
        KillTimer(window, kBlinkTimer);
        if (!editor.blinkShown) {
            editor.blinkShown = true;
            DrawScreen(editor);
            InvalidateScreen(window, editor);
        }
    }
}

void OnBlinkTimer(HWND window, EndoomEditor& editor)
{
    editor.blinkShown = !editor.blinkShown;
    DrawScreen(editor);
    InvalidateScreen(window, editor);
}

void PlaceCaret(HWND window, const EndoomEditor& editor)
{
    if (GetFocus() != window)
        return;
    const RECT screen = ScreenRect(editor);
    SetCaretPos(screen.left + editor.cursor.caret.column * editor.cell.cx,
                screen.top + (editor.cursor.caret.row + 1) * editor.cell.cy - kCaretHeight);
}

void ShowCellCaret(HWND window, const EndoomEditor& editor)
{
    CreateCaret(window, nullptr, editor.cell.cx, kCaretHeight);
    PlaceCaret(window, editor);
    if (editor.problem.empty())
        ShowCaret(window);
}

// Scroll bars for the part of the screen and its margins that the client area cannot hold;
// none while a warning is shown.
void UpdateScrollBars(HWND window, EndoomEditor& editor)
{
    // The client area without the bars that are shown now; a bar takes its part of it only
    // when the content does not fit, and one bar can make the other needed.
    RECT client;
    GetClientRect(window, &client);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const SIZE bars = {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
    const SIZE whole = {client.right + ((style & WS_VSCROLL) ? bars.cx : 0),
                        client.bottom + ((style & WS_HSCROLL) ? bars.cy : 0)};
    const SIZE content = editor.problem.empty() ? ContentSize(editor) : SIZE{0, 0};
    bool horizontal = false, vertical = false;
    for (int pass = 0; pass < 2; ++pass) {
        horizontal = content.cx > whole.cx - (vertical ? bars.cx : 0);
        vertical = content.cy > whole.cy - (horizontal ? bars.cy : 0);
    }
    const SIZE page = {whole.cx - (vertical ? bars.cx : 0), whole.cy - (horizontal ? bars.cy : 0)};
    editor.scroll.x = std::clamp<LONG>(editor.scroll.x, 0, std::max<LONG>(0, content.cx - page.cx));
    editor.scroll.y = std::clamp<LONG>(editor.scroll.y, 0, std::max<LONG>(0, content.cy - page.cy));

    // A bar whose page holds the whole range is hidden.
    editor.settingScrollBars = true;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = std::max<LONG>(0, content.cx - 1);
    info.nPage = static_cast<UINT>(horizontal ? page.cx : content.cx + 1);
    info.nPos = editor.scroll.x;
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    info.nMax = std::max<LONG>(0, content.cy - 1);
    info.nPage = static_cast<UINT>(vertical ? page.cy : content.cy + 1);
    info.nPos = editor.scroll.y;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    editor.settingScrollBars = false;
    PlaceCaret(window, editor);
}

void ScrollTo(HWND window, EndoomEditor& editor, LONG x, LONG y)
{
    if (x == editor.scroll.x && y == editor.scroll.y)
        return;
    editor.scroll = {x, y};
    UpdateScrollBars(window, editor);
    InvalidateRect(window, nullptr, FALSE);
}

// A scroll bar's new position for a WM_HSCROLL or WM_VSCROLL request; line is one cell.
LONG ScrollRequest(HWND window, int bar, WORD request, int line)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    switch (request) {
    case SB_LINEUP:
        return info.nPos - line;
    case SB_LINEDOWN:
        return info.nPos + line;
    case SB_PAGEUP:
        return info.nPos - static_cast<int>(info.nPage);
    case SB_PAGEDOWN:
        return info.nPos + static_cast<int>(info.nPage);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return info.nTrackPos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return info.nMax;
    }
    return info.nPos;
}

void OnScroll(HWND window, EndoomEditor& editor, int bar, WORD request)
{
    if (bar == SB_HORZ)
        ScrollTo(window, editor, ScrollRequest(window, bar, request, editor.cell.cx),
                 editor.scroll.y);
    else
        ScrollTo(window, editor, editor.scroll.x,
                 ScrollRequest(window, bar, request, editor.cell.cy));
}

// Scrolls the caret's cell into view.
void ScrollToCaret(HWND window, EndoomEditor& editor)
{
    RECT client;
    GetClientRect(window, &client);
    const auto into = [](LONG scroll, int first, int last, LONG page) {
        if (first < scroll)
            return static_cast<LONG>(first);
        if (last > scroll + page)
            return std::min<LONG>(first, last - page);
        return scroll;
    };
    const int left = kMargin + editor.cursor.caret.column * editor.cell.cx;
    const int top = kMargin + editor.cursor.caret.row * editor.cell.cy;
    ScrollTo(window, editor, into(editor.scroll.x, left, left + editor.cell.cx, client.right),
             into(editor.scroll.y, top, top + editor.cell.cy, client.bottom));
}

// The caret where the cursor has it now: in view, placed, and the selection painted.
void ShowCaretMoved(HWND window, EndoomEditor& editor)
{
    ScrollToCaret(window, editor);
    PlaceCaret(window, editor);
    InvalidateScreen(window, editor);
}

void MoveCaret(HWND window, EndoomEditor& editor, CellPos to, bool extend)
{
    EndMergingSteps();
    MoveCursor(editor.cursor, to, extend);
    ShowCaretMoved(window, editor);
}

// The cell under a point of the client area, the nearest one when the point is outside.
CellPos CellUnder(const EndoomEditor& editor, POINT point)
{
    const RECT screen = ScreenRect(editor);
    const auto cellOf = [](LONG offset, LONG size) {
        return offset < 0 ? -1 : static_cast<int>(offset / size);
    };
    return {cellOf(point.x - screen.left, editor.cell.cx),
            cellOf(point.y - screen.top, editor.cell.cy)};
}

// Reads the entry again: its cells, or the reason why there are none to show.
void ReadEntryAgain(HWND window, EndoomEditor& editor)
{
    const int32_t index = ResolveEntry(*app.currentWad, editor.entry);
    CaptionWithEntryName(window, editor.entry);
    if (index < 0) {
        editor.problem = EntryGoneMessage(editor.entry);
    } else {
        const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, index);
        LumpsEndoom screen;
        const LumpsResult read = LumpsReadEndoom(bytes.data, bytes.size, &screen);
        editor.problem = read.status == LumpsStatus::ok
                             ? std::string()
                             : EntryName(editor.entry) + " cannot be shown. " + read.reason;
        if (editor.problem.empty())
            editor.screen = screen;
    }
    // The caret anew, shown only with the screen.
    if (GetFocus() == window) {
        DestroyCaret();
        ShowCellCaret(window, editor);
    }
    DrawScreen(editor);
    UpdateScrollBars(window, editor);
    UpdateBlinkTimer(window, editor, IsWindowVisible(window) != FALSE);
    InvalidateRect(window, nullptr, FALSE);
}

// What a command did, shown: changed cells go back into the entry (or, when it is no longer
// there as a screen, the window says why) and are drawn again; a moved caret is shown.
void ShowEdit(HWND window, EndoomEditor& editor, const EndoomEdit& edit)
{
    if (edit.cellsChanged) {
        if (!WriteScreenBack(window, editor.entry, editor.screen, edit)) {
            ReadEntryAgain(window, editor);
        } else {
            DrawScreen(editor);
            UpdateBlinkTimer(window, editor, IsWindowVisible(window) != FALSE);
            InvalidateScreen(window, editor);
        }
    }
    if (edit.caretMoved)
        ShowCaretMoved(window, editor);
    if (edit.caretMoved && !edit.typed)
        EndMergingSteps();  // Enter or Ctrl+A: the typing after it is a step of its own
}

void OnCharacter(HWND window, EndoomEditor& editor, wchar_t typed)
{
    if (editor.problem.empty())
        ShowEdit(window, editor, TypeIntoScreen(typed, editor.screen, editor.cursor));
}

void OnKeyDown(HWND window, EndoomEditor& editor, WPARAM key)
{
    if (!editor.problem.empty())
        return;
    const bool extend = GetKeyState(VK_SHIFT) < 0;
    CellPos to = editor.cursor.caret;
    switch (key) {
    case VK_LEFT:
        --to.column;
        break;
    case VK_RIGHT:
        ++to.column;
        break;
    case VK_UP:
        --to.row;
        break;
    case VK_DOWN:
        ++to.row;
        break;
    case VK_HOME:
        to.column = 0;
        break;
    case VK_END:
        to.column = kColumns - 1;
        break;
    default:
        return;
    }
    MoveCaret(window, editor, to, extend);
}

void OnButtonDown(HWND window, EndoomEditor& editor, WPARAM keys, LPARAM point)
{
    SetFocus(window);
    if (!editor.problem.empty())
        return;
    SetCapture(window);
    MoveCaret(window, editor, CellUnder(editor, {GET_X_LPARAM(point), GET_Y_LPARAM(point)}),
              (keys & MK_SHIFT) != 0);
}

void OnMouseMove(HWND window, EndoomEditor& editor, WPARAM keys, LPARAM point)
{
    if (GetCapture() == window && (keys & MK_LBUTTON) && editor.problem.empty())
        MoveCaret(window, editor, CellUnder(editor, {GET_X_LPARAM(point), GET_Y_LPARAM(point)}),
                  true);
}

void OnCommand(HWND window, EndoomEditor& editor, int command)
{
    if (command == IDM_CLOSEWINDOW)
        SendMessageA(window, WM_CLOSE, 0, 0);
    else if (editor.problem.empty()) {
        const EndoomEdit edit = RunEndoomCommand(window, command, editor.screen, editor.cursor);
        // A dialog's command: the editor is gone when its window closed under the dialog.
        if (IsWindow(window))
            ShowEdit(window, editor, edit);
    }
}

void OnPaint(HWND window, const EndoomEditor& editor)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (!editor.problem.empty()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        RECT text = {kMargin, kMargin, std::max<LONG>(kMargin, client.right - kMargin),
                     client.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        HGDIOBJ before = SelectObject(dc, editor.font);
        DrawTextA(dc, editor.problem.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, before);
    } else {
        // The margins, then the screen over them: each pixel is painted once, so nothing
        // flickers.
        // The margins in the colour of the MDI client's workspace, so that the screen's edge
        // shows against white rows and black rows alike.
        const RECT screen = ScreenRect(editor);
        SaveDC(dc);
        ExcludeClipRect(dc, screen.left, screen.top, screen.right, screen.bottom);
        FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
        RestoreDC(dc, -1);
        BitBlt(dc, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
               editor.drawn.dc, 0, 0, SRCCOPY);
        const RECT cells = SelectedCells(editor.cursor);
        if (cells.right - cells.left > 1 || cells.bottom - cells.top > 1) {
            const RECT selected = {screen.left + cells.left * editor.cell.cx,
                                   screen.top + cells.top * editor.cell.cy,
                                   screen.left + cells.right * editor.cell.cx,
                                   screen.top + cells.bottom * editor.cell.cy};
            InvertRect(dc, &selected);
        }
    }
    EndPaint(window, &paint);
}

// The cell size is the screen font's, and the bitmap holds the whole drawn screen.
bool CreateScreenBitmap(EndoomEditor& editor)
{
    editor.cell = {kGlyphWidth, kGlyphHeight};
    return MakeMemoryBitmap(editor.drawn, kColumns * editor.cell.cx, kRows * editor.cell.cy);
}

// EndoomWindowProc as the window calls it once it is Unicode: a procedure that CallWindowProcW
// converts the messages back for.
WNDPROC endoomAnsiProc;

// Typed characters in UTF-16, whatever the code page of the "A" calls. Under the manifest's UTF-8
// an ANSI window cannot be given é as one WM_CHAR of its code page (Wine even maps it through code
// page 1252), so the editor's window is made Unicode: this procedure takes WM_CHAR, and hands
// every other message on to EndoomWindowProc as it was.
LRESULT CALLBACK EndoomTypingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (EndoomEditor* editor = RecordOf<EndoomEditor>(window);
        message == WM_CHAR && editor != nullptr) {
        OnCharacter(window, *editor, static_cast<wchar_t>(wParam));
        return 0;
    }
    return CallWindowProcW(endoomAnsiProc, window, message, wParam, lParam);
}

bool OnCreate(HWND window, LPARAM createParam)
{
    EndoomEditor* editor = AttachEntryRecord<EndoomEditor>(window, createParam);
    if (editor == nullptr)
        return false;
    editor->blinkShown = true;
    editor->font = CreateChildListFont();  // for the reason shown instead of a screen
    if (!CreateScreenBitmap(*editor))
        FatalError("Memory allocation failed", MB_ICONINFORMATION);

    // Outer size: the client area that holds the screen and its margins at 1:1. The frame is
    // measured before the scroll bars can take a part of the client area.
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const SIZE frame = {(outer.right - outer.left) - client.right,
                        (outer.bottom - outer.top) - client.bottom};
    ReadEntryAgain(window, *editor);
    const SIZE content = ContentSize(*editor);
    editor->minTrackSize = {
        frame.cx + kMinColumns * editor->cell.cx + 2 * kMargin + GetSystemMetrics(SM_CXVSCROLL),
        frame.cy + kMinRows * editor->cell.cy + 2 * kMargin + GetSystemMetrics(SM_CYHSCROLL)};
    OpenAtSize(window, {frame.cx + content.cx, frame.cy + content.cy});
    endoomAnsiProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EndoomTypingProc)));
    return true;
}

void OnDestroy(HWND window, EndoomEditor& editor)
{
    KillTimer(window, kBlinkTimer);
    ReleaseMemoryBitmap(editor.drawn);
    DeleteObject(editor.font);
}

}  // namespace

LRESULT CALLBACK EndoomWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EndoomEditor* editor = RecordOf<EndoomEditor>(window);
    // The window takes the keyboard itself: it has no control to pass it to.
    PassFocusToControl(window, message, lParam, window);
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, lParam) ? 0 : -1;
    case WM_SIZE:
        SwitchMenuOnSize(window, wParam, app.endoomMenu);
        if (editor != nullptr && !editor->settingScrollBars) {
            if (wParam != SIZE_MINIMIZED)
                UpdateScrollBars(window, *editor);
            UpdateBlinkTimer(window, *editor, IsWindowVisible(window) != FALSE);
        }
        break;
    case WM_SHOWWINDOW:
        if (editor != nullptr)
            UpdateBlinkTimer(window, *editor, wParam != FALSE);
        break;
    case WM_GETMINMAXINFO:
        if (editor != nullptr)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = editor->minTrackSize;
        break;
    case WM_MDIACTIVATE:
        SwitchMenuOnActivate(window, lParam, app.endoomMenu);
        return 0;
    case WM_SETFOCUS:
        if (editor != nullptr)
            ShowCellCaret(window, *editor);
        break;
    case WM_KILLFOCUS:
        DestroyCaret();
        break;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT paints every pixel
    case WM_PAINT:
        if (editor != nullptr) {
            OnPaint(window, *editor);
            return 0;
        }
        break;
    case WM_TIMER:
        if (editor != nullptr && wParam == kBlinkTimer) {
            OnBlinkTimer(window, *editor);
            return 0;
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (editor != nullptr) {
            OnScroll(window, *editor, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (editor != nullptr)
            OnKeyDown(window, *editor, wParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (editor != nullptr)
            OnButtonDown(window, *editor, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (editor != nullptr)
            OnMouseMove(window, *editor, wParam, lParam);
        break;
    case WM_LBUTTONUP:
        if (GetCapture() == window)
            ReleaseCapture();
        break;
    case WM_COMMAND:
        if (editor != nullptr)
            OnCommand(window, *editor, LOWORD(wParam));
        break;
    case MSG_SHOWS_ENTRY:
        return editor != nullptr &&
               ResolveEntry(*app.currentWad, editor->entry) == static_cast<int32_t>(wParam);
    case MSG_DOCUMENT_CHANGED:
        if (editor != nullptr)
            ReadEntryAgain(window, *editor);
        return 0;
    case WM_DESTROY:
        if (editor != nullptr)
            OnDestroy(window, *editor);
        break;
    case WM_NCDESTROY:
        FreeRecord<EndoomEditor>(window);
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}
