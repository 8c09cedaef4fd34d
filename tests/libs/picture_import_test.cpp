// Images into pictures, flats and screens: image files read, matched to a palette, written as
// lumps and read back by the picture decoder; offsets; and the indexed PNG that export writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <stb_image_write.h>

#include "image_fixtures.h"
#include "lumps.h"
#include "lumps_fixtures.h"
#include "lumps_test_support.h"
#include "wad_fixture.h"

using imagetest::Chunk;
using imagetest::PalettedPng;
using imagetest::RgbaPng;
using lumptest::Bytes;
using lumptest::ExactCopy;
using lumptest::RecordOf;
using wadtest::Wad;

namespace {

// Greys: colour i is (i, i, i), but for colour 200, which repeats colour 10.
LumpsPalette GreyPalette()
{
    LumpsPalette palette;
    // Each colour takes three bytes, so colour i starts at byte 3 * i. The repeat at 200 lets the
    // tests tell a kept index from a matched one: an index 200 that is carried over stays 200,
    // while one looked up by its colour (10, 10, 10) comes back as 10.
    for (int i = 0; i < 256; ++i)
        std::fill_n(palette.begin() + 3 * i, 3, static_cast<uint8_t>(i == 200 ? 10 : i));
    return palette;
}

Bytes PaletteBytes(const LumpsPalette& palette)
{
    return Bytes(palette.begin(), palette.end());
}

// The offsets stay as a new LumpsImage has them, and the buffers are not checked against the size.
// Tests use that to build images that must be refused, such as 2x2 with three pixels.
LumpsImage Indexed(int32_t width, int32_t height, const Bytes& pixels, const Bytes& mask)
{
    LumpsImage image;
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    image.mask = mask;
    return image;
}

// The copy lives only until the return, and callers look at the image after that, so nothing the
// reader leaves in the image may point into the file's bytes.
LumpsResult ReadFile(const Bytes& bytes, LumpsImageFile* image)
{
    const ExactCopy file(bytes);
    return LumpsReadImageFile(file.data, file.size, image);
}

// Uses EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value. After
// a failure the test goes on with whatever the decoder left in the image.
LumpsImage DecodedPicture(const Bytes& lump)
{
    const ExactCopy copy(lump);
    LumpsImage image;
    const LumpsResult result = LumpsDecodePicture(copy.data, copy.size, &image);
    EXPECT_EQ(result.status, LumpsStatus::ok) << result.reason;
    return image;
}

// The pixels where the mask is set, 0 elsewhere: what a picture keeps.
Bytes Masked(const LumpsImage& image)
{
    Bytes pixels = image.pixels;
    // The mask is read at each pixel's index, so it must be at least as long as the pixels.
    for (size_t i = 0; i < pixels.size(); ++i)
        if (image.mask[i] == 0)
            pixels[i] = 0;
    return pixels;
}

// Pixels are compared through Masked because a picture lump stores no colour for a clear pixel:
// two images that differ only there count as the same. The offsets must be equal too, so set them
// on the expected image before the call.
void ExpectSamePicture(const LumpsImage& decoded, const LumpsImage& image, const std::string& what)
{
    EXPECT_EQ(decoded.width, image.width) << what;
    EXPECT_EQ(decoded.height, image.height) << what;
    EXPECT_EQ(decoded.leftOffset, image.leftOffset) << what;
    EXPECT_EQ(decoded.topOffset, image.topOffset) << what;
    EXPECT_EQ(decoded.mask, image.mask) << what;
    EXPECT_EQ(Masked(decoded), Masked(image)) << what;
}

// Callback for the stb_image_write functions, with the Bytes to fill as context. The library may
// call it several times for one image, so it appends and never clears; start with an empty buffer.
void AppendToBytes(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Each post of each column of a picture lump: its top byte and length, in order.
std::vector<std::vector<std::pair<int, int>>> Posts(const Bytes& lump)
{
    // The header's fields are 16 bits, low byte first. Nothing here is checked against the lump's
    // size, so pass only lumps that are known to be well formed.
    const int width = lump[0] | lump[1] << 8;
    std::vector<std::vector<std::pair<int, int>>> columns(width);
    for (int x = 0; x < width; ++x) {
        // The column table follows the 8-byte header with four bytes for each column. Only the low
        // three bytes are put together, which is enough for offsets below 16 MiB.
        size_t at = lump[8 + 4 * x] | lump[9 + 4 * x] << 8 | lump[10 + 4 * x] << 16;
        // 0xFF in the place of a top byte ends the column, so no post can have a top of 255.
        while (lump[at] != 0xFF) {
            columns[x].push_back({lump[at], lump[at + 1]});
            // A post is its top, its length, a padding byte, the pixels and another padding byte,
            // so length + 4 bytes. A post of 3 pixels at byte 16 takes 7, and the next top or end
            // mark is at 23.
            at += 4 + lump[at + 1];
        }
    }
    return columns;
}

TEST(LumpsReadImageFile, ReadsEachFormatsPixels)
{
    // 3x2: red, green, blue / white, grey, a half-transparent yellow.
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                        255, 255, 255, 255, 128, 128, 128, 255, 255, 255, 0, 100};
    // A 24-bit BMP holds no alpha, so the yellow pixel must come back opaque. Byte 23 is the alpha
    // of the sixth pixel: 5 * 4 + 3.
    Bytes opaque = rgba;
    opaque[23] = 255;
    Bytes rgb;
    // Copies three bytes of every four, which drops the alpha for the BMP writer.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
    Bytes png, bmp, tga, jpeg;
    ASSERT_TRUE(stbi_write_png_to_func(AppendToBytes, &png, 3, 2, 4, rgba.data(), 12));
    ASSERT_TRUE(stbi_write_bmp_to_func(AppendToBytes, &bmp, 3, 2, 3, rgb.data()));
    ASSERT_TRUE(stbi_write_tga_to_func(AppendToBytes, &tga, 3, 2, 4, rgba.data()));
    // JPEG loses detail, so one flat colour at quality 100 keeps the decoded values near enough to
    // 90 to check with a small tolerance.
    const Bytes flatGrey(16 * 16 * 3, 90);
    ASSERT_TRUE(stbi_write_jpg_to_func(AppendToBytes, &jpeg, 16, 16, 3, flatGrey.data(), 100));
    struct Case {
        const char* label;
        Bytes file;
        int32_t width, height;
        Bytes expected;  // empty: every channel within 4 of 90, alpha 255 (JPEG)
    };
    const Case cases[] = {
        {"PNG, RGBA", png, 3, 2, rgba},
        {"PNG, RGBA with grAb, built by hand", RgbaPng(3, 2, rgba), 3, 2, rgba},
        {"BMP, 24 bits", bmp, 3, 2, opaque},
        {"TGA, 32 bits", tga, 3, 2, rgba},
        {"GIF", imagetest::SmallGif(), 2, 2,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
        {"JPEG", jpeg, 16, 16, {}},
    };
    for (const Case& c : cases) {
        LumpsImageFile image;
        const LumpsResult result = ReadFile(c.file, &image);
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        EXPECT_EQ(image.width, c.width) << c.label;
        EXPECT_EQ(image.height, c.height) << c.label;
        // These formats fill only rgba. That includes the GIF: although the format works with
        // colour tables, its pixels arrive as plain RGBA with no indices.
        EXPECT_TRUE(image.indices.empty() && image.paletteRgb.empty()) << c.label;
        EXPECT_FALSE(image.hasOffsets) << c.label;
        if (!c.expected.empty()) {
            EXPECT_EQ(image.rgba, c.expected) << c.label;
            continue;
        }
        // The loop below runs over whatever size the buffer has, so without this check an empty
        // result would pass it.
        ASSERT_EQ(image.rgba.size(), 16u * 16 * 4) << c.label;
        // Every fourth byte is alpha. ASSERT stops at the first wrong byte instead of reporting up
        // to 1,024 of them.
        for (size_t i = 0; i < image.rgba.size(); ++i)
            ASSERT_NEAR(image.rgba[i], i % 4 == 3 ? 255 : 90, 4) << c.label << " byte " << i;
    }
}

TEST(LumpsReadImageFile, ReadsAPalettedPngsIndicesPaletteAlphaAndOffsets)
{
    // Four colours; tRNS gives the first two an alpha and leaves the others opaque.
    const Bytes colours = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // A tRNS chunk may be shorter than the palette; the colours past its end are opaque.
    const Bytes alpha = {0, 127};
    // 300000 is far past the 4,095 that the picture writer takes. The reader must still hand it
    // over unchanged, because limits on offsets are not its concern.
    const Chunk offsets = imagetest::Offsets(-7, 300000);
    struct Case {
        const char* label;
        int depth;
        uint32_t width, height;
        Bytes indices;
        Bytes file;  // when not built from the fields above
    };
    // Adam7 of 2x2 pixels: pass 1 holds (0, 0), pass 6 (1, 0), pass 7 the second row.
    Chunk interlacedHeader = imagetest::Header(2, 2, 8, 3);
    // Byte 12, the last of IHDR's data, is the interlace method, and 1 means Adam7.
    interlacedHeader.data[12] = 1;
    // In the pixel data each row of each pass starts with a filter byte, here 0. So 0, 3 is pass
    // 1, 0, 1 is pass 6 and 0, 2, 0 is pass 7, which together give the indices 3, 1 / 2, 0.
    const Bytes interlaced = imagetest::PngOf(
        {interlacedHeader, offsets, {"PLTE", colours}, {"tRNS", alpha},
         {"IDAT", imagetest::StoredZlib({0, 3, 0, 1, 0, 2, 0})}, {"IEND", {}}});
    // At less than 8 bits the widths leave the last byte of a row partly used: 3 pixels of 4 bits,
    // 5 of 2 bits and 9 of 1 bit each take two bytes. The next row starts on a fresh byte, so a
    // reader that ran the rows together would get the second row wrong.
    const Case cases[] = {
        {"8 bits", 8, 3, 2, {0, 1, 2, 3, 3, 2}, {}},
        {"4 bits, odd width", 4, 3, 2, {3, 0, 1, 2, 2, 1}, {}},
        {"2 bits", 2, 5, 1, {0, 1, 2, 3, 1}, {}},
        {"1 bit", 1, 9, 2, {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0}, {}},
        {"8 bits, interlaced", 8, 2, 2, {3, 1, 2, 0}, interlaced},
    };
    for (const Case& c : cases) {
        // One bit can name only two colours, so that case gets the first 6 bytes of the palette;
        // the others get all 12.
        const Bytes palette(colours.begin(), colours.begin() + (c.depth == 1 ? 6 : 12));
        const Bytes file = !c.file.empty() ? c.file
                                           : PalettedPng(c.width, c.height, palette, alpha,
                                                         c.indices, c.depth, &offsets);
        LumpsImageFile image;
        const LumpsResult result = ReadFile(file, &image);
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        EXPECT_EQ(image.width, static_cast<int32_t>(c.width)) << c.label;
        EXPECT_EQ(image.height, static_cast<int32_t>(c.height)) << c.label;
        EXPECT_EQ(image.indices, c.indices) << c.label;
        EXPECT_EQ(image.paletteRgb, palette) << c.label;
        // The two values from tRNS, filled up with 255. They are cut to the palette's length, so
        // the 1-bit case expects just 0 and 127.
        const Bytes alphas = {0, 127, 255, 255};
        EXPECT_EQ(image.paletteAlpha, Bytes(alphas.begin(), alphas.begin() + palette.size() / 3))
            << c.label;
        // Must stop the test on a mismatch, because the loop takes four bytes of rgba for each
        // expected index.
        ASSERT_EQ(image.rgba.size(), c.indices.size() * 4) << c.label;
        for (size_t i = 0; i < c.indices.size(); ++i) {
            const uint8_t index = c.indices[i];
            // The rgba must agree with the palette even where the pixel is transparent: index 0
            // gives (10, 20, 30, 0), with its colour kept.
            EXPECT_EQ(Bytes(image.rgba.begin() + 4 * i, image.rgba.begin() + 4 * i + 4),
                      (Bytes{colours[3 * index], colours[3 * index + 1], colours[3 * index + 2],
                             alphas[index]}))
                << c.label << " pixel " << i;
        }
        EXPECT_TRUE(image.hasOffsets) << c.label;
        EXPECT_EQ(image.leftOffset, -7) << c.label;
        EXPECT_EQ(image.topOffset, 300000) << c.label;
    }
}

TEST(LumpsReadImageFile, RefusesWhatIsNoImageOrDamagedOrTooLargeWithTheReason)
{
    const Bytes colours = {1, 2, 3, 4, 5, 6};
    const Bytes good = PalettedPng(2, 1, colours, {}, {0, 1});
    Bytes badCrc = good;
    // Skips the signature (8 bytes) and the chunk's length and type (8) to reach the low byte of
    // the width, which turns from 2 to 3. The header would still be plausible, so it is the CRC
    // that gives the change away.
    badCrc[8 + 8 + 3] ^= 1;  // a byte of IHDR's data
    const Bytes noPalette = imagetest::PngOf(
        {imagetest::Header(1, 1, 8, 3), imagetest::Rows(1, 1, 8, {0}), {"IEND", {}}});
    Bytes jpeg;
    const Bytes grey(8 * 8 * 3, 90);
    ASSERT_TRUE(stbi_write_jpg_to_func(AppendToBytes, &jpeg, 8, 8, 3, grey.data(), 90));
    jpeg.resize(jpeg.size() / 2);
    Bytes bmpWide;
    ASSERT_TRUE(stbi_write_bmp_to_func(AppendToBytes, &bmpWide, 1, 1, 3, grey.data()));
    // In a BMP the width starts at byte 18, low byte first: 0x01 + 0x10 * 256 = 4,097. The file
    // still holds a single pixel, and the refusal must name the size.
    bmpWide[18] = 0x01;  // width 4,097 (0x1001)
    bmpWide[19] = 0x10;
    struct Case {
        const char* label;
        Bytes file;
        const char* reasonPart;
    };
    // The cut of 20 bytes takes the 12-byte IEND, the 4-byte CRC before it and 4 bytes of data. A
    // height of 2^31 does not fit a signed 32-bit number, and the reason must show it as
    // 2,147,483,648 and not as a negative one. The header-only files show that a size past the
    // limit is reported without pixel data to read.
    const Case cases[] = {
        {"empty file", {}, "not an image"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not an image"},
        {"PNG signature alone", Bytes(good.begin(), good.begin() + 8), "cut short"},
        {"PNG cut inside IDAT", Bytes(good.begin(), good.end() - 20), "cut short"},
        {"PNG with a wrong CRC", badCrc, "IHDR chunk fails its CRC"},
        {"PNG without IHDR first", imagetest::PngOf({{"IEND", {}}}), "header (IHDR)"},
        {"paletted PNG without PLTE", noPalette, "palette (PLTE)"},
        {"paletted PNG, index past PLTE", PalettedPng(2, 1, colours, {}, {0, 2}), "colour 2 of a palette of 2"},
        {"paletted PNG of 16 bits", PalettedPng(1, 1, colours, {}, {0, 0}, 16), "16 bits"},
        {"PNG 4097 wide", imagetest::PngOf({imagetest::Header(4097, 1, 8, 6), {"IEND", {}}}), "4,097x1 pixels; each side may be at most 4,096"},
        {"PNG 2^31 high", imagetest::PngOf({imagetest::Header(1, 0x80000000u, 8, 6), {"IEND", {}}}), "1x2,147,483,648"},
        {"PNG 0 high", imagetest::PngOf({imagetest::Header(3, 0, 8, 6), {"IEND", {}}}), "damaged: it is 3x0 pixels"},
        {"PNG without pixels", imagetest::PngOf({imagetest::Header(2, 2, 8, 6), {"IEND", {}}}), "cannot be read"},
        {"GIF header 5000x5000", imagetest::GifHeader(5000, 5000), "5,000x5,000"},
        {"TGA header 4096x4097", imagetest::TgaHeader(4096, 4097), "4,096x4,097"},
        {"BMP 4097 wide", bmpWide, "4,097x1"},
        {"JPEG cut in half", jpeg, "cannot be read"},
    };
    for (const Case& c : cases) {
        LumpsImageFile image;
        // A leftover value, so that the check for 0 below proves that a refusal resets the image
        // and does not just leave it alone.
        image.width = 5;
        const LumpsResult result = ReadFile(c.file, &image);
        EXPECT_EQ(result.status, LumpsStatus::refused) << c.label;
        EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos)
            << c.label << ": " << result.reason;
        EXPECT_EQ(image.width, 0) << c.label;
        EXPECT_TRUE(image.rgba.empty()) << c.label;
    }
}

TEST(LumpsMatchPalette, KeepsTheIndicesOfTheSamePaletteAndElseTakesTheNearestColour)
{
    const LumpsPalette palette = GreyPalette();
    const Bytes alpha = {255, 255, 0};  // colour 2 transparent
    struct Case {
        const char* label;
        Bytes file;
        Bytes pixels, mask;
    };
    // A palette of three colours, the first two between greys: (99, 101, 100) is nearest 100,
    // and (200, 200, 200), which colour 200 does not hold, is as near 199 as 201. Blue weighs
    // little beside much red: (255, 255, 254) is nearer 255 than 254.
    const Bytes few = {99, 101, 100, 200, 200, 200, 10, 10, 10};
    // The alphas 128 and 127 stand on both sides of the limit: the second pixel is set, the fourth
    // is clear. The fourth still gets an index, 99, as the nearest grey to (98, 100, 99).
    const Bytes rgba = {10, 10, 10, 255,  50, 50, 50, 128,  200, 200, 200, 255,
                        98, 100, 99, 127,  0, 0, 0, 0,  255, 255, 254, 255};
    const Chunk offsets = imagetest::Offsets(3, -4);
    // In the first case 200 stays 200, which a lookup by colour would turn into 10. In the second
    // the file's colours 0, 1 and 2 become 100, 199 and 10; the tie between 199 and 201 goes to
    // the lower index. In both, the mask comes from the alpha of the file's own colour, so index 2
    // is clear.
    const Case cases[] = {
        {"paletted, the same 256 colours: indices kept, 200 as well as 10",
         PalettedPng(3, 2, PaletteBytes(palette), alpha, {200, 10, 2, 7, 255, 0}),
         {200, 10, 2, 7, 255, 0}, {1, 1, 0, 1, 1, 1}},
        {"paletted, other colours: each colour once to its nearest",
         PalettedPng(3, 2, few, alpha, {0, 1, 2, 2, 1, 0}), {100, 199, 10, 10, 199, 100},
         {1, 1, 0, 0, 1, 1}},
        {"RGBA: exact colours to their lowest index, alpha below 128 clear",
         RgbaPng(3, 2, rgba, &offsets), {10, 50, 199, 99, 0, 255}, {1, 1, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        LumpsImageFile file;
        ASSERT_EQ(ReadFile(c.file, &file).status, LumpsStatus::ok) << c.label;
        LumpsImage image;
        const LumpsResult result = LumpsMatchPalette(file, palette, &image);
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        EXPECT_EQ(image.pixels, c.pixels) << c.label;
        EXPECT_EQ(image.mask, c.mask) << c.label;
        // Of these cases only the RGBA file is built with offsets. Without them the image must
        // have 0, 0.
        EXPECT_EQ(image.leftOffset, file.hasOffsets ? 3 : 0) << c.label;
        EXPECT_EQ(image.topOffset, file.hasOffsets ? -4 : 0) << c.label;
    }

    // Buffers that do not match the size are refused.
    LumpsImageFile broken;
    broken.width = broken.height = 2;
    // 2x2 pixels need 16 bytes of RGBA, and 12 hold only three.
    broken.rgba.assign(12, 0);
    LumpsImage image;
    EXPECT_EQ(LumpsMatchPalette(broken, palette, &image).status, LumpsStatus::refused);
    // The RGBA now has its right size, so the refusal that follows must come from the paletted
    // fields: a palette of 3 bytes has one colour, and index 1 is past it.
    broken.rgba.assign(16, 0);
    broken.paletteRgb = {1, 2, 3};
    broken.indices = {0, 0, 0, 1};  // past the file's palette
    EXPECT_EQ(LumpsMatchPalette(broken, palette, &image).status, LumpsStatus::refused);
}

TEST(LumpsWritePicture, WritesColumnsOfPostsThatTheDecoderReadsBack)
{
    // Column 0 rows 0-2 (1, 2, 3), column 1 row 1 (4); offsets (-1, 2). Each post: top, length,
    // its first pixel, the pixels, its last pixel.
    LumpsImage small = Indexed(2, 3, {1, 0, 2, 4, 3, 0}, {1, 0, 1, 1, 1, 0});
    small.leftOffset = -1;
    small.topOffset = 2;
    Bytes lump;
    ASSERT_EQ(LumpsWritePicture(small, &lump).status, LumpsStatus::ok);
    // After the 8-byte header the table holds 16 and 24. The two entries take 8 bytes, so column 0
    // starts at 8 + 8 = 16; its post of 3 + 4 bytes and the end mark bring column 1 to 24. The
    // offset -1 is stored as 0xFF, 0xFF.
    EXPECT_EQ(lump, (Bytes{2, 0, 3, 0, 0xFF, 0xFF, 2, 0, 16, 0, 0, 0, 24, 0, 0, 0,
                           0, 3, 1, 1, 2, 3, 3, 0xFF,  //
                           1, 1, 4, 4, 4, 0xFF}));

    // Posts of 128 pixels at most; above 254 rows tops past 254 count from the previous post,
    // behind empty posts at 254 where the gap is longer.
    struct Case {
        const char* label;
        int32_t height;
        std::vector<std::pair<int, int>> runs;  // rows [first, end) set in the column
        // Left empty where the exact posts are not listed; the round trip and the limit on length
        // are still checked.
        std::vector<std::pair<int, int>> posts;
    };
    // A top that is not greater than the one before is added to it. For rows 0 and 999 of 1,000
    // the tops 0, 254, 254, 254, 237 mean rows 0, 254, 508, 762 and 999; the three empty posts
    // only carry the count down. For one run of 300 rows the last post has top 128 again, which
    // means 128 + 128 = 256, and its 44 pixels end at row 300.
    const Case cases[] = {
        {"200 rows, one run", 200, {{0, 200}}, {{0, 128}, {128, 72}}},
        {"254 rows, the last row", 254, {{253, 254}}, {{253, 1}}},
        {"300 rows, one run", 300, {{0, 300}}, {{0, 128}, {128, 128}, {128, 44}}},
        {"300 rows, runs at the top and the bottom", 300, {{0, 10}, {290, 300}},
         {{0, 10}, {254, 0}, {36, 10}}},
        {"300 rows, the bottom row alone", 300, {{299, 300}}, {{254, 0}, {45, 1}}},
        {"1000 rows, first and last row", 1000, {{0, 1}, {999, 1000}},
         {{0, 1}, {254, 0}, {254, 0}, {254, 0}, {237, 1}}},
        {"4096 rows, one run", 4096, {{0, 4096}}, {}},
        {"4096 rows, empty", 4096, {}, {}},
    };
    for (const Case& c : cases) {
        LumpsImage image = Indexed(1, c.height, Bytes(c.height), Bytes(c.height, 0));
        // The step 7 shares no factor with 256, so a value comes back only after 256 rows and a
        // post that lands fewer rows off shows up as wrong pixels.
        for (int row = 0; row < c.height; ++row)
            image.pixels[row] = static_cast<uint8_t>(row * 7 + 1);
        for (auto [first, end] : c.runs)
            std::fill(image.mask.begin() + first, image.mask.begin() + end, 1);
        ASSERT_EQ(LumpsWritePicture(image, &lump).status, LumpsStatus::ok) << c.label;
        // Also shows that the lump, which is reused from case to case, holds the new picture
        // alone. Decoding comes before Posts, which walks the lump without checks.
        ExpectSamePicture(DecodedPicture(lump), image, c.label);
        const auto posts = Posts(lump)[0];
        if (!c.posts.empty()) {
            EXPECT_EQ(posts, c.posts) << c.label;
        }
        // Runs for each case, so it also covers the 4,096-row column whose posts are not listed.
        for (auto [top, length] : posts)
            EXPECT_LE(length, 128) << c.label;
    }
}

TEST(LumpsWriteLumps, TakeTheSizesOfEachKindAndRefuseOthersWithTheReason)
{
    struct Case {
        const char* label;
        LumpsResult (*write)(const LumpsImage&, std::vector<uint8_t>*);
        int32_t width, height;
        int32_t left, top;
        const char* reasonPart;  // nullptr: taken
    };
    using W = LumpsResult (*)(const LumpsImage&, std::vector<uint8_t>*);
    // All three writers have the same signature, so one table can drive them. The pointers are
    // also compared below to choose the matching decoder.
    const W picture = LumpsWritePicture, flat = LumpsWriteFlat, screen = LumpsWriteRawScreen;
    const char* flatSizes = "64x64, 64x128, 128x128 or 256x256 pixels; this image is ";
    // Width and height are not interchangeable: 64x128 is a flat but 128x64 is not, and a screen
    // is 320x200 but not 200x320. Offsets are taken up to 4,095 either way and refused one step
    // further. The 0x5 picture has empty buffers, which fit its count of 0 pixels, and must be
    // refused all the same.
    const Case cases[] = {
        {"picture 1x1", picture, 1, 1, 0, 0, nullptr},
        {"picture 4096x1", picture, 4096, 1, 0, 0, nullptr},
        {"picture offsets at the limits", picture, 2, 2, -4095, 4095, nullptr},
        {"picture 4097x1", picture, 4097, 1, 0, 0, "1 to 4,096 pixels wide and high; this image is 4,097x1"},
        {"picture 1x4097", picture, 1, 4097, 0, 0, "this image is 1x4,097"},
        {"picture 0x5", picture, 0, 5, 0, 0, "do not match"},
        {"picture left offset 4096", picture, 2, 2, 4096, 0, "-4,095 to 4,095; this image's are 4,096, 0"},
        {"picture top offset -4096", picture, 2, 2, 0, -4096, "are 0, -4,096"},
        {"flat 64x64", flat, 64, 64, 0, 0, nullptr},
        {"flat 64x128", flat, 64, 128, 0, 0, nullptr},
        {"flat 128x128", flat, 128, 128, 0, 0, nullptr},
        {"flat 256x256", flat, 256, 256, 0, 0, nullptr},
        {"flat 128x64", flat, 128, 64, 0, 0, flatSizes},
        {"flat 64x65", flat, 64, 65, 0, 0, "this image is 64x65"},
        {"flat 320x200", flat, 320, 200, 0, 0, flatSizes},
        {"screen 320x200", screen, 320, 200, 0, 0, nullptr},
        {"screen 320x199", screen, 320, 199, 0, 0, "320x200 pixels; this image is 320x199"},
        {"screen 200x320", screen, 200, 320, 0, 0, "this image is 200x320"},
    };
    for (const Case& c : cases) {
        // The cast makes the product a size_t. It is 0 for the 0x5 case, which is why the mask is
        // touched only when there is a pixel.
        const size_t count = static_cast<size_t>(c.width) * c.height;
        Bytes pixels(count), mask(count, 1);
        for (size_t i = 0; i < count; ++i)
            pixels[i] = static_cast<uint8_t>(i * 13);
        if (count > 0)
            mask[0] = 0;  // a flat or screen takes the colour of a clear pixel too
        LumpsImage image = Indexed(c.width, c.height, pixels, mask);
        image.leftOffset = c.left;
        image.topOffset = c.top;
        // Filled beforehand, so that a refusal has to empty it and a success has to replace it.
        Bytes lump = {1, 2, 3};
        const LumpsResult result = c.write(image, &lump);
        if (c.reasonPart != nullptr) {
            EXPECT_EQ(result.status, LumpsStatus::refused) << c.label;
            EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos)
                << c.label << ": " << result.reason;
            EXPECT_TRUE(lump.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        // A picture cannot be compared byte by byte with its pixels, since it has a header, a
        // column table and posts, and drops the clear pixel.
        if (c.write == picture) {
            ExpectSamePicture(DecodedPicture(lump), image, c.label);
            continue;
        }
        // Flats and screens are just the pixels, row by row, with no header and no mask.
        EXPECT_EQ(lump, pixels) << c.label;
        const ExactCopy copy(lump);
        LumpsImage decoded;
        // The decoder gets only bytes and a length, so a flat's size must follow from the length.
        // That works because 4,096, 8,192, 16,384 and 65,536 each belong to one allowed size.
        const LumpsResult read = c.write == flat ? LumpsDecodeFlat(copy.data, copy.size, &decoded)
                                                 : LumpsDecodeRawScreen(copy.data, copy.size, &decoded);
        EXPECT_EQ(read.status, LumpsStatus::ok) << c.label;
        // Checks both sides in one number: 64x128 gives 64128. The heights here are below 1,000,
        // so two different sizes cannot give the same number.
        EXPECT_EQ(decoded.width * 1000 + decoded.height, c.width * 1000 + c.height) << c.label;
        EXPECT_EQ(decoded.pixels, pixels) << c.label;
    }
}

TEST(LumpsImportImage, GivesTheExpectedLumpOfEachKindAndTakesOffsetsFromGrabElseTheOldLump)
{
    const LumpsPalette palette = GreyPalette();
    // 3x2 RGBA: exact greys, a near grey, and two transparent pixels.
    const Bytes rgba = {10, 10, 10, 255,  0, 0, 0, 0,    60, 60, 60, 255,
                        61, 59, 60, 255,  5, 5, 5, 255,  9, 9, 9, 100};
    const Chunk offsets = imagetest::Offsets(-12, 34);
    const Bytes withOffsets = RgbaPng(3, 2, rgba, &offsets);
    const Bytes withoutOffsets = RgbaPng(3, 2, rgba);
    Bytes oldPicture = lumptest::Picture(1, 1, 77, -88, {{{0, {1}}}});
    // Only the left offset, 5000, is out of range, yet the case that uses this lump expects 0, 0:
    // the old offsets are taken as a pair or not at all.
    const Bytes oldDamaged = lumptest::Picture(1, 1, 5000, 1, {{{0, {1}}}});
    // A flat whose first pixels read as a 16x16 header with offsets 5, 6: no column table.
    Bytes oldFlat(4096, 0);
    std::copy_n(Bytes{16, 0, 16, 0, 5, 0, 6, 0}.begin(), 8, oldFlat.begin());
    // Points to the buffers above, which must outlive the table; old is nullptr where there is no
    // old lump.
    struct Case {
        const char* label;
        const Bytes* file;
        const Bytes* old;
        int32_t left, top;
    };
    const Case cases[] = {
        {"grAb over the old offsets", &withOffsets, &oldPicture, -12, 34},
        {"no grAb: the old picture's offsets", &withoutOffsets, &oldPicture, 77, -88},
        {"no grAb, no old lump", &withoutOffsets, nullptr, 0, 0},
        {"no grAb, old offsets out of range", &withoutOffsets, &oldDamaged, 0, 0},
        {"no grAb, old lump no picture", &withoutOffsets, &oldFlat, 0, 0},
    };
    for (const Case& c : cases) {
        const ExactCopy file(*c.file);
        // An empty LumpsBytes means that there is no old lump.
        const LumpsBytes old = c.old == nullptr ? LumpsBytes{}
                                                : LumpsBytes{c.old->data(), c.old->size()};
        Bytes lump;
        const LumpsResult result =
            LumpsImportImage(file.data, file.size, LumpsPictureKind::picture, palette, old, &lump);
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        // The near grey (61, 59, 60) becomes 60. The zeros at the two clear pixels are
        // placeholders, since ExpectSamePicture ignores colours there.
        LumpsImage expected = Indexed(3, 2, {10, 0, 60, 60, 5, 0}, {1, 0, 1, 1, 1, 0});
        expected.leftOffset = c.left;
        expected.topOffset = c.top;
        ExpectSamePicture(DecodedPicture(lump), expected, c.label);
    }

    // A 64x64 image as a flat, a 320x200 one as a raw screen: every pixel, clear ones too.
    for (auto [width, height, kind] : {std::tuple{64, 64, LumpsPictureKind::flat},
                                       std::tuple{320, 200, LumpsPictureKind::rawScreen}}) {
        Bytes pixels(static_cast<size_t>(width) * height * 4);
        Bytes expected(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < expected.size(); ++i) {
            // Stays below 199, so colour 200, the repeat of 10, is not among the colours and each
            // pixel must come back as exactly the index it was made from.
            expected[i] = static_cast<uint8_t>(i % 199);
            std::fill_n(pixels.begin() + 4 * i, 3, expected[i]);
            // Every third pixel is fully transparent. Flats and raw screens have no way to mark a
            // clear pixel, so its colour must be written like the others.
            pixels[4 * i + 3] = i % 3 == 0 ? 0 : 255;
        }
        const ExactCopy file(RgbaPng(width, height, pixels));
        Bytes lump;
        ASSERT_EQ(LumpsImportImage(file.data, file.size, kind, palette, {}, &lump).status,
                  LumpsStatus::ok);
        EXPECT_EQ(lump, expected) << width << "x" << height;
        // The wrong size for the kind is refused, and so is what is no image.
        ASSERT_EQ(LumpsImportImage(file.data, file.size,
                                   kind == LumpsPictureKind::flat ? LumpsPictureKind::rawScreen
                                                                  : LumpsPictureKind::flat,
                                   palette, {}, &lump)
                      .status,
                  LumpsStatus::refused);
        // The lump held the good import from just before, so this proves that the refusal cleared
        // it.
        EXPECT_TRUE(lump.empty());
    }
    Bytes lump = {1};
    // A picture lump is valid data for the picture decoder but no image file, so importing it must
    // fail and not pass it through.
    const LumpsResult text = LumpsImportImage(oldPicture.data(), oldPicture.size(),
                                              LumpsPictureKind::picture, palette, {}, &lump);
    EXPECT_EQ(text.status, LumpsStatus::refused);
    EXPECT_NE(text.reason.find("not an image"), std::string::npos) << text.reason;
    EXPECT_TRUE(lump.empty());
}

TEST(LumpsInFlatNamespace, IsTrueBetweenFlatMarkersAndAtTheirEnd)
{
    Wad wad;
    RecordOf(wad.get(), {{"PLAYPAL", Bytes(768)},  // 0
                         {"F_START", {}},          // 1
                         {"F1_START", {}},         // 2
                         {"FLAT1", Bytes(4096)},   // 3
                         {"F1_END", {}},           // 4
                         {"F_END", {}},            // 5
                         {"SPRITE", Bytes(10)},    // 6
                         {"FF_START", {}},         // 7
                         {"EMPTY", {}},            // 8
                         {"S_START", {}},          // 9: another namespace closes the flats
                         {"S_END", {}},            // 10
                         {"FF_START", {}},         // 11
                         {"FF_END", {}}});         // 12
    // One value for each position from 0 to 13. An answer depends on the markers before the
    // position and not on the entry at it: position 1, at F_START, is still outside, while
    // position 5, at F_END, is inside. The inner F1_END does not close the outer pair. S_START
    // closes the open FF_START, so 9 is inside and 10 is not.
    const bool inside[] = {false, false, true, true, true, true, false,
                           false, true,  true, false, false, true, false};
    // Goes one past the last entry on purpose: numEntries is the position after the whole
    // directory.
    for (int32_t index = 0; index <= wad->numEntries; ++index)
        EXPECT_EQ(LumpsInFlatNamespace(*wad.get(), index), inside[index]) << "position " << index;
    EXPECT_FALSE(LumpsInFlatNamespace(*wad.get(), -1));
}

TEST(LumpsPictureOffsets, SetAddOrPresetOnlyTheHeaderOffsets)
{
    // A 41x20 picture with offsets (3, -2).
    const Bytes picture = lumptest::Picture(41, 20, 3, -2, std::vector<lumptest::Column>(41));
    struct Case {
        const char* label;
        LumpsOffsetChange change;
        int32_t left, top;
    };
    // Relative adds to the old offsets: 3 + 8 = 11 and -2 - 1 = -3. The presets work from the
    // picture's size and ignore the numbers given, which the 99, 99 of the monster case shows. The
    // odd width 41 pins the rounding: half of it is 20.
    const Case cases[] = {
        {"absolute", {LumpsOffsetMode::absolute, -5, 7}, -5, 7},
        {"relative", {LumpsOffsetMode::relative, 8, -1}, 11, -3},
        {"monster", {LumpsOffsetMode::monster, 99, 99}, 20, 16},
        {"projectile", {LumpsOffsetMode::projectile, 0, 0}, 20, 10},
        {"weapon", {LumpsOffsetMode::weapon, 0, 0}, -140, -148},
    };
    for (const Case& c : cases) {
        // The change is made in place, so each case works on its own copy and the original stays
        // for comparison.
        Bytes lump = picture;
        const LumpsResult result = LumpsChangePictureOffsets(lump.data(), lump.size(), c.change);
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        LumpsPictureHeader header;
        ASSERT_TRUE(LumpsReadPictureHeader(lump.data(), lump.size(), &header));
        EXPECT_EQ(header.leftOffset, c.left) << c.label;
        EXPECT_EQ(header.topOffset, c.top) << c.label;
        // Both sides in one number: 41 * 100 + 20 = 4120.
        EXPECT_EQ(header.width * 100 + header.height, 4120) << c.label;
        // Bytes 4 to 7 are the two offsets. With the old ones put back, the comparison covers the
        // rest of the lump.
        lump[4] = picture[4], lump[5] = picture[5], lump[6] = picture[6], lump[7] = picture[7];
        EXPECT_EQ(lump, picture) << c.label << ": a byte outside the offsets changed";
    }

    // Relative on several pictures moves each from its own offsets.
    std::vector<Bytes> lumps = {picture, lumptest::Picture(2, 2, -100, 50, {{}, {}})};
    for (Bytes& lump : lumps)
        ASSERT_EQ(LumpsChangePictureOffsets(lump.data(), lump.size(),
                                            {LumpsOffsetMode::relative, 1, 8})
                      .status,
                  LumpsStatus::ok);
    LumpsPictureHeader first, second;
    ASSERT_TRUE(LumpsReadPictureHeader(lumps[0].data(), lumps[0].size(), &first));
    ASSERT_TRUE(LumpsReadPictureHeader(lumps[1].data(), lumps[1].size(), &second));
    // The first goes from (3, -2) to (4, 6), the second from (-100, 50) to (-99, 58).
    EXPECT_EQ((std::vector<int32_t>{first.leftOffset, first.topOffset, second.leftOffset,
                                    second.topOffset}),
              (std::vector<int32_t>{4, 6, -99, 58}));

    // Out of range, or no picture: refused, nothing written.
    struct Refusal {
        const char* label;
        Bytes lump;
        LumpsOffsetChange change;
        const char* reasonPart;
    };
    // -2 - 4,094 gives -4,096, one past the limit. 3 + 2,147,483,647 does not fit 32 bits, and the
    // reason must show the largest value that does, not a wrapped negative one. Seven bytes are
    // one short of a header; the zero-width lump has all eight, so it is the width that rules it
    // out.
    const Refusal refusals[] = {
        {"absolute past 4095", picture, {LumpsOffsetMode::absolute, 4096, 0}, "would be 4,096, 0"},
        {"relative past -4095", picture, {LumpsOffsetMode::relative, 0, -4094}, "would be 3, -4,096"},
        {"relative that would overflow", picture, {LumpsOffsetMode::relative, 2147483647, 0}, "would be 2,147,483,647, "},
        {"too short for a header", Bytes(7, 1), {LumpsOffsetMode::absolute, 0, 0}, "not a picture"},
        {"zero width", lumptest::Writer().u16(0).u16(5).u32(0).bytes, {LumpsOffsetMode::absolute, 0, 0}, "not a picture"},
    };
    for (const Refusal& r : refusals) {
        Bytes lump = r.lump;
        const LumpsResult result = LumpsChangePictureOffsets(lump.data(), lump.size(), r.change);
        EXPECT_EQ(result.status, LumpsStatus::refused) << r.label;
        EXPECT_NE(result.reason.find(r.reasonPart), std::string::npos) << r.label << ": " << result.reason;
        // The offsets are changed in the caller's buffer, so everything must be checked before the
        // first byte is written.
        EXPECT_EQ(lump, r.lump) << r.label;
    }
}

TEST(LumpsEncodeIndexedPng, WritesPaletteTransparencyAndOffsetsThatReadBackExactly)
{
    const LumpsPalette palette = GreyPalette();
    // Indices 0 and 1 are used: the clear pixels take 2, the lowest free one.
    LumpsImage image = Indexed(3, 2, {0, 1, 9, 1, 0, 0}, {1, 1, 0, 1, 1, 0});
    image.leftOffset = -20;
    image.topOffset = 4000;
    Bytes png;
    ASSERT_TRUE(LumpsEncodeIndexedPng(image, palette, true, &png));
    Bytes again;
    ASSERT_TRUE(LumpsEncodeIndexedPng(image, palette, true, &again));
    EXPECT_EQ(again, png) << "the same image gives the same bytes";

    // The chunks, in order, with the header's fields, the palette, tRNS and grAb.
    std::vector<std::string> types;
    std::map<std::string, Bytes> chunks;
    // Starts behind the 8-byte signature. A chunk is a length, a type, its data and a CRC, so 12
    // bytes more than its data.
    for (size_t at = 8; at + 12 <= png.size();) {
        // PNG numbers have the high byte first. The cast comes before the shift by 24, which could
        // otherwise overflow a signed int.
        const size_t length = static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 |
                              png[at + 2] << 8 | png[at + 3];
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        types.push_back(type);
        chunks[type] = Bytes(png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    // The order matters to PNG readers: tRNS must come after PLTE, and both before IDAT. The list
    // also shows a chunk written twice, which the map would hide.
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "grAb", "PLTE", "tRNS", "IDAT", "IEND"}));
    // Width 3 and height 2 in four bytes each, then 8 bits and colour type 3, which is paletted;
    // the last 0 means not interlaced.
    EXPECT_EQ(chunks["IHDR"], (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 8, 3, 0, 0, 0}));
    // Two signed 32-bit numbers, high byte first: -20 is 0xFFFFFFEC and 4000 is 0x0FA0.
    EXPECT_EQ(chunks["grAb"], (Bytes{0xFF, 0xFF, 0xFF, 0xEC, 0, 0, 0x0F, 0xA0}));
    EXPECT_EQ(chunks["PLTE"], PaletteBytes(palette));
    // Ends at index 2, the one the clear pixels were given; colours past the end of tRNS are
    // opaque, so the other 253 need no entry.
    EXPECT_EQ(chunks["tRNS"], (Bytes{255, 255, 0}));

    // An independent decoder sees the colours and the transparency.
    int width = 0, height = 0;
    Bytes seen = lumptest::DecodedPng(png, &width, &height);
    // 3 * 2 pixels of four bytes. Stops the test on another size, because the loop below writes at
    // fixed places.
    ASSERT_EQ(seen.size(), 24u);
    for (size_t i = 0; i < 6; ++i)
        if (seen[4 * i + 3] == 0)
            std::fill_n(seen.begin() + 4 * i, 3, 0);  // a clear pixel's colour is no matter
    EXPECT_EQ(seen, LumpsImageToRgba(image, palette.data(), palette.size()));

    // Read back: the same indices where set, the same mask and offsets.
    LumpsImageFile file;
    ASSERT_EQ(ReadFile(png, &file).status, LumpsStatus::ok);
    LumpsImage back;
    ASSERT_EQ(LumpsMatchPalette(file, palette, &back).status, LumpsStatus::ok);
    // The clear pixels had 9 and 0 and come back as 2. That does not matter here, as only set
    // pixels are compared.
    ExpectSamePicture(back, image, "read back");

    // Without clear pixels there is no tRNS, and without withOffsets no grAb.
    const LumpsImage opaque = Indexed(2, 1, {200, 10}, {1, 1});
    ASSERT_TRUE(LumpsEncodeIndexedPng(opaque, palette, false, &png));
    // The same file object still holds the first image's offsets and alpha, so the checks below
    // also show that reading replaces them.
    ASSERT_EQ(ReadFile(png, &file).status, LumpsStatus::ok);
    EXPECT_FALSE(file.hasOffsets);
    EXPECT_EQ(file.indices, (Bytes{200, 10}));
    EXPECT_EQ(file.paletteAlpha, Bytes(256, 255));

    // Every index used and a clear pixel: RGBA, read back to the same colours and mask.
    Bytes all(257);
    // Uses each index once. The 257th pixel keeps 0 and is the clear one, so no index is free to
    // stand for transparent and a paletted file cannot hold this image.
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    Bytes mask(257, 1);
    mask[256] = 0;
    const LumpsImage full = Indexed(257, 1, all, mask);
    ASSERT_TRUE(LumpsEncodeIndexedPng(full, palette, false, &png));
    // Byte 9 of IHDR's data, behind the signature and the chunk's length and type. Colour type 6
    // is RGBA.
    EXPECT_EQ(png[8 + 8 + 9], 6) << "colour type";
    ASSERT_EQ(ReadFile(png, &file).status, LumpsStatus::ok);
    ASSERT_EQ(LumpsMatchPalette(file, palette, &back).status, LumpsStatus::ok);
    EXPECT_EQ(back.mask, mask);
    // RGBA carries colours and not indices, so the match on reading takes the lowest index with
    // that colour and 200 comes back as 10.
    all[200] = 10;  // colour 200 is colour 10 again
    EXPECT_EQ(Masked(back), Masked(Indexed(257, 1, all, mask)));

    // Sizes and buffers that do not match are refused.
    EXPECT_FALSE(LumpsEncodeIndexedPng(Indexed(2, 2, {1, 2, 3}, {1, 1, 1}), palette, false, &png));
    // It held the RGBA file until now, so a refusal must clear the output.
    EXPECT_TRUE(png.empty());
    // The empty buffers do fit 0x0, so it is the size itself that is refused; a PNG cannot have a
    // side of 0.
    EXPECT_FALSE(LumpsEncodeIndexedPng(Indexed(0, 0, {}, {}), palette, false, &png));
}

}  // namespace
