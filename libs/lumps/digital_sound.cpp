// Digital sounds: DMX lumps and WAV files both ways, and the min/max pyramid of a waveform.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

// The four values a DMX lump is recognised, measured and filled by: the format number in its first
// two bytes, then the 8 bytes of header (format, rate, and a 32-bit count that includes the
// padding) before the samples. 128 is the middle level of unsigned 8-bit sound and pads a sound
// that has no samples.
constexpr uint16_t kDmxFormat = 3;
constexpr size_t kDmxHeader = 8;
constexpr uint8_t kSilence = 128;
// A WAD entry's size is an int32.
constexpr size_t kMaxLump = static_cast<size_t>(std::numeric_limits<int32_t>::max());
// The bytes LumpsWriteWav puts before the samples: 12 for RIFF, size and WAVE, 8 + 16 for the
// format chunk, and 8 for the data chunk's head.
constexpr size_t kWavHeader = 44;
// A chunk's four-letter tag and its 32-bit size; the size counts neither these 8 bytes nor the pad
// byte.
constexpr size_t kChunkHead = 8;
constexpr uint16_t kWavePcm = 1;
constexpr uint16_t kWaveFloat = 3;
constexpr uint16_t kWaveExtensible = 0xFFFE;
constexpr uint32_t kMaxWavRate = 65535;
// The pyramid's first level holds blocks of 16 samples: finer ones would cost more memory than
// the few samples they save a column.
constexpr int kFirstLevelShift = 4;

// Appends the characters without the terminating zero, which chunk tags don't have.
void PutText(std::vector<uint8_t>& out, const char* text)
{
    while (*text != '\0')
        out.push_back(static_cast<uint8_t>(*text++));
}

// Compares exactly 4 bytes, so the caller must have checked that 4 are there.
bool IsTag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// What the "fmt " chunk says, as far as the reader takes it.
struct WavFormat {
    uint16_t encoding = 0;  // kWavePcm or kWaveFloat, the extensible sub-format resolved
    uint16_t channels = 0;
    uint32_t rate = 0;
    // Bytes from one frame to the next, a frame being one sample of each channel.
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// The extensible sub-format GUID's tail, shared by PCM and float: 0000-0010-8000-00AA00389B71.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Fills format from a chunk of size bytes and accepts only what SampleValue can decode.
// LumpsReadWav relies on success here: blockAlign is then at least 1, so it can divide by it, and
// the rate fits 16 bits. On a refusal format may be partly filled.
LumpsResult ReadWavFormat(const uint8_t* chunk, uint32_t size, WavFormat* format)
{
    if (size < 16)
        return Refused("The WAV file's format chunk is too short.");
    // The average byte rate at offset 8 is skipped, because nothing here depends on it.
    format->encoding = U16(chunk);
    format->channels = U16(chunk + 2);
    format->rate = U32(chunk + 4);
    format->blockAlign = U16(chunk + 12);
    format->bits = U16(chunk + 14);
    if (format->encoding == kWaveExtensible) {
        // The extension starts at byte 18 and must hold 22 bytes, which gives the 40; the GUID's
        // last byte is at offset 39.
        if (size < 40 || U16(chunk + 16) < 22)
            return Refused("The WAV file's extensible format chunk is too short.");
        if (std::memcmp(chunk + 26, kGuidTail, sizeof kGuidTail) != 0)
            return Refused("The WAV file's sample format is not PCM or float.");
        // The GUID's first two bytes hold the plain format number, so the checks below treat
        // extensible and plain files alike.
        format->encoding = U16(chunk + 24);
    }
    if (format->encoding != kWavePcm && format->encoding != kWaveFloat)
        return Refused("The WAV file is compressed (format " + std::to_string(format->encoding) +
                       "); only PCM and float samples are read.");
    const bool pcmBits = format->bits == 8 || format->bits == 16 || format->bits == 24 ||
                         format->bits == 32;
    if ((format->encoding == kWavePcm && !pcmBits) ||
        (format->encoding == kWaveFloat && format->bits != 32))
        return Refused("The WAV file has " + std::to_string(format->bits) + "-bit " +
                       (format->encoding == kWaveFloat ? "float" : "PCM") +
                       " samples; 8, 16, 24 and 32-bit PCM and 32-bit float are read.");
    if (format->channels != 1 && format->channels != 2)
        return Refused("The WAV file has " + std::to_string(format->channels) +
                       " channels; mono and stereo are read.");
    // Stereo 16-bit must give 2 * 2 = 4. The reader steps by blockAlign but finds the second
    // channel by bits / 8, so the two have to agree.
    if (format->blockAlign != format->channels * (format->bits / 8))
        return Refused("The WAV file's format chunk is damaged (its block size does not match).");
    if (format->rate == 0)
        return Refused("The WAV file's sample rate is 0.");
    // LumpsSound keeps the rate in 16 bits, and a higher one would be cut off by the cast in
    // LumpsReadWav.
    if (format->rate > kMaxWavRate)
        return Refused("The WAV file's sample rate of " + Grouped(format->rate) +
                       " Hz is above the 65,535 Hz that a DMX sound can hold.");
    return {};
}

// One sample as a value in -1..1 (a little above -1 for the lowest integer levels is -1 too).
double SampleValue(const uint8_t* p, const WavFormat& format)
{
    if (format.encoding == kWaveFloat) {
        float value;
        const uint32_t bits = U32(p);
        std::memcpy(&value, &bits, sizeof value);
        // A NaN would pass through clamp, since its comparisons are all false, and has no defined
        // rounding in EightBit, so it becomes silence. Infinities and values beyond full scale end
        // at -1 or 1.
        return std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), -1.0, 1.0);
    }
    switch (format.bits) {
    case 8:
        // 8-bit WAV samples are unsigned around 128, while the wider integer ones are signed.
        // EightBit reverses this exactly, so an 8-bit mono file keeps its bytes.
        return (p[0] - 128) / 128.0;
    case 16:
        return S16(p) / 32768.0;
    case 24:
        // The three bytes go into the top of a 32-bit word, which puts their sign bit at bit 31
        // and needs no separate sign extension. The bytes 00 00 40 become 0x40000000, and divided
        // by 2^31 that is 0.5.
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                    static_cast<uint32_t>(p[1]) << 16 |
                                    static_cast<uint32_t>(p[2]) << 24) /
               2147483648.0;
    default:
        return S32(p) / 2147483648.0;
    }
}

// -1..1 to the nearest of the 256 levels, 128 the middle.
uint8_t EightBit(double value)
{
    // The clamp is needed at the top: 1.0 gives 128 + 128 = 256, which would wrap to 0 in a byte.
    // -1.0 gives 0 and 0.0 gives 128.
    return static_cast<uint8_t>(std::clamp(std::lround(value * 128.0) + 128, 0L, 255L));
}

LumpsSampleRange Join(LumpsSampleRange a, LumpsSampleRange b)
{
    return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

// Extends range by samples[first, end), keeping what it already covers; an empty span leaves it as
// it is. The caller keeps end within the samples.
void Widen(LumpsSampleRange& range, const uint8_t* samples, size_t first, size_t end)
{
    // Locals, so that the compiler need not take the stores to alias the samples.
    uint8_t low = range.low, high = range.high;
    for (size_t i = first; i < end; ++i) {
        low = std::min(low, samples[i]);
        high = std::max(high, samples[i]);
    }
    range = {low, high};
}

}  // namespace

// Takes the samples between the two paddings. A lump with a wrong header is refused, but one whose
// count or rate is wrong still yields the samples that are there, with the damage noted in the
// result.
LumpsResult LumpsReadDmxSound(const uint8_t* bytes, size_t size, LumpsSound* sound)
{
    try {
        *sound = LumpsSound();
        if (bytes == nullptr || size < kDmxHeader)
            return Refused("The lump is too short for a DMX sound.");
        if (U16(bytes) != kDmxFormat)
            return Refused("The lump is not a DMX sound (format " + std::to_string(U16(bytes)) +
                           ").");
        sound->sampleRate = U16(bytes + 2);
        const uint32_t count = U32(bytes + 4);
        // The listed count is bounded by the bytes after the header, and bytes beyond the count
        // are ignored.
        const size_t there = std::min<size_t>(count, size - kDmxHeader);
        const uint8_t* data = bytes + kDmxHeader;
        LumpsResult result;
        // With too few bytes for both paddings there is no telling them from sound, so all the
        // bytes present are kept. This test also keeps the subtraction below from going under
        // zero.
        if (count < 2 * kLumpsDmxPadding) {
            sound->samples.assign(data, data + there);
            Damage(result, "The sound holds " + std::to_string(count) +
                               " bytes, fewer than its 32 bytes of padding.");
        } else {
            const size_t first = std::min<size_t>(kLumpsDmxPadding, there);
            // The end padding is located by the listed count, not by the lump's end. For a count
            // of 100 with 50 bytes present, samples 16 to 49 are kept; with 10 present, first and
            // end are both 10 and the sound is empty.
            const size_t end = std::min<size_t>(count - kLumpsDmxPadding, there);
            sound->samples.assign(data + first, data + std::max(first, end));
        }
        if (there < count)
            Damage(result, "The sound lists " + std::to_string(count) + " samples but holds " +
                               std::to_string(there) + ".");
        if (sound->sampleRate == 0)
            Damage(result, "The sound's sample rate is 0.");
        return result;
    } catch (const std::bad_alloc&) {
        *sound = LumpsSound();
        return OutOfMemory();
    }
}

LumpsResult LumpsWriteDmxSound(const LumpsSound& sound, std::vector<uint8_t>* lump)
{
    lump->clear();
    const size_t count = sound.samples.size();
    // Header, both paddings and samples together must fit the entry's int32 size; subtracting on
    // the constant side avoids overflow in the sum.
    if (count > kMaxLump - kDmxHeader - 2 * kLumpsDmxPadding)
        return Refused("The sound is too long for a WAD entry.");
    try {
        // Each padding repeats the sample next to it, so the level doesn't jump where the sound
        // begins and ends. front and back may not be called on an empty vector, hence the silence.
        const uint8_t first = count == 0 ? kSilence : sound.samples.front();
        const uint8_t last = count == 0 ? kSilence : sound.samples.back();
        lump->reserve(kDmxHeader + 2 * kLumpsDmxPadding + count);
        Put16(*lump, kDmxFormat);
        Put16(*lump, sound.sampleRate);
        // The count includes the padding, as LumpsReadDmxSound expects: 3 samples are written as
        // 35, in a lump of 43 bytes.
        Put32(*lump, static_cast<uint32_t>(count + 2 * kLumpsDmxPadding));
        lump->insert(lump->end(), kLumpsDmxPadding, first);
        lump->insert(lump->end(), sound.samples.begin(), sound.samples.end());
        lump->insert(lump->end(), kLumpsDmxPadding, last);
        return {};
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector also gives back the reserved memory, which clear would
        // keep.
        std::vector<uint8_t>().swap(*lump);
        return OutOfMemory();
    }
}

// Writes 8-bit mono PCM, whose unsigned samples are the sound's own bytes, so nothing is
// converted.
LumpsResult LumpsWriteWav(const LumpsSound& sound, std::vector<uint8_t>* wav)
{
    wav->clear();
    const size_t count = sound.samples.size();
    // Keeps both 32-bit sizes below from wrapping, the pad byte included.
    if (count > std::numeric_limits<uint32_t>::max() - kWavHeader)
        return Refused("The sound is too long for a WAV file.");
    try {
        const size_t padded = count + (count & 1);  // RIFF chunks take an even number of bytes
        wav->reserve(kWavHeader + padded);
        PutText(*wav, "RIFF");
        // The RIFF size leaves out its own 8-byte head but includes the pad byte, whereas the data
        // size leaves the pad out. For 5 samples they are 42 and 5, and the file has 50 bytes.
        Put32(*wav, static_cast<uint32_t>(kWavHeader - kChunkHead + padded));
        PutText(*wav, "WAVEfmt ");
        Put32(*wav, 16);  // the format chunk's size
        Put16(*wav, kWavePcm);
        Put16(*wav, 1);  // mono
        Put32(*wav, sound.sampleRate);
        Put32(*wav, sound.sampleRate);  // bytes a second
        Put16(*wav, 1);                 // bytes a frame
        Put16(*wav, 8);                 // bits a sample
        PutText(*wav, "data");
        Put32(*wav, static_cast<uint32_t>(count));
        wav->insert(wav->end(), sound.samples.begin(), sound.samples.end());
        if (padded != count)
            wav->push_back(0);
        return {};
    } catch (const std::bad_alloc&) {
        std::vector<uint8_t>().swap(*wav);
        return OutOfMemory();
    }
}

// Finds the format and data chunks first and decodes afterwards, because the data may come before
// the format that explains it. The sound stays empty on every refusal.
LumpsResult LumpsReadWav(const uint8_t* bytes, size_t size, LumpsSound* sound)
{
    *sound = LumpsSound();
    if (bytes == nullptr || size < 12 || !IsTag(bytes, "RIFF") || !IsTag(bytes + 8, "WAVE"))
        return Refused("The file is not a WAV file (no RIFF WAVE header).");
    // The chunks, in any order. The RIFF size is not trusted: writers that stream often leave
    // it 0 or too large; the file's own end bounds the chunks.
    WavFormat format;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    // at never passes size, so size - at can't wrap. The walk stops once both chunks are found, so
    // whatever follows them is not checked; of repeated chunks the first counts.
    while (size - at >= kChunkHead && (!haveFormat || data == nullptr)) {
        const uint8_t* head = bytes + at;
        const uint32_t chunkSize = U32(head + 4);
        at += kChunkHead;
        if (chunkSize > size - at)
            return Refused("The WAV file is cut short: its \"" +
                           std::string(reinterpret_cast<const char*>(head), 4) + "\" chunk lists " +
                           Grouped(chunkSize) + " bytes but " + Grouped(size - at) +
                           " are there.");
        if (IsTag(head, "fmt ") && !haveFormat) {
            const LumpsResult read = ReadWavFormat(bytes + at, chunkSize, &format);
            if (read.status != LumpsStatus::ok)
                return read;
            haveFormat = true;
        } else if (IsTag(head, "data") && data == nullptr) {
            data = bytes + at;
            dataSize = chunkSize;
        }
        at += chunkSize;
        // Chunks start at even offsets, but a file may end without the last pad byte, so the step
        // is limited to what is left.
        at += std::min<size_t>(chunkSize & 1, size - at);  // the pad byte of an odd chunk
    }
    if (!haveFormat)
        return Refused("The WAV file has no format chunk.");
    if (data == nullptr)
        return Refused("The WAV file has no data chunk.");
    try {
        // Bytes that don't fill a whole frame at the end are dropped.
        const size_t frames = dataSize / format.blockAlign;
        const size_t width = format.bits / 8;
        sound->samples.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            const uint8_t* frame = data + i * format.blockAlign;
            double value = SampleValue(frame, format);
            // Stereo is averaged before rounding to 8 bits, so only one rounding takes place; the
            // second channel's sample follows the first's.
            if (format.channels == 2)
                value = (value + SampleValue(frame + width, format)) / 2;
            sound->samples[i] = EightBit(value);
        }
        sound->sampleRate = static_cast<uint16_t>(format.rate);
        return {};
    } catch (const std::bad_alloc&) {
        *sound = LumpsSound();
        return OutOfMemory();
    }
}

// A rate of 0, which LumpsReadDmxSound lets through as damage, gives 0 seconds instead of a
// division by zero.
double LumpsSoundSeconds(const LumpsSound& sound)
{
    return sound.sampleRate == 0 ? 0.0
                                 : static_cast<double>(sound.samples.size()) / sound.sampleRate;
}

std::string LumpsSoundSummary(const LumpsSound& sound)
{
    try {
        // The longest possible text, a 20-digit number of seconds with ".00 s", fits these 32
        // bytes.
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f s", LumpsSoundSeconds(sound));
        return Grouped(sound.sampleRate) + " Hz, " + Grouped(sound.samples.size()) + " samples, " +
               seconds;
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

// Builds the levels that LumpsWaveformRange reads. An entry of level k covers 16 << k samples, and
// the last level has one entry. 100 samples give levels of 7, 4, 2 and 1 entries. No samples give
// no levels.
LumpsResult LumpsMakeWaveform(const std::vector<uint8_t>& samples, LumpsWaveform* waveform)
{
    try {
        *waveform = LumpsWaveform();
        waveform->sampleCount = samples.size();
        const size_t block = size_t{1} << kFirstLevelShift;
        // Rounded up, so that a last block of fewer than 16 samples has an entry too; whole below
        // counts the full blocks only.
        size_t count = (samples.size() + block - 1) / block;
        if (count == 0)
            return {};
        std::vector<LumpsSampleRange> level(count);
        const uint8_t* data = samples.data();
        const size_t whole = samples.size() / block;
        for (size_t i = 0; i < whole; ++i) {
            // A fixed count of samples, which the compiler turns into vector instructions.
            uint8_t low = 255, high = 0;
            for (size_t j = 0; j < block; ++j) {
                low = std::min(low, data[i * block + j]);
                high = std::max(high, data[i * block + j]);
            }
            level[i] = {low, high};
        }
        if (whole < count)
            Widen(level[whole], data, whole * block, samples.size());
        waveform->levels.push_back(std::move(level));
        while (count > 1) {
            // This reference points into levels and is invalid once push_back moves them, so above
            // is finished before it is pushed.
            const std::vector<LumpsSampleRange>& below = waveform->levels.back();
            count = (count + 1) / 2;
            std::vector<LumpsSampleRange> above(count);
            // An odd last entry has no partner and goes up alone: of 7 entries, the fourth above
            // is a copy of the seventh.
            for (size_t i = 0; i < count; ++i)
                above[i] = 2 * i + 1 < below.size() ? Join(below[2 * i], below[2 * i + 1])
                                                    : below[2 * i];
            waveform->levels.push_back(std::move(above));
        }
        return {};
    } catch (const std::bad_alloc&) {
        *waveform = LumpsWaveform();
        return OutOfMemory();
    }
}

// The lowest and highest of samples[first, end), with end cut to the samples there are. The ragged
// ends are read sample by sample and the whole blocks from the pyramid, so a long range costs a
// few steps a level. An empty range gives a default LumpsSampleRange.
LumpsSampleRange LumpsWaveformRange(const std::vector<uint8_t>& samples,
                                    const LumpsWaveform& waveform, size_t first, size_t end)
{
    end = std::min(end, samples.size());
    LumpsSampleRange range;
    if (first >= end)
        return range;
    const size_t block = size_t{1} << kFirstLevelShift;
    // Without a pyramid of these samples, or for a range inside a block or two: the samples.
    size_t lo = (first + block - 1) / block;
    // lo is rounded up and hi down, so only blocks wholly inside the range come from the pyramid.
    // The range 10 to 100 gives lo 1 and hi 6, leaving samples 10 to 15 and 96 to 99 to be read
    // directly.
    size_t hi = end / block;
    // Only the sample count is compared, so samples changed in place need a new LumpsMakeWaveform
    // before this is called.
    if (waveform.levels.empty() || waveform.sampleCount != samples.size() || lo >= hi) {
        Widen(range, samples.data(), first, end);
        return range;
    }
    Widen(range, samples.data(), first, lo * block);
    Widen(range, samples.data(), hi * block, end);
    // Whole blocks [lo, hi), bottom up: an end that is odd at a level is taken there, and what
    // is left is the next level's [lo / 2, hi / 2).
    for (size_t k = 0; lo < hi && k < waveform.levels.size(); ++k, lo /= 2, hi /= 2) {
        // With lo 1 and hi 6, level 0 gives entry 1 and leaves [1, 3); level 1 gives entries 1 and
        // 2, which are blocks 2 to 5, and nothing is left. Taking the odd ends can't make lo pass
        // hi, as an odd hi is still above a lo that is now even.
        const std::vector<LumpsSampleRange>& level = waveform.levels[k];
        if (lo & 1)
            range = Join(range, level[lo++]);
        if (hi & 1)
            range = Join(range, level[--hi]);
    }
    return range;
}

// One range for each column of a drawing, left to right, over samples[first, end). The result is
// empty for no columns or when memory runs out.
std::vector<LumpsSampleRange> LumpsWaveformColumns(const std::vector<uint8_t>& samples,
                                                   const LumpsWaveform& waveform, size_t first,
                                                   size_t end, int32_t columns)
{
    try {
        if (columns <= 0)
            return {};
        end = std::min(end, samples.size());
        first = std::min(first, end);
        std::vector<LumpsSampleRange> ranges(static_cast<size_t>(columns));
        const double span = static_cast<double>(end - first);
        for (int32_t c = 0; c < columns; ++c) {
            // Each column starts where the one before ends, because both bounds come from the same
            // formula. 10 samples over 4 columns split at 0, 2, 5, 7 and 10.
            const size_t from = first + static_cast<size_t>(span * c / columns);
            const size_t to = first + static_cast<size_t>(span * (c + 1) / columns);
            // When there are more columns than samples, from and to can be equal; the column then
            // takes the one sample at from, so neighbours repeat it and the drawing has no gaps.
            ranges[c] = LumpsWaveformRange(samples, waveform, from, std::max(to, from + 1));
        }
        return ranges;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
