/*
 * Creates MDI children and their controls, and swaps the frame's menu as children are activated,
 * minimised or restored. Both switch functions end in ShowFrameMenu, which needs app.mdiClient and
 * app.frameWnd to be set.
 */
#include "app/mdi_child.h"

#include <cstring>

#include "app/menus.h"

HWND CreateMdiChild(const char* className, const char* title)
{
    MDICREATESTRUCTA create = {};
    create.szClass = className;
    create.szTitle = title;
    create.hOwner = app.appInstance;
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    return reinterpret_cast<HWND>(
        SendMessageA(app.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

HWND CreateChildControl(HWND child, const char* className, DWORD style, int id, int x, int y,
                        int width, int height)
{
    // The menu argument carries the control's id only for a child window, so style must include
    // WS_CHILD.
    return CreateWindowExA(0, className, nullptr, style, x, y, width, height, child,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app.appInstance,
                           nullptr);
}

HFONT CreateChildListFont()
{
    LOGFONTA font = {};
    // A negative height asks for characters 11 units high, not counting the internal leading.
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "Courier New");
    return CreateFontIndirectA(&font);
}

void ShowFrameMenu(const FrameMenu& menu)
{
    SendMessageA(app.mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu.menu),
                 reinterpret_cast<LPARAM>(menu.windowPopup));
    UpdateMenuState();
    // WM_MDISETMENU does not repaint the bar, so this comes last, once the items are enabled or
    // greyed.
    DrawMenuBar(app.frameWnd);
}

void SwitchMenuOnActivate(HWND child, LPARAM activated, const FrameMenu& own)
{
    // The child losing activation gets the message too, with activated naming the other child, and
    // puts up the default menu; the newly active child is told after it, so its own menu stays.
    ShowFrameMenu(reinterpret_cast<HWND>(activated) == child ? own : app.defMenu);
}

void SwitchMenuOnSize(WPARAM sizeType, const FrameMenu& own)
{
    ShowFrameMenu(sizeType == SIZE_MINIMIZED ? app.defMenu : own);
}
