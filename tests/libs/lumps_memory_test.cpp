// Every call of the lump library with its allocations failing: whichever one fails first (and
// all after it, as when memory is really gone), the call returns, refuses and leaves its outputs
// empty. This binary's operator new (failing_new.cpp) makes allocations fail on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "failing_new.h"
#include "lumps.h"
#include "lumps_fixtures.h"
#include "lumps_test_support.h"
#include "sound_fixtures.h"
#include "wad_fixture.h"

namespace {

using lumptest::Bytes;
using lumptest::Writer;

// Compares the exact reason as well as the status, because some calls below are given input they
// would also object to with memory to spare. A complaint about the lump's size or contents must
// not pass for the memory refusal.
bool Refusal(const LumpsResult& result)
{
    return result.status == LumpsStatus::refused && result.reason == "Out of memory.";
}

// Looks at the sizes as well as the buffers: a width left over beside empty pixels would send a
// reader of the image out of bounds.
bool Empty(const LumpsImage& image)
{
    return image.width == 0 && image.height == 0 && image.pixels.empty() && image.mask.empty();
}

// One row of the table: the loop at the end of the test runs it again and again with a growing
// allowance of allocations, so it must build its outputs afresh each time it is run.
struct Call {
    const char* label;
    // Runs the call; true when what it gave is what it must give after a failed allocation.
    std::function<bool()> refusedCleanly;
};

}  // namespace

// The inputs are prepared first, while allocations still work, so that the failures counted later
// fall inside the rows. The rows capture these locals by reference and mostly read them; written
// and edited are the two they change, and each is reset at the start of its row.
TEST(LumpsOutOfMemory, EveryCallRefusesAndEmptiesItsOutputs)
{
    const Bytes picture = lumptest::SmallPicture();
    // WALL's third patch has index 9, past the two names below. Reading it and drawing it
    // therefore also go through the code that reports damage, which has allocations of its own to
    // fail.
    const Bytes textures = lumptest::TextureLump(
        {{"WALL", 4, 4, {{0, 0, 0}, {1, 1, 1}, {2, 2, 9}}}, {"MORE", 2, 2, {{0, 0, 1}}}});
    const Bytes names = lumptest::PatchNamesLump({"PATCH0", "PATCH1"});
    const Bytes jasc = lumptest::Repeat("1 2 3\r\n", 256, "JASC-PAL\r\n0100\r\n256\r\n");
    // The header promises 100 samples and only 20 bytes follow, so the reader has a damage report
    // to make as well as samples to copy.
    const Bytes dmx = Writer().u16(3).u16(11025).u32(100).raw(Bytes(20, 128)).bytes;
    wadtest::Wad wad;
    // The third line runs to vertex 9, which the square does not have, so reading the map also has
    // a skipped line to report.
    std::vector<lumptest::Entry> entries = lumptest::SquareMap({{0, 1}, {1, 2}, {2, 9}});
    entries.push_back({"PNAMES", names});
    entries.push_back({"TEXTURE1", textures});
    entries.push_back({"PATCH0", picture});
    // Byte 12 holds the start of the picture's second column; 999 points it outside the lump, so
    // drawing WALL has a damaged patch to list among its problems.
    entries.push_back({"PATCH1", lumptest::WithU32(picture, 12, 999)});
    lumptest::RecordOf(wad.get(), entries);
    const WadRecord& record = wad.record;
    const std::vector<LumpsName> pnames = {LumpsMakeName("PATCH0"), LumpsMakeName("PATCH1")};
    LumpsImage decoded;
    LumpsDecodePicture(picture.data(), picture.size(), &decoded);
    std::vector<LumpsTexture> list;
    LumpsReadTextures(textures.data(), textures.size(), pnames, &list);
    list[1].patches[0].name = LumpsMakeName("NEWNAME");  // the write adds it to PNAMES
    LumpsSound sound;
    LumpsReadDmxSound(dmx.data(), dmx.size(), &sound);
    // Replaces what was read with 200 equal samples. The waveform below is made from these, and
    // the row for the waveform's columns asks for the range 0 to 200, so all three must change
    // together.
    sound.samples.assign(200, 100);
    LumpsWaveform waveform;
    LumpsMakeWaveform(sound.samples, &waveform);
    const Bytes wav = soundtest::Wav8(11025, Bytes(300, 90));
    const Bytes speaker = Writer().u16(0).u16(6).raw({0, 10, 10, 60, 127, 0}).bytes;
    LumpsSpeakerSound tones;
    LumpsReadSpeakerSound(speaker.data(), speaker.size(), &tones);
    const std::vector<Bytes> seeds = soundtest::SoundSeeds();
    // Taken by position: reordering the seeds would hand the wrong kind of file to the rows for
    // MUS and MIDI.
    const Bytes& mus = seeds[4];
    const Bytes& midi = seeds[5];
    LumpsMusic music;
    LumpsReadMusic(mus.data(), mus.size(), &music);
    auto noMusic = [](const LumpsMusic& read) {
        return read.notes.empty() && read.events.empty() && read.programs.empty();
    };
    const LumpsPatchSource source = LumpsMakePatchSource(record, nullptr);
    // 2 x 2 pixels of 4 bytes, the size the PNG row passes. With a count that did not match, the
    // encoder would refuse for that reason and perhaps never reach an allocation.
    const std::vector<uint8_t> rgba(2 * 2 * 4, 255);
    std::vector<LumpsName> written = pnames;
    const LumpsPalette palette{};
    const LumpsEndoom screen{};
    const Bytes textLump = Writer().text("Thing 1\r\nsprite = 12\nsprite\n").bytes;
    // 30 characters, with "sprite" at 9 to 15 and again at 22 to 28. The replace row relies on the
    // first of these positions.
    const std::u16string text = u"Thing 1\r\nsprite = 12\r\nsprite\r\n";
    const std::u16string euro = text + u"\u20AC";  // which code page 437 lacks
    const std::u16string sprite = u"sprite", longer = u"a longer sprite name";
    std::u16string edited;
    edited.reserve(2 * text.size());  // a copy of text goes in without an allocation
    LumpsTextFormat lf;
    lf.lineBreak = LumpsLineBreak::lf;
    LumpsFindOptions down;

    // Several rows put a value into an output before the call, such as a width of 5 or the text
    // "left". Finding it gone shows that the call cleared it, not merely that it never wrote
    // there.
    const Call calls[] = {
        {"LumpsTypeDirectory", [&] { return LumpsTypeDirectory(record).empty(); }},
        {"LumpsDecodePicture",
         [&] {
             LumpsImage image;
             image.width = 5;
             return Refusal(LumpsDecodePicture(picture.data(), picture.size(), &image)) &&
                    Empty(image);
         }},
        {"LumpsDecodeFlat",
         [&] {
             LumpsImage image;
             return Refusal(LumpsDecodeFlat(picture.data(), picture.size(), &image)) && Empty(image);
         }},
        {"LumpsDecodeRawScreen",
         [&] {
             LumpsImage image;
             return Refusal(LumpsDecodeRawScreen(picture.data(), picture.size(), &image)) &&
                    Empty(image);
         }},
        {"LumpsImageToRgba",
         [&] { return LumpsImageToRgba(decoded, palette.data(), palette.size()).empty(); }},
        {"LumpsEncodePng",
         [&] {
             std::vector<uint8_t> png;
             return !LumpsEncodePng(rgba, 2, 2, &png) && png.empty();
         }},
        {"LumpsReadPatchNames",
         [&] {
             std::vector<LumpsName> read;
             return Refusal(LumpsReadPatchNames(names.data(), names.size(), &read)) && read.empty();
         }},
        {"LumpsWritePatchNames", [&] { return LumpsWritePatchNames(pnames).empty(); }},
        {"LumpsReadTextures",
         [&] {
             std::vector<LumpsTexture> read;
             return Refusal(LumpsReadTextures(textures.data(), textures.size(), pnames, &read)) &&
                    read.empty();
         }},
        {"LumpsReadTextureEntry",
         [&] {
             std::vector<LumpsName> readNames;
             std::vector<LumpsTexture> read;
             // Looked up by name, since the entry's place depends on how many entries the square
             // map puts before it. The record holds its own PNAMES, so no IWAD is passed.
             return Refusal(LumpsReadTextureEntry(record, PellamGetEntryIndex(&record, "TEXTURE1"),
                                                  nullptr, &readNames, &read)) &&
                    readNames.empty() && read.empty();
         }},
        {"LumpsWriteTextures",
         [&] {
             written = pnames;  // into its own room: no allocation
             std::vector<uint8_t> bytes;
             // The list has a patch called NEWNAME that pnames lacks. Comparing the names
             // afterwards shows that a write which fails halfway does not leave the new name
             // behind.
             return Refusal(LumpsWriteTextures(list, &written, &bytes)) && bytes.empty() &&
                    written == pnames;
         }},
        {"LumpsMakePatchSource",
         [&] {
             // The same record serves as document and as IWAD, so both name lists have something
             // to allocate. The call returns no status, and only the two empty lists tell of the
             // failure.
             const LumpsPatchSource source = LumpsMakePatchSource(record, &record);
             return source.documentNames.empty() && source.iwadNames.empty();
         }},
        {"LumpsCompositeTexture",
         [&] {
             LumpsImage image;
             std::vector<LumpsPatchProblem> problems;
             return Refusal(LumpsCompositeTexture(list[0], source, &image, &problems)) &&
                    Empty(image) && problems.empty();
         }},
        {"LumpsReadMap",
         [&] {
             LumpsMapRange range;
             LumpsMap map;
             // The range must be found even while allocations fail, or the row counts as not
             // clean.
             return LumpsFindMap(record, 0, &range) && Refusal(LumpsReadMap(record, range, &map)) &&
                    map.vertices.empty() && map.lines.empty() && map.things.empty();
         }},
        {"LumpsReadEndoom",
         [&] {
             LumpsEndoom read;
             return Refusal(LumpsReadEndoom(picture.data(), picture.size(), &read));
         }},
        {"LumpsWriteEndoom", [&] { return LumpsWriteEndoom(screen).empty(); }},
        {"LumpsReadDmxSound",
         [&] {
             LumpsSound read;
             return Refusal(LumpsReadDmxSound(dmx.data(), dmx.size(), &read)) &&
                    read.samples.empty();
         }},
        {"LumpsWriteDmxSound",
         [&] {
             std::vector<uint8_t> lump;
             return Refusal(LumpsWriteDmxSound(sound, &lump)) && lump.empty();
         }},
        {"LumpsWriteWav",
         [&] {
             std::vector<uint8_t> file;
             return Refusal(LumpsWriteWav(sound, &file)) && file.empty();
         }},
        {"LumpsReadWav",
         [&] {
             LumpsSound read;
             return Refusal(LumpsReadWav(wav.data(), wav.size(), &read)) && read.samples.empty();
         }},
        {"LumpsSoundSummary", [&] { return LumpsSoundSummary(sound).empty(); }},
        {"LumpsMakeWaveform",
         [&] {
             LumpsWaveform made;
             return Refusal(LumpsMakeWaveform(sound.samples, &made)) && made.levels.empty();
         }},
        {"LumpsWaveformColumns",
         [&] { return LumpsWaveformColumns(sound.samples, waveform, 0, 200, 10).empty(); }},
        {"LumpsReadSpeakerSound",
         [&] {
             LumpsSpeakerSound read;
             return Refusal(LumpsReadSpeakerSound(speaker.data(), speaker.size(), &read)) &&
                    read.tones.empty();
         }},
        {"LumpsRenderSpeakerSound",
         [&] {
             LumpsSound pcm;
             return Refusal(LumpsRenderSpeakerSound(tones, 11025, &pcm)) && pcm.samples.empty();
         }},
        {"LumpsSpeakerSummary", [&] { return LumpsSpeakerSummary(tones).empty(); }},
        {"LumpsMusToMidi",
         [&] {
             std::vector<uint8_t> converted;
             return Refusal(LumpsMusToMidi(mus.data(), mus.size(), &converted)) &&
                    converted.empty();
         }},
        {"LumpsReadMidi",
         [&] {
             LumpsMusic read;
             return Refusal(LumpsReadMidi(midi.data(), midi.size(), &read)) && noMusic(read);
         }},
        {"LumpsReadMusic",
         [&] {
             LumpsMusic read;
             return Refusal(LumpsReadMusic(mus.data(), mus.size(), &read)) && noMusic(read);
         }},
        {"LumpsMusicInstrumentNames", [&] { return LumpsMusicInstrumentNames(music).empty(); }},
        {"LumpsMusicSummary", [&] { return LumpsMusicSummary(music).empty(); }},
        {"LumpsReadPaletteFile",
         [&] {
             LumpsPalette read{};
             read[0] = 42;
             // The palette is the exception to emptied outputs: it keeps what it held. The file's
             // first colour is 1 2 3, so a partly stored palette would show 1 here instead of 42.
             return Refusal(LumpsReadPaletteFile(jasc.data(), jasc.size(), &read)) && read[0] == 42;
         }},
        {"LumpsWriteJascPalette", [&] { return LumpsWriteJascPalette(palette).empty(); }},
        {"LumpsWriteRawPalette", [&] { return LumpsWriteRawPalette(palette).empty(); }},
        {"LumpsDecodeText",
         [&] {
             std::u16string read = u"left";
             LumpsTextFormat format;
             format.charset = LumpsCharset::cp437;
             return Refusal(LumpsDecodeText(textLump.data(), textLump.size(), &read, &format)) &&
                    read.empty() && format.charset == LumpsCharset::utf8;
         }},
        {"LumpsEncodeText, unchanged",
         [&] {
             std::vector<uint8_t> bytes;
             return Refusal(LumpsEncodeText(text.data(), text.size(), lf,
                                            {textLump.data(), textLump.size()}, &bytes)) &&
                    bytes.empty();
         }},
        {"LumpsEncodeText, a character it cannot write",
         [&] {
             LumpsTextFormat cp437 = lf;
             cp437.charset = LumpsCharset::cp437;
             std::vector<uint8_t> bytes;
             // The euro sign would be refused with memory to spare too; here the reason must still
             // be the lack of memory.
             return Refusal(LumpsEncodeText(euro.data(), euro.size(), cp437, {}, &bytes)) &&
                    bytes.empty();
         }},
        {"LumpsFindText",
         [&] {
             LumpsFindResult found;
             return Refusal(LumpsFindText(text.data(), text.size(), sprite, 0, down, &found)) &&
                    !found.found;
         }},
        {"LumpsReplaceMatch",
         [&] {
             edited = text;
             bool replaced = true;
             LumpsFindResult next;
             // The failure may come before the replacement or after it, while the next match is
             // sought, and the flag must say which. If replaced, 6 characters became 20 and the
             // text grew from 30 to 44; if not, it is unchanged. The flag starts as true, so the
             // call itself has to clear it.
             return Refusal(LumpsReplaceMatch(&edited, {9, 15}, sprite, longer, down, &replaced,
                                              &next)) &&
                    !next.found && (replaced ? edited.size() == text.size() + 14 : edited == text);
         }},
        {"LumpsReplaceAll",
         [&] {
             std::u16string result = u"left";
             size_t count = 9;
             return Refusal(LumpsReplaceAll(text.data(), text.size(), sprite, longer, down,
                                            &result, &count)) &&
                    result.empty() && count == 0;
         }},
        {"LumpsIndexLines",
         [&] {
             LumpsLineIndex index;
             index.length = 99;
             return Refusal(LumpsIndexLines(text.data(), text.size(), &index)) &&
                    index.starts.empty() && index.length == 0;
         }},
    };
    for (const Call& call : calls) {
        // The call with n allocations let through, for n = 0, 1, 2, ... until it needs no more.
        for (long allowed = 0;; ++allowed) {
            // Ends the test if a call goes on failing however much it is allowed, where the loop
            // would otherwise never stop.
            ASSERT_LT(allowed, 100000) << call.label;
            wadtest::FailAllocationAfter(allowed);
            bool clean = false, threw = false;
            try {
                clean = call.refusedCleanly();
            } catch (...) {
                // Caught here so that the line switching the failures off is reached even when a
                // call throws.
                threw = true;
            }
            const bool failed = wadtest::AllocationFailed();
            // Must come before the checks, whose messages need memory themselves.
            wadtest::FailAllocationAfter(-1);
            ASSERT_FALSE(threw) << call.label << " threw after " << allowed << " allocations";
            // Nothing failed, so the call had all it asked for and this row is done. Its answer is
            // not judged: with memory available a row is expected to return false.
            if (!failed)
                break;
            EXPECT_TRUE(clean) << call.label << " after " << allowed << " allocations";
        }
    }
}
