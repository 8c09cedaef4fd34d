#include "dirwin/dir_window.h"

#include <shellapi.h>

#include <algorithm>

#include "dirwin/edit_commands.h"
#include "dirwin/entry_info.h"
#include "dirwin/entry_list.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/dropped_files.h"
#include "ui/mdi_child.h"
#include "ui/menus.h"
#include "ui/message_box.h"

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                             LBS_EXTENDEDSEL | LBS_DISABLENOSCROLL;
constexpr DWORD kTextStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | SS_SUNKEN | SS_LEFT;
constexpr int kMargin = 10;

// There is only one directory window, so its layout and resources live here.
struct DirLayout {
    HFONT font;
    HBRUSH staticBrush;
    int lineHeight;
    int charWidth;
    int infoHeight;
    int listWidth;
    int listHeight;
    int dumpX;
    int dumpWidth;
    int dumpHeight;
    int infoWidth;
    int minWidth;
    int minHeight;
    HWND entryList;
    HWND dumpArea;
    HWND infoLine;
};

DirLayout layout;

// The entry list's procedure as the list box class gives it.
WNDPROC listBoxProc;

int ScrollBarWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

// The metrics of the window's own device context (its default font, not the list font).
void ComputeInitialLayout(HWND window)
{
    TEXTMETRICA metrics = {};
    HDC dc = GetDC(window);
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(window, dc);
    const int v = ScrollBarWidth();
    layout.charWidth = metrics.tmAveCharWidth;
    layout.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    layout.infoHeight = layout.lineHeight * 3 / 2;
    layout.listWidth = v + 10 * layout.charWidth;
    layout.listHeight = 16 * layout.lineHeight;
    layout.dumpX = layout.listWidth + 20;
    layout.dumpWidth = 78 * layout.charWidth;
    layout.dumpHeight = 16 * layout.lineHeight;
    layout.infoWidth = 88 * layout.charWidth + 2 * v + 10;
    layout.minWidth = 88 * layout.charWidth + 2 * v + 30;
    layout.minHeight = 16 * layout.lineHeight + layout.infoHeight + 50;
}

int ControlsTop()
{
    return layout.infoHeight + 20;
}

// The list keeps its width; the dump area takes the rest up to a scroll bar's width from the
// right edge.
void LayOut(int clientWidth, int clientHeight)
{
    layout.dumpWidth = clientWidth - layout.listWidth - ScrollBarWidth() - 20;
    layout.dumpHeight = layout.listHeight = clientHeight - layout.infoHeight - 40;
    layout.infoWidth = clientWidth - 20;
    if (layout.infoLine != nullptr)
        MoveWindow(layout.infoLine, kMargin, kMargin, layout.infoWidth, layout.infoHeight, TRUE);
    if (layout.dumpArea != nullptr)
        MoveWindow(layout.dumpArea, layout.dumpX, ControlsTop(), layout.dumpWidth,
                   layout.dumpHeight, TRUE);
    if (layout.entryList != nullptr)
        MoveWindow(layout.entryList, kMargin, ControlsTop(), layout.listWidth, layout.listHeight,
                   TRUE);
}

// Scrolls the list as little as shows the entries [first, end), or as many of them from first
// on as its rows can hold.
void ScrollRangeIntoView(HWND list, int32_t first, int32_t end)
{
    RECT client;
    GetClientRect(list, &client);
    const LRESULT itemHeight = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    const int32_t rows = std::max<int32_t>(
        1, itemHeight > 0 ? static_cast<int32_t>(client.bottom / itemHeight) : 1);
    const int32_t top = static_cast<int32_t>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    int32_t wanted = top;
    if (end > top + rows)
        wanted = end - rows;
    wanted = std::min(wanted, first);
    if (wanted != top)
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<int32_t>(0, wanted)), 0);
}

// The range alone, the caret and the anchor of Shift's extension on its first entry, and as
// much of it in view as the list can show.
void SelectEntries(HWND window, int32_t first, int32_t end)
{
    HWND list = layout.entryList;
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    if (first < end)
        SendMessageA(list, LB_SELITEMRANGEEX, static_cast<WPARAM>(first),
                     static_cast<LPARAM>(end - 1));
    SendMessageA(list, LB_SETANCHORINDEX, static_cast<WPARAM>(first), 0);
    SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(first), FALSE);
    ScrollRangeIntoView(list, first, end);
    RefreshEntryInfo(window, DirDumpLines());
}

// The frame opens the window for the first selected entry, as a double-click asks.
void OpenSelectedEntry(HWND list)
{
    SendMessageA(app.frameWnd, MSG_OPEN_ENTRY, static_cast<WPARAM>(FirstSelected(list)), 0);
}

// The two keys that the entry list takes otherwise than the list box class does. A typed letter
// selects the entry it leads to alone: in an extended-selection list Wine selects everything from
// the anchor to it. Enter opens the selected entry, as a double-click does.
LRESULT CALLBACK EntryListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wParam > ' ') {
        const int found = FindTypedItem(list, static_cast<char>(wParam), GetMessageTime());
        if (found >= 0)
            SelectEntries(GetParent(list), found, found + 1);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        OpenSelectedEntry(list);
        return 0;
    }
    return CallWindowProcA(listBoxProc, list, message, wParam, lParam);
}

void OnCreate(HWND window)
{
    layout.entryList = layout.dumpArea = layout.infoLine = nullptr;
    layout.staticBrush = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    layout.font = CreateChildListFont();
    ComputeInitialLayout(window);
    // The WM_SIZE of this move lays out the stored sizes before the controls exist.
    MoveWindow(window, 0, 0, layout.minWidth, layout.minHeight, FALSE);
    layout.entryList = CreateChildControl(window, "listbox", kListStyle, IDC_ENTRYLIST, kMargin,
                                          ControlsTop(), layout.listWidth, layout.listHeight);
    layout.dumpArea = CreateChildControl(window, "static", kTextStyle, IDC_DUMPAREA, layout.dumpX,
                                         ControlsTop(), layout.dumpWidth, layout.dumpHeight);
    layout.infoLine = CreateChildControl(window, "static", kTextStyle, IDC_INFOLINE, kMargin,
                                         kMargin, layout.infoWidth, layout.infoHeight);
    if (layout.entryList == nullptr || layout.dumpArea == nullptr || layout.infoLine == nullptr)
        FatalError("Unable to create child window controls");
    listBoxProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        layout.entryList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EntryListProc)));
    const WPARAM font = reinterpret_cast<WPARAM>(layout.font);
    SendMessageA(layout.entryList, WM_SETFONT, font, TRUE);
    SendMessageA(layout.dumpArea, WM_SETFONT, font, TRUE);
    SendMessageA(layout.infoLine, WM_SETFONT, font, TRUE);
    FillEntryList(window);
    RefreshEntryInfo(window, DirDumpLines());
    DragAcceptFiles(window, TRUE);
    app.dirWindowOpen = 1;
    UpdateMenuState();
}

void OnDestroy()
{
    app.dirWindowOpen = 0;
    UpdateMenuState();
    DrawMenuBar(app.frameWnd);
    DeleteObject(layout.font);
    DeleteObject(layout.staticBrush);
    layout = DirLayout{};
}

// The code is the high word of WM_COMMAND's wParam, unsigned: the negative codes (LBN_ERRSPACE)
// arrive as their 16-bit values.
void OnListNotification(HWND window, WORD code)
{
    // The dump and the opened window read the entries as the other windows hold them.
    CommitPendingEdits();
    switch (code) {
    case LBN_SELCHANGE:
    case LBN_SELCANCEL:
        RefreshEntryInfo(window, DirDumpLines());
        break;
    case LBN_DBLCLK:
        OpenSelectedEntry(layout.entryList);
        break;
    case static_cast<WORD>(LBN_ERRSPACE):
        FatalError("Memory allocation error");
    }
}

// Dropped files become new entries before the entry under the drop point, or after the last one.
void OnDropFiles(HWND window, HDROP drop)
{
    if (RefusedInsideModalWindow(drop))
        return;
    const DroppedFiles files = TakeDroppedFiles(drop);
    CommitPendingEdits();
    POINT inList = files.point;
    MapWindowPoints(window, layout.entryList, &inList, 1);
    const int entry = EntryAtPoint(layout.entryList, inList);
    ImportDroppedFiles(window, files.paths, entry >= 0 ? entry : app.currentWad->numEntries,
                       DirDumpLines());
}

// Another window changed the document: the list is filled again only when entries came or went.
void OnDocumentChanged(HWND window, DocumentChange change)
{
    if (change == DocumentChange::directory)
        FillEntryList(window);
    RefreshEntryInfo(window, DirDumpLines());
}

}  // namespace

LRESULT CALLBACK DirWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PassFocusToControl(window, message, lParam, layout.entryList);
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        break;
    case WM_SIZE:
        SwitchMenuOnSize(window, wParam, app.dirMenu);
        if (wParam != SIZE_MINIMIZED)
            LayOut(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = layout.minWidth;
        info->ptMinTrackSize.y = layout.minHeight;
        break;
    }
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNHIGHLIGHT));
        return reinterpret_cast<LRESULT>(layout.staticBrush);
    case WM_MDIACTIVATE:
        SwitchMenuOnActivate(window, lParam, app.dirMenu);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case MSG_UPDATE_TITLE:
        SetChildCaption(window, app.currentPath != nullptr && app.currentPath[0] != '\0'
                                    ? app.currentPath
                                    : "(untitled)");
        break;
    case WM_DROPFILES:
        OnDropFiles(window, reinterpret_cast<HDROP>(wParam));
        return 0;
    case MSG_DOCUMENT_CHANGED:
        OnDocumentChanged(window, static_cast<DocumentChange>(wParam));
        return 0;
    case MSG_SELECT_ENTRIES:
        SelectEntries(window, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(window, IDC_ENTRYLIST))
            OnListNotification(window, HIWORD(wParam));
        else
            RunEditCommand(window, LOWORD(wParam), DirDumpLines());
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

int32_t DirDumpLines()
{
    // A device context without a font reports no height; no lines fit then.
    return layout.lineHeight > 0 ? layout.dumpHeight / layout.lineHeight : 0;
}
