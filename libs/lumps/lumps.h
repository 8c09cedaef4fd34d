// What a WAD entry is, and the lump formats read into plain data: indexed pictures with a mask,
// texture lists, map geometry, ENDOOM screens, sound samples and palette files, with writers
// where an editor writes back. Every call reads only the bytes it is given (or the lumps of the
// record it is given) and reports damaged or foreign data through its result; none throws.
// A call that runs out of memory is refused with the reason "Out of memory." and its outputs
// emptied; one that returns a vector returns it empty (a writer's bytes are never empty
// otherwise), one that returns bool returns false.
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
    flat,          // 4,096 bytes (or 64x65, 64x128) inside F_START/FF_START ... F_END/FF_END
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
// Linear in the directory and those bytes. Empty when memory runs out.
std::vector<LumpsType> LumpsTypeDirectory(const WadRecord& wad);

// The type of entry index as LumpsTypeDirectory gives it (data for an index out of range). Goes
// through the names of the entries before it, to learn the map and namespace it stands in, and
// reads the bytes of this entry alone: for one entry, far less than typing the directory.
LumpsType LumpsTypeEntry(const WadRecord& wad, int32_t index);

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
// Agrees with LumpsTypeDirectory. Reads names only: those from the directory's start to the
// entry, and on to the ENDMAP of a text map; linear in the directory.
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
// picture's height, or a column has more posts than the picture has rows or posts that overlap
// by more than its height (the column ends there). Posts whose top is not below the previous
// one count from it (tall pictures). The work is linear in the picture's width times height.
LumpsResult LumpsDecodePicture(const uint8_t* bytes, size_t size, LumpsImage* image);

// A flat: 64 wide, 64 high (4,096 bytes), 65 or 128 high for 4,160 or 8,192 bytes. Any other
// size is damaged: the bytes there are drawn into 64x64, the rest is clear.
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
    bool indexOutsidePnames = false;  // set by the read: pnamesIndex names no entry of PNAMES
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
// patches) or the nameless one (no names). Damaged, with the rest read, when:
// - the offset table or a texture runs past the lump: those textures are left out;
// - a texture's offset repeats an earlier one's: each record is read once, so the repeats are
//   left out (a write-back then lists the record once);
// - the records overlap so much that they would hold more patches than the lump has room for
//   (size / 10): the textures past that room are left out;
// - a patch index lies outside pnames: the patch is kept, with an empty name, its index and
//   indexOutsidePnames set.
// The reason names the first texture of each kind of damage and how many more there are. The
// work and memory are linear in the lump's size.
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
// keeps its index as stored, even one outside pnames or negative. Refused (bytes empty, pnames
// as it was) when pnames would outgrow 32,767 names or a texture has more than 32,767 patches.
// An unchanged list read with unchanged PNAMES writes back the lump it was read from, byte for
// byte, when that lump lists its textures in order, packed (a damaged list included).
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
// Without names (every patch missing) when memory runs out.
LumpsPatchSource LumpsMakePatchSource(const WadRecord& document, const WadRecord* iwad);

struct LumpsPatchProblem {
    LumpsName name{};
    bool missing = false;  // true: no entry of that name (or no name); false: the picture is
                           // damaged or is no picture
    int32_t patch = 0;     // its place in the texture's patches (see indexOutsidePnames there)
    // The part of the texture the patch would cover; a missing patch, of unknown size, from its
    // origin to the texture's bottom-right corner.
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Draws the texture's patches in order into a width x height image (a pixel no patch covers
// stays clear). A missing or damaged patch is listed in problems and the rest is drawn; the
// result is then damaged. Each distinct patch is looked up and judged once (drawn whole the
// first time, only its columns inside the texture after that). Refused, image and problems
// empty, for a width or height outside 1..4096, and when the patches would take more work than
// 16 textures of 4096x4096: the work counts, per distinct patch, its width times its height,
// and per place it is drawn, its columns inside the texture times its height.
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
