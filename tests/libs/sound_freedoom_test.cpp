// Every sound and every piece of music of the Freedoom IWADs: digital sounds out to WAV and
// back into DMX lumps, PC speaker sounds and MIDI music read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fosker.h"
#include "lumps.h"
#include "pellam.h"
#include "sound_fixtures.h"
#include "wad_fixture.h"

using lumptest::Bytes;

namespace {

// The format, the rate and the sample count, before the leading padding.
constexpr size_t kHeader = 8;
constexpr size_t kPadding = 16;

// Put together byte by byte, so neither alignment nor the host's byte order matters. Each byte is
// widened before its shift, as a top byte of 128 or more would not fit a signed int. The caller
// makes sure that four bytes are there.
uint32_t LittleEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The parameter is an IWAD's file name, and each test loads that file afresh.
class SoundFreedoom : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp also keeps the test body from running, so the tests never walk
        // a WAD that did not load.
        ASSERT_TRUE(FoskerLoadWadFile(wadtest::FreedoomPath(GetParam()).c_str(), wad_.get()))
            << GetParam() << " is missing or does not load: install the Debian package freedoom";
        // Indexed like the directory: types_[i] belongs to entry i. It needs the loaded record, so
        // it comes second.
        types_ = LumpsTypeDirectory(wad_.record);
    }
    std::string Where(int32_t index) const
    {
        return std::string(GetParam()) + " " + wadtest::NameOf(wad_.record.entries[index]);
    }
    wadtest::Wad wad_;
    std::vector<LumpsType> types_;
};

// The WAV holds the lump's samples without the padding at the lump's rate (read here from the
// bytes at their fixed places); read back and written as a lump, it gives the lump that the
// original tools' layout makes of those samples, which is the original where it has that layout.
TEST_P(SoundFreedoom, EveryDigitalSoundGoesToWavAndBackIntoTheSameSamples)
{
    // Both are checked after the loop, which would otherwise pass without finding a single sound.
    int sounds = 0, laidOutAsTheTools = 0;
    for (int32_t i = 0; i < wad_.record.numEntries; ++i) {
        if (types_[i] != LumpsType::dmxSound)
            continue;
        ++sounds;
        const std::string where = Where(i);
        const LumpsBytes lump = LumpsEntryBytes(wad_.record, i);
        // Low byte first: 0x11, 0x2B is 11,025.
        const uint16_t rate = static_cast<uint16_t>(lump.data[2] | lump.data[3] << 8);
        const uint32_t count = LittleEndian32(lump.data + 4);
        // The count includes both paddings. With a smaller one the range below would end before it
        // starts: a count of 20 would run from byte 24 back to byte 12.
        ASSERT_GE(count, 2 * kPadding) << where;
        // A count of 37 gives bytes 24 to 28, five samples.
        const Bytes samples(lump.data + kHeader + kPadding, lump.data + kHeader + count - kPadding);

        LumpsSound sound;
        const LumpsResult read = LumpsReadDmxSound(lump.data, lump.size, &sound);
        ASSERT_EQ(read.status, LumpsStatus::ok) << where << ": " << read.reason;
        EXPECT_EQ(sound.sampleRate, rate) << where;
        EXPECT_EQ(sound.samples, samples) << where;

        Bytes wav;
        ASSERT_EQ(LumpsWriteWav(sound, &wav).status, LumpsStatus::ok) << where;
        // The fixed offsets below need this check first. 44 is 12 bytes of RIFF header, 24 of
        // format chunk and 8 of data header; the file may be longer by the pad byte of an odd
        // count.
        ASSERT_GE(wav.size(), 44 + samples.size()) << where;
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data") << where;
        EXPECT_EQ(LittleEndian32(wav.data() + 24), rate) << where;
        // This and the next check read just the low byte of a 16-bit field.
        EXPECT_EQ(wav[34], 8) << where << ": bits a sample";
        EXPECT_EQ(wav[22], 1) << where << ": channels";
        EXPECT_EQ(LittleEndian32(wav.data() + 40), samples.size()) << where;
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), wav.begin() + 44)) << where;

        // Read from the WAV bytes alone into a fresh sound, so a rate or sample lost in writing
        // cannot be hidden by the first read.
        LumpsSound imported;
        ASSERT_EQ(LumpsReadWav(wav.data(), wav.size(), &imported).status, LumpsStatus::ok) << where;
        EXPECT_EQ(imported.sampleRate, rate) << where;
        EXPECT_EQ(imported.samples, samples) << where;
        Bytes written;
        ASSERT_EQ(LumpsWriteDmxSound(imported, &written).status, LumpsStatus::ok) << where;
        // The expected lump comes from the fixture builder, not from the library, so the writer is
        // not compared with itself.
        EXPECT_EQ(written, soundtest::DmxLump(rate, samples)) << where;
        const Bytes original(lump.data, lump.data + lump.size);
        // Padding that is not copies of the end samples is lost on the way through WAV, so only
        // lumps already in this layout can come back byte for byte.
        if (original == soundtest::DmxLump(rate, samples)) {
            ++laidOutAsTheTools;
            EXPECT_EQ(written, original) << where;
        }
    }
    EXPECT_GT(sounds, 60) << GetParam();
    // Few of Freedoom's sounds pad this way: most carry sound in their first and last 16 bytes.
    EXPECT_GT(laidOutAsTheTools, 5) << GetParam();
}

TEST_P(SoundFreedoom, EverySpeakerSoundAndPieceOfMusicReadsWhole)
{
    int speakerSounds = 0, music = 0;
    for (int32_t i = 0; i < wad_.record.numEntries; ++i) {
        const LumpsBytes lump = LumpsEntryBytes(wad_.record, i);
        const std::string where = Where(i);
        if (types_[i] == LumpsType::speakerSound) {
            ++speakerSounds;
            LumpsSpeakerSound sound;
            const LumpsResult read = LumpsReadSpeakerSound(lump.data, lump.size, &sound);
            EXPECT_EQ(read.status, LumpsStatus::ok) << where << ": " << read.reason;
            // One byte a tone after a 4-byte header, so none was dropped.
            EXPECT_EQ(sound.tones.size(), lump.size - 4) << where;
            LumpsSound pcm;
            ASSERT_EQ(LumpsRenderSpeakerSound(sound, kLumpsSpeakerRenderRate, &pcm).status,
                      LumpsStatus::ok);
            // Each tone lasts one tick of 1/140 s: 10 tones render to 3,150 samples.
            EXPECT_EQ(pcm.samples.size(), sound.tones.size() * 315) << where;  // 44,100 / 140
        } else if (types_[i] == LumpsType::midi || types_[i] == LumpsType::mus) {
            // Both kinds go through the same reader, which takes MUS as well as MIDI.
            ++music;
            LumpsMusic piece;
            const LumpsResult read = LumpsReadMusic(lump.data, lump.size, &piece);
            EXPECT_EQ(read.status, LumpsStatus::ok) << where << ": " << read.reason;
            // The floors on notes and length catch a reader that reports ok but stops early or
            // finds nothing.
            EXPECT_GT(piece.notes.size(), 50u) << where;
            EXPECT_GT(piece.lengthSeconds, 5.0) << where;
            EXPECT_FALSE(LumpsMusicInstrumentNames(piece).empty()) << where;
        }
    }
    EXPECT_GT(speakerSounds, 60) << GetParam();
    EXPECT_GT(music, 30) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Iwads, SoundFreedoom,
                         ::testing::Values("freedoom1.wad", "freedoom2.wad"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The first nine characters, "freedoom1" or "freedoom2", leave out
                             // the extension, as GoogleTest allows no dot in a test name. A file
                             // name of another length needs another cut.
                             return std::string(info.param).substr(0, 9);
                         });

}  // namespace
