// What a WAD entry is, and the lump formats read into plain data: indexed pictures with a mask,
// texture lists, map geometry, ENDOOM screens, sound samples and palette files, with writers
// where an editor writes back. Every call reads only the bytes it is given (or the lumps of the
// record it is given) and reports damaged or foreign data through its result; none throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "wad_record.h"

// ---- Results and names

enum class LumpsStatus : uint8_t {
    ok,       // read completely
    damaged,  // read in part: what could be read is kept, reason says what was wrong
    refused,  // not this format, or a variant that is not read: nothing kept, reason says why
};

struct LumpsResult {
    LumpsStatus status = LumpsStatus::ok;
    std::string reason;  // one sentence for a message box; empty when ok
};

// An entry name as WadDirEntry holds it: 8 bytes, NUL-padded, no terminator at 8 characters.
using LumpsName = std::array<char, 8>;

// The name's characters up to the first NUL.
std::string LumpsNameText(const LumpsName& name);

// The first 8 characters of text (up to its NUL), NUL-padded; nothing else is changed.
LumpsName LumpsMakeName(const char* text);

// The bytes of one entry; {nullptr, 0} for an index out of range or an entry without data.
struct LumpsBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
LumpsBytes LumpsEntryBytes(const WadRecord& wad, int32_t index);

// ---- What an entry is

enum class LumpsType : uint8_t {
    data,          // none of the others
    marker,        // zero size: namespace markers (S_START, F1_END, ...) and other empty entries
    mapMarker,     // the first entry of a map (E1M1, MAP01, ...), of any size
    mapLump,       // an entry that belongs to the map before it (THINGS, TEXTMAP, ...)
    playpal,       // named PLAYPAL
    colormap,      // named COLORMAP
    endoom,        // ENDOOM, ENDTEXT, ENDBOOM or ENDSTRF of 4,000 bytes
    pnames,        // named PNAMES
    textures,      // named TEXTURE1 or TEXTURE2
    flat,          // 64x64 (4,096 bytes), 64x65, 64x128, 128x128 or 256x256 inside
                   // F_START/FF_START ... F_END/FF_END
    picture,       // the patch format, passing its cheap checks
    rawScreen,     // 64,000 bytes that are no picture: a 320x200 screen
    dmxSound,      // DMX sound, format 3
    speakerSound,  // PC speaker sound, format 0
    mus,           // "MUS\x1A"
    midi,          // "MThd"
    png,           // the PNG signature
    text,          // plain text in its first 512 bytes
};

// A short English name for the type ("Picture", "Map marker", ...).
const char* LumpsTypeName(LumpsType type);

// The type of every entry, in directory order. Reads the name, the size, at most 512 bytes of
// each lump and a picture's column table, and the names around it (namespaces and maps).
std::vector<LumpsType> LumpsTypeDirectory(const WadRecord& wad);

enum class LumpsMapFormat : uint8_t {
    doom,   // binary lumps, 10-byte THINGS and 14-byte LINEDEFS
    hexen,  // binary lumps with BEHAVIOR, 20-byte THINGS and 16-byte LINEDEFS
    udmf,   // TEXTMAP ... ENDMAP
};

// A map's entries are [marker, end): the marker and the lumps behind it.
struct LumpsMapRange {
    int32_t marker = -1;
    int32_t end = -1;
    LumpsMapFormat format = LumpsMapFormat::doom;
};

// The map that entry index is the marker or a lump of. A marker is followed by THINGS and
// LINEDEFS or by at least four binary map lumps (each name once), or by TEXTMAP, in which case
// the map runs to its ENDMAP (whatever stands between). False when the entry belongs to no map.
// Agrees with LumpsTypeDirectory; scans the directory from its start.
bool LumpsFindMap(const WadRecord& wad, int32_t index, LumpsMapRange* range);

// ---- Pictures

// An 8-bit indexed image. A pixel whose mask byte is 0 is not there (transparent or damaged).
struct LumpsImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t leftOffset = 0;  // the picture's offsets, as stored; 0 for flats and screens
    int32_t topOffset = 0;
    std::vector<uint8_t> pixels;  // width * height palette indices, row by row from the top
    std::vector<uint8_t> mask;    // width * height; 1 where the pixel is there
};

// A picture (patch). Refused when the header cannot be read or its width or height is outside
// 1..4096; damaged when a column lies outside the lump, a post runs past the lump or past the
// picture's height. Posts whose top is not below the previous one count from it (tall pictures).
LumpsResult LumpsDecodePicture(const uint8_t* bytes, size_t size, LumpsImage* image);

// A flat: 64 wide, 64 high (4,096 bytes), 65 or 128 high for 4,160 or 8,192 bytes; 128x128 for
// 16,384 and 256x256 for 65,536. Any other size is damaged: the bytes there are drawn into
// 64x64, the rest is clear.
LumpsResult LumpsDecodeFlat(const uint8_t* bytes, size_t size, LumpsImage* image);

// A raw 320x200 screen of 64,000 bytes; a shorter or longer lump is damaged, read as far as
// it goes.
LumpsResult LumpsDecodeRawScreen(const uint8_t* bytes, size_t size, LumpsImage* image);

struct LumpsRgb {
    uint8_t r, g, b;
};

enum class LumpsChannelOrder : uint8_t {
    rgba,  // PNG and most image code
    bgra,  // 32-bit Windows DIB sections
};

// 4 bytes a pixel through the palette (paletteSize bytes of R, G, B triples; indices past it
// give black), alpha 255 where the mask is set and 0 (all four bytes) where it is clear.
std::vector<uint8_t> LumpsImageToRgba(const LumpsImage& image, const uint8_t* palette,
                                      size_t paletteSize,
                                      LumpsChannelOrder order = LumpsChannelOrder::rgba);

// The PNG file's bytes for width * height RGBA pixels (stb_image_write). False, with png empty,
// when rgba does not hold exactly width * height * 4 bytes or a side is outside 1..8,192.
bool LumpsEncodePng(const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                    std::vector<uint8_t>* png);

// ---- Textures

// PNAMES: a count, then that many names. Refused when the lump is shorter than its 4-byte count or
// the count is negative; damaged when the names run past the lump (those that are there are kept).
LumpsResult LumpsReadPatchNames(const uint8_t* bytes, size_t size, std::vector<LumpsName>* names);
std::vector<uint8_t> LumpsWritePatchNames(const std::vector<LumpsName>& names);

struct LumpsTexturePatch {
    int16_t originX = 0;
    int16_t originY = 0;
    LumpsName name{};         // resolved through PNAMES; all zero when the index was outside it
    int16_t pnamesIndex = 0;  // the index as stored, kept for the write-back
    int16_t stepDir = 0;      // unused by the game, kept as stored
    int16_t colormap = 0;     // unused by the game, kept as stored
};

struct LumpsTexture {
    LumpsName name{};
    int32_t masked = 0;  // as stored; the game reads it as a flag
    int16_t width = 0;
    int16_t height = 0;
    int32_t columnDirectory = 0;  // obsolete, kept as stored
    std::vector<LumpsTexturePatch> patches;
};

// TEXTURE1 or TEXTURE2 in the Doom layout, patch names resolved through pnames. Refused when
// the lump is too short for its count, or is in the Strife layout (no obsolete fields, 6-byte
// patches) or the nameless one (no names). Damaged when the offset table or a texture runs
// past the lump (those textures are left out) or a patch index lies outside pnames (the
// patch is kept with an empty name).
LumpsResult LumpsReadTextures(const uint8_t* bytes, size_t size,
                              const std::vector<LumpsName>& pnames,
                              std::vector<LumpsTexture>* textures);

// The texture list of entry index of wad (TEXTURE1 or TEXTURE2) as LumpsReadTextures reads it,
// through the last PNAMES of wad or, when it has none, of iwad (optional); pnames receives the
// names, for the write-back. Refused when neither record has PNAMES or the index is out of
// range; damaged when PNAMES or the list is.
LumpsResult LumpsReadTextureEntry(const WadRecord& wad, int32_t index, const WadRecord* iwad,
                                  std::vector<LumpsName>* pnames,
                                  std::vector<LumpsTexture>* textures);

// The TEXTURE lump for the list. A patch keeps its stored index when pnames holds its name
// there; otherwise it takes the first entry of that name, and a name pnames lacks is appended
// to it (pnames is then to be written back with LumpsWritePatchNames). A patch without a name
// keeps its index. Refused (bytes empty, pnames as it was) when pnames would outgrow 32,767
// names or a texture has more than 32,767 patches. An unchanged list read with unchanged PNAMES writes back the
// lump it was read from, byte for byte, when that lump lists its textures in order, packed.
LumpsResult LumpsWriteTextures(const std::vector<LumpsTexture>& textures,
                               std::vector<LumpsName>* pnames, std::vector<uint8_t>* bytes);

// Where textures find their patches: the document first, then an optional second record (the
// chosen IWAD). Each looks up the last entry of a name, in upper case, as the game does. It
// keeps pointers to the records: make it again after a record's directory changes.
struct LumpsPatchSource {
    const WadRecord* document = nullptr;
    const WadRecord* iwad = nullptr;
    std::unordered_map<uint64_t, int32_t> documentNames;  // name key -> entry index
    std::unordered_map<uint64_t, int32_t> iwadNames;
};
LumpsPatchSource LumpsMakePatchSource(const WadRecord& document, const WadRecord* iwad);

struct LumpsPatchProblem {
    LumpsName name{};
    bool missing = false;  // true: no entry of that name; false: the picture is damaged
    // The part of the texture the patch would cover; a missing patch, of unknown size, from its
    // origin to the texture's bottom-right corner.
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Draws the texture's patches in order into a width x height image (a pixel no patch covers
// stays clear). A missing or damaged patch is listed in problems and the rest is drawn; the
// result is then damaged. Refused for a width or height outside 1..4096.
LumpsResult LumpsCompositeTexture(const LumpsTexture& texture, const LumpsPatchSource& source,
                                  LumpsImage* image, std::vector<LumpsPatchProblem>* problems);

// ---- Maps

struct LumpsVertex {
    int16_t x, y;
};

struct LumpsLine {
    uint16_t v1, v2;     // vertex indices, both inside the map's vertices
    uint16_t flags;
    uint16_t special;    // the line special (a byte in Hexen)
    uint16_t tag;        // the sector tag; Hexen keeps its first argument here
    uint16_t rightSide;  // sidedef numbers, kLumpsNoSide for none
    uint16_t leftSide;
    bool twoSided;       // flag 0x0004, or both sides there
};
constexpr uint16_t kLumpsNoSide = 0xFFFF;

struct LumpsThing {
    int16_t x, y;
    int16_t angle;  // degrees
    int16_t type;
    int16_t flags;
};

struct LumpsMap {
    LumpsMapFormat format = LumpsMapFormat::doom;
    std::vector<LumpsVertex> vertices;
    std::vector<LumpsLine> lines;
    std::vector<LumpsThing> things;
    int32_t sectorCount = 0;
    int32_t skippedLines = 0;  // lines that name a vertex that is not there, left out of lines
};

// The vertices, lines and things of a Doom or Hexen map. Refused for UDMF and when VERTEXES,
// LINEDEFS or THINGS is missing; damaged when a lump's size is no multiple of its record (the
// whole records are read) or lines were skipped.
LumpsResult LumpsReadMap(const WadRecord& wad, const LumpsMapRange& range, LumpsMap* map);

enum class LumpsThingKind : uint8_t {
    other,
    playerStart,     // players 1-4 and deathmatch starts
    monster,
    weaponOrAmmo,    // weapons, ammunition and the backpack
    healthOrArmour,  // health, armour, soul sphere, megasphere, berserk
    key,
};

// The kind of a Doom or Doom II thing type, for colouring; other for anything unknown.
LumpsThingKind LumpsThingKindOf(int32_t type);

// ---- ENDOOM

constexpr int32_t kLumpsEndoomColumns = 80;
constexpr int32_t kLumpsEndoomRows = 25;
constexpr size_t kLumpsEndoomSize = 4000;

struct LumpsTextCell {
    uint8_t character = ' ';  // code page 437
    uint8_t foreground = 7;   // 0-15
    uint8_t background = 0;   // 0-7
    bool blink = false;
};

struct LumpsEndoom {
    std::array<LumpsTextCell, kLumpsEndoomColumns * kLumpsEndoomRows> cells;  // row by row
};

// Damaged when the lump is not 4,000 bytes: the cells that are there are read, the others are
// blank (a space, grey on black).
LumpsResult LumpsReadEndoom(const uint8_t* bytes, size_t size, LumpsEndoom* screen);
// 4,000 bytes; colours outside their range are cut to it (foreground & 15, background & 7).
std::vector<uint8_t> LumpsWriteEndoom(const LumpsEndoom& screen);

// The 16 VGA text colours (index & 15).
LumpsRgb LumpsTextColor(int32_t index);

// ---- Sound

struct LumpsSound {
    uint16_t sampleRate = 0;
    std::vector<uint8_t> samples;  // 8-bit unsigned, the lump's padding included
};

// A DMX sound (format 3). Refused for another format or a lump shorter than its 8-byte
// header; damaged when the sample count runs past the lump (the samples there are kept).
LumpsResult LumpsReadDmxSound(const uint8_t* bytes, size_t size, LumpsSound* sound);

// A mono 8-bit PCM WAV file of the samples.
std::vector<uint8_t> LumpsSoundToWav(const LumpsSound& sound);

// ---- Palette files

constexpr size_t kLumpsPaletteSize = 768;
using LumpsPalette = std::array<uint8_t, kLumpsPaletteSize>;

// A raw palette (exactly 768 bytes), a JASC-PAL text file or a GIMP palette (.gpl); more than
// 256 colours: the first 256. Refused, with a reason, for anything else, fewer than 256
// colours, or a component outside 0-255.
LumpsResult LumpsReadPaletteFile(const uint8_t* bytes, size_t size, LumpsPalette* palette);

// A JASC-PAL file of 256 colours (CRLF lines), and the 768 raw bytes.
std::vector<uint8_t> LumpsWriteJascPalette(const LumpsPalette& palette);
std::vector<uint8_t> LumpsWriteRawPalette(const LumpsPalette& palette);

// ---- Pictures in: image files, the lumps made from them, offsets, indexed PNG

// The largest width and height of an image that is read, and of a picture that is written.
constexpr int32_t kLumpsMaxImageSide = 4096;

// An image read from a file.
struct LumpsImageFile {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes (R, G, B, alpha), row by row from the top
    // A paletted PNG only (all empty otherwise): its PLTE colours as R, G, B triples (1 to 256
    // colours), the alpha of each from tRNS (255 for the colours that tRNS does not reach), and
    // each pixel's palette index as stored, width * height of them.
    std::vector<uint8_t> paletteRgb;
    std::vector<uint8_t> paletteAlpha;
    std::vector<uint8_t> indices;
    // A PNG's grAb chunk: two big-endian signed 32-bit numbers, the picture's left and top
    // offsets. hasOffsets is false when the file has no grAb of 8 bytes.
    bool hasOffsets = false;
    int32_t leftOffset = 0;
    int32_t topOffset = 0;
};

// Reads a PNG (every colour type and bit depth, interlaced too), BMP, TGA, GIF (its first frame)
// or JPEG file. Refused, with the reason and the image left empty, when the bytes are none of
// these, when a side is above kLumpsMaxImageSide (checked from the file's header before any
// pixel is decoded, so that a small file cannot make it allocate more than 16M pixels), when a
// PNG chunk runs past the end of the file or fails its CRC, when a palette index lies past the
// PLTE, when the pixels cannot be decoded, or when there is not enough memory.
LumpsResult LumpsReadImageFile(const uint8_t* bytes, size_t size, LumpsImageFile* image);

// The image in the colours of palette (256 colours, as PLAYPAL's first 768 bytes), with a mask
// and the grAb offsets (0, 0 without grAb):
// - a paletted PNG whose PLTE holds exactly the palette's 256 colours keeps its indices;
// - any other image takes for each pixel the nearest colour of the palette, by the "redmean"
//   weighted RGB distance ((512 + r) * dR^2 >> 8) + 4 * dG^2 + ((767 - r) * dB^2 >> 8), where
//   r is the mean of the two reds; of equally near colours the lowest index, so an exact
//   colour always takes the lowest index that holds it. Colours are looked up once each.
// The mask is 1 where the pixel's alpha is 128 or more. A pixel under a clear mask still takes
// the colour it has, as if opaque: flats and screens use it, pictures leave it out.
// Refused when the image's buffers do not match its size, or there is not enough memory.
LumpsResult LumpsMatchPalette(const LumpsImageFile& file, const LumpsPalette& palette,
                              LumpsImage* image);

// The picture (patch) lump of the image, written the same way for the same image (same bytes):
// the 8-byte header with the image's offsets, the column table, then each column in order,
// unshared. A column's posts are its runs of set mask bytes, cut into posts of 128 pixels at
// most; each post's two pad bytes repeat its first and its last pixel. In a picture of up to 254
// rows every post's top is its row. Above 254 rows a post that starts below row 254 gives its
// top relative to the previous post's (the tall-picture convention that LumpsDecodePicture
// reads: a top at or below the previous one counts from it), with empty posts at row 254 and
// every 254 rows further where a step would be too long. Refused (lump empty) for a width or
// height outside 1..4096, offsets outside -4095..4095 (the range that typing takes), or buffers
// that do not match the size.
LumpsResult LumpsWritePicture(const LumpsImage& image, std::vector<uint8_t>* lump);

// A flat's raw indices, row by row, the mask ignored: 64x64, 64x128, 128x128 and 256x256 are
// taken; another size is refused with a reason that names these (lump empty).
LumpsResult LumpsWriteFlat(const LumpsImage& image, std::vector<uint8_t>* lump);

// A raw screen's 64,000 indices, the mask ignored; refused for a size other than 320x200.
LumpsResult LumpsWriteRawScreen(const LumpsImage& image, std::vector<uint8_t>* lump);

// What an image becomes when it is put into an entry.
enum class LumpsPictureKind : uint8_t {
    picture,    // patch, sprite or graphic: LumpsWritePicture
    flat,       // LumpsWriteFlat
    rawScreen,  // LumpsWriteRawScreen
};

// Reads the image file, matches it to the palette and writes the kind's lump: the whole import
// of a file into an entry. A picture's offsets are the file's grAb; without one, those of
// oldLump (the entry's bytes before the import) when it is a picture with offsets within
// -4095..4095; else 0, 0. Refused, with the reason and lump empty, as the calls above refuse.
LumpsResult LumpsImportImage(const uint8_t* file, size_t size, LumpsPictureKind kind,
                             const LumpsPalette& palette, LumpsBytes oldLump,
                             std::vector<uint8_t>* lump);

// Whether an entry at position index of the directory (the entry there, or a new one put before
// it; index may be numEntries) stands in a flat namespace: after an F_START or FF_START that no
// later namespace marker has closed, as LumpsTypeDirectory reads namespaces (nested F1_START
// and the like do not close it). An F_END's own position is inside: an entry put there goes
// before it. Reads the names of the entries before index.
bool LumpsInFlatNamespace(const WadRecord& wad, int32_t index);

// The header of a picture (patch): its size and offsets.
struct LumpsPictureHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t leftOffset = 0;
    int32_t topOffset = 0;
};

// False when the lump is shorter than 8 bytes or its width or height is outside 1..4096.
bool LumpsReadPictureHeader(const uint8_t* bytes, size_t size, LumpsPictureHeader* header);

enum class LumpsOffsetMode : uint8_t {
    absolute,    // (x, y)
    relative,    // the picture's own offsets plus (x, y)
    monster,     // (width / 2, height - 4): standing on the ground, centred
    projectile,  // (width / 2, height / 2): centred on its position
    // (width / 2 - 160, height - 168): a weapon sprite in the middle of the 320x200 screen,
    // its bottom row on the screen's bottom row. The game draws a weapon at rest with its left
    // column at x = 1 - left and its top row at y = 32 - top, so the sprite starts at
    // x = 161 - width / 2 and ends at y = 200. Freedoom's chaingun (CHGGA0) has exactly these
    // offsets; its pistol (PISGA0) and shotgun (SHTGA0) this top, a few pixels off centre; its
    // rocket launcher and BFG this left, reaching further down.
    weapon,
};

struct LumpsOffsetChange {
    LumpsOffsetMode mode = LumpsOffsetMode::absolute;
    int32_t x = 0;  // for absolute and relative
    int32_t y = 0;
};

// The offsets that the change gives a picture of this header (integer division, towards zero).
void LumpsChangedOffsets(const LumpsPictureHeader& header, const LumpsOffsetChange& change,
                         int32_t* left, int32_t* top);

// Writes the changed offsets into the picture's header, bytes 4 to 7 of the lump, and nothing
// else. Refused (the lump unchanged) when it is no picture (LumpsReadPictureHeader) or an
// offset would leave -4095..4095, the range in which typing takes it for a picture.
LumpsResult LumpsChangePictureOffsets(uint8_t* bytes, size_t size, const LumpsOffsetChange& change);

// The PNG file for an indexed image, the same bytes for the same image: 8 bits a pixel, colour
// type 3 (IHDR), a grAb chunk with the image's offsets when withOffsets (pictures), PLTE with
// the palette's 256 colours, and, when a mask byte is clear, tRNS that gives the lowest index
// that no set pixel uses an alpha of 0 (those pixels take that index), rows unfiltered and
// deflated by stb_image_write. LumpsImportImage with the same palette gives the image back.
// An image that uses all 256 indices and has clear pixels is written as 8-bit RGBA (colour type
// 6) instead, with the grAb chunk: read back, a colour that the palette holds twice takes its
// first index. False, with png empty, for a side outside 1..8192 or buffers that do not match.
bool LumpsEncodeIndexedPng(const LumpsImage& image, const LumpsPalette& palette, bool withOffsets,
                           std::vector<uint8_t>* png);
