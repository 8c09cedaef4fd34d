// libFuzzer target over every decoder of the lump library: the input as each kind of lump, as
// an image file, and as a small directory (lumps_fuzz_input.h) for the calls that take a record.
// What a decoder gives must be consistent, and what is read without damage must write back as
// it was read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lumps.h"
#include "lumps_fuzz_input.h"
#include "pellam.h"

namespace {

// Hands each input to seven functions in turn, each treating the same bytes as another kind of
// data; the functions share no state. Inside each, a decode is followed by checks on the sizes and
// ranges of its output, and in most of them a clean read is then written out, read again and
// compared. The size checks often run on damaged input too, because a partial result must still be
// consistent. Check prints which expectation broke and aborts, so that libFuzzer stops on that
// input in any build, without relying on assert.
void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void CheckImage(const LumpsImage& image)
{
    // The sides are widened before multiplying, so the product cannot overflow an int. A negative
    // side turns into a huge count, but the sign check fires before the count is used.
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    Check(image.width >= 0 && image.height >= 0, "image size");
    Check(image.pixels.size() == count && image.mask.size() == count, "image buffers");
}

// The picture through the input's bytes as a palette, and as PNG.
void CheckPng(const LumpsImage& image, const uint8_t* data, size_t size)
{
    // The palette here is the raw input at whatever length it has, so it may hold fewer than the
    // 768 bytes that 256 colours take. The result must still have four bytes for each pixel.
    const std::vector<uint8_t> rgba = LumpsImageToRgba(image, data, size);
    Check(rgba.size() == image.pixels.size() * 4, "RGBA size");
    std::vector<uint8_t> png;
    Check(LumpsEncodePng(rgba, image.width, image.height, &png), "PNG of a picture");
}

bool SameTexture(const LumpsTexture& a, const LumpsTexture& b)
{
    // Comparing the patch counts here is what lets the loop below index both lists with one
    // counter.
    if (a.name != b.name || a.masked != b.masked || a.width != b.width || a.height != b.height ||
        a.columnDirectory != b.columnDirectory || a.patches.size() != b.patches.size())
        return false;
    for (size_t i = 0; i < a.patches.size(); ++i) {
        const LumpsTexturePatch& p = a.patches[i];
        const LumpsTexturePatch& q = b.patches[i];
        if (p.originX != q.originX || p.originY != q.originY || p.name != q.name ||
            p.stepDir != q.stepDir || p.colormap != q.colormap)
            return false;
    }
    return true;
}

// A few bytes may ask for a 4096x4096 picture or texture, whose allocation alone would take most
// of a run's time; the decoders do the same work on them as on small ones.
constexpr int32_t kMaxFuzzedPixels = 256 * 256;

// How many entries of a record are typed alone, and how many of its textures composited.
constexpr int32_t kCheckedEntries = 256;
// The limit holds for each texture list on its own, so TEXTURE1 and TEXTURE2 together composite at
// most 64 textures.
constexpr size_t kCompositedTextures = 32;

// Bounds the area and not the sides: 1x65536 passes, 4096x17 (69632) does not. The product is
// taken in 64 bits so that large sides cannot overflow. Negative sides are not filtered: -1 by 5
// gives -5 and passes, so such headers still reach the decoder.
bool IsSmall(int32_t width, int32_t height)
{
    return static_cast<int64_t>(width) * height <= kMaxFuzzedPixels;
}

void FuzzPictures(const uint8_t* data, size_t size)
{
    // One image serves all three decoders, so each of them must also replace what the one before
    // it left behind.
    LumpsImage image;
    // The size test comes first because the header bytes can only be read when there are four of
    // them; shorter input goes straight to the decoder. Width and height are signed 16-bit
    // little-endian values, so the bytes FF FF mean -1.
    if (size < 4 || IsSmall(static_cast<int16_t>(data[0] | data[1] << 8),
                            static_cast<int16_t>(data[2] | data[3] << 8))) {
        const LumpsResult picture = LumpsDecodePicture(data, size, &image);
        CheckImage(image);
        // Damaged pictures go on to the PNG check as well; only refused ones are left out.
        // CheckImage must run before this, as it rules out negative sides.
        if (picture.status != LumpsStatus::refused && image.width * image.height <= 16 * 16)
            CheckPng(image, data, size);  // stb_image_write is not what is fuzzed here
    }
    LumpsDecodeFlat(data, size, &image);
    CheckImage(image);
    LumpsDecodeRawScreen(data, size, &image);
    CheckImage(image);
}

// Masked pixels: what a picture keeps.
bool SameMaskedPixels(const LumpsImage& a, const LumpsImage& b)
{
    // Equal masks are demanded in full, so testing a's mask alone is enough in the loop. Pixels
    // under a zero mask may differ. The loop counts on each mask being as long as its pixels.
    if (a.width != b.width || a.height != b.height || a.mask != b.mask ||
        a.pixels.size() != b.pixels.size())
        return false;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.mask[i] != 0 && a.pixels[i] != b.pixels[i])
            return false;
    return true;
}

// The input as an image file; what reads is matched to a palette of 256 different colours, and
// must come back from a picture lump and from an indexed PNG as it was.
void FuzzImages(const uint8_t* data, size_t size)
{
    LumpsImageFile file;
    // Any status but ok ends here, a damaged file included, and must leave nothing behind. This is
    // stricter than for picture lumps, where a damaged one may give a partial image.
    if (LumpsReadImageFile(data, size, &file).status != LumpsStatus::ok) {
        Check(file.width == 0 && file.rgba.empty(), "a refused image is left empty");
        return;
    }
    const size_t count = static_cast<size_t>(file.width) * static_cast<size_t>(file.height);
    Check(file.width >= 1 && file.width <= kLumpsMaxImageSide && file.height >= 1 &&
              file.height <= kLumpsMaxImageSide,
          "image file size");
    Check(file.rgba.size() == count * 4, "image file pixels");
    // Indices are optional, but when present there is one for each pixel. The palette then has one
    // alpha for every three RGB bytes: 4 colours make 4 alphas and 12 bytes.
    Check(file.indices.empty() || (file.indices.size() == count &&
                                   file.paletteAlpha.size() * 3 == file.paletteRgb.size()),
          "image file indices");
    if (!IsSmall(file.width, file.height))
        return;
    LumpsPalette palette;
    // Red alone makes all 256 entries different, while blue wraps around (i = 37 gives 259, stored
    // as 3). With two equal entries an index could come back as its twin, and the exact
    // comparisons below would fail.
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
    LumpsImage image;
    // From here on the matched image is the reference, not the file, so colours that matching had
    // to approximate do not count as a loss.
    Check(LumpsMatchPalette(file, palette, &image).status == LumpsStatus::ok, "palette match");
    CheckImage(image);
    // The checks below compare offsets exactly, so only offsets within 4095 either way are put to
    // them. One offset out of range clears both: 5000 and 3 become 0 and 0. Widening comes before
    // abs because the lowest 32-bit value has no positive counterpart in 32 bits.
    if (file.hasOffsets && (std::abs(static_cast<int64_t>(image.leftOffset)) > 4095 ||
                            std::abs(static_cast<int64_t>(image.topOffset)) > 4095))
        image.leftOffset = image.topOffset = 0;
    std::vector<uint8_t> lump;
    Check(LumpsWritePicture(image, &lump).status == LumpsStatus::ok, "picture written");
    LumpsImage picture;
    Check(LumpsDecodePicture(lump.data(), lump.size(), &picture).status == LumpsStatus::ok &&
              SameMaskedPixels(picture, image) && picture.leftOffset == image.leftOffset &&
              picture.topOffset == image.topOffset,
          "picture read back");
    std::vector<uint8_t> png;
    Check(LumpsEncodeIndexedPng(image, palette, true, &png), "indexed PNG");
    LumpsImageFile again;
    LumpsImage back;
    // The second match uses the same palette as the first, so each visible pixel must return to
    // the index it started from.
    Check(LumpsReadImageFile(png.data(), png.size(), &again).status == LumpsStatus::ok &&
              LumpsMatchPalette(again, palette, &back).status == LumpsStatus::ok &&
              SameMaskedPixels(back, image) && back.leftOffset == image.leftOffset &&
              back.topOffset == image.topOffset,
          "indexed PNG read back");
}

void FuzzTextures(const uint8_t* data, size_t size)
{
    std::vector<LumpsName> pnames;
    if (LumpsReadPatchNames(data, size, &pnames).status == LumpsStatus::ok) {
        const std::vector<uint8_t> back = LumpsWritePatchNames(pnames);
        // The input may have bytes after the last name, so the written lump may be shorter than it
        // but not longer. The size test must stay in front, as it keeps std::equal from reading
        // past the input. The first four bytes, the name count, are not compared.
        Check(back.size() <= size && std::equal(back.begin() + 4, back.end(), data + 4),
              "PNAMES written back");
    }
    // The list read above is replaced by two fixed names, so the textures are read against a table
    // that does not depend on the input.
    pnames = {LumpsMakeName("PATCH0"), LumpsMakeName("PATCH1")};
    std::vector<LumpsTexture> textures;
    const LumpsResult read = LumpsReadTextures(data, size, pnames, &textures);
    size_t patches = 0;
    for (const LumpsTexture& texture : textures)
        patches += texture.patches.size();
    // A patch takes ten bytes in the lump, so 105 bytes allow at most 10. The sum covers all
    // textures, which also limits a directory that points several of them at the same bytes. It is
    // checked before the status, so damaged lumps are held to it too.
    Check(patches <= size / 10, "no more patches than the lump has room for");
    if (read.status != LumpsStatus::ok)
        return;
    std::vector<uint8_t> bytes;
    // The writer may turn down a list that was read without damage; that is not a failure, there
    // is just nothing to compare.
    if (LumpsWriteTextures(textures, &pnames, &bytes).status != LumpsStatus::ok)
        return;
    // The writer gets the names by pointer and could add to them, but every patch name here came
    // from these two. The list must stay unchanged for the second read to resolve the same
    // indices.
    Check(pnames.size() == 2, "no names added for a list read against them");
    std::vector<LumpsTexture> again;
    Check(LumpsReadTextures(bytes.data(), bytes.size(), pnames, &again).status == LumpsStatus::ok,
          "textures written back read again");
    Check(again.size() == textures.size(), "texture count after the write-back");
    for (size_t i = 0; i < again.size(); ++i)
        Check(SameTexture(again[i], textures[i]), "texture after the write-back");
}

void FuzzTextAndPalettes(const uint8_t* data, size_t size)
{
    // Input of any size is read, and the screen must still be written at the full fixed size. The
    // bytes are compared only when the input has exactly that size, which also keeps std::equal
    // within the input.
    LumpsEndoom screen;
    LumpsReadEndoom(data, size, &screen);
    const std::vector<uint8_t> endoom = LumpsWriteEndoom(screen);
    Check(endoom.size() == kLumpsEndoomSize, "ENDOOM size");
    if (size == kLumpsEndoomSize)
        Check(std::equal(endoom.begin(), endoom.end(), data), "ENDOOM written back");

    LumpsPalette palette;
    if (LumpsReadPaletteFile(data, size, &palette).status == LumpsStatus::ok) {
        const std::vector<uint8_t> jasc = LumpsWriteJascPalette(palette);
        LumpsPalette again;
        Check(LumpsReadPaletteFile(jasc.data(), jasc.size(), &again).status == LumpsStatus::ok &&
                  again == palette,
              "palette through JASC-PAL");
    }
}

// Digital and speaker sounds: what reads without being refused writes back and reads again
// as it was; the waveform agrees with a plain scan of the samples.
void FuzzSounds(const uint8_t* data, size_t size)
{
    LumpsSound sound;
    std::vector<uint8_t> bytes;
    // The status is ignored on purpose: the sample bound must hold for whatever the reader leaves
    // in the sound.
    LumpsReadDmxSound(data, size, &sound);
    Check(sound.samples.size() <= size, "DMX samples within the lump");
    if (LumpsReadWav(data, size, &sound).status == LumpsStatus::ok) {
        Check(sound.sampleRate > 0 && sound.samples.size() <= size, "WAV sound");
        Check(LumpsWriteDmxSound(sound, &bytes).status == LumpsStatus::ok, "DMX of a WAV");
        LumpsSound again;
        Check(LumpsReadDmxSound(bytes.data(), bytes.size(), &again).status == LumpsStatus::ok &&
                  again.samples == sound.samples && again.sampleRate == sound.sampleRate,
              "DMX written back");
        // The buffer still holds the DMX lump at this point, so this also depends on the WAV
        // writer replacing its contents and not appending.
        Check(LumpsWriteWav(sound, &bytes).status == LumpsStatus::ok &&
                  LumpsReadWav(bytes.data(), bytes.size(), &again).status == LumpsStatus::ok &&
                  again.samples == sound.samples,
              "WAV written back");
    }
    // The input's bytes as samples: a few column layouts against the plain minimum and maximum.
    const std::vector<uint8_t> samples(data, data + size);
    LumpsWaveform waveform;
    Check(LumpsMakeWaveform(samples, &waveform).status == LumpsStatus::ok, "waveform");
    // One column spans the whole range, seven divide it unevenly, and 300 are more than a short
    // input has samples.
    for (int32_t columns : {1, 7, 300}) {
        // The range starts and ends inside the samples: 35 bytes give first = 7 and end = 30.
        const size_t first = size / 5, end = size - size / 7;
        const std::vector<LumpsSampleRange> ranges =
            LumpsWaveformColumns(samples, waveform, first, end, columns);
        Check(ranges.size() == static_cast<size_t>(columns), "one range a column");
        for (int32_t c = 0; c < columns; ++c) {
            // With first = 7, end = 30 and 7 columns, column 0 covers samples 7 to 9 and column 1
            // covers 10 to 12. With 300 columns the bounds often coincide, so "from + 1" gives
            // each column at least one sample and neighbours share it. Empty input leaves every
            // span empty, and the column must then equal a default range.
            const size_t from = first + (end - first) * c / columns;
            const size_t to = std::min(end, std::max(first + (end - first) * (c + 1) / columns, from + 1));
            LumpsSampleRange plain;
            for (size_t i = from; i < to; ++i) {
                plain.low = std::min(plain.low, samples[i]);
                plain.high = std::max(plain.high, samples[i]);
            }
            Check(ranges[c].low == plain.low && ranges[c].high == plain.high, "column range");
        }
    }

    LumpsSpeakerSound speaker;
    if (LumpsReadSpeakerSound(data, size, &speaker).status != LumpsStatus::refused) {
        Check(speaker.tones.size() <= size, "speaker tones within the lump");
        LumpsSound pcm;
        // At 1400 samples a second and 140 tones a second, each tone takes ten samples, so 25
        // tones must give exactly 250. Damaged sounds are rendered too.
        Check(LumpsRenderSpeakerSound(speaker, 1400, &pcm).status == LumpsStatus::ok &&
                  pcm.samples.size() == speaker.tones.size() * 10,
              "speaker sound rendered");
    }
}

// MUS to MIDI stays within a few times the lump and reads back; any MIDI reads into notes that
// lie inside the music.
void FuzzMusic(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> midi;
    LumpsMusic music;
    if (LumpsMusToMidi(data, size, &midi).status != LumpsStatus::refused) {
        // A 100-byte lump may give at most 264 bytes of MIDI; the constant leaves room for what
        // does not grow with the lump. Even a damaged lump must convert to a file that reads
        // without damage.
        Check(midi.size() <= 64 + 2 * size, "MIDI of a MUS lump within twice the lump");
        Check(LumpsReadMidi(midi.data(), midi.size(), &music).status == LumpsStatus::ok,
              "MIDI of a MUS lump reads");
        Check(music.trackCount == 1 && music.fileFormat == 0, "MIDI of a MUS lump is type 0");
    }
    // The same bytes go through both readers into the same object, and the checks apply whatever
    // the status was, so a failed read must leave consistent contents as well.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            LumpsReadMidi(data, size, &music);
        else
            LumpsReadMusic(data, size, &music);
        Check(music.notes.size() <= size && music.events.size() <= size, "MIDI within the file");
        for (const LumpsMidiNote& note : music.notes)
            Check(note.startTick + note.lengthTicks <= music.lengthTicks && note.key < 128 &&
                      note.channel < 16 && note.lengthSeconds >= 0,
                  "note inside the music");
        // The result is dropped; the call is only there to run over music of any shape.
        LumpsMusicSummary(music);
    }
}

void FuzzRecord(const uint8_t* data, size_t size)
{
    WadRecord wad;
    // ReadEntries appends at numEntries, so the record has to be in its empty state first.
    PellamDeallocWad(&wad);
    lumpfuzz::ReadEntries(data, size, &wad);
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
    Check(types.size() == static_cast<size_t>(wad.numEntries), "one type per entry");
    // Each call for one entry goes through the directory: a sample of the entries keeps the
    // checks linear in a large one.
    const int32_t step = std::max<int32_t>(1, wad.numEntries / kCheckedEntries);
    // With 1000 entries the step is 3 and 334 are checked; below 512 every entry is. The lower
    // bound of 1 matters for small directories, where the division gives 0 and the loop would not
    // advance.
    for (int32_t i = 0; i < wad.numEntries; i += step) {
        Check(LumpsTypeEntry(wad, i) == types[i], "one entry typed as in the directory");
        LumpsMapRange range;
        const bool inMap = LumpsFindMap(wad, i, &range);
        Check(inMap == (types[i] == LumpsType::mapMarker || types[i] == LumpsType::mapLump),
              "a map found where one is typed");
        if (!inMap)
            continue;
        // The range is half open: the marker belongs to it, the end does not. The search must lead
        // to the same kind of range from the marker itself and from any lump of the map.
        Check(range.marker <= i && i < range.end && range.end <= wad.numEntries, "map range");
        Check(types[range.marker] == LumpsType::mapMarker, "map marker typed");
        LumpsMap map;
        // The status is ignored, so a damaged map must not keep lines that point past its vertices
        // either.
        LumpsReadMap(wad, range, &map);
        for (const LumpsLine& line : map.lines)
            Check(line.v1 < map.vertices.size() && line.v2 < map.vertices.size(), "line vertices");
    }
    // The source is built over the record, so the record must stay allocated until the last
    // texture is composited.
    const LumpsPatchSource source = LumpsMakePatchSource(wad, &wad);
    for (const char* list : {"TEXTURE1", "TEXTURE2"}) {
        std::vector<LumpsName> pnames;
        std::vector<LumpsTexture> textures;
        // A directory without the list still makes this call and the size check below, with
        // whatever index the lookup gives for a missing name.
        LumpsReadTextureEntry(wad, PellamGetEntryIndex(&wad, list), nullptr, &pnames, &textures);
        size_t patches = 0;
        for (const LumpsTexture& texture : textures)
            patches += texture.patches.size();
        Check(patches <= LumpsEntryBytes(wad, PellamGetEntryIndex(&wad, list)).size / 10,
              "no more patches than the lump has room for");
        // The texture window draws one texture at a time; a few of them here are as good.
        for (size_t t = 0; t < textures.size() && t < kCompositedTextures; ++t) {
            const LumpsTexture& texture = textures[t];
            // A skipped texture still uses up one of the 32 turns.
            if (!IsSmall(texture.width, texture.height))
                continue;
            LumpsImage image;
            std::vector<LumpsPatchProblem> problems;
            LumpsCompositeTexture(texture, source, &image, &problems);
            CheckImage(image);
            // Empty rectangles are allowed, but none may cross the edge: in a texture 64 wide, one
            // at x = 60 can be at most 4 wide.
            for (const LumpsPatchProblem& problem : problems)
                Check(problem.x >= 0 && problem.y >= 0 && problem.width >= 0 &&
                          problem.height >= 0 && problem.x + problem.width <= image.width &&
                          problem.y + problem.height <= image.height,
                      "problem rectangle inside the texture");
        }
    }
    // The function has no early return, so this is always reached; a return added above would leak
    // the record on each such input.
    PellamDeallocWad(&wad);
}

}  // namespace

// Refused input returns 0 like any other, so libFuzzer may keep it in the corpus when it reaches
// new code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPictures(data, size);
    FuzzImages(data, size);
    FuzzTextures(data, size);
    FuzzTextAndPalettes(data, size);
    FuzzSounds(data, size);
    FuzzMusic(data, size);
    FuzzRecord(data, size);
    return 0;
}
