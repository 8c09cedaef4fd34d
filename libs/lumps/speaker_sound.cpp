// PC speaker sounds: the tones, their timer divisors, and square-wave PCM of them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

// Turns a lump of tone numbers, one byte per tick, into a sound record, and that record into
// unsigned 8-bit samples or a one-line summary. Rendering asks LumpsSpeakerFrequency for each
// tick's pitch, which goes through LumpsSpeakerDivisor to a table built on first use. Divisor 0
// marks silence along that whole path, so tone 0 and numbers past the table need no separate
// handling. Running out of memory gives an empty result instead of an exception.
constexpr size_t kSpeakerHeader = 4;
constexpr double kLowestTone = 175.0;  // Hz, tone 1
constexpr double kTonesAnOctave = 24.0;
constexpr uint8_t kSilence = 128;
constexpr int kAmplitude = 64;

// Tone n's divisor: the PIT clock over 175 Hz * 2^((n - 1) / 24), to the nearest whole number.
const std::array<uint16_t, kLumpsSpeakerTones>& Divisors()
{
    static const std::array<uint16_t, kLumpsSpeakerTones> divisors = [] {
        // Entry 0 keeps its zero because the loop starts at 1. Tone 25 is 24 steps above tone 1,
        // one octave, so it aims at 350 Hz.
        std::array<uint16_t, kLumpsSpeakerTones> table{};
        for (int n = 1; n < kLumpsSpeakerTones; ++n)
            table[n] = static_cast<uint16_t>(std::lround(
                kLumpsPitClock / (kLowestTone * std::exp2((n - 1) / kTonesAnOctave))));
        return table;
    }();
    return divisors;
}

}  // namespace

LumpsResult LumpsReadSpeakerSound(const uint8_t* bytes, size_t size, LumpsSpeakerSound* sound)
{
    try {
        *sound = LumpsSpeakerSound();
        if (bytes == nullptr || size < kSpeakerHeader)
            return Refused("The lump is too short for a PC speaker sound.");
        if (U16(bytes) != 0)
            return Refused("The lump is not a PC speaker sound (format " +
                           std::to_string(U16(bytes)) + ").");
        const size_t count = U16(bytes + 2);
        // The size check above keeps this subtraction from wrapping. A count of 10 in a 9-byte
        // lump yields 5 tones and a damaged result; bytes beyond the count are ignored.
        const size_t there = std::min(count, size - kSpeakerHeader);
        sound->tones.assign(bytes + kSpeakerHeader, bytes + kSpeakerHeader + there);
        LumpsResult result;
        if (there < count)
            Damage(result, "The sound lists " + std::to_string(count) + " tones but holds " +
                               std::to_string(there) + ".");
        // Only the first tone out of range is reported, by its index from 0; such values stay in
        // the list unchanged.
        for (size_t t = 0; t < there; ++t)
            if (sound->tones[t] >= kLumpsSpeakerTones) {
                Damage(result, "Tone " + std::to_string(t) + " is " +
                                   std::to_string(sound->tones[t]) +
                                   ", outside the 128 tones; it is played as silence.");
                break;
            }
        return result;
    } catch (const std::bad_alloc&) {
        *sound = LumpsSpeakerSound();
        return OutOfMemory();
    }
}

uint16_t LumpsSpeakerDivisor(int32_t tone)
{
    return tone > 0 && tone < kLumpsSpeakerTones ? Divisors()[tone] : 0;
}

double LumpsSpeakerFrequency(int32_t tone)
{
    const uint16_t divisor = LumpsSpeakerDivisor(tone);
    // Uses the rounded divisor, so the pitch can differ slightly from the ideal one.
    return divisor == 0 ? 0.0 : static_cast<double>(kLumpsPitClock) / divisor;
}

LumpsResult LumpsRenderSpeakerSound(const LumpsSpeakerSound& sound, uint16_t sampleRate,
                                    LumpsSound* pcm)
{
    *pcm = LumpsSound();
    if (sampleRate == 0)
        return Refused("A sample rate of 0 holds no sound.");
    try {
        const uint64_t ticks = sound.tones.size();
        pcm->sampleRate = sampleRate;
        pcm->samples.resize(ticks * sampleRate / kLumpsSpeakerTicksPerSecond);
        double phase = 0;  // in cycles, kept from tick to tick so that a held tone does not click
        size_t at = 0;
        for (uint64_t t = 0; t < ticks; ++t) {
            // Computed from the start of the sound, so rounding never accumulates: at 11025 Hz and
            // 140 ticks a second the ticks end at samples 78, 157, 236 and 315. The last end
            // equals the buffer's size.
            const size_t end = (t + 1) * sampleRate / kLumpsSpeakerTicksPerSecond;
            const double step = LumpsSpeakerFrequency(sound.tones[t]) / sampleRate;
            // After silence the next tone starts on its high half.
            if (step == 0)
                phase = 0;
            for (; at < end; ++at) {
                pcm->samples[at] = step == 0      ? kSilence
                                   : phase < 0.5 ? kSilence + kAmplitude
                                                 : kSilence - kAmplitude;
                phase += step;
                // Keeps only the fraction, even when a low sample rate makes a step longer than
                // one cycle.
                phase -= std::floor(phase);
            }
        }
        return {};
    } catch (const std::bad_alloc&) {
        *pcm = LumpsSound();
        return OutOfMemory();
    }
}

std::string LumpsSpeakerSummary(const LumpsSpeakerSound& sound)
{
    try {
        char seconds[32];
        // 70 tones give "0.50 s".
        std::snprintf(seconds, sizeof seconds, "%.2f s",
                      static_cast<double>(sound.tones.size()) / kLumpsSpeakerTicksPerSecond);
        return Grouped(sound.tones.size()) + (sound.tones.size() == 1 ? " tone, " : " tones, ") +
               seconds + " at 140 Hz";
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}
