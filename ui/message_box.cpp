/*
 * Wraps MessageBoxA so that boxes share one caption, and builds on that the fatal exit and the
 * refusal test that commands chain in their conditions.
 */
#include "ui/message_box.h"

#include "lumps.h"
#include "ui/app_state.h"

int Tell(HWND owner, const char* text, UINT icon)
{
    return MessageBoxA(owner, text, "Tarvok", icon);
}

std::string ListForBox(const std::vector<std::string>& lines)
{
    constexpr size_t kNamed = 10;
    std::string list;
    for (size_t i = 0; i < lines.size() && i < kNamed; ++i)
        list += "\n" + lines[i];
    // Ten lines add nothing here; 12 lines end with "and 2 more."
    if (lines.size() > kNamed)
        list += "\nand " + LumpsGroupedNumber(lines.size() - kNamed) + " more.";
    return list;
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
    // Before the frame exists the answer is false.
    return app.frameWnd != nullptr && !IsWindowEnabled(app.frameWnd);
}
