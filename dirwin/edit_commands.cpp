#include "dirwin/edit_commands.h"

void RunEditCommand(HWND, int) {}
