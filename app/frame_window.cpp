#include "app/frame_window.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/about_dialog.h"
#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/menus.h"
#include "drennic.h"
#include "fosker.h"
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

void OpenDocumentWindow(const char* path)
{
    if (path != app.currentPath) {
        std::strncpy(app.currentPath, path, kPathSize - 1);
        app.currentPath[kPathSize - 1] = '\0';
    }
    app.docOpen = 1;
    app.docSaved = 1;
    CreateDirectoryWindow();
    SendMessageA(app.dirWnd, MSG_UPDATE_TITLE, 0, 0);
}

void CloseDocument()
{
    app.docOpen = 0;
    app.docSaved = 1;
    PellamDeallocWad(app.currentWad);
}

static BOOL CALLBACK CloseChildIfItAgrees(HWND window, LPARAM)
{
    // Only the MDI children themselves: not icon titles, which have an owner, and not the
    // controls inside the children, which the enumeration hands over too.
    if (GetWindow(window, GW_OWNER) != nullptr || GetParent(window) != app.mdiClient)
        return TRUE;
    SendMessageA(app.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    if (SendMessageA(window, WM_QUERYENDSESSION, 0, 0))
        SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    return TRUE;
}

void CloseAllChildren()
{
    EnumChildWindows(app.mdiClient, CloseChildIfItAgrees, 0);
}

// The command-line tail names the WAD to open. Windows passes a path with blanks in one pair of
// double quotes; the file is the path inside them.
static std::string CommandLineWadPath(const char* tail)
{
    std::string path = tail;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"' &&
        path.find('"', 1) == path.size() - 1)
        path = path.substr(1, path.size() - 2);
    return path;
}

static void LoadCommandLineWad(HWND frame)
{
    std::string path = CommandLineWadPath(app.cmdLinePath);
    // A path longer than a path buffer could not be saved back under its own name.
    if (path.size() < kPathSize && FoskerLoadWadFile(path.c_str(), app.currentWad)) {
        OpenDocumentWindow(path.c_str());
        return;
    }
    SetCursor(app.arrowCursor);
    MessageBoxA(frame, "Could not open file", "Tarvok", MB_ICONWARNING);
    CloseDocument();
    std::memset(app.currentPath, 0, kPathSize);
}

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
    if (app.cmdLinePath != nullptr && app.cmdLinePath[0] != '\0')
        LoadCommandLineWad(frame);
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
