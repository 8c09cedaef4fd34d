// Files dragged from Explorer and dropped on a window that takes them (DragAcceptFiles).
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

struct DroppedFiles {
    std::vector<std::string> paths;  // full paths, of any length, in the order dropped
    POINT point;                     // where they were dropped, in the window's client area
};

// What WM_DROPFILES carries; the drop is released (DragFinish).
DroppedFiles TakeDroppedFiles(HDROP drop);

bool IsFolder(const std::string& path);

// Wine delivers drops to the frame and its children while a box or dialog of ours has them
// disabled, where the command that opened it still holds indices and windows that a drop would
// change or close. Such a drop is released and refused with the reason, in a box over the open
// one; true when it was.
bool RefusedInsideModalWindow(HDROP drop);
