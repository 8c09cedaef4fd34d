/*
 * Brings the program up and runs its messages: a named mutex decides whether this start becomes
 * the running copy or only hands its file over. The first copy fills the global app in a fixed
 * order (document record and buffers, window classes, menus), because creating the frame runs its
 * WM_CREATE, which uses them and may load a WAD at once. The message loop then offers each message
 * to the Find dialog, the MDI keys and the accelerators before dispatching it.
 */
#include "app/startup.h"

#include <array>
#include <cstdlib>
#include <new>

#include "app/frame_window.h"
#include "app/running_copy.h"
#include "dirwin/dir_window.h"
#include "drennic.h"
#include "endoom/endoom_window.h"
#include "history.h"
#include "map/map_window.h"
#include "palette/palette_window.h"
#include "palette/swatch_view.h"
#include "pellam.h"
#include "resource.h"
#include "sound/sound_window.h"
#include "text/text_window.h"
#include "texture/texture_window.h"
#include "ui/app_state.h"
#include "ui/message_box.h"

// The launcher's show state counts only when its flag is set: a shortcut set to run minimised
// gives 7 (SW_SHOWMINNOACTIVE), a start without the flag SW_SHOWDEFAULT.
int StartupShowCommand()
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

static bool AllocateDocumentAndSlots()
{
    // ReleaseEverything in the frame gives these back, so new must stay paired with delete there,
    // and calloc and malloc with free.
    app.currentWad = new (std::nothrow) WadRecord();
    app.currentPath = static_cast<char*>(std::calloc(kPathSize, 1));
    if (app.currentWad == nullptr || app.currentPath == nullptr)
        return false;
    PellamDeallocWad(app.currentWad);
    // The history is given this record's address, so later documents are loaded or swapped into
    // the same record, not put in a new one.
    app.history = HistoryCreate(app.currentWad);
    if (app.history == nullptr)
        return false;
    for (IwadSlot& slot : app.iwadSlots) {
        slot.path = static_cast<char*>(std::malloc(kPathSize));
        slot.key = static_cast<char*>(std::malloc(kIwadKeySize));
        if (slot.path == nullptr || slot.key == nullptr)
            return false;
    }
    return true;
}

namespace {

struct WindowClass {
    const char* name;
    UINT style;
    WNDPROC procedure;
    int icon;
    HBRUSH background;
};

// The nine classes that start-up registers.
std::array<WindowClass, 9> WindowClasses()
{
    const UINT child = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    // Stock brushes need no deleting, so the table can be built afresh for registering and again
    // for unregistering.
    auto stock = [](int brush) { return static_cast<HBRUSH>(GetStockObject(brush)); };
    return {{
        {kFrameWindowClass, CS_HREDRAW | CS_VREDRAW, FrameWindowProc, IDI_LOGO,
         reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1)},
        {kDirectoryWindowClass, child, DirWindowProc, IDI_DIRECTORY, stock(LTGRAY_BRUSH)},
        {kEndoomWindowClass, child, EndoomWindowProc, IDI_ENDOOM, stock(WHITE_BRUSH)},
        {kTextureWindowClass, child, TextureWindowProc, IDI_TEXTURE, stock(WHITE_BRUSH)},
        {kMapWindowClass, child, MapWindowProc, IDI_MAP, stock(WHITE_BRUSH)},
        {kSoundWindowClass, child, SoundWindowProc, IDI_SOUND, stock(WHITE_BRUSH)},
        {kPaletteWindowClass, child, PaletteWindowProc, IDI_PLAYPAL, stock(WHITE_BRUSH)},
        {kSwatchViewClass, child, SwatchViewProc, 0, stock(BLACK_BRUSH)},
        {kTextWindowClass, child, TextWindowProc, IDI_TEXT, stock(WHITE_BRUSH)},
    }};
}

}  // namespace

// Needs appInstance and arrowCursor set first; stops at the first class that Windows refuses.
static bool RegisterWindowClasses()
{
    for (const WindowClass& c : WindowClasses()) {
        WNDCLASSA windowClass = {};
        windowClass.style = c.style;
        windowClass.lpfnWndProc = c.procedure;
        windowClass.hInstance = app.appInstance;
        windowClass.hIcon = c.icon ? LoadIconA(app.appInstance, MAKEINTRESOURCEA(c.icon)) : nullptr;
        windowClass.hCursor = app.arrowCursor;
        windowClass.hbrBackground = c.background;
        windowClass.lpszClassName = c.name;
        if (!RegisterClassA(&windowClass))
            return false;
    }
    return true;
}

// Windows refuses to unregister a class that still has windows, so this belongs after the frame is
// gone.
void UnregisterWindowClasses()
{
    for (const WindowClass& c : WindowClasses())
        UnregisterClassA(c.name, app.appInstance);
}

// The index counts the menu bar's popups from 0; that popup is where the MDI client lists the open
// children.
static FrameMenu LoadFrameMenu(const char* name, int windowPopupIndex)
{
    HMENU menu = LoadMenuA(app.appInstance, name);
    return {menu, GetSubMenu(menu, windowPopupIndex)};
}

// Returns 0 when another copy runs or the mutex cannot be made, 1 after a reported failure, and
// kStillRunning once the frame is up.
int StartTarvok(HINSTANCE instance, const char* commandLineTail, int showCommand)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Tarvok");
    if (mutex == nullptr)
        return 0;
    // CreateMutexA succeeds for an existing name too, and only the last error tells the cases
    // apart, so no other call may come between.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        HandToRunningCopy(commandLineTail);
        return 0;
    }

    app = AppState{};
    app.instanceMutex = mutex;
    app.docSaved = 1;
    app.cmdLinePath = commandLineTail;
    app.appInstance = instance;
    app.arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
    app.waitCursor = LoadCursorA(nullptr, IDC_WAIT);

    if (!AllocateDocumentAndSlots()) {
        Tell(nullptr, "Memory allocation failed", MB_ICONWARNING);
        return 1;
    }
    SetCursor(app.waitCursor);
    DrennicInitClipboard();

    if (!RegisterWindowClasses()) {
        Tell(nullptr, "Window Class Registration Error", MB_ICONERROR);
        return 1;
    }

    app.defMenu = LoadFrameMenu("DEFMENU", 2);
    app.dirMenu = LoadFrameMenu("DIRMENU", 3);
    app.playpalMenu = LoadFrameMenu("PLAYPALMENU", 3);
    app.endoomMenu = LoadFrameMenu("ENDOOMMENU", 3);
    app.mapMenu = LoadFrameMenu("MAPMENU", 3);
    app.texMenu = LoadFrameMenu("TEXMENU", 3);
    app.textMenu = LoadFrameMenu("TEXTMENU", 3);
    app.soundMenu = LoadFrameMenu("SOUNDMENU", 3);
    app.accelTable = LoadAcceleratorsA(instance, "Tarvok");

    HWND frame = CreateWindowExA(0, kFrameWindowClass, "Tarvok",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                 app.defMenu.menu, instance, nullptr);
    if (frame == nullptr) {
        Tell(nullptr, "Unable to create the main window", MB_ICONERROR);
        return 1;
    }
    app.frameWnd = frame;
    app.mdiClient = GetWindow(frame, GW_CHILD);

    ShowWindow(frame, showCommand);
    UpdateWindow(frame);
    return kStillRunning;
}

// The loop takes and dispatches messages in UTF-16: taken as ANSI, Wine turns a typed character
// that its ANSI code page lacks into "?" before the Unicode ENDOOM editor could see it. The
// ANSI windows are given their messages converted as before; the Find dialog is a Unicode one.
void DispatchAppMessage(MSG& msg)
{
    if (app.findDialog != nullptr && IsDialogMessageW(app.findDialog, &msg))
        return;
    if (TranslateMDISysAccel(app.mdiClient, &msg))
        return;
    // A key taken as an accelerator goes no further, so it never also arrives as a typed
    // character.
    if (TranslateAcceleratorW(app.frameWnd, app.accelTable, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int RunMessageLoop()
{
    MSG msg = {};
    // Stops on WM_QUIT (0) and also on an error (-1), which a plain truth test would take for a
    // message.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchAppMessage(msg);
    DestroyChildMenus();
    return static_cast<int>(msg.wParam);
}

void DestroyChildMenus()
{
    // DEFMENU is left out: the frame is created with it, and Windows destroys a window's own menu
    // with the window.
    for (HMENU menu : {app.dirMenu.menu, app.endoomMenu.menu, app.mapMenu.menu,
                       app.playpalMenu.menu, app.texMenu.menu, app.textMenu.menu,
                       app.soundMenu.menu})
        DestroyMenu(menu);
}
