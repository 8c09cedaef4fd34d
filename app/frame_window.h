// The MDI frame window and the document commands.
#pragma once

#include <windows.h>

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the directory window and stores it in app.dirWnd.
HWND CreateDirectoryWindow();

// After a successful load: the path becomes the document's, which opens unchanged in a new
// directory window.
void OpenDocumentWindow(const char* path);

// No document: the flags cleared and the record emptied.
void CloseDocument();

// Closes every MDI child that agrees to close; the document stays open.
void CloseAllChildren();
