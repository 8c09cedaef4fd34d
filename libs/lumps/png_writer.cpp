// PNG through stb_image_write, compiled into this library alone (its functions are static here)
// and without its file functions: the program writes files itself. The indexed PNG is put
// together here from chunks, its rows deflated by stb_image_write's zlib compressor.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr int32_t kMaxPngSide = 8192;  // keeps stb_image_write's int sizes far from overflow
constexpr int kDeflateQuality = 8;     // stb_image_write's own default for its PNGs
constexpr uint8_t kColourTypeIndexed = 3;
constexpr uint8_t kColourTypeRgba = 6;

// Where stb_image_write hands its bytes; an allocation that fails is noted, not thrown
// through stb_image_write, which would then not free its own buffer.
struct PngOutput {
    std::vector<uint8_t>* png;
    bool failed;
};

void AppendToVector(void* context, void* data, int size)
{
    auto* out = static_cast<PngOutput*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    try {
        out->png->insert(out->png->end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        out->failed = true;
    }
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends a chunk: its length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    PutBig32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    PutBig32(out, PngCrc(out.data() + start, size + 4));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutChunk(out, type, data.data(), data.size());
}

// The lowest index that no set pixel uses, or -1 when all 256 are used.
int FreeIndex(const LumpsImage& image)
{
    bool used[256] = {};
    for (size_t i = 0; i < image.pixels.size(); ++i)
        if (image.mask[i] != 0)
            used[image.pixels[i]] = true;
    const bool* free = std::find(used, used + 256, false);
    return free == used + 256 ? -1 : static_cast<int>(free - used);
}

// The rows as PNG scanlines, each behind filter byte 0 (none): bytesPerPixel 1 gives indices,
// with clear pixels as transparent; 4 gives RGBA through the palette.
std::vector<uint8_t> Scanlines(const LumpsImage& image, const LumpsPalette& palette,
                               int bytesPerPixel, int transparent)
{
    const size_t width = static_cast<size_t>(image.width);
    std::vector<uint8_t> rows;
    rows.reserve((width * bytesPerPixel + 1) * static_cast<size_t>(image.height));
    const std::vector<uint8_t> rgba =
        bytesPerPixel == 4 ? LumpsImageToRgba(image, palette.data(), palette.size())
                           : std::vector<uint8_t>();
    for (size_t row = 0; row < static_cast<size_t>(image.height); ++row) {
        rows.push_back(0);
        const size_t first = row * width;
        if (bytesPerPixel == 4) {
            rows.insert(rows.end(), rgba.begin() + first * 4, rgba.begin() + (first + width) * 4);
            continue;
        }
        for (size_t i = first; i < first + width; ++i)
            rows.push_back(image.mask[i] != 0 ? image.pixels[i] : static_cast<uint8_t>(transparent));
    }
    return rows;
}

void BuildIndexedPng(const LumpsImage& image, const LumpsPalette& palette, bool withOffsets,
                     std::vector<uint8_t>* png)
{
    const bool anyClear = std::find(image.mask.begin(), image.mask.end(), 0) != image.mask.end();
    const int transparent = anyClear ? FreeIndex(image) : -1;
    const bool rgba = anyClear && transparent < 0;  // every index used: no room for a clear one
    std::vector<uint8_t> rows = Scanlines(image, palette, rgba ? 4 : 1, transparent);
    int deflatedSize = 0;
    const std::unique_ptr<unsigned char, void (*)(void*)> deflated(
        stbi_zlib_compress(rows.data(), static_cast<int>(rows.size()), &deflatedSize,
                           kDeflateQuality),
        std::free);
    if (deflated == nullptr)
        throw std::bad_alloc();
    rows = std::vector<uint8_t>();

    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(image.width));
    PutBig32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, rgba ? kColourTypeRgba : kColourTypeIndexed, 0, 0, 0});

    png->reserve(static_cast<size_t>(deflatedSize) + 1024);
    png->insert(png->end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    PutChunk(*png, "IHDR", header);
    if (withOffsets) {
        std::vector<uint8_t> offsets;
        PutBig32(offsets, static_cast<uint32_t>(image.leftOffset));
        PutBig32(offsets, static_cast<uint32_t>(image.topOffset));
        PutChunk(*png, "grAb", offsets);
    }
    if (!rgba) {
        PutChunk(*png, "PLTE", palette.data(), palette.size());
        if (transparent >= 0) {
            std::vector<uint8_t> alpha(static_cast<size_t>(transparent) + 1, 255);
            alpha.back() = 0;
            PutChunk(*png, "tRNS", alpha);
        }
    }
    PutChunk(*png, "IDAT", deflated.get(), static_cast<size_t>(deflatedSize));
    PutChunk(*png, "IEND", nullptr, 0);
}

}  // namespace

namespace lumps_internal {

uint32_t PngCrc(const uint8_t* bytes, size_t size)
{
    return stbiw__crc32(const_cast<unsigned char*>(bytes), static_cast<int>(size));
}

}  // namespace lumps_internal

bool LumpsEncodePng(const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                    std::vector<uint8_t>* png)
{
    png->clear();
    if (width < 1 || width > kMaxPngSide || height < 1 || height > kMaxPngSide ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    PngOutput out = {png, false};
    if (stbi_write_png_to_func(AppendToVector, &out, width, height, 4, rgba.data(), width * 4) == 0 ||
        out.failed) {
        png->clear();
        return false;
    }
    return true;
}

bool LumpsEncodeIndexedPng(const LumpsImage& image, const LumpsPalette& palette, bool withOffsets,
                           std::vector<uint8_t>* png)
{
    png->clear();
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.width < 1 || image.width > kMaxPngSide || image.height < 1 ||
        image.height > kMaxPngSide || image.pixels.size() != count || image.mask.size() != count)
        return false;
    try {
        BuildIndexedPng(image, palette, withOffsets, png);
        return true;
    } catch (const std::bad_alloc&) {
        *png = std::vector<uint8_t>();
        return false;
    }
}
