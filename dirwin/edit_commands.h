// The directory window's edit commands.
#pragma once

#include <windows.h>

// Carries out one of the commands 40101 to 40110 or 40306; any other id does nothing.
void RunEditCommand(HWND window, int command);
