// The edit commands of a texture window's list (TEXMENU's Edit popup but Export Picture) and the
// clipboard of textures they share, which lasts for the run: textures go with their patch names,
// so they paste into TEXTURE1 or TEXTURE2 of this document or of another one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "lumps.h"

// The TEXTURE lump that a texture window shows: its entry in currentWad, its textures as read and
// the patch names they were read through.
struct TextureLump {
    int32_t entry;
    const std::vector<LumpsTexture>& textures;
    const std::vector<LumpsName>& pnames;
};

// Carries out Cut, Copy, Paste, New, Delete or Rename on the selected textures (ascending indices
// into lump.textures). When the textures change they are written back into the entry (PNAMES too
// when names were added to it; a document without PNAMES gets one), the document is marked
// changed with one notice to the other windows, and true comes back, with select the textures to
// select in the list read again.
bool RunTextureCommand(HWND window, int command, const TextureLump& lump,
                       const std::vector<int32_t>& selected, std::vector<int32_t>* select);

// The clipboard of textures emptied, as a run of the program starts.
void EmptyTextureClipboard();
