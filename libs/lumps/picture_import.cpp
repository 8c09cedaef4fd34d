// Images brought into entries: matched to the palette, written as pictures, flats and raw
// screens; and the offsets of pictures.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr int32_t kMaxPostLength = 128;  // as the original tools wrote them
constexpr int32_t kMaxAbsoluteTop = 254;  // 255 ends a column
// Stands where a post's top byte would, so no post may have a top of 255; PutTop keeps its bytes
// to 254 or less.
constexpr uint8_t kEndOfColumn = 0xFF;
constexpr uint8_t kOpaqueAlpha = 128;

const char kNoMemory[] = "There is not enough memory for the image.";

std::string OffsetsText(int32_t left, int32_t top)
{
    return SignedGrouped(left) + ", " + SignedGrouped(top);
}

// A negative side gives 0 instead of the huge number its cast would make. The sides are widened
// before they are multiplied, so the product is not computed in int32_t.
size_t PixelCount(int32_t width, int32_t height)
{
    return width < 0 || height < 0 ? 0 : static_cast<size_t>(width) * static_cast<size_t>(height);
}

bool BuffersMatch(const LumpsImage& image)
{
    const size_t count = PixelCount(image.width, image.height);
    return image.width >= 1 && image.height >= 1 && image.pixels.size() == count &&
           image.mask.size() == count;
}

const char kBuffersDoNotMatch[] = "The image's pixels do not match its size.";

// The "redmean" weighted distance between two colours (see LumpsMatchPalette).
int32_t ColourDistance(const uint8_t* a, const uint8_t* b)
{
    // Black against white gives 162,308 + 260,100 + 162,562 = 584,970, far inside int32_t. The red
    // and blue weights are at least 512 before the shift, so any difference gives at least 2, and
    // 0 means the same colour.
    const int32_t meanRed = (a[0] + b[0]) / 2;
    const int32_t red = a[0] - b[0], green = a[1] - b[1], blue = a[2] - b[2];
    return (((512 + meanRed) * red * red) >> 8) + 4 * green * green +
           (((767 - meanRed) * blue * blue) >> 8);
}

// The lowest index of the palette's nearest colour.
uint8_t NearestIndex(const LumpsPalette& palette, const uint8_t* rgb)
{
    int best = 0;
    int32_t bestDistance = std::numeric_limits<int32_t>::max();
    // Distance 0 ends the search, since nothing can be nearer. The strict comparison keeps the
    // lower index when two colours tie.
    for (int i = 0; i < 256 && bestDistance > 0; ++i) {
        const int32_t distance = ColourDistance(rgb, palette.data() + 3 * i);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// The nearest colour of the palette, each colour searched once: a direct-mapped cache of the
// colours seen, so that an image of few colours costs one search a colour.
class NearestColour {
public:
    // Only a reference to the palette is kept, so the palette must outlive this object.
    explicit NearestColour(const LumpsPalette& palette)
        : palette_(palette), keys_(kSlots, 0), indices_(kSlots, 0)
    {
    }

    uint8_t operator()(const uint8_t* rgb)
    {
        const uint32_t colour = static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
        const size_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
        // Two colours may share a slot. The later one then overwrites the earlier, which costs a
        // new search when that comes back but gives no wrong index, as the whole colour is
        // compared.
        if (keys_[slot] != (colour | kFilled)) {
            keys_[slot] = colour | kFilled;
            indices_[slot] = NearestIndex(palette_, rgb);
        }
        return indices_[slot];
    }

private:
    static constexpr int kSlotBits = 16;
    static constexpr size_t kSlots = size_t{1} << kSlotBits;
    // Lies above the 24 colour bits, so that black, whose colour is 0, is not taken for found in
    // an empty slot.
    static constexpr uint32_t kFilled = 1u << 24;

    const LumpsPalette& palette_;
    std::vector<uint32_t> keys_;
    std::vector<uint8_t> indices_;
};

// The RGBA pixels are needed even when the file has indices, since the mask comes from their
// alpha. Indices must all lie inside the file's palette, which lets MatchPixels look them up
// unchecked.
bool FileBuffersMatch(const LumpsImageFile& file)
{
    const size_t count = PixelCount(file.width, file.height);
    if (file.width < 1 || file.height < 1 || file.rgba.size() != count * 4)
        return false;
    if (file.indices.empty())
        return true;
    const size_t colours = file.paletteRgb.size() / 3;
    return file.indices.size() == count && colours >= 1 && colours <= 256 &&
           file.paletteRgb.size() == colours * 3 &&
           std::all_of(file.indices.begin(), file.indices.end(),
                       [&](uint8_t index) { return index < colours; });
}

void MatchPixels(const LumpsImageFile& file, const LumpsPalette& palette, LumpsImage* image)
{
    const size_t count = PixelCount(file.width, file.height);
    image->width = file.width;
    image->height = file.height;
    image->leftOffset = file.hasOffsets ? file.leftOffset : 0;
    image->topOffset = file.hasOffsets ? file.topOffset : 0;
    image->pixels.resize(count);
    image->mask.resize(count);
    for (size_t i = 0; i < count; ++i)
        image->mask[i] = file.rgba[4 * i + 3] >= kOpaqueAlpha ? 1 : 0;
    // Without indices each pixel's RGB is matched, the clear ones too: a flat or raw screen stores
    // no mask and writes them all.
    if (file.indices.empty()) {
        NearestColour nearest(palette);
        for (size_t i = 0; i < count; ++i)
            image->pixels[i] = nearest(&file.rgba[4 * i]);
        return;
    }
    // With the same palette, byte for byte, the indices are kept. Matching would move an index to
    // the lowest one of the same colour, so a palette with one colour at both 3 and 9 would lose
    // its 9s.
    if (file.paletteRgb.size() == palette.size() &&
        std::equal(palette.begin(), palette.end(), file.paletteRgb.begin())) {
        image->pixels = file.indices;
        return;
    }
    // Each colour of the file's palette once.
    uint8_t toPalette[256] = {};
    for (size_t c = 0; c < file.paletteRgb.size() / 3; ++c)
        toPalette[c] = NearestIndex(palette, &file.paletteRgb[3 * c]);
    for (size_t i = 0; i < count; ++i)
        image->pixels[i] = toPalette[file.indices[i]];
}

// A post's top byte for a post at row: the row itself up to 254; below that a step from the
// previous post's top, behind empty posts of top 254 (at row 254, then each 254 rows further)
// while the step would be longer than 254 or than that top, and so not read as a step.
void PutTop(std::vector<uint8_t>& out, int32_t row, int32_t* top)
{
    // Read as absolute, because PutColumn's rows only grow and this one is therefore larger than
    // the previous top; a byte not above that top is read as a step.
    if (row <= kMaxAbsoluteTop) {
        out.push_back(static_cast<uint8_t>(row));
        *top = row;
        return;
    }
    // For row 600 from top -1: 601 is more than -1, so an empty post sets the top to 254; 346 is
    // more than 254, so another moves it to 508; the step of 92 is then written. From top 200, row
    // 300 needs no empty post, as 100 is within 200.
    while (row - *top > std::min(*top, kMaxAbsoluteTop)) {
        *top = *top < kMaxAbsoluteTop ? kMaxAbsoluteTop : *top + kMaxAbsoluteTop;
        out.insert(out.end(), {kMaxAbsoluteTop, 0, 0, 0});
    }
    out.push_back(static_cast<uint8_t>(row - *top));
    *top = row;
}

// Writes one column as posts, from the top down, and skips the clear rows between them. A column
// that is clear throughout is just the end byte.
void PutColumn(std::vector<uint8_t>& out, const LumpsImage& image, int32_t x)
{
    const size_t stride = static_cast<size_t>(image.width);
    auto at = [&](int32_t row) { return static_cast<size_t>(row) * stride + x; };
    int32_t top = -1;  // the previous post's top, as a reader counts it
    for (int32_t row = 0; row < image.height;) {
        if (image.mask[at(row)] == 0) {
            ++row;
            continue;
        }
        int32_t end = row + 1;
        // A run longer than 128 is split: 300 drawn rows become posts of 128, 128 and 44.
        while (end < image.height && end - row < kMaxPostLength && image.mask[at(end)] != 0)
            ++end;
        PutTop(out, row, &top);
        out.push_back(static_cast<uint8_t>(end - row));
        // One padding byte goes before the pixels and one behind, here copies of the first and
        // last pixel, so a post takes its length plus 4 bytes.
        out.push_back(image.pixels[at(row)]);
        for (int32_t r = row; r < end; ++r)
            out.push_back(image.pixels[at(r)]);
        out.push_back(image.pixels[at(end - 1)]);
        row = end;
    }
    out.push_back(kEndOfColumn);
}

bool OffsetTaken(int64_t offset)
{
    return offset >= -kMaxPictureOffset && offset <= kMaxPictureOffset;
}

// The pointer is to the offset fields, byte 4 of the lump, not to its start. Negative values are
// stored in two's complement: -5 becomes the bytes FB FF.
void PutOffsets(uint8_t* header, int32_t left, int32_t top)
{
    const uint16_t x = static_cast<uint16_t>(left), y = static_cast<uint16_t>(top);
    header[0] = static_cast<uint8_t>(x);
    header[1] = static_cast<uint8_t>(x >> 8);
    header[2] = static_cast<uint8_t>(y);
    header[3] = static_cast<uint8_t>(y >> 8);
}

// The lump of width x height raw indices, refused unless the size is taken.
LumpsResult WriteRaw(const LumpsImage& image, bool taken, const std::string& sizes,
                     std::vector<uint8_t>* lump)
{
    lump->clear();
    if (!BuffersMatch(image))
        return Refused(kBuffersDoNotMatch);
    if (!taken)
        return Refused(sizes + "; this image is " + SizeText(image.width, image.height) + ".");
    try {
        lump->assign(image.pixels.begin(), image.pixels.end());
    } catch (const std::bad_alloc&) {
        return Refused(kNoMemory);
    }
    return {};
}

// Clamps rather than wraps, so that a sum far out of range cannot come back as a small offset that
// OffsetTaken would accept.
int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

LumpsResult LumpsMatchPalette(const LumpsImageFile& file, const LumpsPalette& palette,
                              LumpsImage* image)
{
    *image = LumpsImage();
    if (!FileBuffersMatch(file))
        return Refused(kBuffersDoNotMatch);
    try {
        MatchPixels(file, palette, image);
    } catch (const std::bad_alloc&) {
        *image = LumpsImage();
        return Refused(kNoMemory);
    }
    return {};
}

LumpsResult LumpsWritePicture(const LumpsImage& image, std::vector<uint8_t>* lump)
{
    lump->clear();
    if (!BuffersMatch(image))
        return Refused(kBuffersDoNotMatch);
    if (image.width > kLumpsMaxImageSide || image.height > kLumpsMaxImageSide)
        return Refused("A picture is 1 to 4,096 pixels wide and high; this image is " +
                       SizeText(image.width, image.height) + ".");
    if (!OffsetTaken(image.leftOffset) || !OffsetTaken(image.topOffset))
        return Refused("A picture's offsets are -4,095 to 4,095; this image's are " +
                       OffsetsText(image.leftOffset, image.topOffset) + ".");
    try {
        std::vector<uint8_t>& out = *lump;
        // A starting size only: columns with many posts can make the vector grow past it and move,
        // so no pointer into it may be kept across PutColumn.
        out.reserve(8 + 4 * static_cast<size_t>(image.width) + image.pixels.size() + 16);
        Put16(out, static_cast<uint16_t>(image.width));
        Put16(out, static_cast<uint16_t>(image.height));
        out.resize(8 + 4 * static_cast<size_t>(image.width));
        PutOffsets(&out[4], image.leftOffset, image.topOffset);
        for (int32_t x = 0; x < image.width; ++x) {
            // Taken before the column is written, as the table holds where it starts, counted from
            // the lump's first byte: 8 + 4 x 64 = 264 for the first column of a picture 64 wide.
            const uint32_t at = static_cast<uint32_t>(out.size());
            for (int i = 0; i < 4; ++i)
                out[8 + 4 * static_cast<size_t>(x) + i] = static_cast<uint8_t>(at >> (8 * i));
            PutColumn(out, image, x);
        }
    } catch (const std::bad_alloc&) {
        *lump = std::vector<uint8_t>();
        return Refused(kNoMemory);
    }
    return {};
}

LumpsResult LumpsWriteFlat(const LumpsImage& image, std::vector<uint8_t>* lump)
{
    const int32_t w = image.width, h = image.height;
    const bool taken = (w == 64 && (h == 64 || h == 128)) || (w == 128 && h == 128) ||
                       (w == 256 && h == 256);
    return WriteRaw(image, taken, "A flat is 64x64, 64x128, 128x128 or 256x256 pixels", lump);
}

LumpsResult LumpsWriteRawScreen(const LumpsImage& image, std::vector<uint8_t>* lump)
{
    return WriteRaw(image, image.width == 320 && image.height == 200,
                    "A raw screen is 320x200 pixels", lump);
}

// Reads, matches, then writes. Any status but ok from the first two steps is returned as it is,
// with the lump left empty. oldLump must not point into *lump, which is emptied before the old
// header is read.
LumpsResult LumpsImportImage(const uint8_t* file, size_t size, LumpsPictureKind kind,
                             const LumpsPalette& palette, LumpsBytes oldLump,
                             std::vector<uint8_t>* lump)
{
    lump->clear();
    LumpsImage image;
    {
        // The block ends the decoded file's life before the new lump is built, so that the two are
        // not held in memory together.
        LumpsImageFile read;
        LumpsResult result = LumpsReadImageFile(file, size, &read);
        if (result.status == LumpsStatus::ok)
            result = LumpsMatchPalette(read, palette, &image);
        if (result.status != LumpsStatus::ok)
            return result;
        // Offsets come from the file if it has them, else from the old picture, else stay 0.
        LumpsPictureHeader old;
        // Only a picture has offsets: other bytes may read as a header by chance (a flat's).
        if (!read.hasOffsets && LooksLikePicture(oldLump.data, oldLump.size) &&
            LumpsReadPictureHeader(oldLump.data, oldLump.size, &old)) {
            image.leftOffset = old.leftOffset;
            image.topOffset = old.topOffset;
        }
    }
    switch (kind) {
    case LumpsPictureKind::flat:
        return LumpsWriteFlat(image, lump);
    case LumpsPictureKind::rawScreen:
        return LumpsWriteRawScreen(image, lump);
    case LumpsPictureKind::picture:
        break;
    }
    return LumpsWritePicture(image, lump);
}

bool LumpsReadPictureHeader(const uint8_t* bytes, size_t size, LumpsPictureHeader* header)
{
    int32_t width = 0, height = 0;
    if (!PictureSize(bytes, size, &width, &height))
        return false;
    *header = {width, height, S16(bytes + 4), S16(bytes + 6)};
    return true;
}

void LumpsChangedOffsets(const LumpsPictureHeader& header, const LumpsOffsetChange& change,
                         int32_t* left, int32_t* top)
{
    // 64 bits wide, so that adding the header's offsets cannot overflow.
    int64_t x = change.x, y = change.y;
    switch (change.mode) {
    case LumpsOffsetMode::absolute:
        break;
    case LumpsOffsetMode::relative:
        x += header.leftOffset;
        y += header.topOffset;
        break;
    case LumpsOffsetMode::monster:
        // This mode and the two below ignore change.x and change.y. For a 40x56 picture, monster
        // gives 20, 52, projectile 20, 28 and weapon -140, -112.
        x = header.width / 2;
        y = header.height - 4;
        break;
    case LumpsOffsetMode::projectile:
        x = header.width / 2;
        y = header.height / 2;
        break;
    case LumpsOffsetMode::weapon:
        x = header.width / 2 - 160;
        y = header.height - 168;
        break;
    }
    *left = Saturated(x);
    *top = Saturated(y);
}

// Edits the lump in place: only bytes 4 to 7 change, and only after both checks, so a refusal
// leaves it as it was.
LumpsResult LumpsChangePictureOffsets(uint8_t* bytes, size_t size, const LumpsOffsetChange& change)
{
    LumpsPictureHeader header;
    if (!LumpsReadPictureHeader(bytes, size, &header))
        return Refused("The entry is not a picture.");
    int32_t left = 0, top = 0;
    LumpsChangedOffsets(header, change, &left, &top);
    if (!OffsetTaken(left) || !OffsetTaken(top))
        return Refused("A picture's offsets are -4,095 to 4,095; these would be " +
                       OffsetsText(left, top) + ".");
    PutOffsets(bytes + 4, left, top);
    return {};
}
