#include "app/frame_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <shellapi.h>

#include "app/about_dialog.h"
#include "app/command_line.h"
#include "app/open_entry.h"
#include "dirwin/dir_window.h"
#include "drennic.h"
#include "fosker.h"
#include "history.h"
#include "iwad/choose_iwad_dialog.h"
#include "iwad/iwad_settings.h"
#include "pellam.h"
#include "resource.h"
#include "text/text_window.h"
#include "ui/app_state.h"
#include "ui/chosen_iwad.h"
#include "ui/document.h"
#include "ui/dropped_files.h"
#include "ui/file_dialogs.h"
#include "ui/mdi_child.h"
#include "ui/menus.h"
#include "ui/message_box.h"

HWND CreateDirectoryWindow()
{
    app.dirWnd = CreateMdiChild(kDirectoryWindowClass, "(untitled)");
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
    ForgetDocumentHistory();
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

// A load failed: whatever the record holds goes, and no document is open.
static void ReportLoadFailure(HWND frame)
{
    SetCursor(app.arrowCursor);
    Tell(frame, "Could not open file", MB_ICONWARNING);
    CloseDocument();
    std::memset(app.currentPath, 0, kPathSize);
    UpdateMenuState();
}

// The document just loaded from path, shown in a new directory window.
static void ShowLoadedDocument(const char* path)
{
    KeepLoadedPlaypal();
    OpenDocumentWindow(path);
    MarkDocumentSaved();
    SetCursor(app.arrowCursor);
}

// Loads the WAD at path as the document, shown in a new directory window.
static void LoadDocument(HWND frame, const char* path)
{
    SetCursor(app.waitCursor);
    ForgetDocumentHistory();
    if (!FoskerLoadWadFile(path, app.currentWad)) {
        ReportLoadFailure(frame);
        return;
    }
    ShowLoadedDocument(path);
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
    LoadUndoSettings();
    UpdateMenuState();
    DragAcceptFiles(frame, TRUE);
    if (app.cmdLinePath != nullptr && app.cmdLinePath[0] != '\0')
        LoadCommandLineWad(frame);
    SetCursor(app.arrowCursor);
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
    HistoryDestroy(app.history);
    app.history = nullptr;
    PellamDeallocWad(app.currentWad);
    delete app.currentWad;
    app.currentWad = nullptr;
    std::free(app.currentPath);
    app.currentPath = nullptr;
    ReleaseMutex(app.instanceMutex);
}

// The document written to currentPath. A failed write is reported and the document stays
// changed; the file keeps its old contents.
static void WriteDocument(HWND frame)
{
    CommitPendingEdits();
    SetCursor(app.waitCursor);
    bool written = FoskerSaveWadFile(app.currentPath, app.currentWad);
    SetCursor(app.arrowCursor);
    if (!written) {
        Tell(frame, "Could not save file", MB_ICONWARNING);
        return;
    }
    MarkDocumentSaved();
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
    WriteDocument(frame);
}

// Save (Ctrl+S): an untitled document first gets a name through Save As.
static void SaveDocument(HWND frame)
{
    if (app.hasFileName)
        WriteDocument(frame);
    else
        SaveDocumentAs(frame);
}

// The question before a changed document is replaced or closed. False stops the command: the
// user cancelled, or answered Yes but the document was not saved (no name chosen, or the write
// failed), so that no changes that the user asked to keep are lost.
static bool SaveChangesFirst(HWND frame, const char* question)
{
    CommitPendingEdits();
    if (!app.docOpen || app.docSaved)
        return true;
    switch (Tell(frame, question, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3)) {
    case IDCANCEL:
        return false;
    case IDYES:
        SaveDocument(frame);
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
    ForgetDocumentHistory();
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

// Readable as the loader reads it.
static bool CanRead(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
        std::fclose(file);
    return file != nullptr;
}

// The box for a WAD from outside that did not load: the file, and why.
static std::string LoadFailure(const std::string& path)
{
    if (IsFolder(path))
        return "Could not open file\n" + path + "\nIt is a folder, not a WAD file.";
    return "Could not open file\n" + path + "\n" +
           (CanRead(path) ? "It is not a WAD file that Tarvok can read: its header, directory or "
                            "lumps do not lie inside it."
                          : "The file cannot be read: it is not there any more, or it is in use.");
}

// The WAD at path read into loaded, beside the open one; false, after the box that says why,
// when it does not load.
static bool LoadBeside(HWND frame, const std::string& path, WadRecord& loaded)
{
    // Its ids follow the open WAD's, so that none comes back for another entry.
    loaded.nextEntryId = app.currentWad->nextEntryId;
    SetCursor(app.waitCursor);
    const bool read = FoskerLoadWadFile(path.c_str(), &loaded);
    SetCursor(app.arrowCursor);
    if (!read) {
        PellamDeallocWad(&loaded);
        Tell(frame, LoadFailure(path), MB_ICONWARNING);
    }
    return read;
}

// A WAD from outside the program (dropped on the frame, or handed over by a second start) is
// loaded beside the open one first, so that a file that cannot be loaded keeps the open WAD; one
// that loads opens as the file chosen in Open's dialog does, after the same question. The
// question may save the open WAD into this very file: it is then read again, as saved.
static void OpenWadFile(HWND frame, const std::string& path)
{
    WadRecord loaded;
    if (!LoadBeside(frame, path, loaded))
        return;
    CommitPendingEdits();
    const bool unsaved = app.docOpen && !app.docSaved;
    if (!SaveChangesFirst(frame, "Save current wad before opening a new one?")) {
        PellamDeallocWad(&loaded);
        return;
    }
    if (unsaved && app.docSaved && !LoadBeside(frame, path, loaded))
        return;
    CloseAllChildren();
    ForgetDocumentHistory();
    std::swap(*app.currentWad, loaded);
    PellamDeallocWad(&loaded);  // the WAD that was open
    ShowLoadedDocument(path.c_str());
}

static bool HasWadExtension(const std::string& path)
{
    return path.size() >= 4 && lstrcmpiA(path.c_str() + path.size() - 4, ".wad") == 0;
}

// Why the frame does not take these dropped files, or null when they are one WAD file it can read.
static const char* FrameDropRefusal(const std::vector<std::string>& paths)
{
    if (paths.size() != 1)
        return "Drop one WAD file at a time to open it.";
    const std::string& path = paths[0];
    if (IsFolder(path))
        return "A folder cannot be opened. Drop a WAD file to open it.";
    if (!HasWadExtension(path))
        return "Only a .wad file opens when dropped here.\nDrop lump files on the directory window "
               "to import them.";
    if (path.size() >= kPathSize || !CanRead(path))
        return "Could not open file";
    return nullptr;
}

// A refused drop changes nothing; it is refused before the save question.
static void OnDropFiles(HWND frame, HDROP drop)
{
    if (RefusedInsideModalWindow(drop))
        return;
    const DroppedFiles files = TakeDroppedFiles(drop);
    if (const char* refusal = FrameDropRefusal(files.paths))
        Tell(frame, refusal, MB_ICONWARNING);
    else
        OpenWadFile(frame, files.paths[0]);
}

static void CloseCurrentDocument(HWND frame)
{
    if (!SaveChangesFirst(frame, "Save current wad before closing it?"))
        return;
    CloseDocument();
    CloseAllChildren();
    UpdateMenuState();
}

// Close the open document first, which may ask to save it; false when it stays open (the user
// cancelled, or a save that the user asked for did not happen).
static bool CloseDocumentForExit(HWND frame)
{
    if (app.docOpen)
        CloseCurrentDocument(frame);
    return !app.docOpen;
}

// The Choose IWAD dialog; a chosen IWAD that changed is announced to every window, as a change
// of the document is, for the windows that take from it what the document leaves out. So is one
// that did not load before (a drive not plugged in then): it is read again.
static void ChooseIwad(HWND frame)
{
    const char* before = ChosenIwadPath();
    const std::string chosenBefore = before != nullptr ? before : "";
    DialogBoxParamA(app.appInstance, "CHOOSEIWAD", frame, ChooseIwadProc, 0);
    const char* after = ChosenIwadPath();
    const bool changed = chosenBefore != (after != nullptr ? after : "");
    if (ForgetFailedChosenIwad() || changed)
        AnnounceChange(nullptr, DocumentChange::chosenIwad);
}

static bool IsActiveChildOfClass(const char* className)
{
    HWND active = reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
    char name[64] = "";
    return active != nullptr && GetClassNameA(active, name, sizeof name) != 0 &&
           lstrcmpA(name, className) == 0;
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
        ChooseIwad(frame);
        return true;
    case IDM_UNDO:
    case IDM_REDO:
        // The text window's Undo and Redo are its edit control's; it gets them as its other
        // commands.
        if (IsActiveChildOfClass(kTextWindowClass))
            return false;
        if (command == IDM_UNDO)
            UndoDocumentStep();
        else
            RedoDocumentStep();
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

// Windows delivers close and log-off requests inside a box's or dialog's modal loop, where they
// must not close the document under the command that opened it. A close request inside a modal
// window waits until the frame is enabled again, when the command that opened the window has
// finished or goes on to its next window (and the request waits again).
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

bool ReadHandedPath(const COPYDATASTRUCT& data, std::string& path)
{
    const char* text = static_cast<const char*>(data.lpData);
    if (data.dwData != kHandedPathId || text == nullptr || data.cbData == 0 ||
        data.cbData > static_cast<DWORD>(kPathSize) ||
        std::memchr(text, '\0', data.cbData) != text + data.cbData - 1)
        return false;
    path.assign(text, data.cbData - 1);
    return true;
}

// What a second start handed over, until the frame takes input again: a path to open, or empty
// to come to the front only.
static bool handOverPending;
static std::string handedPath;

// A second start's WM_COPYDATA: TRUE when the payload is ours and sound. It is acted on after this
// message returns, so that the second start ends at once. A path replaces one still waiting (one
// message waits for them all); an empty one, which only asks for the front, leaves it.
static LRESULT TakeHandOver(HWND frame, const COPYDATASTRUCT* data)
{
    std::string path;
    if (data == nullptr || !ReadHandedPath(*data, path))
        return FALSE;
    if (!path.empty() || !handOverPending)
        handedPath = path;
    if (!handOverPending)
        PostMessageA(frame, MSG_OPEN_HANDED_PATH, 0, 0);
    handOverPending = true;
    return TRUE;
}

// Second starts in a burst (many files opened at once from a file manager) each hand over a path,
// one after another as each gets its answer. Those that follow closely are taken here, each
// replacing the last, so that a burst opens one WAD, its last, and not each in turn: the wait takes
// sent messages only, and ends when none has come for a moment (or after a second in all).
static void TakeHandOversOnTheirWay()
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000 &&
           MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_SENDMESSAGE) == WAIT_OBJECT_0) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// The frame comes to the front, with the box or dialog of ours that is open, and the handed path
// opens as Open would once no modal window is open any more (WM_ENABLE comes back here).
static void OpenHandedPath(HWND frame)
{
    if (!handOverPending)
        return;
    if (IsIconic(frame))
        ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(GetLastActivePopup(frame));
    if (ModalWindowOpen())
        return;
    TakeHandOversOnTheirWay();
    handOverPending = false;
    std::string path;
    path.swap(handedPath);
    if (!path.empty())
        OpenWadFile(frame, path);
}

LRESULT CALLBACK FrameWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        closePutOff = false;
        handOverPending = false;
        handedPath.clear();
        OnCreate(frame);
        return 0;
    case WM_ENABLE:
        if (wParam) {
            CarryOutPutOffClose(frame);
            if (handOverPending)
                PostMessageA(frame, MSG_OPEN_HANDED_PATH, 0, 0);
        }
        break;
    case WM_INITMENU:
        // A menu opened or an accelerator pressed finds Save enabled for text just typed: an
        // accelerator whose item is greyed sends no command.
        CommitPendingEdits();
        break;
    case WM_COMMAND: {
        // Every command sees the document with what the windows hold (a typing run ends here).
        CommitPendingEdits();
        if (OnCommand(frame, LOWORD(wParam)))
            return 0;
        HWND active = reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
        if (IsWindow(active))
            SendMessageA(active, WM_COMMAND, wParam, lParam);
        break;
    }
    case WM_CLOSE:
        if (ModalWindowOpen()) {
            closePutOff = true;
            return 0;
        }
        if (!CloseDocumentForExit(frame))
            return 0;
        SaveIwadSettings();
        ReleaseEverything();
        break;
    case WM_QUERYENDSESSION:
        if (ModalWindowOpen())
            return AnswerLogOffInsideModalWindow();
        if (!CloseDocumentForExit(frame))
            return 0;
        SaveIwadSettings();
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_DROPFILES:
        OnDropFiles(frame, reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_COPYDATA:
        return TakeHandOver(frame, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case MSG_OPEN_HANDED_PATH:
        OpenHandedPath(frame);
        return 0;
    case MSG_OPEN_ENTRY:
        OpenEntryWindow(static_cast<int32_t>(wParam));
        return 0;
    }
    return DefFrameProcA(frame, app.mdiClient, message, wParam, lParam);
}
