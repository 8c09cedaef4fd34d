// What a WAD entry is, and the lump formats read into plain data: indexed pictures with a
// mask, texture lists, map geometry, ENDOOM screens, sound samples, palette files and text,
// with writers where an editor writes back. Every call reads only the bytes it is given (or the
// lumps of the record it is given) and reports damaged or foreign data through its result; none
// throws. A call that runs out of memory is refused with the reason "Out of memory." and its
// outputs emptied; one that returns a vector returns it empty (a writer's bytes are never empty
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

// A number as the reasons give it, a comma between each group of three digits ("65,535"), for
// the program's own texts beside them.
std::string LumpsGroupedNumber(uint64_t value);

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
    mapLump,       // an entry of the map before it (THINGS, TEXTMAP, ...), but its SCRIPTS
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
    text,          // plain text: by its name, or by its bytes (see ---- Text)
};

// A short English name for the type ("Picture", "Map marker", ...).
const char* LumpsTypeName(LumpsType type);

// The type of every entry, in directory order. Reads the name, the size, at most 512 bytes of
// each lump and a picture's column table, and the names around it (namespaces and maps); a lump
// that looks like text by name or by those bytes is also searched whole for a NUL byte. Linear
// in the directory and those bytes. Empty when memory runs out.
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
// as it was) when pnames would outgrow 32,767 names, a texture has more than 32,767 patches, or
// a patch read with indexOutsidePnames would name an entry of pnames as written (another
// document's PNAMES, or names appended at its index).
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

constexpr int32_t kLumpsDefaultThingRadius = 20;

// The radius in map units of a Doom or Doom II thing type, as the game gives it;
// kLumpsDefaultThingRadius, the radius of most things, for any type it does not know.
int32_t LumpsThingRadius(int32_t type);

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

// ---- Sounds and music
//
// Digital sounds (DMX lumps and WAV files), PC speaker sounds, and music (MUS lumps, converted to
// MIDI, and standard MIDI files), with what a sound window needs to draw and play them. None of
// these calls throws; where memory runs out the result is refused and says so.

// -- Digital sound

// A DMX lump (format 3): u16 3, u16 sample rate, u32 count of the bytes that follow, then those
// bytes, unsigned 8-bit mono. The count includes 16 padding bytes before the sound and 16 after
// it, which the game does not play.
constexpr uint32_t kLumpsDmxPadding = 16;

struct LumpsSound {
    uint16_t sampleRate = 0;       // samples a second
    std::vector<uint8_t> samples;  // unsigned 8-bit mono (128 is silence), without DMX padding
};

// The samples between the padding. Refused for a lump shorter than its 8-byte header or of
// another format. Damaged, keeping what is there, when the count runs past the lump (the
// samples behind the first 16 bytes, up to the lump's end or the trailing padding, whichever
// comes first), when the count is below the 32 bytes of padding (all bytes are kept), or when
// the sample rate is 0.
LumpsResult LumpsReadDmxSound(const uint8_t* bytes, size_t size, LumpsSound* sound);

// The DMX lump of the sound: the header, 16 copies of the first sample, the samples, 16 copies
// of the last (silence, 128, for a sound without samples). That is how the original tools laid
// out their padding, so a lump that follows it is written back byte for byte. Refused, with lump
// empty, when the lump would be larger than a WAD entry can be (2 GiB).
LumpsResult LumpsWriteDmxSound(const LumpsSound& sound, std::vector<uint8_t>* lump);

// A WAV file of the samples: RIFF, a 16-byte "fmt " chunk (PCM, mono, 8-bit, the sound's rate),
// a "data" chunk (with a pad byte of 0 after an odd count). Refused, with wav empty, when the
// samples do not fit in a RIFF file.
LumpsResult LumpsWriteWav(const LumpsSound& sound, std::vector<uint8_t>* wav);

// A WAV file as an 8-bit unsigned mono sound at the file's own rate. Takes PCM of 8, 16, 24 or
// 32 bits, 32-bit IEEE float, WAVE_FORMAT_EXTENSIBLE of those, mono or stereo; chunks in any
// order, odd-sized chunks followed by their pad byte. Stereo is the mean of the two channels (it
// cannot clip); each sample is rounded to the nearest of the 256 levels, floats are cut to -1..1.
// A trailing part frame is dropped. Refused, with the reason, for anything else: not RIFF WAVE,
// no "fmt " or "data" chunk, a chunk that runs past the end of the file (cut short), another
// encoding or sample size, more than two channels, a rate of 0 or above 65,535 Hz.
LumpsResult LumpsReadWav(const uint8_t* bytes, size_t size, LumpsSound* sound);

// The sound's length: samples / rate (0 for a rate of 0).
double LumpsSoundSeconds(const LumpsSound& sound);

// "11,025 Hz, 7,936 samples, 0.72 s", for a window's info line.
std::string LumpsSoundSummary(const LumpsSound& sound);

// -- Waveform
//
// The lowest and highest sample of every pixel column over any range of samples: a pyramid of
// minima and maxima (blocks of 16 samples, then of 32, 64, ...) made once, about a quarter of
// the samples' size, answers each column in O(log n), however many samples it covers.

struct LumpsSampleRange {
    uint8_t low = 255;
    uint8_t high = 0;
    bool Empty() const { return low > high; }
};

struct LumpsWaveform {
    // levels[k][i]: samples [i << (k + 4), (i + 1) << (k + 4)) of the sound, cut at its end.
    std::vector<std::vector<LumpsSampleRange>> levels;
    size_t sampleCount = 0;
};

// The pyramid of the samples. Refused (waveform empty) only when memory runs out; the columns
// are still right without it, only slower.
LumpsResult LumpsMakeWaveform(const std::vector<uint8_t>& samples, LumpsWaveform* waveform);

// The lowest and highest of samples [first, end), cut to the samples there; Empty() when none.
// waveform must be made from these samples (or be empty).
LumpsSampleRange LumpsWaveformRange(const std::vector<uint8_t>& samples,
                                    const LumpsWaveform& waveform, size_t first, size_t end);

// columns ranges for samples [first, end) split into columns equal parts: column c covers
// [first + (end - first) * c / columns, first + (end - first) * (c + 1) / columns), and at least
// the one sample where it starts, so that a sound zoomed in past one sample a column still
// draws. No ranges for columns <= 0 (nor when memory runs out).
std::vector<LumpsSampleRange> LumpsWaveformColumns(const std::vector<uint8_t>& samples,
                                                   const LumpsWaveform& waveform, size_t first,
                                                   size_t end, int32_t columns);

// -- PC speaker sound
//
// u16 0, u16 count, then count tone bytes, one for each tick of 1/140 s: 0 is silence, 1-127 a
// tone of the engine's table. The table is a scale of quarter tones: tone n sounds at
// 175 * 2^((n - 1) / 24) Hz, from 175 Hz (tone 1) to about 6,660 Hz (tone 127), made by the
// PC's timer chip (PIT, 1,193,182 Hz) divided by the whole divisor nearest to it. The divisors
// are computed here from that description of the scale, not copied from the engine; where the
// engine rounded differently a tone is off by a fraction of a percent, which no ear hears.

constexpr int32_t kLumpsSpeakerTicksPerSecond = 140;
constexpr uint32_t kLumpsPitClock = 1193182;
constexpr int32_t kLumpsSpeakerTones = 128;  // 0 (silence) and 1-127
// The rate to render speaker sounds at for playing and for WAV export: high enough that the
// highest tone keeps its square edges.
constexpr uint16_t kLumpsSpeakerRenderRate = 44100;

struct LumpsSpeakerSound {
    std::vector<uint8_t> tones;  // one a tick, as stored: 0 silence, 1-127 tones, others damage
};

// Refused for a lump shorter than its 4-byte header or of another format; damaged, keeping
// what is there, when the count runs past the lump or a tone is above 127 (played as silence).
LumpsResult LumpsReadSpeakerSound(const uint8_t* bytes, size_t size, LumpsSpeakerSound* sound);

// The timer divisor of a tone, and the frequency it sounds at (kLumpsPitClock / divisor, in
// Hz): 0 for silence and for values outside the table. For a step plot of the tones.
uint16_t LumpsSpeakerDivisor(int32_t tone);
double LumpsSpeakerFrequency(int32_t tone);

// The tones as square-wave PCM at sampleRate (1-65,535): tick t covers samples
// [t * rate / 140, (t + 1) * rate / 140), a tone alternates 128 + 64 and 128 - 64 in phase
// from tick to tick while it holds, silence is 128. Refused for a rate of 0 or when memory
// runs out.
LumpsResult LumpsRenderSpeakerSound(const LumpsSpeakerSound& sound, uint16_t sampleRate,
                                    LumpsSound* pcm);

// "52 tones, 0.37 s at 140 Hz".
std::string LumpsSpeakerSummary(const LumpsSpeakerSound& sound);

// -- Music
//
// MUS to MIDI. The MIDI file is type 0: one track, a division of 70 ticks a quarter note and a
// tempo of 500,000 microseconds a quarter note (the MIDI default, also written as the first
// event), which make exactly the 140 ticks a second of MUS, so MUS delays are kept as they are.
// Every event carries its status byte (no running status), which every reader takes.
//   channels  MUS 0-8 are MIDI 0-8, MUS 9-14 are MIDI 10-15, MUS 15 (percussion) is MIDI 9.
//   release   (0) key           note off 0x8n key, velocity 64
//   press     (1) key[, volume] note on 0x9n key volume; without a volume byte the channel's last
//                               volume, 127 before the first
//   pitch     (2) 0-255         pitch bend 0xEn, value * 64 (128 is the centre, 8,192)
//   system    (3) 10-14         controllers 120 (all sounds off), 123 (all notes off), 126 (mono),
//                               127 (poly), 121 (reset all controllers), value 0; others skipped
//   controller(4) 0, value      program change 0xCn value
//                 1-9, value    controllers 0 (bank), 1 (modulation), 7 (volume), 10 (pan),
//                               11 (expression), 91 (reverb), 93 (chorus), 64 (sustain),
//                               67 (soft pedal); values above 127 are cut to 127; others skipped
//   measure   (5)               nothing
//   score end (6)               end of track 0xFF 0x2F 0
// A delay (bytes of 7 bits, high bit set on all but the last) after an event becomes the delta
// time of the next one. Damaged, with what was converted (and an end of track), when the score
// lies partly or wholly outside the lump, an event is cut short, event type 7 (undefined) comes
// up, or the score has no end event; refused when the lump is no MUS ("MUS" 0x1A and its
// 16-byte header). The MIDI file is at most twice the size of the lump, and 64 bytes.
LumpsResult LumpsMusToMidi(const uint8_t* bytes, size_t size, std::vector<uint8_t>* midi);

enum class LumpsMusicFormat : uint8_t { mus, midi };

struct LumpsMidiNote {
    uint64_t startTick = 0;
    uint64_t lengthTicks = 0;
    double startSeconds = 0;
    double lengthSeconds = 0;
    uint8_t key = 0;       // 0-127, 60 is middle C
    uint8_t channel = 0;   // 0-15, 9 the drums
    uint8_t velocity = 0;  // 1-127
    uint8_t program = 0;   // the channel's program (instrument) when the note starts
};

// A channel message or a tempo change, for playing (midiStream's MIDIEVENT takes both); sysex
// and the other meta events are not kept.
struct LumpsMidiEvent {
    uint64_t tick = 0;
    uint32_t tempo = 0;  // not 0: a tempo change to this many microseconds a quarter note
    uint8_t status = 0;  // 0x80-0xEF when tempo is 0
    uint8_t data1 = 0;
    uint8_t data2 = 0;   // 0 for program change and channel pressure
};

struct LumpsMusic {
    LumpsMusicFormat source = LumpsMusicFormat::midi;
    uint16_t fileFormat = 0;       // the MIDI file's format, 0, 1 or 2 (format 2 is timed as 1)
    uint16_t trackCount = 0;       // the tracks read
    uint16_t division = 0;         // as stored: ticks a quarter note, or SMPTE when bit 15 is set
    std::vector<LumpsMidiNote> notes;    // by start tick, then channel, then key
    std::vector<LumpsMidiEvent> events;  // of all tracks, in time order (a tick's in track order)
    uint16_t channels = 0;               // bit c set when channel c plays a note
    std::vector<uint8_t> programs;       // the programs that play notes on channels other than
                                         // 9, in the order they are first heard
    bool drums = false;                  // channel 9 plays a note
    uint64_t lengthTicks = 0;            // up to the last event of the longest track
    double lengthSeconds = 0;
};

// A standard MIDI file ("MThd", format 0, 1 or 2, any division). Running status, sysex and meta
// events are read; tempo changes in any track time all tracks. A note lasts from its note on to
// the first note off (or note on of velocity 0) of its channel and key in its track, or to the
// end of the track. Chunks other than "MTrk" are skipped. Refused when the header is missing or
// cut short, or the division is 0; damaged, with what was read, when a track runs past the end
// of the file, the file holds fewer tracks than its header lists, or a track holds a byte that
// is no event (the track is read up to it).
LumpsResult LumpsReadMidi(const uint8_t* bytes, size_t size, LumpsMusic* music);

// MUS (converted with LumpsMusToMidi, source mus) or MIDI, by the first bytes; the first damage
// found is the reason. Refused for anything else.
LumpsResult LumpsReadMusic(const uint8_t* bytes, size_t size, LumpsMusic* music);

// The General MIDI name of program 0-127 ("Acoustic Grand Piano" ... "Gunshot"); "" outside.
const char* LumpsGmInstrumentName(int32_t program);

// The names of the music's programs, in order, then "Drums" when channel 9 plays.
std::vector<std::string> LumpsMusicInstrumentNames(const LumpsMusic& music);

// "MUS, 5 channels, 4 instruments (Trumpet, Tuba, Timpani, Drums), 4,200 ticks, 30.0 s".
std::string LumpsMusicSummary(const LumpsMusic& music);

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
// oldLump (the entry's bytes before the import) when typing takes it for a picture (offsets
// within -4095..4095, its column table in the lump); else 0, 0. Refused, with the reason and lump empty, as the calls above refuse.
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

// ---- Text

// A text lump as an edit control holds it: UTF-16 (on Windows, cast the char16_t pointers to
// wchar_t for the W calls) with every line break CRLF, which the EDIT control needs.
//
// What counts as text (LumpsType::text from LumpsTypeDirectory): an entry that holds no NUL byte
// anywhere and either has the name of a text lump (DEHACKED, MAPINFO, UMAPINFO, ZMAPINFO,
// EMAPINFO, SNDINFO, SNDSEQ, DECORATE, ZSCRIPT, LANGUAGE, ANIMDEFS, GLDEFS, TEXTURES, KEYCONF,
// LOADACS, SCRIPTS, DECALDEF, FONTDEFS, TERRAIN, SBARINFO, MENUDEF, CVARINFO, LOCKDEFS, MUSINFO,
// REVERBS, TEAMINFO, MODELDEF, VOXELDEF, TRNSLATE, GAMEINFO, X11R6RGB, DMXGUS, DMXGUSC, EDFROOT,
// ESNDINFO, ESNDSEQ; an empty entry of such a name too), or whose first 512 bytes are at least
// 95% printable ASCII, tabs, line breaks of any style and valid UTF-8 sequences, and which no
// name, signature or namespace types as something else first. A map's SCRIPTS (ACS source) is
// text, though LumpsFindMap counts it in its map; compiled ACS (BEHAVIOR) is not.

enum class LumpsLineBreak : uint8_t { crlf, lf, cr };

enum class LumpsCharset : uint8_t {
    utf8,   // every byte is part of a valid UTF-8 sequence (plain ASCII is)
    cp437,  // anything else: each byte a character of code page 437, as DOS showed it
};

// How a text lump stores its text, kept by the window for the write-back.
struct LumpsTextFormat {
    LumpsCharset charset = LumpsCharset::utf8;
    bool byteOrderMark = false;  // UTF-8 that starts with EF BB BF
    LumpsLineBreak lineBreak = LumpsLineBreak::crlf;
};

// The format of the bytes. A line break is CRLF, a lone LF or a lone CR; the style is the one
// that occurs most (on a tie CRLF, then LF), CRLF when there is none, as for a new entry.
LumpsTextFormat LumpsDetectTextFormat(const uint8_t* bytes, size_t size);

// The edit text of a text lump and its format. Every line break becomes CRLF, tabs and every
// other character stay; a byte order mark is left out of the text (format says it was there).
// Bytes that are no valid UTF-8 are read as code page 437, the control bytes other than tab,
// CR and LF as its graphics characters. Refused, text empty, for a lump with a NUL byte (no
// edit control holds one) and when memory runs out.
LumpsResult LumpsDecodeText(const uint8_t* bytes, size_t size, std::u16string* text,
                            LumpsTextFormat* format);

// The bytes for an edit text, in the format: every CRLF, lone CR or lone LF becomes the
// format's line break, the byte order mark is put back. When the text is what LumpsDecodeText
// makes of previous (the entry's bytes now; {} for an empty entry) and previous has this format,
// the bytes are previous's own, so a window whose text is unchanged never changes its entry,
// whatever mix of line breaks or code page 437 art it holds. A character the charset cannot
// hold (one that code page 437 lacks, a lone surrogate, NUL) is written as '?' and the result is
// damaged, with a reason that counts them. Refused, bytes empty, when memory runs out. bytes is
// a buffer of its own, not the one previous points into.
LumpsResult LumpsEncodeText(const char16_t* text, size_t length, const LumpsTextFormat& format,
                            LumpsBytes previous, std::vector<uint8_t>* bytes);

// ---- Find and Replace over an edit text

struct LumpsTextRange {
    size_t start = 0;  // in UTF-16 code units; end is one past the last unit
    size_t end = 0;
};

struct LumpsFindOptions {
    // Without it, letters match either case: simple one-to-one folding of ASCII, Latin-1, Latin
    // Extended-A, basic Greek and Cyrillic; any other character matches only itself.
    bool matchCase = false;
    // A match must have no word character right before or after it. Word characters: ASCII and
    // Latin-1 letters and digits, '_', and every character from U+0100 up but the punctuation
    // and symbols of U+2000-U+2BFF (box drawing among them) and U+3000-U+303F.
    bool wholeWord = false;
    bool down = true;   // towards the end of the text
    bool wrap = false;  // when an end is reached, go on from the other end
};

struct LumpsFindResult {
    bool found = false;
    bool wrapped = false;  // found only by going on from the other end
    LumpsTextRange range;
};

// Find Next from offset from (down: the selection's end, up: its start): down, the first match
// that starts at or after from; up, the last one that ends at or before from; with wrap, failing
// that, the first (down) or last (up) match of the whole text. An empty what matches nothing.
// Linear in the text's length. Refused only when memory runs out.
LumpsResult LumpsFindText(const char16_t* text, size_t length, const std::u16string& what,
                          size_t from, const LumpsFindOptions& options, LumpsFindResult* found);

// Whether range of the text is a match of what (case and whole word as the options say).
bool LumpsIsMatch(const char16_t* text, size_t length, LumpsTextRange range,
                  const std::u16string& what, const LumpsFindOptions& options);

// Replace, on a text held in a string: when selection is a match it becomes with, and the
// search for the next match goes on from the end of what was put in (down) or its start (up);
// when it is not, nothing changes and the search starts from the selection as Find Next's does.
// A window that keeps its text in an edit control takes the same steps: LumpsIsMatch, replace
// the selection, LumpsFindText. On a refusal (out of memory) the text is unchanged.
LumpsResult LumpsReplaceMatch(std::u16string* text, LumpsTextRange selection,
                              const std::u16string& what, const std::u16string& with,
                              const LumpsFindOptions& options, bool* replaced,
                              LumpsFindResult* next);

// Replace All: every match of the whole text, left to right, none overlapping (direction and
// wrap do not matter), replaced by with into result; count says how many. result is left as it
// was when there is none, emptied when memory runs out. Linear in the text's length.
LumpsResult LumpsReplaceAll(const char16_t* text, size_t length, const std::u16string& what,
                            const std::u16string& with, const LumpsFindOptions& options,
                            std::u16string* result, size_t* count);

// ---- Lines of an edit text

// Where each line starts: a line ends at a CRLF, a lone CR or a lone LF, so a text of n breaks
// has n + 1 lines. Build it again after the text changes (one pass over the text).
struct LumpsLineIndex {
    std::vector<size_t> starts;  // the offset of each line's first unit; starts[0] is 0
    size_t length = 0;           // the text's length
};
LumpsResult LumpsIndexLines(const char16_t* text, size_t length, LumpsLineIndex* index);

struct LumpsTextPosition {
    size_t line = 1;    // from 1
    size_t column = 1;  // from 1, in UTF-16 code units (a tab counts one), as the caret moves
};

// The line and column of a caret offset ("Ln 12, Col 5"): an offset past the text counts as its
// end, one between a CR and its LF as the end of its line. Logarithmic in the number of lines.
LumpsTextPosition LumpsPositionOf(const LumpsLineIndex& index, size_t offset);

// The offset where line (from 1) starts, for Go To Line; false when there is no such line.
bool LumpsLineStart(const LumpsLineIndex& index, size_t line, size_t* offset);
