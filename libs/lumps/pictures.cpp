#include <algorithm>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr int32_t kMaxPictureSide = 4096;
constexpr int32_t kFlatWidth = 64;
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;
constexpr uint8_t kEndOfColumn = 0xFF;

// One column of posts starting at bytes[at], drawn at canvas column x from row y down, no lower
// than y + height. Each post: top, length, a pad byte, length pixels, a pad byte. A sound column
// has no more posts than the picture has rows, and they do not overlap. This one may have as
// many posts as rows, and overlap by as many rows again; beyond that it is damaged and ends
// there, so that a lump of a million empty posts costs no more than a sound column.
void DrawColumn(const uint8_t* bytes, size_t size, size_t at, const Canvas& canvas, int32_t x,
                int32_t y, int32_t height, Walk walk, LumpsResult& result)
{
    int32_t top = -1;
    int32_t posts = 0, rows = 0;
    while (true) {
        if (at >= size || (bytes[at] != kEndOfColumn && at + 1 >= size)) {
            Damage(result, "A column runs past the end of the lump.");
            return;
        }
        const uint8_t delta = bytes[at];
        if (delta == kEndOfColumn)
            return;
        if (++posts > height) {
            Damage(result, "A column has more posts than the picture has rows.");
            return;
        }
        // A top not below the previous one counts from it: tall pictures reach past row 254.
        top = delta <= top ? top + delta : delta;
        if (walk == Walk::visible && y + top >= canvas.height)
            return;  // tops only grow: nothing behind it reaches the canvas
        const int32_t length = bytes[at + 1];
        const size_t first = at + 3;
        const int32_t there =
            first >= size ? 0 : static_cast<int32_t>(std::min<size_t>(length, size - first));
        if (there < length)
            Damage(result, "A post runs past the end of the lump.");
        if (top + length > height)
            Damage(result, "A post runs past the picture's height.");
        rows += std::max(0, std::min(there, height - top));
        if (rows > 2 * height) {
            Damage(result, "A column's posts overlap by more than the picture's height.");
            return;
        }
        // The post's pixels inside the picture's height and the canvas.
        const int32_t from = std::max(0, -(y + top));
        const int32_t to = std::min({there, height - top, canvas.height - (y + top)});
        if (x >= 0 && x < canvas.width) {
            // Locals, so that the byte stores are not taken to change the canvas record.
            uint8_t* const pixels = canvas.pixels;
            uint8_t* const mask = canvas.mask;
            const size_t stride = static_cast<size_t>(canvas.width);
            size_t pixel = static_cast<size_t>(y + top + from) * stride + x;
            for (int32_t i = from; i < to; ++i, pixel += stride) {
                pixels[pixel] = bytes[first + i];
                mask[pixel] = 1;
            }
        }
        if (there < length || top >= height)
            return;  // nothing behind it can be drawn
        at = first + length + 1;
    }
}

LumpsResult NotAPicture(size_t size)
{
    return Refused(size < 8 ? "The lump is too short for a picture."
                            : "The picture's width or height is outside 1 to 4,096.");
}

}  // namespace

namespace lumps_internal {

Canvas ClearImage(LumpsImage* image, int32_t width, int32_t height)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    image->width = width;
    image->height = height;
    image->leftOffset = 0;
    image->topOffset = 0;
    image->pixels.assign(count, 0);
    image->mask.assign(count, 0);
    return {image->pixels.data(), image->mask.data(), width, height};
}

bool PictureSize(const uint8_t* bytes, size_t size, int32_t* width, int32_t* height)
{
    if (bytes == nullptr || size < 8)
        return false;
    *width = S16(bytes);
    *height = S16(bytes + 2);
    return *width >= 1 && *width <= kMaxPictureSide && *height >= 1 &&
           *height <= kMaxPictureSide;
}

LumpsResult DrawPicture(const uint8_t* bytes, size_t size, const Canvas& canvas, int32_t x,
                        int32_t y, Walk walk)
{
    int32_t width = 0, height = 0;
    if (!PictureSize(bytes, size, &width, &height))
        return NotAPicture(size);
    LumpsResult result;
    for (int32_t column = 0; column < width; ++column) {
        if (walk == Walk::visible && (x + column < 0 || x + column >= canvas.width))
            continue;
        const size_t entry = 8 + 4 * static_cast<size_t>(column);
        if (entry + 4 > size) {
            Damage(result, "The column table runs past the end of the lump.");
            break;
        }
        const uint32_t at = U32(bytes + entry);
        if (at >= size) {
            if (result.status == LumpsStatus::ok)
                Damage(result, "Column " + std::to_string(column) + " starts outside the lump.");
            continue;
        }
        DrawColumn(bytes, size, at, canvas, x + column, y, height, walk, result);
    }
    return result;
}

}  // namespace lumps_internal

LumpsResult LumpsDecodePicture(const uint8_t* bytes, size_t size, LumpsImage* image)
try {
    int32_t width = 0, height = 0;
    if (!PictureSize(bytes, size, &width, &height)) {
        *image = LumpsImage();
        return NotAPicture(size);
    }
    const Canvas canvas = ClearImage(image, width, height);
    image->leftOffset = S16(bytes + 4);
    image->topOffset = S16(bytes + 6);
    return DrawPicture(bytes, size, canvas, 0, 0);
} catch (const std::bad_alloc&) {
    *image = LumpsImage();
    return OutOfMemory();
}

namespace {

// Rows of width raw pixels from the top; what the lump lacks stays clear.
LumpsResult DecodeRaw(const uint8_t* bytes, size_t size, int32_t width, int32_t height,
                      LumpsImage* image, const char* wrongSize)
try {
    const Canvas canvas = ClearImage(image, width, height);
    const size_t count = static_cast<size_t>(width) * height;
    const size_t there = bytes == nullptr ? 0 : std::min(size, count);
    std::copy(bytes, bytes + there, canvas.pixels);
    std::fill(canvas.mask, canvas.mask + there, 1);
    LumpsResult result;
    if (size != count)
        Damage(result, wrongSize);
    return result;
} catch (const std::bad_alloc&) {
    *image = LumpsImage();
    return OutOfMemory();
}

}  // namespace

LumpsResult LumpsDecodeFlat(const uint8_t* bytes, size_t size, LumpsImage* image)
{
    // Square flats of 128 and 256 are what an import of such an image writes.
    const int32_t width = size == 128 * 128 ? 128 : size == 256 * 256 ? 256 : kFlatWidth;
    const int32_t height = size == 64 * 65 ? 65 : size == 64 * 128 ? 128 : width;
    return DecodeRaw(bytes, size, width, height, image,
                     "A flat is 4,096 bytes (64x64), 4,160, 8,192, 16,384 or 65,536.");
}

LumpsResult LumpsDecodeRawScreen(const uint8_t* bytes, size_t size, LumpsImage* image)
{
    return DecodeRaw(bytes, size, kScreenWidth, kScreenHeight, image,
                     "A raw screen is 64,000 bytes (320x200).");
}

std::vector<uint8_t> LumpsImageToRgba(const LumpsImage& image, const uint8_t* palette,
                                      size_t paletteSize, LumpsChannelOrder order)
try {
    const size_t count = std::min(image.pixels.size(), image.mask.size());
    std::vector<uint8_t> rgba(count * 4, 0);
    const int red = order == LumpsChannelOrder::rgba ? 0 : 2;
    for (size_t i = 0; i < count; ++i) {
        if (image.mask[i] == 0)
            continue;
        uint8_t* out = &rgba[i * 4];
        const size_t colour = image.pixels[i] * size_t{3};
        if (palette != nullptr && colour + 3 <= paletteSize) {
            out[red] = palette[colour];
            out[1] = palette[colour + 1];
            out[2 - red] = palette[colour + 2];
        }
        out[3] = 255;
    }
    return rgba;
} catch (const std::bad_alloc&) {
    return {};
}
