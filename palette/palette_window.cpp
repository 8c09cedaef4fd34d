#include "palette/palette_window.h"

#include <cstdlib>

#include "palette/palette_commands.h"
#include "palette/swatch_view.h"
#include "pellam.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/mdi_child.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/window_record.h"

namespace {

const char* const kPaletteNames[kPaletteCount] = {
    "00: Normal", "01: Unkown", "02: Red (least)", "03: Red (berserk)", "04: Red",
    "05: Red",    "06: Red",    "07: Red",         "08: Red (most)",    "09: Unknown",
    "10: Bright", "11: Brighter", "12: Brightest", "13: RadSuit"};

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY;
// The low word of a window style belongs to the window's class; the swatch view gives these bits
// no meaning and is created with them as it always has been.
constexpr DWORD kSwatchViewClassBits = 0x000B;
constexpr DWORD kViewStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | kSwatchViewClassBits;

// A child window's place in the editor's client area.
struct Placement {
    int x;
    int y;
    int width;
    int height;
};

// One record per editor window, so that a second editor never acts on the first one's controls.
struct PaletteEditor {
    HFONT font;
    int charWidth;  // W: tmAveCharWidth of the window's own DC
    HWND list;
    HWND view;
    Placement listPlace;  // fixed after creation
    Placement viewPlace;  // the size follows the client area
    POINT minTrackSize;
};

// The frame's menu as it stands, with its Window popup.
FrameMenu FrameMenuShown()
{
    HMENU shown = GetMenu(app.frameWnd);
    for (const FrameMenu* menu : {&app.dirMenu, &app.playpalMenu, &app.endoomMenu, &app.mapMenu,
                                  &app.texMenu, &app.soundMenu})
        if (menu->menu == shown)
            return *menu;
    return app.defMenu;
}

void ComputeLayout(HWND window, PaletteEditor& editor)
{
    TEXTMETRICA metrics = {};
    HDC dc = GetDC(window);
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(window, dc);
    const int h = metrics.tmHeight;
    const int w = metrics.tmAveCharWidth;
    editor.charWidth = w;
    editor.listPlace = {10, 10, 20 * w, 14 * h};
    editor.viewPlace = {20 * w + 20, 10, 14 * h, 14 * h};
    editor.minTrackSize = {20 * w + 14 * h + 30, 14 * h + 20};
}

void LayOut(HWND window, WPARAM sizeType, int clientWidth, int clientHeight)
{
    SwitchMenuOnSize(window, sizeType, app.playpalMenu);
    PaletteEditor* editor = RecordOf<PaletteEditor>(window);
    if (sizeType == SIZE_MINIMIZED || editor == nullptr)
        return;
    editor->viewPlace.width = clientWidth - 20 * editor->charWidth - 30;
    editor->viewPlace.height = clientHeight - 20;
    // During creation the view does not exist yet; it is created at this size.
    if (editor->view != nullptr)
        MoveWindow(editor->view, editor->viewPlace.x, editor->viewPlace.y,
                   editor->viewPlace.width, editor->viewPlace.height, TRUE);
}

void FillPaletteList(const PaletteEditor& editor)
{
    SendMessageA(editor.list, WM_SETFONT, reinterpret_cast<WPARAM>(editor.font), TRUE);
    SendMessageA(editor.list, WM_SETREDRAW, FALSE, 0);
    for (const char* name : kPaletteNames)
        SendMessageA(editor.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(editor.list, WM_SETREDRAW, TRUE, 0);
}

// The editor does not come into being: the box, the close, and the frame gets back the menu it
// had before this window's first size change put PLAYPALMENU on it.
void Refuse(HWND window, const char* text, const FrameMenu& menuBefore)
{
    Tell(app.frameWnd, text, MB_ICONWARNING);
    SendMessageA(window, WM_CLOSE, 0, 0);
    ShowFrameMenu(menuBefore);
}

// True when PLAYPAL is there with the size of 14 palettes; a blank one gets a zeroed buffer.
bool CheckPlaypal(HWND window, const FrameMenu& menuBefore)
{
    const int32_t index = PellamGetEntryIndex(app.currentWad, "PLAYPAL");
    if (index < 0) {
        Refuse(window, "Cannot find PLAYPAL in wad", menuBefore);
        return false;
    }
    if (app.currentWad->lumpData[index] == nullptr) {
        Tell(app.frameWnd, "PLAYPAL is blank, creating new one", MB_ICONINFORMATION);
        // Through the history like any change, so that undo never meets bytes it did not see;
        // the buffer alone does not make a saved document changed.
        const bool saved = app.docSaved != 0;
        WriteEntryBytes(window, index, std::vector<uint8_t>(kPlaypalSize, 0), "New Palette");
        if (saved)
            MarkDocumentSaved();
    }
    if (app.currentWad->entries[index].size != kPlaypalSize) {
        Refuse(window, "PLAYPAL entry is wrong size", menuBefore);
        return false;
    }
    return true;
}

void OnCreate(HWND window)
{
    PaletteEditor* editor = &AttachRecord<PaletteEditor>(window);
    editor->font = CreateChildListFont();
    ComputeLayout(window, *editor);

    const FrameMenu menuBefore = FrameMenuShown();
    MoveWindow(window, 0, 0, editor->minTrackSize.x, editor->minTrackSize.y, FALSE);
    const Placement& list = editor->listPlace;
    const Placement& view = editor->viewPlace;
    editor->list = CreateChildControl(window, "listbox", kListStyle, IDC_PALETTELIST, list.x,
                                      list.y, list.width, list.height);
    editor->view = CreateChildControl(window, kSwatchViewClass, kViewStyle, IDC_SWATCHVIEW, view.x,
                                      view.y, view.width, view.height);
    FillPaletteList(*editor);

    // A refused editor is destroyed by now, its record with it.
    if (!CheckPlaypal(window, menuBefore))
        return;
    UpdateMenuState();
    SendMessageA(editor->list, LB_SETCURSEL, 0, 0);
}

// The list's choice of palette, and a double-click on a swatch of the view.
void OnControlCommand(HWND window, const PaletteEditor& editor, WPARAM wParam, LPARAM lParam)
{
    const auto control = reinterpret_cast<HWND>(lParam);
    if (control == editor.list && HIWORD(wParam) == LBN_SELCHANGE) {
        const LRESULT selected = SendMessageA(editor.list, LB_GETCURSEL, 0, 0);
        if (selected >= 0 && selected < kPaletteCount)
            SetSwatchViewPalette(editor.view, static_cast<int>(selected));
    } else if (control == editor.view && HIWORD(wParam) == kSwatchDoubleClicked) {
        EditSwatchColor(window, SwatchViewPalette(editor.view), SwatchViewSelection(editor.view));
    }
}

// Another window changed the document: PLAYPAL is looked up again at the view's next paint.
void ReadEntryAgain(const PaletteEditor& editor)
{
    InvalidateRect(editor.view, nullptr, FALSE);
}

}  // namespace

HWND CreatePaletteWindow()
{
    return CreateMdiChild(kPaletteWindowClass, "Playpal Editor");
}

int ShownPalette(HWND editor)
{
    const PaletteEditor* state = RecordOf<PaletteEditor>(editor, kPaletteWindowClass);
    return state != nullptr ? SwatchViewPalette(state->view) : 0;
}

int SelectedSwatch(HWND editor)
{
    const PaletteEditor* state = RecordOf<PaletteEditor>(editor, kPaletteWindowClass);
    return state != nullptr ? SwatchViewSelection(state->view) : -1;
}

LRESULT CALLBACK PaletteWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const PaletteEditor* editor = RecordOf<PaletteEditor>(window);
    if (editor != nullptr)
        PassFocusToControl(window, message, lParam, editor->list);
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_SIZE:
        LayOut(window, wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_GETMINMAXINFO:
        if (editor != nullptr)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = editor->minTrackSize;
        break;
    case WM_COMMAND:
        // The frame forwards the PLAYPALMENU commands (from the menu or a key, so without a
        // control); the list and the view send their notifications.
        if (editor == nullptr)
            break;
        if (lParam == 0)
            RunPaletteCommand(window, LOWORD(wParam), SwatchViewPalette(editor->view));
        else
            OnControlCommand(window, *editor, wParam, lParam);
        break;
    case MSG_DOCUMENT_CHANGED:
        if (editor != nullptr)
            ReadEntryAgain(*editor);
        return 0;
    case WM_MDIACTIVATE:
        SwitchMenuOnActivate(window, lParam, app.playpalMenu);
        return 0;
    case WM_DESTROY:
        if (editor != nullptr)
            DeleteObject(editor->font);
        break;
    case WM_NCDESTROY:
        FreeRecord<PaletteEditor>(window);
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}
