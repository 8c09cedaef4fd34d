// Sound and music files built byte by byte for the sound tests, and the table of damaged and
// foreign ones, which the lump fuzzer also takes as seeds (tests/fuzz/lumps_seeds.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumps.h"
#include "lumps_fixtures.h"

namespace soundtest {

using lumptest::Bytes;
using lumptest::Writer;

// Big-endian bytes, for MIDI files.
inline Bytes BigEndian(uint32_t value, int count)
{
    Bytes bytes;
    // The highest byte goes first: BigEndian(96, 2) gives 0x00, 0x60. Bytes above the count are
    // dropped without a word, so the value must fit, and the count may be at most 4 because a
    // shift by 32 bits is undefined.
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

// The parts follow each other with nothing between them, so a part that needs a pad byte must
// bring its own, as Chunk does.
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A RIFF chunk: its tag, size, body and the pad byte of an odd body.
inline Bytes Chunk(const std::string& tag, const Bytes& body)
{
    // The size field counts the body alone, neither the 8 bytes of tag and size nor the pad byte:
    // a LIST chunk of 3 bytes says 3 but takes up 12.
    Bytes chunk = Writer().text(tag).u32(static_cast<int64_t>(body.size())).raw(body).bytes;
    // RIFF chunks start at even offsets. Without this byte, a reader stepping over an odd body
    // would look for the next tag one byte too far on.
    if (body.size() % 2 == 1)
        chunk.push_back(0);
    return chunk;
}

// A WAV format chunk: format 1 PCM, 3 float.
inline Bytes FormatChunk(int format, int channels, uint32_t rate, int bits)
{
    // Bytes a frame: 16-bit stereo gives 2 * 16 / 8 = 4. The division rounds down, so the 12-bit
    // mono fixture gets 1 and the 4-bit one 0.
    const int block = channels * bits / 8;
    // The byte rate is worked out in 64 bits so that a high rate does not wrap in the product:
    // 22,050 Hz in frames of 4 bytes gives 88,200. The body is 16 bytes.
    return Chunk("fmt ", Writer().u16(format).u16(channels).u32(rate).u32(int64_t{rate} * block)
                             .u16(block).u16(bits).bytes);
}

// WAVE_FORMAT_EXTENSIBLE with the sub-format's GUID (1 PCM, 3 float).
inline Bytes ExtensibleChunk(int subFormat, int channels, uint32_t rate, int bits)
{
    const int block = channels * bits / 8;
    // The 22 counts what follows it: 2 bytes of valid bits, 4 of speaker mask and 16 of GUID,
    // whose first two bytes are the sub-format. Mask 3 is front left and right, 4 is front centre.
    // The body is 40 bytes and needs no pad, so the chunk's last byte is the GUID's last, which
    // one damaged fixture changes.
    return Chunk("fmt ", Writer().u16(0xFFFE).u16(channels).u32(rate).u32(int64_t{rate} * block)
                             .u16(block).u16(bits).u16(22).u16(bits).u32(channels == 2 ? 3 : 4)
                             .u16(subFormat).raw({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                  0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
                             .bytes);
}

// RIFF WAVE around the chunks, its size as the chunks make it.
inline Bytes Riff(std::initializer_list<Bytes> chunks)
{
    const Bytes body = Join(chunks);
    // The size leaves out the tag and itself but counts "WAVE", hence the 4. Four 8-bit samples
    // make chunks of 24 and 12 bytes, so the field says 40 and the file is 48 bytes long.
    return Writer().text("RIFF").u32(static_cast<int64_t>(body.size() + 4)).text("WAVE").raw(body).bytes;
}

// A mono 8-bit PCM WAV file of the samples.
inline Bytes Wav8(uint32_t rate, const Bytes& samples)
{
    // One channel of 8 bits makes a block of one byte, so the byte rate equals the sample rate.
    return Riff({FormatChunk(1, 1, rate, 8), Chunk("data", samples)});
}

// A DMX lump as the original tools laid it out: 16 copies of the first sample before, 16 of
// the last after.
inline Bytes DmxLump(int rate, const Bytes& samples)
{
    Writer lump;
    // The count takes in both paddings: 5 samples are listed as 37, and the lump is 8 + 37 = 45
    // bytes long.
    lump.u16(3).u16(rate).u32(static_cast<int64_t>(samples.size() + 32));
    // An empty sound has no first or last sample to copy, and front() or back() on it would be
    // undefined, so its 32 bytes of padding are 128, the level of silence.
    lump.raw(Bytes(16, samples.empty() ? 128 : samples.front())).raw(samples);
    lump.raw(Bytes(16, samples.empty() ? 128 : samples.back()));
    return lump.bytes;
}

// The lump is a 16-byte header, then two bytes for each instrument, then the score as given. The
// caller supplies the end event, so fixtures can leave it out.
inline Bytes MusLump(const Bytes& score, int instruments = 0)
{
    // The score's offset from the start of the lump: 20 with two instruments. It is stored at
    // bytes 6 and 7, which a damaged fixture overwrites to point past the end.
    const int start = 16 + 2 * instruments;
    Writer lump;
    // The score's length has a 16-bit field, so a score must stay below 65,536 bytes.
    lump.text("MUS\x1A").u16(static_cast<int>(score.size())).u16(start).u16(2).u16(0)
        .u16(instruments).u16(0);
    for (int i = 0; i < instruments; ++i)
        lump.u16(i);
    return lump.raw(score).bytes;
}

// The track count is written as given and not checked against the tracks joined on later, which
// lets a fixture list 3 tracks and hold 1.
inline Bytes MidiHeader(int format, int tracks, int division)
{
    // The 6 is the length of the three 16-bit fields after it, so the header takes 14 bytes.
    return Join({Writer().text("MThd").bytes, BigEndian(6, 4), BigEndian(format, 2),
                 BigEndian(tracks, 2), BigEndian(division, 2)});
}

// The events must carry their own delta times and end of track event. Only the length is worked
// out here, so a track can be made to stop inside an event and still have a true length.
inline Bytes MidiTrack(const Bytes& events)
{
    return Join({Writer().text("MTrk").bytes, BigEndian(static_cast<uint32_t>(events.size()), 4),
                 events});
}

// Well-formed files of each kind, for the fuzzer to start from.
inline std::vector<Bytes> SoundSeeds()
{
    // Two stereo frames, the second at both ends of the 16-bit range.
    const Bytes stereo = Writer().u16(1000).u16(-1000).u16(32767).u16(-32768).bytes;
    // The seeds reach the less common paths too: an odd chunk between format and data, a float
    // sample (0x3F000000 is 0.5), running status and a system exclusive event in MIDI. In the MUS
    // score a set top bit in an event byte announces a delay, in 7-bit groups with the highest
    // first: 0x81, 0x10 is 1 * 128 + 16 = 144 ticks.
    return {
        DmxLump(11025, {120, 130, 140, 250, 3}),
        Riff({FormatChunk(1, 2, 22050, 16), Chunk("LIST", {1, 2, 3}), Chunk("data", stereo)}),
        Riff({ExtensibleChunk(3, 1, 44100, 32), Chunk("data", Writer().u32(0x3F000000).bytes)}),
        Writer().u16(0).u16(6).raw({0, 10, 10, 60, 127, 0}).bytes,
        MusLump({0x40, 0, 30, 0x90, 0x80 | 60, 100, 20, 0x2F, 192, 0x4F, 3, 90, 0x9F, 36, 0x81, 0x10,
                 0x3A, 11, 0x00, 60, 0x60}, 2),
        Join({MidiHeader(1, 2, 96), MidiTrack({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0}),
              MidiTrack({0, 0xC0, 5, 0, 0x90, 60, 100, 96, 62, 90, 0, 0xF0, 1, 0xF7, 96, 60, 0, 0,
                         0x80, 62, 0, 0, 0xFF, 0x2F, 0})}),
    };
}

// RunSoundFixture in the sound test switches on this, and a value without a case of its own there
// ends up in the MIDI reader.
enum class SoundDecoder { dmx, wav, speaker, musToMidi, midi };

// The table fills these by position, so the order of the fields must match its rows.
struct SoundFixture {
    const char* label;
    SoundDecoder decoder;
    LumpsStatus expected;
    // Looked for anywhere inside the reported reason. It must be specific, since an empty text
    // would match every reason.
    const char* reasonPart;
    Bytes bytes;
};

// Damaged and foreign sounds and music: each must be reported as expected, and no decoder may
// read a byte outside its lump.
inline std::vector<SoundFixture> DamagedSoundFixtures()
{
    using S = LumpsStatus;
    using D = SoundDecoder;
    const Bytes wav = Wav8(11025, {1, 2, 3, 4});
    // The events are 12 bytes long, a number that the "track past the end" row expects in its
    // reason.
    const Bytes note = MidiTrack({0, 0x90, 60, 100, 10, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
    // Press key 60, release it, end of score: 5 bytes, of which a cut of 2 leaves the 3 that the
    // reason names.
    const Bytes score = {0x10, 60, 0x00, 60, 0x60};
    // Some rows patch fixed offsets. Byte 20 of a format chunk is the block size, after 8 bytes of
    // chunk header and 12 of body, so 0x00100004 writes block 4 and 16 bits where mono needs block
    // 2. Bytes 0x88, 0x13 in the MUS header make 5,000. Tones count from 0, so "Tone 1" is the
    // second.
    return {
        {"DMX: fewer bytes than the padding", D::dmx, S::damaged, "fewer than its 32 bytes", Writer().u16(3).u16(11025).u32(20).raw(Bytes(20, 128)).bytes},
        {"DMX: sample rate 0", D::dmx, S::damaged, "rate is 0", DmxLump(0, {1, 2, 3})},
        {"DMX: cut inside the samples", D::dmx, S::damaged, "lists 40 samples but holds 20", lumptest::Cut(DmxLump(11025, Bytes(8, 9)), 20)},
        {"WAV: not RIFF", D::wav, S::refused, "not a WAV file", Writer().text("RIFX").u32(4).text("WAVE").bytes},
        {"WAV: header cut short", D::wav, S::refused, "not a WAV file", Bytes(wav.begin(), wav.begin() + 10)},
        {"WAV: data chunk cut short", D::wav, S::refused, "cut short", lumptest::Cut(wav, 2)},
        {"WAV: no data chunk", D::wav, S::refused, "no data chunk", Riff({FormatChunk(1, 1, 11025, 8)})},
        {"WAV: no format chunk", D::wav, S::refused, "no format chunk", Riff({Chunk("data", {1, 2})})},
        {"WAV: format chunk too short", D::wav, S::refused, "too short", Riff({Chunk("fmt ", Bytes(12, 1)), Chunk("data", {1})})},
        {"WAV: rate above 65,535 Hz", D::wav, S::refused, "96,000 Hz is above the 65,535 Hz", Riff({FormatChunk(1, 1, 96000, 16), Chunk("data", {0, 0})})},
        {"WAV: rate 0", D::wav, S::refused, "rate is 0", Riff({FormatChunk(1, 1, 0, 8), Chunk("data", {1})})},
        {"WAV: ADPCM", D::wav, S::refused, "compressed (format 2)", Riff({FormatChunk(2, 1, 11025, 4), Chunk("data", {1})})},
        {"WAV: 12-bit PCM", D::wav, S::refused, "12-bit PCM", Riff({FormatChunk(1, 1, 11025, 12), Chunk("data", {1, 2})})},
        {"WAV: 64-bit float", D::wav, S::refused, "64-bit float", Riff({FormatChunk(3, 1, 11025, 64), Chunk("data", Bytes(8, 0))})},
        {"WAV: three channels", D::wav, S::refused, "3 channels", Riff({FormatChunk(1, 3, 11025, 8), Chunk("data", {1, 2, 3})})},
        {"WAV: block size that does not match", D::wav, S::refused, "block size", Riff({lumptest::WithU32(FormatChunk(1, 1, 11025, 16), 20, 0x00100004), Chunk("data", {1, 2})})},
        {"WAV: extensible of another kind", D::wav, S::refused, "not PCM or float", [] { Bytes chunk = ExtensibleChunk(1, 1, 11025, 16); chunk.back() = 0; return Riff({chunk, Chunk("data", {1, 2})}); }()},
        {"speaker: header cut short", D::speaker, S::refused, "too short", Writer().u16(0).u8(1).bytes},
        {"speaker: another format", D::speaker, S::refused, "format 3", Writer().u16(3).u16(1).u8(1).bytes},
        {"speaker: tones past the lump", D::speaker, S::damaged, "lists 10 tones but holds 2", Writer().u16(0).u16(10).u8(20).u8(30).bytes},
        {"speaker: a tone outside the table", D::speaker, S::damaged, "Tone 1 is 200", Writer().u16(0).u16(3).u8(20).u8(200).u8(0).bytes},
        {"MUS: no signature", D::musToMidi, S::refused, "not MUS", Writer().text("MUS\x1B").raw(Bytes(12, 0)).bytes},
        {"MUS: header cut short", D::musToMidi, S::refused, "not MUS", Writer().text("MUS\x1A").u16(0).bytes},
        {"MUS: score starts past the lump", D::musToMidi, S::damaged, "starts at byte 5,000, past the end", [&] { Bytes lump = MusLump(score); lump[6] = 0x88; lump[7] = 0x13; return lump; }()},
        {"MUS: score runs past the lump", D::musToMidi, S::damaged, "3 of its 5 bytes are there", lumptest::Cut(MusLump(score), 2)},
        {"MUS: an event cut short", D::musToMidi, S::damaged, "ends inside an event", MusLump({0x10, 60, 0x10})},
        {"MUS: a delay cut short", D::musToMidi, S::damaged, "ends inside an event or its delay", MusLump({0x90, 60, 0x81})},
        {"MUS: event type 7", D::musToMidi, S::damaged, "event type 7", MusLump({0x10, 60, 0x70, 0x60})},
        {"MUS: no score end", D::musToMidi, S::damaged, "no end event", MusLump({0x10, 60, 0x00, 60})},
        {"MIDI: not MIDI", D::midi, S::refused, "not a MIDI file", Writer().text("RIFF").u32(0).bytes},
        {"MIDI: header cut short", D::midi, S::refused, "header is cut short", lumptest::Cut(MidiHeader(0, 1, 96), 2)},
        {"MIDI: division 0", D::midi, S::refused, "division is 0", Join({MidiHeader(0, 1, 0), note})},
        {"MIDI: track past the end", D::midi, S::damaged, "Track 1 lists 12 bytes but the file holds 6", Join({MidiHeader(0, 1, 96), lumptest::Cut(note, 6)})},
        {"MIDI: fewer tracks than listed", D::midi, S::damaged, "holds 1 of the 3 tracks", Join({MidiHeader(1, 3, 96), note})},
        {"MIDI: data byte without a status", D::midi, S::damaged, "data byte where an event", Join({MidiHeader(0, 1, 96), MidiTrack({0, 60, 100})})},
        {"MIDI: an event cut short", D::midi, S::damaged, "Track 1 ends inside an event", Join({MidiHeader(0, 1, 96), MidiTrack({0, 0x90, 60})})},
        {"MIDI: a status byte as data", D::midi, S::damaged, "status byte where a data byte", Join({MidiHeader(0, 1, 96), MidiTrack({0, 0x90, 60, 0x90})})},
        {"MIDI: a system byte that is no event", D::midi, S::damaged, "no event", Join({MidiHeader(0, 1, 96), MidiTrack({0, 0xF2, 1, 2})})},
    };
}

}  // namespace soundtest
