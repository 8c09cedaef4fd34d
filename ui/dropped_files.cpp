/*
 * Unpacks a drop handle into paths and a point. RefusedInsideModalWindow has to be asked first,
 * and TakeDroppedFiles called only on false, since either one ends the handle with DragFinish.
 */
#include "ui/dropped_files.h"

#include "ui/app_state.h"
#include "ui/message_box.h"

DroppedFiles TakeDroppedFiles(HDROP drop)
{
    DroppedFiles files = {};
    DragQueryPoint(drop, &files.point);
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Asked for its length first: a path cut to a buffer would name another file.
        std::string path(DragQueryFileA(drop, i, nullptr, 0), '\0');
        // The length leaves out the terminator, hence one more here.
        DragQueryFileA(drop, i, &path[0], static_cast<UINT>(path.size() + 1));
        files.paths.push_back(path);
    }
    DragFinish(drop);
    return files;
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has every bit set, the directory bit too, so it is ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RefusedInsideModalWindow(HDROP drop)
{
    if (!ModalWindowOpen())
        return false;
    DragFinish(drop);
    Tell(GetLastActivePopup(app.frameWnd),
         "Nothing can be dropped while a box or dialog of Tarvok is open.\nClose it first, then "
         "drop the files again.",
         MB_ICONWARNING);
    return true;
}
