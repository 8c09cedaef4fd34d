// The program's message boxes: every one has the caption "Tarvok".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A message box with that text, owned by owner (null: none, as start-up's boxes). icon is the
// MB_ICON flag, with the buttons and the default button of a question; the pressed button's id
// comes back.
int Tell(HWND owner, const char* text, UINT icon);

inline int Tell(HWND owner, const std::string& text, UINT icon)
{
    return Tell(owner, text.c_str(), icon);
}

// A list for a box's text, each line behind a line break: the first ten, then how many more
// ("and 2,395 more."), so that the box stays within the screen; Wine shows a box taller than the
// screen without its text.
std::string ListForBox(const std::vector<std::string>& lines);

// Shows a warning box owned by the frame and ends the process with exit code 1: the program's
// answer to running out of memory where it cannot go on.
[[noreturn]] void FatalError(const char* text, UINT icon = MB_ICONWARNING);

// True when a command is refused; the user is told why, in a box owned by the frame.
bool Refused(bool refused, const char* why, UINT icon);

// Every box and dialog of the program is owned by the frame or by a window inside it, and disables
// the frame while it is open: true from its opening until it returns.
bool ModalWindowOpen();
