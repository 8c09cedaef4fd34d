#include "ui/message_box.h"

#include "ui/app_state.h"

int Tell(HWND owner, const char* text, UINT icon)
{
    return MessageBoxA(owner, text, "Tarvok", icon);
}

void FatalError(const char* text, UINT icon)
{
    Tell(app.frameWnd, text, icon);
    ExitProcess(1);
}

bool Refused(bool refused, const char* why, UINT icon)
{
    if (refused)
        Tell(app.frameWnd, why, icon);
    return refused;
}

bool ModalWindowOpen()
{
    return app.frameWnd != nullptr && !IsWindowEnabled(app.frameWnd);
}
