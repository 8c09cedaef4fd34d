// The ENDOOM editor: an MDI child that shows an 80x25 text screen (ENDOOM, ENDTEXT, ENDBOOM,
// ENDSTRF) as DOS showed it, and edits its characters, colours and blinking.
#pragma once

#include <windows.h>

// An entry window (CreateEntryWindow) on a text screen of 4,000 bytes.
constexpr char kEndoomWindowClass[] = "MDIEndoomChild";

LRESULT CALLBACK EndoomWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
