/*
 * Builds the bitmap and its DC as a pair that is either complete or empty. Making one releases the
 * old pair first, so the old pixels are gone even when the new allocation fails.
 */
#include "ui/memory_bitmap.h"

#include <algorithm>

bool MakeMemoryBitmap(MemoryBitmap& bitmap, int width, int height)
{
    ReleaseMemoryBitmap(bitmap);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = std::max(width, 1);
    info.bmiHeader.biHeight = -std::max(height, 1);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bitmap.dc = CreateCompatibleDC(nullptr);
    if (bitmap.bitmap == nullptr || bitmap.dc == nullptr) {
        // Either handle may exist alone here; the release tests each one separately.
        ReleaseMemoryBitmap(bitmap);
        return false;
    }
    bitmap.bits = static_cast<uint32_t*>(bits);
    bitmap.firstBitmap = SelectObject(bitmap.dc, bitmap.bitmap);
    // The size after clamping: a request for 0 x 200 gives biHeight -200 and a size of 1 x 200.
    bitmap.size = {info.bmiHeader.biWidth, -info.bmiHeader.biHeight};
    return true;
}

void ReleaseMemoryBitmap(MemoryBitmap& bitmap)
{
    if (bitmap.dc != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC, so it is swapped out first.
        if (bitmap.firstBitmap != nullptr)
            SelectObject(bitmap.dc, bitmap.firstBitmap);
        DeleteDC(bitmap.dc);
    }
    if (bitmap.bitmap != nullptr)
        DeleteObject(bitmap.bitmap);
    bitmap = MemoryBitmap{};
}
