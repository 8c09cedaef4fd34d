#include "app/frame_window.h"

#include <cstdlib>

#include "app/about_dialog.h"
#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/menus.h"
#include "drennic.h"
#include "iwad/choose_iwad_dialog.h"
#include "iwad/iwad_settings.h"
#include "pellam.h"
#include "resource.h"

HWND CreateDirectoryWindow()
{
    MDICREATESTRUCTA create = {};
    create.szClass = "MDIWadDirChild";
    create.szTitle = "(untitled)";
    create.hOwner = app.appInstance;
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    app.dirWnd = reinterpret_cast<HWND>(
        SendMessageA(app.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    return app.dirWnd;
}

void OpenDocumentWindow(const char*) {}

void CloseDocument()
{
    app.docOpen = 0;
    app.docSaved = 1;
    PellamDeallocWad(app.currentWad);
}

void CloseAllChildren() {}

static void OnCreate(HWND frame)
{
    // Set before the frame's creation returns, so that windows created from here (a directory
    // window for the command-line file) already find their owner.
    app.frameWnd = frame;
    CLIENTCREATESTRUCT client = {app.defMenu.windowPopup, IDM_FIRSTCHILD};
    app.mdiClient = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    0, 0, 0, 0, frame, reinterpret_cast<HMENU>(1),
                                    app.appInstance, &client);
    InitFileDialogs(frame);
    InitIwadSlots();
    LoadIwadSettings();
    UpdateMenuState();
    SetCursor(app.arrowCursor);
}

// Close the open document first, which may ask to save it; false when the user cancelled.
static bool CloseDocumentForExit(HWND frame)
{
    if (app.docOpen)
        SendMessageA(frame, WM_COMMAND, IDM_CLOSE, 0);
    return !app.docOpen;
}

static void ReleaseEverything()
{
    for (IwadSlot& slot : app.iwadSlots) {
        std::free(slot.path);
        std::free(slot.key);
        slot = IwadSlot{};
    }
    DrennicDeinitClipboard();
    PellamDeallocWad(app.currentWad);
    delete app.currentWad;
    app.currentWad = nullptr;
    std::free(app.currentPath);
    app.currentPath = nullptr;
    ReleaseMutex(app.instanceMutex);
}

static bool OnCommand(HWND frame, int command)
{
    switch (command) {
    case IDM_EXIT:
        SendMessageA(frame, WM_CLOSE, 0, 0);
        return true;
    case IDM_CHOOSEIWAD:
        DialogBoxParamA(app.appInstance, "CHOOSEIWAD", frame, ChooseIwadProc, 0);
        return true;
    case IDM_TILEHORZ:
        SendMessageA(app.mdiClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
        return true;
    case IDM_TILEVERT:
        SendMessageA(app.mdiClient, WM_MDITILE, MDITILE_VERTICAL, 0);
        return true;
    case IDM_ARRANGE:
        SendMessageA(app.mdiClient, WM_MDIICONARRANGE, 0, 0);
        return true;
    case IDM_CASCADE:
        SendMessageA(app.mdiClient, WM_MDICASCADE, 0, 0);
        return true;
    case IDM_CLOSEALL:
        CloseAllChildren();
        return true;
    case IDM_ABOUT:
        DialogBoxParamA(app.appInstance, "ABOUTDIALOG", frame, AboutDialogProc, 0);
        return true;
    }
    return false;
}

LRESULT CALLBACK FrameWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(frame);
        return 0;
    case WM_COMMAND: {
        if (OnCommand(frame, LOWORD(wParam)))
            return 0;
        HWND active = reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
        if (IsWindow(active))
            SendMessageA(active, WM_COMMAND, wParam, lParam);
        break;
    }
    case WM_CLOSE:
        if (!CloseDocumentForExit(frame))
            return 0;
        SaveIwadSettings();
        ReleaseEverything();
        break;
    case WM_QUERYENDSESSION:
        if (!CloseDocumentForExit(frame))
            return 0;
        SaveIwadSettings();
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefFrameProcA(frame, app.mdiClient, message, wParam, lParam);
}
