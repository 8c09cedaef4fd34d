/*
 * Creates MDI children through the client window app.mdiClient and serves them for the rest of
 * their life. A pointer to the entry travels inside the creation message and is read back from the
 * child's WM_CREATE, where the child also takes its opening size. Later the child's window
 * procedure passes activation, size and focus messages here, which decide the frame's menu and
 * where keyboard input goes.
 */
#include "ui/mdi_child.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/menus.h"

HWND CreateMdiChild(const char* className, const char* title, LPARAM createParam)
{
    MDICREATESTRUCTA create = {};
    create.szClass = className;
    create.szTitle = title;
    create.hOwner = app.appInstance;
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    create.lParam = createParam;
    return reinterpret_cast<HWND>(
        SendMessageA(app.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

LPARAM MdiCreateParam(LPARAM createLParam)
{
    // For an MDI child lpCreateParams points to the MDICREATESTRUCT, not to the parameter itself,
    // hence the second step.
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(createLParam);
    return static_cast<const MDICREATESTRUCTA*>(create->lpCreateParams)->lParam;
}

HWND CreateEntryWindow(const char* className, const EntryRef& entry)
{
    // Only the entry's address is passed. SendMessage returns after WM_CREATE has run, so the
    // address and the temporary title last long enough, but the window must copy the entry.
    return CreateMdiChild(className, EntryName(entry).c_str(), reinterpret_cast<LPARAM>(&entry));
}

void CaptionWithEntryName(HWND window, const EntryRef& entry)
{
    const std::string name = EntryName(entry);
    char shown[sizeof entry.name + 1] = "";
    GetWindowTextA(window, shown, sizeof shown);
    // An unchanged name skips the menu refresh and redraw.
    if (name != shown)
        SetChildCaption(window, name.c_str());
}

void SetChildCaption(HWND child, const char* caption)
{
    SetWindowTextA(child, caption);
    // Windows renames the child in the Window menu's list by itself; Wine needs asking.
    SendMessageA(app.mdiClient, WM_MDIREFRESHMENU, 0, 0);
    DrawMenuBar(app.frameWnd);
}

const EntryRef* CreatedEntry(LPARAM createLParam)
{
    return reinterpret_cast<const EntryRef*>(MdiCreateParam(createLParam));
}

void OpenAtSize(HWND child, SIZE outer)
{
    RECT room;
    GetClientRect(app.mdiClient, &room);
    // Example: 700 x 500 in a client area of 640 x 600 opens at 640 x 500.
    MoveWindow(child, 0, 0, std::min(outer.cx, room.right), std::min(outer.cy, room.bottom),
               FALSE);
}

void OpenAtClientSize(HWND child, SIZE client)
{
    RECT outer, inner;
    GetWindowRect(child, &outer);
    GetClientRect(child, &inner);
    // The frame is outer minus inner: a window 200 wide with a client area of 184 has 16, so a
    // client width of 320 asks for 336.
    OpenAtSize(child, {(outer.right - outer.left) - inner.right + client.cx,
                       (outer.bottom - outer.top) - inner.bottom + client.cy});
}

HWND CreateChildControl(HWND child, const char* className, DWORD style, int id, int x, int y,
                        int width, int height)
{
    return CreateWindowExA(0, className, nullptr, style, x, y, width, height, child,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app.appInstance,
                           nullptr);
}

HFONT CreateChildListFont()
{
    LOGFONTA font = {};
    // A negative height measures the characters, without the internal leading.
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "Courier New");
    return CreateFontIndirectA(&font);
}

void ShowFrameMenu(const FrameMenu& menu)
{
    SendMessageA(app.mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu.menu),
                 reinterpret_cast<LPARAM>(menu.windowPopup));
    // The items are set before the bar is drawn, so that it shows their new state.
    UpdateMenuState();
    DrawMenuBar(app.frameWnd);
}

void SwitchMenuOnActivate(HWND child, LPARAM activated, const FrameMenu& own)
{
    // Both the child losing activation and the one gaining it get this message; activated names
    // the gaining one.
    ShowFrameMenu(reinterpret_cast<HWND>(activated) == child ? own : app.defMenu);
}

void SwitchMenuOnSize(HWND child, WPARAM sizeType, const FrameMenu& own)
{
    // Tile and Cascade size every child: only the active one's size decides the menu.
    if (reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0)) != child)
        return;
    ShowFrameMenu(sizeType == SIZE_MINIMIZED ? app.defMenu : own);
}

void PassFocusToControl(HWND child, UINT message, LPARAM lParam, HWND control)
{
    // A minimised child keeps the focus itself, as its icon.
    if (control == nullptr || IsIconic(child))
        return;
    // Without the test of the active window, SetFocus could take the activation from an open
    // dialog.
    const bool activated = message == WM_MDIACTIVATE && reinterpret_cast<HWND>(lParam) == child &&
                           GetActiveWindow() == app.frameWnd;
    if (message == WM_SETFOCUS || activated)
        SetFocus(control);
}

HWND FindChildShowing(const char* className, int32_t index)
{
    HWND found = nullptr;
    ForEachMdiChild([&](HWND child) {
        char name[64] = "";
        GetClassNameA(child, name, sizeof name);
        // The walk cannot stop early, so the first match is kept, the topmost in Z order. The
        // class is compared first, so that windows of other classes are not asked.
        if (found == nullptr && lstrcmpA(name, className) == 0 &&
            SendMessageA(child, MSG_SHOWS_ENTRY, static_cast<WPARAM>(index), 0) != FALSE)
            found = child;
    });
    return found;
}

void ActivateChild(HWND child)
{
    if (IsIconic(child))
        SendMessageA(app.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}
