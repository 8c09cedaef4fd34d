// The directory window's edit commands.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Carries out one of the Edit menu's commands (IDM_CUT to IDM_CHANGETYPE, IDM_IMPORTPICTURE,
// IDM_OFFSETS) or IDM_CLOSEWINDOW in the directory
// window, whose panel has room for dumpLines dump lines; any other id does nothing.
void RunEditCommand(HWND window, int command, int32_t dumpLines);

// Files dropped on the directory window: each becomes a new entry, named from its file name, in
// the order dropped, before the entry at position (past the last: after it), as one change of the
// document. An image file is converted (a flat where position is between flat markers, else a
// picture); the images that cannot be are named in one box at the end, and the rest are taken.
// When a lump file is a folder or cannot be read, or all of them would make the WAD too large to
// save (Import Raw Lump's refusal), the user is told and nothing changes.
void ImportDroppedFiles(HWND window, const std::vector<std::string>& paths, int32_t position,
                        int32_t dumpLines);
