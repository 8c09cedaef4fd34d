#include "app/frame_window.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/about_dialog.h"
#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/mdi_child.h"
#include "app/menus.h"
#include "drennic.h"
#include "fosker.h"
#include "iwad/choose_iwad_dialog.h"
#include "iwad/chosen_iwad.h"
#include "iwad/iwad_settings.h"
#include "palette/palette_commands.h"
#include "pellam.h"
#include "resource.h"

HWND CreateDirectoryWindow()
{
    app.dirWnd = CreateMdiChild("MDIWadDirChild", "(untitled)");
    return app.dirWnd;
}

// A new directory window captioned with the document's path, or "(untitled)".
static void ShowDirectoryWindow()
{
    CreateDirectoryWindow();
    SendMessageA(app.dirWnd, MSG_UPDATE_TITLE, 0, 0);
}

void OpenDocumentWindow(const char* path)
{
    if (path != app.currentPath) {
        std::strncpy(app.currentPath, path, kPathSize - 1);
        app.currentPath[kPathSize - 1] = '\0';
    }
    app.docOpen = 1;
    app.docSaved = 1;
    ShowDirectoryWindow();
}

void CloseDocument()
{
    app.docOpen = 0;
    app.docSaved = 1;
    PellamDeallocWad(app.currentWad);
    KeepLoadedPlaypal();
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
// double quotes, which blanks may follow (shortcuts often have one after "%1"); the file is the
// path inside them.
static std::string CommandLineWadPath(const char* tail)
{
    std::string path = tail;
    const size_t end = path.find_last_not_of(" \t");
    const size_t last = end == std::string::npos ? 0 : end;
    if (last >= 1 && path.front() == '"' && path[last] == '"' && path.find('"', 1) == last)
        path = path.substr(1, last - 1);
    return path;
}

// A load failed: whatever the record holds goes, and no document is open.
static void ReportLoadFailure(HWND frame)
{
    SetCursor(app.arrowCursor);
    MessageBoxA(frame, "Could not open file", "Tarvok", MB_ICONWARNING);
    CloseDocument();
    std::memset(app.currentPath, 0, kPathSize);
    UpdateMenuState();
}

// Loads the WAD at path as the document, shown in a new directory window.
static void LoadDocument(HWND frame, const char* path)
{
    SetCursor(app.waitCursor);
    if (!FoskerLoadWadFile(path, app.currentWad)) {
        ReportLoadFailure(frame);
        return;
    }
    KeepLoadedPlaypal();
    OpenDocumentWindow(path);
    UpdateMenuState();
    SetCursor(app.arrowCursor);
}

static void LoadCommandLineWad(HWND frame)
{
    // In full, so that it keeps naming the opened file once a file dialog has changed the current
    // folder.
    std::string path = FullPath(CommandLineWadPath(app.cmdLinePath).c_str());
    // A path longer than a path buffer could not be saved back under its own name.
    if (path.size() >= kPathSize)
        ReportLoadFailure(frame);
    else
        LoadDocument(frame, path.c_str());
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

// Close the open document first, which may ask to save it; false when it stays open (the user
// cancelled, or a save that the user asked for did not happen).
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
    ReleaseChosenIwad();
    PellamDeallocWad(app.currentWad);
    delete app.currentWad;
    app.currentWad = nullptr;
    std::free(app.currentPath);
    app.currentPath = nullptr;
    ReleaseMutex(app.instanceMutex);
}

// Save (Ctrl+S): an untitled document first gets a name through Save As, which comes back here.
// A failed write is reported and the document stays changed; the file keeps its old contents.
static void SaveDocument(HWND frame)
{
    if (!app.hasFileName) {
        SendMessageA(frame, WM_COMMAND, IDM_SAVEAS, 0);
        return;
    }
    SetCursor(app.waitCursor);
    bool written = FoskerSaveWadFile(app.currentPath, app.currentWad);
    SetCursor(app.arrowCursor);
    if (!written) {
        MessageBoxA(frame, "Could not save file", "Tarvok", MB_ICONWARNING);
        return;
    }
    app.docSaved = 1;
    UpdateMenuState();
}

static void SaveDocumentAs(HWND frame)
{
    char path[kPathSize] = "";
    if (!ChooseWadToSave(path))
        return;
    // currentPath now holds the chosen path.
    app.hasFileName = 1;
    if (app.dirWindowOpen)
        SendMessageA(app.dirWnd, MSG_UPDATE_TITLE, 0, 0);
    SaveDocument(frame);
}

// The question before a changed document is replaced or closed. False stops the command: the
// user cancelled, or answered Yes but the document was not saved (no name chosen, or the write
// failed), so that no changes that the user asked to keep are lost.
static bool SaveChangesFirst(HWND frame, const char* question)
{
    if (!app.docOpen || app.docSaved)
        return true;
    switch (MessageBoxA(frame, question, "Tarvok", MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3)) {
    case IDCANCEL:
        return false;
    case IDYES:
        SendMessageA(frame, WM_COMMAND, IDM_SAVE, 0);
        return app.docSaved != 0;
    }
    return true;
}

static void NewDocument(HWND frame)
{
    if (!SaveChangesFirst(frame, "Save current wad before creating a new one?"))
        return;
    CloseAllChildren();
    std::memset(app.currentPath, 0, kPathSize);
    app.hasFileName = 0;
    app.docSaved = 0;
    app.docOpen = 1;
    if (!PellamAllocWad(app.currentWad))
        FatalError("Memory allocation failure");
    KeepLoadedPlaypal();
    ShowDirectoryWindow();
    UpdateMenuState();
}

static void OpenDocument(HWND frame)
{
    if (!SaveChangesFirst(frame, "Save current wad before opening a new one?"))
        return;
    char path[kPathSize] = "";
    if (!ChooseWadToOpen(path))
        return;
    CloseAllChildren();
    LoadDocument(frame, path);
}

static void CloseCurrentDocument(HWND frame)
{
    if (!SaveChangesFirst(frame, "Save current wad before closing it?"))
        return;
    CloseDocument();
    CloseAllChildren();
    UpdateMenuState();
}

static bool OnCommand(HWND frame, int command)
{
    switch (command) {
    case IDM_NEW:
        NewDocument(frame);
        return true;
    case IDM_OPEN:
        OpenDocument(frame);
        return true;
    case IDM_CLOSE:
        CloseCurrentDocument(frame);
        return true;
    case IDM_SAVE:
        SaveDocument(frame);
        return true;
    case IDM_SAVEAS:
        SaveDocumentAs(frame);
        return true;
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
    case IDM_NEWDIR:
        ShowDirectoryWindow();
        return true;
    case IDM_ABOUT:
        DialogBoxParamA(app.appInstance, "ABOUTDIALOG", frame, AboutDialogProc, 0);
        return true;
    }
    return false;
}

// Every box and dialog of the program is owned by the frame or by a window inside it, and disables
// the frame while it is open. A close or log-off request that arrives then (Windows delivers them
// inside the modal loop) must not close the document under the command that opened the window.
static bool InsideModalWindow(HWND frame)
{
    return !IsWindowEnabled(frame);
}

// A close request inside a modal window waits until the frame is enabled again, when the command
// that opened the window has finished or goes on to its next window (and the request waits again).
static bool closePutOff;

static void CarryOutPutOffClose(HWND frame)
{
    if (!closePutOff)
        return;
    closePutOff = false;
    PostMessageA(frame, WM_CLOSE, 0, 0);
}

// Inside a modal window nothing can be closed, so the log-off may go on only when nothing
// unsaved would be lost; the program then goes on unchanged if it is called off.
static LRESULT AnswerLogOffInsideModalWindow()
{
    if (app.docOpen && !app.docSaved)
        return FALSE;
    SaveIwadSettings();
    return TRUE;
}

LRESULT CALLBACK FrameWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        closePutOff = false;
        OnCreate(frame);
        return 0;
    case WM_ENABLE:
        if (wParam)
            CarryOutPutOffClose(frame);
        break;
    case WM_COMMAND: {
        if (OnCommand(frame, LOWORD(wParam)))
            return 0;
        HWND active = reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
        if (IsWindow(active))
            SendMessageA(active, WM_COMMAND, wParam, lParam);
        break;
    }
    case WM_CLOSE:
        if (InsideModalWindow(frame)) {
            closePutOff = true;
            return 0;
        }
        if (!CloseDocumentForExit(frame))
            return 0;
        SaveIwadSettings();
        ReleaseEverything();
        break;
    case WM_QUERYENDSESSION:
        if (InsideModalWindow(frame))
            return AnswerLogOffInsideModalWindow();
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
