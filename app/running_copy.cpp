#include "app/running_copy.h"

#include <cstring>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/startup.h"

void HandToRunningCopy(const char* commandLineTail)
{
    // In full: the running copy has a current folder of its own.
    std::string path = FullPath(CommandLineWadPath(commandLineTail).c_str());
    if (path.size() >= kPathSize) {
        MessageBoxA(nullptr, "Could not open file", "Tarvok", MB_ICONWARNING);
        path.clear();
    }
    COPYDATASTRUCT data = {kHandedPathId, static_cast<DWORD>(path.size() + 1), &path[0]};
    // Every frame of the class answers until ours takes the path; the id keeps another program's
    // window of the same class name from taking it.
    for (HWND frame = nullptr; (frame = FindWindowExA(nullptr, frame, "MDIFrame", nullptr));) {
        DWORD process = 0;
        GetWindowThreadProcessId(frame, &process);
        // This start has the user's input, so it may let the running copy come to the front.
        AllowSetForegroundWindow(process);
        DWORD_PTR taken = FALSE;
        if (SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                SMTO_ABORTIFHUNG, 10000, &taken) &&
            taken)
            return;
    }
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
