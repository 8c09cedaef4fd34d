/*
 * Converts ENDOOM text screens between bytes and cells, reads DMX sound lumps and writes a sound
 * out as a WAV file. The readers reset the caller's object first, then fill it with as much as the
 * lump holds and report a mismatch with the stated size as damage. A sound passes through
 * LumpsSound: the DMX reader fills its rate and samples, and the WAV writer copies both behind a
 * fixed header.
 */
#include <algorithm>
#include <new>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr uint16_t kDmxFormat = 3;
constexpr size_t kDmxHeader = 8;

constexpr LumpsRgb kTextColors[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Appends the characters without the terminating zero, so that a four-letter tag takes exactly
// four bytes.
void PutText(std::vector<uint8_t>& out, const char* text)
{
    while (*text != '\0')
        out.push_back(static_cast<uint8_t>(*text++));
}

}  // namespace

LumpsResult LumpsReadEndoom(const uint8_t* bytes, size_t size, LumpsEndoom* screen)
try {
    screen->cells.fill(LumpsTextCell());
    // A trailing odd byte is half a cell and is dropped, so both bytes of each cell read below are
    // present.
    const size_t there = bytes == nullptr ? 0 : std::min(size / 2, screen->cells.size());
    for (size_t i = 0; i < there; ++i) {
        const uint8_t attribute = bytes[2 * i + 1];
        LumpsTextCell& cell = screen->cells[i];
        cell.character = bytes[2 * i];
        cell.foreground = attribute & 0x0F;
        cell.background = (attribute >> 4) & 0x07;
        cell.blink = (attribute & 0x80) != 0;
    }
    LumpsResult result;
    if (size != kLumpsEndoomSize)
        Damage(result, "An ENDOOM screen is 4,000 bytes; this one is " + std::to_string(size) + ".");
    return result;
} catch (const std::bad_alloc&) {
    return OutOfMemory();
}

std::vector<uint8_t> LumpsWriteEndoom(const LumpsEndoom& screen)
try {
    std::vector<uint8_t> bytes;
    bytes.reserve(kLumpsEndoomSize);
    for (const LumpsTextCell& cell : screen.cells) {
        bytes.push_back(cell.character);
        // The reverse of the split in LumpsReadEndoom: foreground 7, background 1 without blink
        // gives 0x17.
        bytes.push_back(static_cast<uint8_t>((cell.foreground & 0x0F) | (cell.background & 0x07) << 4 |
                                             (cell.blink ? 0x80 : 0)));
    }
    return bytes;
} catch (const std::bad_alloc&) {
    return {};
}

LumpsRgb LumpsTextColor(int32_t index)
{
    return kTextColors[index & 15];
}

LumpsResult LumpsReadDmxSound(const uint8_t* bytes, size_t size, LumpsSound* sound)
try {
    *sound = LumpsSound();
    // Must come before the header reads below, and keeps the subtraction of the header size from
    // wrapping.
    if (bytes == nullptr || size < kDmxHeader)
        return Refused("The lump is too short for a DMX sound.");
    if (U16(bytes) != kDmxFormat)
        return Refused("The lump is not a DMX sound (format " + std::to_string(U16(bytes)) + ").");
    sound->sampleRate = U16(bytes + 2);
    const uint32_t count = U32(bytes + 4);
    // The count comes from the lump, so it is capped by the bytes behind the header: a 20-byte
    // lump listing 100 samples yields 12.
    const size_t there = std::min<size_t>(count, size - kDmxHeader);
    sound->samples.assign(bytes + kDmxHeader, bytes + kDmxHeader + there);
    LumpsResult result;
    if (there < count)
        Damage(result, "The sound lists " + std::to_string(count) + " samples but holds " +
                           std::to_string(there) + ".");
    return result;
} catch (const std::bad_alloc&) {
    *sound = LumpsSound();
    return OutOfMemory();
}

std::vector<uint8_t> LumpsSoundToWav(const LumpsSound& sound)
try {
    const uint32_t count = static_cast<uint32_t>(sound.samples.size());
    const uint32_t padded = count + (count & 1);  // RIFF chunks take an even number of bytes
    std::vector<uint8_t> wav;
    wav.reserve(44 + padded);
    PutText(wav, "RIFF");
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
    // header, then the samples. Five samples are padded to 6, so this is 42 and the file 50 bytes.
    Put32(wav, 36 + padded);
    PutText(wav, "WAVEfmt ");
    Put32(wav, 16);  // the format chunk's size
    Put16(wav, 1);   // PCM
    Put16(wav, 1);   // mono
    Put32(wav, sound.sampleRate);
    Put32(wav, sound.sampleRate);  // bytes a second
    Put16(wav, 1);                 // bytes a sample
    Put16(wav, 8);                 // bits a sample
    PutText(wav, "data");
    // The unpadded count, so that the padding byte is not taken for a sample.
    Put32(wav, count);
    wav.insert(wav.end(), sound.samples.begin(), sound.samples.end());
    if (padded != count)
        wav.push_back(0);
    return wav;
} catch (const std::bad_alloc&) {
    // Empty can only mean that memory ran out, since even a sound without samples gives a 44-byte
    // header.
    return {};
}
