// Small lumps built byte by byte for the lump library's tests, and the table of damaged ones,
// which the fuzzer also takes as its seeds (tests/fuzz/lumps_seeds.cpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lumps.h"

namespace lumptest {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes, appended in order.
struct Writer {
    Bytes bytes;
    Writer& u8(int value)
    {
        bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    Writer& u16(int value) { return u8(value).u8(value >> 8); }
    Writer& u32(int64_t value)
    {
        return u16(static_cast<int>(value & 0xFFFF)).u16(static_cast<int>((value >> 16) & 0xFFFF));
    }
    Writer& name(const char* text)
    {
        const LumpsName name = LumpsMakeName(text);
        bytes.insert(bytes.end(), name.begin(), name.end());
        return *this;
    }
    Writer& raw(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Writer& text(const std::string& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

inline void SetU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A picture post: its top row and its pixels.
struct Post {
    int top;
    Bytes pixels;
};
using Column = std::vector<Post>;

// A picture (patch) of these columns, each ended by 0xFF, laid out right behind the table.
inline Bytes Picture(int width, int height, int left, int top, const std::vector<Column>& columns)
{
    Writer header;
    header.u16(width).u16(height).u16(left).u16(top);
    Writer data;
    const size_t tableEnd = 8 + 4 * columns.size();
    for (const Column& column : columns) {
        header.u32(static_cast<int64_t>(tableEnd + data.bytes.size()));
        for (const Post& post : column) {
            data.u8(post.top).u8(static_cast<int>(post.pixels.size())).u8(0);
            data.raw(post.pixels).u8(0);
        }
        data.u8(0xFF);
    }
    return header.raw(data.bytes).bytes;
}

// A 2x3 picture: column 0 rows 0-2 (1, 2, 3), column 1 row 1 (4); offsets (-1, 2).
inline Bytes SmallPicture()
{
    return Picture(2, 3, -1, 2, {{{0, {1, 2, 3}}}, {{1, {4}}}});
}

struct PatchRef {
    int x, y, index;
};
struct TextureDef {
    const char* name;
    int width, height;
    std::vector<PatchRef> patches;
    int masked = 0;
};

// TEXTURE1 in the Doom layout, textures packed in order.
inline Bytes TextureLump(const std::vector<TextureDef>& textures)
{
    Writer out;
    out.u32(static_cast<int64_t>(textures.size()));
    size_t offset = 4 + 4 * textures.size();
    for (const TextureDef& texture : textures) {
        out.u32(static_cast<int64_t>(offset));
        offset += 22 + 10 * texture.patches.size();
    }
    for (const TextureDef& texture : textures) {
        out.name(texture.name).u32(texture.masked).u16(texture.width).u16(texture.height).u32(0);
        out.u16(static_cast<int>(texture.patches.size()));
        for (const PatchRef& patch : texture.patches)
            out.u16(patch.x).u16(patch.y).u16(patch.index).u16(1).u16(0);
    }
    return out.bytes;
}

inline Bytes PatchNamesLump(const std::vector<const char*>& names)
{
    Writer out;
    out.u32(static_cast<int64_t>(names.size()));
    for (const char* name : names)
        out.name(name);
    return out.bytes;
}

// The patch names the single-lump texture fixtures resolve against.
inline std::vector<LumpsName> FixturePatchNames()
{
    return {LumpsMakeName("PATCH0"), LumpsMakeName("PATCH1")};
}

struct Entry {
    const char* name;
    Bytes bytes;
};

// A Doom map: 4 vertices of a square, lines as given (v1, v2), one thing, one sector.
inline std::vector<Entry> SquareMap(const std::vector<std::pair<int, int>>& lines,
                                    size_t lineBytesCut = 0)
{
    Writer vertices, linedefs, things, sectors;
    for (auto [x, y] : {std::pair{0, 0}, {64, 0}, {64, 64}, {0, 64}})
        vertices.u16(x).u16(y);
    for (auto [v1, v2] : lines)
        linedefs.u16(v1).u16(v2).u16(1).u16(0).u16(0).u16(0).u16(0xFFFF);
    linedefs.bytes.resize(linedefs.bytes.size() - lineBytesCut);
    things.u16(32).u16(32).u16(90).u16(1).u16(7);
    sectors.bytes.assign(26, 0);
    return {{"MAP01", {}},
            {"THINGS", things.bytes},
            {"LINEDEFS", linedefs.bytes},
            {"SIDEDEFS", Bytes(30, 0)},
            {"VERTEXES", vertices.bytes},
            {"SECTORS", sectors.bytes}};
}

// Shapes that once cost far more than their size: the tests build them small, the benchmarks
// (bench/lumps_bench.cpp) grow them.

// A texture lump of offsets offsets that all name one record, of patches patches (index 0).
inline Bytes RepeatedTextureRecord(int offsets, int patches)
{
    Writer out;
    out.u32(offsets);
    const int64_t record = 4 + 4 * static_cast<int64_t>(offsets);
    for (int i = 0; i < offsets; ++i)
        out.u32(record);
    out.name("SAME").u32(0).u16(64).u16(64).u32(0).u16(patches);
    for (int i = 0; i < patches; ++i)
        out.u16(0).u16(0).u16(0).u16(1).u16(0);
    return out.bytes;
}

// A texture lump of count records that overlap: each starts 2 bytes behind the one before, in
// a run of 0x01 bytes that reads as a texture of 257 patches (of index 257) wherever it starts.
inline Bytes OverlappingTextureRecords(int count)
{
    Writer out;
    out.u32(count);
    const int64_t first = 4 + 4 * static_cast<int64_t>(count);
    for (int i = 0; i < count; ++i)
        out.u32(first + 2 * i);
    out.bytes.resize(static_cast<size_t>(first + 2 * count + 22 + 10 * 257), 0x01);
    return out.bytes;
}

// The header of a width x height picture whose column table names one column for all, right
// behind the table; that column is to be appended.
inline Writer SharedColumnHeader(int width, int height)
{
    Writer out;
    out.u16(width).u16(height).u32(0);
    const int64_t column = 8 + 4 * static_cast<int64_t>(width);
    for (int i = 0; i < width; ++i)
        out.u32(column);
    return out;
}

// A width x height picture whose columns all share one chain of posts empty posts.
inline Bytes SharedPostChain(int width, int height, int posts)
{
    Writer out = SharedColumnHeader(width, height);
    out.bytes.resize(out.bytes.size() + 4 * static_cast<size_t>(posts), 0);
    return out.u8(0xFF).bytes;
}

// A width x height picture of one colour (height a multiple of 128) whose columns all share one
// column of 128-row posts, the tops of all but the first counting from the one before.
inline Bytes SolidPicture(int width, int height, uint8_t colour)
{
    Writer out = SharedColumnHeader(width, height);
    for (int top = 0; top < height; top += 128)
        out.u8(top == 0 ? 0 : 128).u8(128).u8(0).raw(Bytes(128, colour)).u8(0);
    return out.u8(0xFF).bytes;
}

// A texture's patch of that name at (x, y).
inline LumpsTexturePatch PlacedPatch(const char* name, int x, int y)
{
    LumpsTexturePatch patch;
    patch.name = LumpsMakeName(name);
    patch.originX = static_cast<int16_t>(x);
    patch.originY = static_cast<int16_t>(y);
    return patch;
}

// count maps of MAP01 and TEXTMAP, and no ENDMAP anywhere.
inline std::vector<Entry> TextMapsWithoutEnd(int count)
{
    std::vector<Entry> entries;
    entries.reserve(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries.push_back({"MAP01", {}});
        entries.push_back({"TEXTMAP", Bytes{'x', ';'}});
    }
    return entries;
}

enum class Decoder {
    picture,
    flat,
    rawScreen,
    patchNames,
    textures,  // against FixturePatchNames()
    endoom,
    dmxSound,
    paletteFile,
    map,        // the record's first entry as a map
    composite,  // the record's TEXTURE1 texture 0, patches from the record
};

struct LumpFixture {
    const char* label;
    Decoder decoder;
    LumpsStatus expected;
    const char* reasonPart;      // a piece of the reason given
    Bytes bytes;                 // the lump, for the single-lump decoders
    std::vector<Entry> entries;  // the record, for map and composite
};

inline Bytes WithU32(Bytes bytes, size_t at, uint32_t value)
{
    SetU32(bytes, at, value);
    return bytes;
}

inline Bytes Cut(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

inline Bytes Repeat(const std::string& line, int count, const std::string& head)
{
    std::string text = head;
    for (int i = 0; i < count; ++i)
        text += line;
    return Bytes(text.begin(), text.end());
}

// Damaged and foreign input: each must be reported as expected, and no decoder may read a
// byte outside its lump.
inline std::vector<LumpFixture> DamagedFixtures()
{
    using S = LumpsStatus;
    const Bytes picture = SmallPicture();  // table 8..16, column 0 at 16, column 1 at 24
    const Bytes textures = TextureLump({{"WALL", 8, 8, {{0, 0, 0}}}});
    Bytes strife = Writer().u32(1).u32(8).name("WALL").u32(0).u16(8).u16(8).u16(1)
                       .u16(0).u16(0).u16(0).bytes;
    Bytes nameless = Writer().u32(1).u32(8).u32(0).u16(8).u16(8).u32(0).u16(1)
                         .u16(0).u16(0).u16(0).u16(1).u16(0).bytes;
    const std::vector<Entry> patchAndTexture = {
        {"PNAMES", PatchNamesLump({"PATCH0", "PATCH1"})},
        {"TEXTURE1", TextureLump({{"WALL", 4, 4, {{0, 0, 0}, {2, 2, 1}}}})},
        {"PATCH0", Picture(1, 1, 0, 0, {{{0, {9}}}})},
    };
    std::vector<Entry> damagedPatch = patchAndTexture;
    damagedPatch.push_back({"PATCH1", WithU32(Picture(1, 1, 0, 0, {{{0, {5}}}}), 8, 500)});
    std::vector<Entry> missingVertexes = SquareMap({{0, 1}});
    missingVertexes.erase(missingVertexes.begin() + 4);
    std::vector<Entry> udmf = {{"MAP01", {}}, {"TEXTMAP", Writer().text("namespace=\"doom\";").bytes},
                               {"ENDMAP", {}}};
    return {
        {"picture: header cut short", Decoder::picture, S::refused, "too short", Cut(picture, picture.size() - 7), {}},
        {"picture: zero width", Decoder::picture, S::refused, "width or height", Writer().u16(0).u16(3).u32(0).bytes, {}},
        {"picture: column table past the lump", Decoder::picture, S::damaged, "column table", Writer().u16(40).u16(3).u32(0).u32(12).u8(0xFF).bytes, {}},
        {"picture: column outside the lump", Decoder::picture, S::damaged, "Column 1 starts outside", WithU32(picture, 12, 4000), {}},
        {"picture: post past the height", Decoder::picture, S::damaged, "picture's height", Picture(1, 2, 0, 0, {{{1, {1, 2, 3}}}}), {}},
        {"picture: post past the lump", Decoder::picture, S::damaged, "post runs past the end", Cut(Picture(1, 8, 0, 0, {{{0, {1, 2, 3, 4, 5}}}}), 5), {}},
        {"picture: column without its end", Decoder::picture, S::damaged, "column runs past", Cut(picture, 1), {}},
        {"picture: more posts than rows", Decoder::picture, S::damaged, "more posts than the picture has rows", SharedPostChain(2, 3, 4), {}},
        {"picture: posts overlapping by more than the height", Decoder::picture, S::damaged, "overlap by more than the picture's height", Picture(1, 3, 0, 0, {{{0, {1, 2, 3}}, {0, {4, 5, 6}}, {0, {7, 8, 9}}}}), {}},
        {"flat: short", Decoder::flat, S::damaged, "4,096", Bytes(100, 7), {}},
        {"raw screen: one byte short", Decoder::rawScreen, S::damaged, "64,000", Bytes(63999, 7), {}},
        {"PNAMES: too short for the count", Decoder::patchNames, S::refused, "too short", Bytes(3, 0), {}},
        {"PNAMES: negative count", Decoder::patchNames, S::refused, "negative", Writer().u32(-1).name("A").bytes, {}},
        {"PNAMES: count past the lump", Decoder::patchNames, S::damaged, "lists 3 names but holds 1", Writer().u32(3).name("A").u8(1).bytes, {}},
        {"TEXTURE: too short for the count", Decoder::textures, S::refused, "too short", Bytes(2, 0), {}},
        {"TEXTURE: negative count", Decoder::textures, S::refused, "negative", Writer().u32(-5).bytes, {}},
        {"TEXTURE: count past the lump", Decoder::textures, S::damaged, "more than it holds", WithU32(textures, 0, 1000), {}},
        {"TEXTURE: offset past the lump", Decoder::textures, S::damaged, "Texture 0 runs past", WithU32(textures, 4, 60000), {}},
        {"TEXTURE: patches past the lump", Decoder::textures, S::damaged, "Texture 0 runs past", Cut(textures, 3), {}},
        {"TEXTURE: patch index past PNAMES", Decoder::textures, S::damaged, "names patch 2,", TextureLump({{"WALL", 8, 8, {{0, 0, 1}, {0, 0, 2}}}}), {}},
        {"TEXTURE: negative patch index", Decoder::textures, S::damaged, "names patch -1,", TextureLump({{"WALL", 8, 8, {{0, 0, -1}}}}), {}},
        {"TEXTURE: patch indices outside PNAMES", Decoder::textures, S::damaged, "\"B\" names patch 5, which PNAMES does not have, and so do 2 more patches.", TextureLump({{"A", 8, 8, {{0, 0, 1}}}, {"B", 8, 8, {{0, 0, 5}, {0, 0, 0}, {0, 0, -3}}}, {"C", 8, 8, {{0, 0, 9}}}}), {}},
        {"TEXTURE: an offset repeated", Decoder::textures, S::damaged, "Texture 1 repeats the offset of texture 0;", RepeatedTextureRecord(2, 1), {}},
        {"TEXTURE: offsets repeated", Decoder::textures, S::damaged, "Texture 1 and 2 more repeat the offset", RepeatedTextureRecord(4, 1), {}},
        {"TEXTURE: records overlapping", Decoder::textures, S::damaged, "Texture 1 and 6 more overlap the textures before them", OverlappingTextureRecords(8), {}},
        {"TEXTURE: several past the lump", Decoder::textures, S::damaged, "Texture 0 and 1 more run past", WithU32(WithU32(TextureLump({{"A", 8, 8, {}}, {"B", 8, 8, {}}, {"C", 8, 8, {}}}), 4, 9000), 12, 9001), {}},
        {"TEXTURE: Strife layout", Decoder::textures, S::refused, "Strife layout", strife, {}},
        {"TEXTURE: nameless layout", Decoder::textures, S::refused, "nameless layout", nameless, {}},
        {"ENDOOM: one byte short", Decoder::endoom, S::damaged, "4,000 bytes", Bytes(3999, 0x41), {}},
        {"DMX sound: header cut short", Decoder::dmxSound, S::refused, "too short", Writer().u16(3).u16(11025).u16(0).bytes, {}},
        {"DMX sound: another format", Decoder::dmxSound, S::refused, "format 2", Writer().u16(2).u16(11025).u32(0).bytes, {}},
        {"DMX sound: samples past the lump", Decoder::dmxSound, S::damaged, "lists 100 samples but holds 3", Writer().u16(3).u16(11025).u32(100).u8(1).u8(2).u8(3).bytes, {}},
        {"palette file: none of the formats", Decoder::paletteFile, S::refused, "no palette", Bytes(767, 0), {}},
        {"palette file: JASC-PAL of 255 colours", Decoder::paletteFile, S::refused, "255 colours", Repeat("1 2 3\r\n", 255, "JASC-PAL\r\n0100\r\n255\r\n"), {}},
        {"palette file: JASC-PAL with fewer lines than its count", Decoder::paletteFile, S::refused, "10 colours", Repeat("1 2 3\r\n", 10, "JASC-PAL\r\n0100\r\n256\r\n"), {}},
        {"palette file: JASC-PAL component of 256", Decoder::paletteFile, S::refused, "Colour 0 ", Repeat("1 2 256\r\n", 256, "JASC-PAL\r\n0100\r\n256\r\n"), {}},
        {"palette file: GIMP of 16 colours", Decoder::paletteFile, S::refused, "16 colours", Repeat("0 0 0\tBlack\n", 16, "GIMP Palette\nName: Small\nColumns: 4\n#\n"), {}},
        {"map: a line to a missing vertex", Decoder::map, S::damaged, "1 lines name a vertex", {}, SquareMap({{0, 1}, {1, 9}, {2, 3}})},
        {"map: LINEDEFS no multiple of 14", Decoder::map, S::damaged, "not a multiple of its 14-byte", {}, SquareMap({{0, 1}, {1, 2}}, 3)},
        {"map: no VERTEXES", Decoder::map, S::refused, "no VERTEXES", {}, missingVertexes},
        {"map: UDMF", Decoder::map, S::refused, "UDMF", {}, udmf},
        {"texture: a missing patch", Decoder::composite, S::damaged, "1 of the 2 patches", {}, patchAndTexture},
        {"texture: a damaged patch", Decoder::composite, S::damaged, "1 of the 2 patches", {}, damagedPatch},
    };
}

}  // namespace lumptest
