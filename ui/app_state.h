// The program's one global state record. Everything runs on the one UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "wad_record.h"

struct History;

constexpr int kPathSize = 512;       // every path buffer: at most 511 characters and a zero
constexpr int kIwadSlotCount = 32;
constexpr int kIwadKeySize = 32;
constexpr int kIniPathSize = 1000;
constexpr UINT MSG_UPDATE_TITLE = WM_USER + 1;
// To every MDI child but the one that changed the document; wParam: a DocumentChange
// (ui/document.h).
constexpr UINT MSG_DOCUMENT_CHANGED = WM_USER + 2;
// To an MDI child that shows an entry: wParam an entry index; TRUE when the window shows that
// entry now. A window that does not answer (DefMDIChildProc gives 0) shows none.
constexpr UINT MSG_SHOWS_ENTRY = WM_USER + 3;
// To the directory window: select the entries [wParam, lParam) alone and describe the first.
constexpr UINT MSG_SELECT_ENTRIES = WM_USER + 4;
// Posted to the frame itself: come to the front and open the path a second start handed over.
constexpr UINT MSG_OPEN_HANDED_PATH = WM_USER + 5;
// To the frame: open the window for entry wParam of the document (a double-click on it, or Enter),
// or bring back the one already open on it.
constexpr UINT MSG_OPEN_ENTRY = WM_USER + 6;
// To every MDI child before the document is saved, closed or read elsewhere: a window that holds
// edits of its own not yet in the document (the text window) writes them now.
constexpr UINT MSG_COMMIT_PENDING = WM_USER + 7;

// A menu with the handle of its Window popup, which the MDI client extends with the window list.
struct FrameMenu {
    HMENU menu;
    HMENU windowPopup;
};

// The path of a slot that holds no IWAD.
constexpr char kEmptySlot[] = "(empty)";

struct IwadSlot {
    char* path;  // kPathSize bytes: the IWAD's path, or "(empty)"
    char* key;   // kIwadKeySize bytes: "IWAD0" to "IWAD31"
};

struct AppState {
    // Document
    WadRecord* currentWad;
    History* history;         // the undo history of currentWad (ui/document.h changes both)
    char* currentPath;        // kPathSize bytes, empty while untitled
    const char* cmdLinePath;  // the command-line tail
    uint8_t docOpen;
    uint8_t docSaved;
    uint8_t hasFileName;
    uint8_t dirWindowOpen;

    // Windows and resources
    HINSTANCE appInstance;
    HWND frameWnd;
    HWND mdiClient;
    HWND dirWnd;
    FrameMenu defMenu;
    FrameMenu dirMenu;
    FrameMenu endoomMenu;
    FrameMenu mapMenu;
    FrameMenu playpalMenu;
    FrameMenu texMenu;
    FrameMenu textMenu;
    FrameMenu soundMenu;
    HACCEL accelTable;
    HCURSOR arrowCursor;
    HCURSOR waitCursor;
    HANDLE instanceMutex;
    HWND findDialog;  // the open Find or Replace dialog, which the message loop gives its keys

    // IWAD settings
    IwadSlot iwadSlots[kIwadSlotCount];
    uint8_t useIwad;
    int32_t iwadIndex;
    char iniPath[kIniPathSize];
};

extern AppState app;

// Whether a slot's path is the mark of an empty slot (the file may hold it with more behind it).
inline bool IsEmptySlot(const char* path)
{
    return std::strncmp(path, kEmptySlot, sizeof kEmptySlot - 1) == 0;
}

// The hourglass for as long as it lives, then the cursor before it (the arrow when there was
// none): around a step that may take a while on a large directory. Made once any box or dialog
// of the command has closed, so that none of them comes up with the hourglass.
class Hourglass {
public:
    Hourglass() : before_(SetCursor(app.waitCursor)) {}
    ~Hourglass() { SetCursor(before_ != nullptr ? before_ : app.arrowCursor); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    HCURSOR before_;
};
