// Start-up, the message loop and the end of the run.
#pragma once

#include <windows.h>

// What StartTarvok returns when the frame is up and the message loop should run.
constexpr int kStillRunning = -1;

// wShowWindow of the process's STARTUPINFO when it carries one, else SW_SHOWDEFAULT.
int StartupShowCommand();

// Start-up up to the shown frame: returns an exit code, or kStillRunning. A second start hands
// its file to the running copy (app/running_copy.h) and returns 0.
int StartTarvok(HINSTANCE instance, const char* commandLineTail, int showCommand);

// Offers one message to the MDI accelerators, then the frame's, then translates and dispatches.
void DispatchAppMessage(MSG& msg);

// Runs the message loop until the quit message, then destroys the menus and returns the quit
// message's wParam.
int RunMessageLoop();

// After the loop: the six menus that are not the frame's (DEFMENU goes with the frame).
void DestroyChildMenus();

// Unregisters the window classes that start-up registers, so that a later start in the same
// process (the UI tests) can register them again.
void UnregisterWindowClasses();
