// Sounds and music: DMX lumps and WAV files both ways, PC speaker sounds, MUS to MIDI, MIDI
// reading and the waveform's columns, against bytes and values written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lumps.h"
#include "lumps_test_support.h"
#include "sound_fixtures.h"

using lumptest::Bytes;
using lumptest::ExactCopy;
using lumptest::Writer;
using soundtest::BigEndian;
using soundtest::Chunk;
using soundtest::FormatChunk;
using soundtest::Join;
using soundtest::MidiHeader;
using soundtest::MidiTrack;
using soundtest::Riff;

namespace {

LumpsResult RunSoundFixture(const soundtest::SoundFixture& fixture)
{
    const ExactCopy lump(fixture.bytes);
    switch (fixture.decoder) {
    case soundtest::SoundDecoder::dmx: {
        LumpsSound sound;
        return LumpsReadDmxSound(lump.data, lump.size, &sound);
    }
    case soundtest::SoundDecoder::wav: {
        LumpsSound sound;
        return LumpsReadWav(lump.data, lump.size, &sound);
    }
    case soundtest::SoundDecoder::speaker: {
        LumpsSpeakerSound sound;
        return LumpsReadSpeakerSound(lump.data, lump.size, &sound);
    }
    case soundtest::SoundDecoder::musToMidi: {
        std::vector<uint8_t> midi;
        return LumpsMusToMidi(lump.data, lump.size, &midi);
    }
    case soundtest::SoundDecoder::midi:
        break;
    }
    LumpsMusic music;
    return LumpsReadMidi(lump.data, lump.size, &music);
}

LumpsSound ReadWav(const Bytes& bytes, LumpsResult* result)
{
    const ExactCopy file(bytes);
    LumpsSound sound;
    *result = LumpsReadWav(file.data, file.size, &sound);
    return sound;
}

}  // namespace

TEST(LumpsSound, DamagedAndForeignSoundsAndMusicAreReportedWithTheirReason)
{
    for (const soundtest::SoundFixture& fixture : soundtest::DamagedSoundFixtures()) {
        const LumpsResult result = RunSoundFixture(fixture);
        EXPECT_EQ(result.status, fixture.expected) << fixture.label << ": " << result.reason;
        EXPECT_NE(result.reason.find(fixture.reasonPart), std::string::npos)
            << fixture.label << ": " << result.reason;
    }
}

TEST(LumpsDmxSound, ReadsTheSamplesBetweenThePaddingAndWritesThePaddingBack)
{
    // Padding that is not copies of the end samples is still skipped.
    const Bytes lump = Writer().u16(3).u16(22050).u32(35).raw(Bytes(16, 7)).raw({10, 200, 30})
                           .raw(Bytes(16, 9)).bytes;
    const ExactCopy copy(lump);
    LumpsSound sound;
    ASSERT_EQ(LumpsReadDmxSound(copy.data, copy.size, &sound).status, LumpsStatus::ok);
    EXPECT_EQ(sound.sampleRate, 22050);
    EXPECT_EQ(sound.samples, (Bytes{10, 200, 30}));

    Bytes written;
    ASSERT_EQ(LumpsWriteDmxSound(sound, &written).status, LumpsStatus::ok);
    EXPECT_EQ(written, Writer().u16(3).u16(22050).u32(35).raw(Bytes(16, 10)).raw({10, 200, 30})
                           .raw(Bytes(16, 30)).bytes);
    ASSERT_EQ(LumpsWriteDmxSound(LumpsSound{11025, {}}, &written).status, LumpsStatus::ok);
    EXPECT_EQ(written, Writer().u16(3).u16(11025).u32(32).raw(Bytes(32, 128)).bytes);

    // Cut short inside the trailing padding: the samples are all there.
    const ExactCopy cut(lumptest::Cut(lump, 10));
    EXPECT_EQ(LumpsReadDmxSound(cut.data, cut.size, &sound).status, LumpsStatus::damaged);
    EXPECT_EQ(sound.samples, (Bytes{10, 200, 30}));
    EXPECT_EQ(LumpsSoundSummary(LumpsSound{11025, Bytes(22050, 128)}), "11,025 Hz, 22,050 samples, 2.00 s");
}

TEST(LumpsWav, WritesEightBitMonoAtTheSoundsRate)
{
    Bytes wav;
    ASSERT_EQ(LumpsWriteWav(LumpsSound{22050, {0x80, 0xFF, 0x00}}, &wav).status, LumpsStatus::ok);
    EXPECT_EQ(wav, Writer().text("RIFF").u32(36 + 4).text("WAVEfmt ").u32(16).u16(1).u16(1)
                       .u32(22050).u32(22050).u16(1).u16(8).text("data").u32(3)
                       .raw({0x80, 0xFF, 0x00, 0x00})  // an odd count is padded
                       .bytes);
}

// The same five levels, -1, -0.5, 0, 0.5 and the highest, in each sample format: 0, 64, 128,
// 192 and 255 in 8 bits.
TEST(LumpsWav, ReadsEachSampleFormatAndLayout)
{
    const Bytes levels = {0, 64, 128, 192, 255};
    const Bytes pcm16 = Writer().u16(-32768).u16(-16384).u16(0).u16(16384).u16(32767).bytes;
    const Bytes pcm24 = {0x00, 0x00, 0x80, 0x00, 0x00, 0xC0, 0, 0, 0, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0x7F};
    const Bytes pcm32 = Writer().u32(INT32_MIN).u32(-(1 << 30)).u32(0).u32(1 << 30).u32(INT32_MAX).bytes;
    auto floats = [](std::initializer_list<float> values) {
        Writer writer;
        for (float value : values) {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            writer.u32(bits);
        }
        return writer.bytes;
    };
    // Stereo: both at the top stays at the top; opposite ends meet in the middle.
    const Bytes stereo16 = Writer().u16(32767).u16(32767).u16(32767).u16(-32768).u16(16384).u16(0)
                               .u16(-32768).u16(-32768).bytes;
    const Bytes list = Chunk("LIST", {'a', 'b', 'c'});  // odd: a pad byte follows
    struct Case {
        const char* label;
        Bytes file;
        uint16_t rate;
        Bytes samples;
    };
    const std::vector<Case> cases = {
        {"8-bit mono", soundtest::Wav8(11025, levels), 11025, levels},
        {"16-bit mono", Riff({FormatChunk(1, 1, 44100, 16), Chunk("data", pcm16)}), 44100, levels},
        {"24-bit mono", Riff({FormatChunk(1, 1, 48000, 24), Chunk("data", pcm24)}), 48000, levels},
        {"32-bit PCM", Riff({FormatChunk(1, 1, 8000, 32), Chunk("data", pcm32)}), 8000, levels},
        {"32-bit float, beyond -1..1 cut, NaN silent", Riff({FormatChunk(3, 1, 22050, 32), Chunk("data", floats({-1, -0.5f, 0, 0.5f, 1, 3, -7, NAN}))}), 22050, {0, 64, 128, 192, 255, 255, 0, 128}},
        {"16-bit stereo mixed", Riff({FormatChunk(1, 2, 11025, 16), Chunk("data", stereo16)}), 11025, {255, 128, 160, 0}},
        {"extensible 16-bit stereo", Riff({soundtest::ExtensibleChunk(1, 2, 11025, 16), Chunk("data", stereo16)}), 11025, {255, 128, 160, 0}},
        {"extensible float", Riff({soundtest::ExtensibleChunk(3, 1, 11025, 32), Chunk("data", floats({0.5f}))}), 11025, {192}},
        {"data before format, odd chunk padded", Riff({list, Chunk("data", levels), list, FormatChunk(1, 1, 11025, 8)}), 11025, levels},
        {"a part frame dropped", Riff({FormatChunk(1, 1, 11025, 16), Chunk("data", {0, 0x40, 0, 0xC0, 7})}), 11025, {192, 64}},
        {"the highest rate kept", soundtest::Wav8(65535, {1}), 65535, {1}},
        {"RIFF size 0, as streaming writers leave it", lumptest::WithU32(soundtest::Wav8(11025, levels), 4, 0), 11025, levels},
    };
    for (const Case& c : cases) {
        LumpsResult result;
        const LumpsSound sound = ReadWav(c.file, &result);
        EXPECT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        EXPECT_EQ(sound.sampleRate, c.rate) << c.label;
        EXPECT_EQ(sound.samples, c.samples) << c.label;
    }
}

TEST(LumpsSpeakerSound, ReadsTonesAndRendersThemAsSquareWaves)
{
    const ExactCopy lump(Writer().u16(0).u16(4).raw({0, 1, 1, 127}).bytes);
    LumpsSpeakerSound sound;
    ASSERT_EQ(LumpsReadSpeakerSound(lump.data, lump.size, &sound).status, LumpsStatus::ok);
    EXPECT_EQ(sound.tones, (Bytes{0, 1, 1, 127}));
    EXPECT_EQ(LumpsSpeakerSummary(sound), "4 tones, 0.03 s at 140 Hz");

    // Tone 1 is 175 Hz, each tone a quarter tone above the one before: 24 tones an octave.
    EXPECT_EQ(LumpsSpeakerDivisor(1), 6818);
    EXPECT_EQ(LumpsSpeakerDivisor(0), 0);
    EXPECT_EQ(LumpsSpeakerDivisor(128), 0);
    EXPECT_NEAR(LumpsSpeakerFrequency(1), 175.0, 0.02);
    for (int tone = 1; tone + 24 < kLumpsSpeakerTones; ++tone)
        EXPECT_NEAR(LumpsSpeakerFrequency(tone + 24) / LumpsSpeakerFrequency(tone), 2.0, 0.02)
            << "tone " << tone;

    // At 14,000 Hz each tick is 100 samples: silence, then 175 Hz (80 samples a cycle, 40 high
    // and 40 low) held over two ticks without a break in its phase.
    LumpsSound pcm;
    ASSERT_EQ(LumpsRenderSpeakerSound(sound, 14000, &pcm).status, LumpsStatus::ok);
    ASSERT_EQ(pcm.samples.size(), 400u);
    EXPECT_EQ(pcm.sampleRate, 14000);
    EXPECT_TRUE(std::all_of(pcm.samples.begin(), pcm.samples.begin() + 100, [](uint8_t s) { return s == 128; }));
    std::vector<int> runs;  // lengths of the runs of equal samples in ticks 1 and 2
    for (size_t i = 100; i < 300; ++i) {
        if (i == 100 || pcm.samples[i] != pcm.samples[i - 1])
            runs.push_back(0);
        ++runs.back();
    }
    EXPECT_EQ(runs, (std::vector<int>{40, 40, 40, 40, 40}));
    EXPECT_EQ(pcm.samples[100], 192);
    EXPECT_EQ(pcm.samples[140], 64);
    EXPECT_EQ(LumpsRenderSpeakerSound(sound, 0, &pcm).status, LumpsStatus::refused);
}

// A MUS score of every event type, converted and compared byte for byte with the MIDI file
// written out by hand.
TEST(LumpsMusToMidi, ConvertsEveryEventTypeAsDocumented)
{
    const Bytes score = {
        0x40, 0, 30,              // channel 0: instrument 30
        0x10, 0x80 | 60, 100,     // press 60 at volume 100
        0x91, 64, 70,             // channel 1: press 64, no volume yet; delay 70
        0x20, 192,                // channel 0: pitch wheel 192
        0x40, 3, 110,             // volume 110
        0x40, 4, 200,             // pan 200, cut to 127
        0x9F, 0x80 | 36, 90, 0x82, 0x2C,  // percussion: press 36 at 90; delay 300
        0x0F, 36,                 // release 36
        0x00, 60,                 // channel 0: release 60
        0x9A, 50, 0x81, 0x9C, 0x20,  // channel 10: press 50; delay 20,000 in three bytes
        0x3A, 11,                 // system event: all notes off
        0x10, 62,                 // channel 0: press 62 at its last volume, 100
        0x50,                     // end of a measure
        0x41, 8, 127,             // channel 1: sustain
        0x44, 12, 5,              // controller 12: none of MIDI's, skipped
        0x60,                     // end of the score
    };
    const ExactCopy lump(soundtest::MusLump(score, 2));
    std::vector<uint8_t> midi;
    const LumpsResult result = LumpsMusToMidi(lump.data, lump.size, &midi);
    ASSERT_EQ(result.status, LumpsStatus::ok) << result.reason;
    const Bytes events = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500,000 us a quarter note
        0x00, 0xC0, 30,
        0x00, 0x90, 60, 100,
        0x00, 0x91, 64, 127,
        70, 0xE0, 0x00, 96,  // 192 * 64 = 12,288 = 96 << 7
        0x00, 0xB0, 7, 110,
        0x00, 0xB0, 10, 127,
        0x00, 0x99, 36, 90,  // MUS channel 15 is MIDI's drum channel 9
        0x82, 0x2C, 0x89, 36, 64,
        0x00, 0x80, 60, 64,
        0x00, 0x9B, 50, 127,  // MUS channel 10 is MIDI channel 11
        0x81, 0x9C, 0x20, 0xBB, 123, 0,
        0x00, 0x90, 62, 100,
        0x00, 0xB1, 64, 127,
        0x00, 0xFF, 0x2F, 0x00,
    };
    const Bytes expected = Join({Writer().text("MThd").bytes, BigEndian(6, 4), BigEndian(0, 2),
                                 BigEndian(1, 2), BigEndian(70, 2), MidiTrack(events)});
    EXPECT_EQ(midi, expected);

    LumpsMusic music;
    ASSERT_EQ(LumpsReadMusic(lump.data, lump.size, &music).status, LumpsStatus::ok);
    EXPECT_EQ(music.source, LumpsMusicFormat::mus);
    EXPECT_EQ(music.lengthTicks, 20370u);
    EXPECT_DOUBLE_EQ(music.lengthSeconds, 20370 / 140.0);  // 140 ticks a second
    EXPECT_EQ(LumpsMusicSummary(music),
              "MUS, 4 channels, 3 instruments (Distortion Guitar, Acoustic Grand Piano, Drums), "
              "20,370 ticks, 145.5 s");
}

// Format 1 with a tempo track: running status, note on of velocity 0, sysex and text events,
// a foreign chunk, the same key held twice, and a tempo change halfway through a note.
TEST(LumpsReadMidi, ReadsNotesInTicksAndSecondsThroughTempoChanges)
{
    const Bytes tempo = MidiTrack({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,  // 0.5 s a quarter note
                                   0x81, 0x40, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,  // at 192: 1 s
                                   0, 0xFF, 0x2F, 0});
    const Bytes guitar = MidiTrack({0, 0xC0, 24, 0, 0x90, 60, 100,
                                    96, 62, 80,          // running status
                                    96, 60, 0,           // velocity 0 ends 60
                                    0, 0xF0, 3, 1, 2, 0xF7,
                                    96, 0x80, 62, 64,
                                    0, 0xFF, 0x01, 4, 't', 'e', 'x', 't',
                                    0, 0x99, 36, 127, 96, 0x89, 36, 64,
                                    0, 0xFF, 0x2F, 0});
    const Bytes piano = MidiTrack({0, 0x92, 64, 50, 10, 0x92, 64, 60, 10, 0x82, 64, 0,
                                   10, 0x82, 64, 0});  // no end of track event
    const ExactCopy file(Join({MidiHeader(1, 3, 96), tempo, Join({Writer().text("XFIH").bytes, BigEndian(2, 4), {1, 2}}), guitar, piano}));
    LumpsMusic music;
    const LumpsResult result = LumpsReadMidi(file.data, file.size, &music);
    ASSERT_EQ(result.status, LumpsStatus::ok) << result.reason;
    EXPECT_EQ(music.fileFormat, 1);
    EXPECT_EQ(music.trackCount, 3);
    EXPECT_EQ(music.division, 96);
    struct Note {
        uint64_t start, length;
        double startSeconds, lengthSeconds;
        int key, channel, velocity, program;
    };
    const std::vector<Note> expected = {
        {0, 192, 0.0, 1.0, 60, 0, 100, 24},
        {0, 20, 0.0, 20 / 192.0, 64, 2, 50, 0},  // the first 64 ends at the first note off
        {10, 20, 10 / 192.0, 20 / 192.0, 64, 2, 60, 0},
        {96, 192, 0.5, 1.5, 62, 0, 80, 24},  // 96 ticks at 0.5 s, 96 at 1 s a quarter note
        {288, 96, 2.0, 1.0, 36, 9, 127, 0},
    };
    ASSERT_EQ(music.notes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const LumpsMidiNote& note = music.notes[i];
        const Note& e = expected[i];
        EXPECT_EQ(note.startTick, e.start) << "note " << i;
        EXPECT_EQ(note.lengthTicks, e.length) << "note " << i;
        EXPECT_NEAR(note.startSeconds, e.startSeconds, 1e-9) << "note " << i;
        EXPECT_NEAR(note.lengthSeconds, e.lengthSeconds, 1e-9) << "note " << i;
        EXPECT_EQ(std::vector<int>({note.key, note.channel, note.velocity, note.program}),
                  std::vector<int>({e.key, e.channel, e.velocity, e.program}))
            << "note " << i;
    }
    EXPECT_EQ(music.channels, (1 << 0) | (1 << 2) | (1 << 9));
    EXPECT_EQ(music.programs, (Bytes{24, 0}));
    EXPECT_TRUE(music.drums);
    EXPECT_EQ(LumpsMusicInstrumentNames(music),
              (std::vector<std::string>{"Acoustic Guitar (nylon)", "Acoustic Grand Piano", "Drums"}));
    EXPECT_EQ(music.lengthTicks, 384u);
    EXPECT_NEAR(music.lengthSeconds, 3.0, 1e-9);
    // What a player is given: the tempo changes and the channel messages, in time order.
    ASSERT_EQ(music.events.size(), 13u);
    EXPECT_EQ(music.events[0].tempo, 500000u);
    EXPECT_EQ(music.events[1].status, 0xC0);  // a tick's events in track order
    EXPECT_EQ(music.events.back().tick, 384u);
    EXPECT_TRUE(std::is_sorted(music.events.begin(), music.events.end(),
                               [](const LumpsMidiEvent& a, const LumpsMidiEvent& b) { return a.tick < b.tick; }));
    EXPECT_EQ(std::string(LumpsGmInstrumentName(0)), "Acoustic Grand Piano");
    EXPECT_EQ(std::string(LumpsGmInstrumentName(127)), "Gunshot");
    EXPECT_EQ(std::string(LumpsGmInstrumentName(128)), "");
}

TEST(LumpsReadMidi, KeepsWhatADamagedFileHolds)
{
    // The second track's length runs past the end: its first note is read, to where it stops.
    const Bytes first = MidiTrack({0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
    const Bytes second = lumptest::Cut(MidiTrack({0, 0x91, 67, 90, 48, 0x81, 67, 0, 48, 0x91, 69, 90}), 5);
    const ExactCopy file(Join({MidiHeader(1, 2, 96), first, second}));
    LumpsMusic music;
    const LumpsResult result = LumpsReadMidi(file.data, file.size, &music);
    EXPECT_EQ(result.status, LumpsStatus::damaged);
    EXPECT_NE(result.reason.find("Track 2 lists 12 bytes but the file holds 7"), std::string::npos)
        << result.reason;
    ASSERT_EQ(music.notes.size(), 2u);
    EXPECT_EQ(music.notes[1].key, 67);
    EXPECT_EQ(music.notes[1].lengthTicks, 48u);
    EXPECT_EQ(music.trackCount, 2);

    // A MUS score cut short converts as far as it goes, and its reason is the music's.
    const ExactCopy mus(lumptest::Cut(soundtest::MusLump({0x90, 60, 10, 0x00, 60, 0x60}), 3));
    EXPECT_EQ(LumpsReadMusic(mus.data, mus.size, &music).status, LumpsStatus::damaged);
    ASSERT_EQ(music.notes.size(), 1u);
    EXPECT_EQ(music.notes[0].lengthTicks, 10u);
}

TEST(LumpsWaveform, ColumnsAgreeWithAPlainScan)
{
    std::mt19937 random(7);
    std::vector<uint8_t> samples(100003);
    for (uint8_t& sample : samples)
        sample = static_cast<uint8_t>(96 + random() % 64);
    samples[77777] = 255;  // lone peaks, that a column must not miss
    samples[31] = 0;
    LumpsWaveform waveform;
    ASSERT_EQ(LumpsMakeWaveform(samples, &waveform).status, LumpsStatus::ok);
    const LumpsWaveform none;  // without a pyramid the columns are the same, only slower
    struct Range {
        size_t first, end;
        int32_t columns;
    };
    for (const Range& r : std::vector<Range>{{0, samples.size(), 1}, {0, samples.size(), 1000},
                                             {17, 99999, 333}, {77700, 77800, 640},
                                             {5, 9, 3}, {0, 200000, 7}}) {
        const std::vector<LumpsSampleRange> fast =
            LumpsWaveformColumns(samples, waveform, r.first, r.end, r.columns);
        const std::vector<LumpsSampleRange> slow =
            LumpsWaveformColumns(samples, none, r.first, r.end, r.columns);
        ASSERT_EQ(fast.size(), static_cast<size_t>(r.columns));
        const size_t end = std::min(r.end, samples.size());
        for (int32_t c = 0; c < r.columns; ++c) {
            const size_t from = r.first + (end - r.first) * c / r.columns;
            const size_t to = std::max(r.first + (end - r.first) * (c + 1) / r.columns, from + 1);
            const auto [low, high] = std::minmax_element(samples.begin() + from, samples.begin() + to);
            EXPECT_EQ(fast[c].low, *low) << r.first << ".." << r.end << " column " << c;
            EXPECT_EQ(fast[c].high, *high) << r.first << ".." << r.end << " column " << c;
            EXPECT_EQ(slow[c].low, *low);
            EXPECT_EQ(slow[c].high, *high);
        }
    }
    EXPECT_TRUE(LumpsWaveformRange(samples, waveform, 200000, 300000).Empty());
    EXPECT_TRUE(LumpsWaveformColumns(samples, waveform, 0, 10, 0).empty());
}
