// Image files read through stb_image (compiled into this library alone, its functions static
// here). PNG chunks are walked here first: for their CRCs, the grAb offsets, and a paletted PNG's
// PLTE and tRNS, since stb_image gives a paletted image's colours but not its indices.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
// stb_image's own guard behind the check of kLumpsMaxImageSide here, which names the size: its
// header reads fail above it, and JPEG allows 65,535.
#define STBI_MAX_DIMENSIONS (1 << 16)
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

// These 8 bytes decide whether a file takes the PNG path; the chunk walk starts right behind them,
// and DecodeIndices opens its rebuilt file with them.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Bytes a chunk takes besides its data, 4 each: an IHDR with 13 bytes of data fills 25, so the
// chunk after it starts at 8 + 25 = 33.
constexpr size_t kChunkOverhead = 12;  // length, type, CRC
constexpr uint8_t kColourTypeGrey = 0;
constexpr uint8_t kColourTypeIndexed = 3;
constexpr size_t kMaxPaletteColours = 256;

const char kNotAnImage[] = "The file is not an image that can be read: PNG, BMP, TGA, GIF or JPEG.";
const char kCutShort[] = "The PNG file is damaged: it is cut short.";
const char kNoMemory[] = "There is not enough memory for the image.";

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. The caller makes sure that 4 bytes are there.
uint32_t Big32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Filled by ReadPngLayout. The palette and alpha pointers point into the caller's file bytes and
// own nothing, so the layout must not outlive them.
struct PngLayout {
    std::vector<size_t> chunks;  // where each chunk's length stands, up to IEND
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colourType = 0;
    const uint8_t* palette = nullptr;  // PLTE's data
    size_t paletteSize = 0;
    const uint8_t* alpha = nullptr;  // tRNS's data
    size_t alphaSize = 0;
};

bool TypeIs(const uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// A damaged type can hold any byte values, so it goes into the message only when all four are
// ASCII letters.
std::string ChunkName(const uint8_t* type)
{
    const bool letters = std::all_of(type, type + 4, [](uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    return letters ? std::string(type, type + 4) + " chunk" : "a chunk";
}

// Walks the chunks up to IEND, checking that each lies inside the file and matches its CRC, and
// keeps what the pixels are read with.
LumpsResult ReadPngLayout(const uint8_t* bytes, size_t size, PngLayout* png, LumpsImageFile* image)
{
    // The walk ends only through a return. The position never passes size, because each step adds
    // a length already checked against the bytes left, so size - at cannot wrap.
    for (size_t at = sizeof kPngSignature;;) {
        // The first test must come first: it makes the length readable and keeps the second
        // subtraction from wrapping. With 33 bytes left a length of up to 21 passes. A file that
        // ends without IEND stops here with 0 bytes left.
        if (size - at < kChunkOverhead || Big32(bytes + at) > size - at - kChunkOverhead)
            return Refused(kCutShort);
        const size_t length = Big32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = type + 4;
        // The CRC covers the type and the data, hence length + 4, but not the length field; the
        // stored value follows the data.
        if (PngCrc(type, length + 4) != Big32(data + length))
            return Refused("The PNG file is damaged: its " + ChunkName(type) + " fails its CRC.");
        // Tested before the push below, so it applies to the first chunk alone. A walk that
        // succeeds has therefore set the size, depth and colour type.
        if (png->chunks.empty() && (!TypeIs(type, "IHDR") || length != 13))
            return Refused("The PNG file is damaged: it does not start with its header (IHDR).");
        // Recorded before the type is looked at, so that IEND is in the list too and DecodeIndices
        // copies it.
        png->chunks.push_back(at);
        if (TypeIs(type, "IHDR")) {
            png->width = Big32(data);
            png->height = Big32(data + 4);
            png->depth = data[8];
            png->colourType = data[9];
        } else if (TypeIs(type, "PLTE")) {
            png->palette = data;
            png->paletteSize = length;
        } else if (TypeIs(type, "tRNS")) {
            png->alpha = data;
            png->alphaSize = length;
        } else if (TypeIs(type, "grAb") && length == 8) {
            // A grAb of another length is passed over, not refused. The cast restores the sign:
            // 0xFFFFFFFF becomes -1.
            image->hasOffsets = true;
            image->leftOffset = static_cast<int32_t>(Big32(data));
            image->topOffset = static_cast<int32_t>(Big32(data + 4));
        } else if (TypeIs(type, "IEND")) {
            return {};
        }
        at += kChunkOverhead + length;
    }
}

// The refusal of a size that is not taken: none, or a side above kLumpsMaxImageSide.
LumpsResult SizeRefused(uint64_t width, uint64_t height)
{
    const std::string size = Grouped(width) + "x" + Grouped(height) + " pixels";
    if (width == 0 || height == 0)
        return Refused("The image is damaged: it is " + size + ".");
    // The limit is spelled out in this text, so it has to change together with kLumpsMaxImageSide.
    return Refused("The image is " + size + "; each side may be at most 4,096.");
}

// Both readers ask this before decoding, which bounds the RGBA buffer at 4096 * 4096 * 4 =
// 67,108,864 bytes.
bool SidesTaken(uint64_t width, uint64_t height)
{
    return width >= 1 && width <= kLumpsMaxImageSide && height >= 1 &&
           height <= kLumpsMaxImageSide;
}

using StbPixels = std::unique_ptr<stbi_uc, void (*)(void*)>;

// The pixels through stb_image, channels bytes each; refused when it cannot decode them.
LumpsResult Decode(const uint8_t* bytes, size_t size, int channels, uint32_t width,
                   uint32_t height, std::vector<uint8_t>* pixels)
{
    int x = 0, y = 0, inFile = 0;
    // The cast to int holds because LumpsReadImageFile refuses anything above INT_MAX, and the
    // copy from DecodeIndices is no longer than its file. The owning pointer frees the pixels even
    // when the assign below throws.
    const StbPixels decoded(
        stbi_load_from_memory(bytes, static_cast<int>(size), &x, &y, &inFile, channels),
        stbi_image_free);
    if (decoded == nullptr) {
        const char* reason = stbi_failure_reason();
        // This matches stb_image's long wording, which STBI_FAILURE_USERMSG selects; without that
        // define the text differs and the case would go unnoticed.
        if (reason != nullptr && std::strcmp(reason, "Out of memory") == 0)
            return Refused(kNoMemory);
        return Refused(std::string("The image cannot be read: ") +
                       (reason != nullptr ? reason : "it is damaged") + ".");
    }
    // Callers size their work by the header's width and height, so the decoded buffer has to agree
    // with them.
    if (static_cast<uint32_t>(x) != width || static_cast<uint32_t>(y) != height)
        return Refused("The image cannot be read: its size changed while it was decoded.");
    pixels->assign(decoded.get(), decoded.get() + static_cast<size_t>(x) * y * channels);
    return {};
}

// A paletted PNG's indices: stb_image decodes a copy whose header says grey of the same depth,
// without PLTE and tRNS, so that each grey value is the stored index (scaled to 0..255 below 8
// bits, which is undone here). The rows are unfiltered and deinterlaced as any PNG's.
LumpsResult DecodeIndices(const uint8_t* bytes, const PngLayout& png, LumpsImageFile* image)
{
    // A valid size is 3 to 768 bytes in steps of 3, which is 1 to 256 colours.
    if (png.palette == nullptr || png.paletteSize == 0 || png.paletteSize % 3 != 0 ||
        png.paletteSize / 3 > kMaxPaletteColours)
        return Refused("The PNG file is damaged: its palette (PLTE) is missing or of a wrong size.");
    if (png.depth != 1 && png.depth != 2 && png.depth != 4 && png.depth != 8)
        return Refused("The PNG file is damaged: a paletted image of " +
                       std::to_string(png.depth) + " bits a pixel.");
    std::vector<uint8_t> grey(kPngSignature, kPngSignature + sizeof kPngSignature);
    // Lengths are read again without bounds checks, since ReadPngLayout listed only chunks that
    // lie inside the file.
    for (const size_t at : png.chunks) {
        const size_t length = Big32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        // In a grey PNG, tRNS means one grey sample instead of a table of alphas, and PLTE is not
        // allowed.
        if (TypeIs(type, "PLTE") || TypeIs(type, "tRNS"))
            continue;
        // Kept as an offset, not a pointer, because the insert may move the buffer.
        const size_t start = grey.size();
        grey.insert(grey.end(), bytes + at, bytes + at + kChunkOverhead + length);
        if (TypeIs(type, "IHDR")) {
            // 8 skips the length and type; 9 skips width (4), height (4) and depth (1) to reach
            // the colour type.
            grey[start + 8 + 9] = kColourTypeGrey;
            // Taken after the colour type is changed, then stored big-endian over the copied CRC.
            const uint32_t crc = PngCrc(grey.data() + start + 4, length + 4);
            for (int i = 0; i < 4; ++i)
                grey[start + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        }
    }
    const LumpsResult decoded =
        Decode(grey.data(), grey.size(), 1, png.width, png.height, &image->indices);
    if (decoded.status != LumpsStatus::ok)
        return decoded;
    if (png.depth < 8) {
        // The factor is 255 divided by the highest index of the depth: 255 / 1, 255 / 3 or 255 /
        // 15. A 4-bit index 11 arrives as 187, and 187 / 17 gives 11 again without remainder.
        const uint8_t scale = png.depth == 1 ? 0xFF : png.depth == 2 ? 0x55 : 0x11;
        for (uint8_t& index : image->indices)
            index = static_cast<uint8_t>(index / scale);
    }
    const size_t colours = png.paletteSize / 3;
    // Dereferencing needs at least one pixel, which holds because ReadPng has refused sides of 0.
    const uint8_t highest = *std::max_element(image->indices.begin(), image->indices.end());
    // Must precede the loop below, which reads PLTE and paletteAlpha by index unchecked. With 16
    // colours, index 15 passes and 16 is refused.
    if (highest >= colours)
        return Refused("The PNG file is damaged: a pixel uses colour " + std::to_string(highest) +
                       " of a palette of " + std::to_string(colours) + ".");
    image->paletteRgb.assign(png.palette, png.palette + png.paletteSize);
    image->paletteAlpha.assign(colours, 255);
    // tRNS may be shorter than the palette, leaving the rest at 255, or longer, where the surplus
    // is ignored. Without tRNS the size is 0 and nothing is copied.
    std::copy(png.alpha, png.alpha + std::min(png.alphaSize, colours), image->paletteAlpha.begin());
    image->rgba.resize(image->indices.size() * 4);
    uint8_t* out = image->rgba.data();
    for (const uint8_t index : image->indices) {
        std::memcpy(out, png.palette + index * 3, 3);
        out[3] = image->paletteAlpha[index];
        out += 4;
    }
    return {};
}

LumpsResult ReadPng(const uint8_t* bytes, size_t size, LumpsImageFile* image)
{
    PngLayout png;
    const LumpsResult layout = ReadPngLayout(bytes, size, &png, image);
    if (layout.status != LumpsStatus::ok)
        return layout;
    if (!SidesTaken(png.width, png.height))
        return SizeRefused(png.width, png.height);
    image->width = static_cast<int32_t>(png.width);
    image->height = static_cast<int32_t>(png.height);
    if (png.colourType == kColourTypeIndexed)
        return DecodeIndices(bytes, png, image);
    // Asking for 4 channels makes stb_image add an alpha of 255 where the file has none.
    return Decode(bytes, size, 4, png.width, png.height, &image->rgba);
}

LumpsResult ReadOtherImage(const uint8_t* bytes, size_t size, LumpsImageFile* image)
{
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) == 0)
        return Refused(kNotAnImage);
    // As unsigned values, negative sides would turn into huge ones and be refused as well.
    if (!SidesTaken(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return SizeRefused(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    image->width = width;
    image->height = height;
    return Decode(bytes, size, 4, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                  &image->rgba);
}

}  // namespace

LumpsResult LumpsReadImageFile(const uint8_t* bytes, size_t size, LumpsImageFile* image)
{
    *image = LumpsImageFile();
    if (bytes == nullptr || size == 0)
        return Refused(kNotAnImage);
    // stb_image takes its length as an int.
    if (size > static_cast<size_t>(INT_MAX))
        return Refused("The file is too large for an image (2 GB or more).");
    LumpsResult result;
    try {
        const bool png =
            size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
        result = png ? ReadPng(bytes, size, image) : ReadOtherImage(bytes, size, image);
    } catch (const std::bad_alloc&) {
        result = Refused(kNoMemory);
    }
    // The readers write straight into image, so a late failure can leave offsets, a size or
    // indices behind; this is the one place that clears them.
    if (result.status != LumpsStatus::ok)
        *image = LumpsImageFile();
    return result;
}
