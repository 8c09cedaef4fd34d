// A memory bitmap: a 32-bit top-down DIB section selected into a memory device context of its own,
// which a window draws into and copies to the screen (BitBlt) at each paint.
#pragma once

#include <windows.h>

#include <cstdint>

struct MemoryBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;  // the DC's own, selected back before the DC goes
    uint32_t* bits = nullptr;       // top-down rows of 0x00RRGGBB
    SIZE size = {};
};

// Makes bitmap width x height pixels (at least 1 x 1), in place of the one it held; false, with
// bitmap empty, when there is no memory for it.
bool MakeMemoryBitmap(MemoryBitmap& bitmap, int width, int height);

void ReleaseMemoryBitmap(MemoryBitmap& bitmap);
