#include "app/running_copy.h"

#include <windows.h>

#include <string>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "ui/app_state.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"

// Whether a frame of the running copy took the path. Every frame of the class answers until ours
// takes it; the id keeps another program's window of the same class name from taking it.
static bool HandOver(COPYDATASTRUCT& data)
{
    for (HWND frame = nullptr;
         (frame = FindWindowExA(nullptr, frame, kFrameWindowClass, nullptr)) != nullptr;) {
        DWORD process = 0;
        GetWindowThreadProcessId(frame, &process);
        // This start has the user's input, so it may let the running copy come to the front.
        AllowSetForegroundWindow(process);
        DWORD_PTR taken = FALSE;
        if (SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                SMTO_ABORTIFHUNG, 10000, &taken) &&
            taken)
            return true;
    }
    return false;
}

void HandToRunningCopy(const char* commandLineTail)
{
    // In full: the running copy has a current folder of its own.
    std::string path = FullPath(CommandLineWadPath(commandLineTail).c_str());
    if (path.size() >= kPathSize) {
        Tell(nullptr, "Could not open file", MB_ICONWARNING);
        path.clear();
    }
    COPYDATASTRUCT data = {kHandedPathId, static_cast<DWORD>(path.size() + 1), &path[0]};
    // The running copy may be starting still (two files opened at once), its frame not made yet:
    // it is looked for again for a few seconds.
    const DWORD start = GetTickCount();
    while (!HandOver(data) && GetTickCount() - start < 5000)
        Sleep(50);
}
