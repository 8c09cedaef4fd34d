// The Go To Line dialog of the text window.
#pragma once

#include <windows.h>

#include <cstddef>

// Asks for a line from 1 to lineCount; true with *line when the user chose one. A number
// outside that range is refused in the dialog, which stays open.
bool AskLineNumber(HWND owner, size_t lineCount, size_t* line);
