// The MDI frame window and the document commands.
#pragma once

#include <windows.h>

#include <string>

constexpr char kFrameWindowClass[] = "MDIFrame";

// The dwData of the WM_COPYDATA by which a second start hands the frame a path ("TVKP"); the data
// is the path and its terminator, at most kPathSize bytes, or the terminator alone when the start
// named no file.
constexpr ULONG_PTR kHandedPathId = 0x54564B50;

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

// The path of a WM_COPYDATA payload that is a handed path: ours, the size of a path buffer at
// most, and ending with its only terminator; false for any other payload.
bool ReadHandedPath(const COPYDATASTRUCT& data, std::string& path);
