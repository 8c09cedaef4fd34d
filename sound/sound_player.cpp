/*
 * Plays 8-bit samples through waveOut and music through midiStream, with a SoundPlayer holding the
 * device handle and the memory the driver reads from. Both start functions stop what plays, drop
 * stale done messages, open a device that reports to the window, then prepare and queue the data.
 * The window hands the done messages to PlayerDone, which calls StopPlaying once the last buffer
 * is back. StopPlaying also cleans up after a start that failed halfway, so it copes with headers
 * that were never prepared.
 */
#include "sound/sound_player.h"

#include <algorithm>
#include <new>

namespace {

// A stream buffer stays below the 64 KB that midiStreamOut takes: 5,000 short events of three
// DWORDs each.
constexpr size_t kEventsPerBuffer = 5000;

bool NoDevice(MMRESULT result)
{
    return result == MMSYSERR_BADDEVICEID || result == MMSYSERR_NODRIVER;
}

std::string WaveError(MMRESULT result)
{
    char text[MAXERRORLENGTH] = "";
    waveOutGetErrorTextA(result, text, sizeof text);
    return text;
}

std::string MidiError(MMRESULT result)
{
    char text[MAXERRORLENGTH] = "";
    midiOutGetErrorTextA(result, text, sizeof text);
    return text;
}

// The music's events as MIDIEVENTs (delta time, stream id 0, event) in buffers for the stream.
std::vector<std::vector<DWORD>> StreamBuffers(const LumpsMusic& music)
{
    std::vector<std::vector<DWORD>> buffers;
    uint64_t previous = 0;
    for (const LumpsMidiEvent& event : music.events) {
        // A full buffer holds 15,000 DWORDs, or 60,000 bytes; 12,000 events make buffers of 5,000,
        // 5,000 and 2,000.
        if (buffers.empty() || buffers.back().size() >= 3 * kEventsPerBuffer) {
            buffers.emplace_back();
            buffers.back().reserve(3 * kEventsPerBuffer);
        }
        // Ticks are absolute, the stream wants distances: ticks 0, 96, 96 become 0, 96, 0.
        // previous carries over from one buffer to the next, so the time between them is kept.
        // Events must be in tick order, as the subtraction is unsigned.
        const uint64_t delta = std::min<uint64_t>(event.tick - previous, 0x7FFFFFFF);
        previous = event.tick;
        // The event type sits in the top byte. A tempo of 500,000 microseconds a quarter note
        // gives 0x0107A120; status 0x90 with data 60 and 100 gives 0x00643C90.
        const DWORD code = event.tempo != 0
                               ? (static_cast<DWORD>(MEVT_TEMPO) << 24) | (event.tempo & 0xFFFFFF)
                               : (static_cast<DWORD>(MEVT_SHORTMSG) << 24) | event.status |
                                     (static_cast<DWORD>(event.data1) << 8) |
                                     (static_cast<DWORD>(event.data2) << 16);
        buffers.back().insert(buffers.back().end(), {static_cast<DWORD>(delta), 0, code});
    }
    return buffers;
}

// After a stop: the done messages of the device just closed, still in the window's queue, go.
// A device opened next may have the same handle, which they would stop at once.
void DropDoneMessages(HWND window)
{
    MSG message;
    while (PeekMessageA(&message, window, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE) ||
           PeekMessageA(&message, window, MM_MOM_DONE, MM_MOM_DONE, PM_REMOVE)) {
    }
}

}  // namespace

PlayOutcome PlayPcm(HWND window, SoundPlayer& player, const LumpsSound& pcm, std::string* why)
{
    // The stop comes first because resetting the device posts done messages itself, which the next
    // line then removes.
    StopPlaying(player);
    DropDoneMessages(window);
    if (waveOutGetNumDevs() == 0)
        return PlayOutcome::noDevice;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    // One channel of one byte a sample makes the byte rate equal to the sample rate.
    format.nSamplesPerSec = pcm.sampleRate;
    format.nAvgBytesPerSec = pcm.sampleRate;
    format.nBlockAlign = 1;
    format.wBitsPerSample = 8;
    MMRESULT result = waveOutOpen(&player.wave, WAVE_MAPPER, &format,
                                  reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    if (result != MMSYSERR_NOERROR) {
        // StopPlaying takes a non-null handle for an open device, so a failed open must leave
        // null.
        player.wave = nullptr;
        *why = WaveError(result);
        return NoDevice(result) ? PlayOutcome::noDevice : PlayOutcome::failed;
    }
    // The driver reads this memory after the function has returned, so the player keeps its own
    // copy; the caller's sound may be a local. It must not be resized until the device has given
    // the header back.
    player.pcm = pcm.samples;
    player.waveHeader = WAVEHDR{};
    player.waveHeader.lpData = reinterpret_cast<LPSTR>(player.pcm.data());
    player.waveHeader.dwBufferLength = static_cast<DWORD>(player.pcm.size());
    result = waveOutPrepareHeader(player.wave, &player.waveHeader, sizeof player.waveHeader);
    if (result == MMSYSERR_NOERROR)
        result = waveOutWrite(player.wave, &player.waveHeader, sizeof player.waveHeader);
    if (result != MMSYSERR_NOERROR) {
        *why = WaveError(result);
        StopPlaying(player);
        return PlayOutcome::failed;
    }
    return PlayOutcome::playing;
}

PlayOutcome PlayMusic(HWND window, SoundPlayer& player, const LumpsMusic& music, std::string* why)
{
    StopPlaying(player);
    DropDoneMessages(window);
    if (midiOutGetNumDevs() == 0)
        return PlayOutcome::noDevice;
    UINT device = MIDI_MAPPER;
    MMRESULT result = midiStreamOpen(&player.midi, &device, 1,
                                     reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    if (result != MMSYSERR_NOERROR) {
        player.midi = nullptr;
        *why = MidiError(result);
        return NoDevice(result) ? PlayOutcome::noDevice : PlayOutcome::failed;
    }
    // The time division must be set while the stream is stopped, as it is after opening. A failure
    // here stays in result and skips the queueing below.
    MIDIPROPTIMEDIV division = {sizeof division, music.division};
    result = midiStreamProperty(player.midi, reinterpret_cast<BYTE*>(&division),
                                MIDIPROP_SET | MIDIPROP_TIMEDIV);
    player.midiBuffers = StreamBuffers(music);
    // The trailing parentheses zero the headers, so StopPlaying finds no prepared flag on those
    // the loop below never reached.
    player.midiHeaders.reset(new (std::nothrow) MIDIHDR[player.midiBuffers.size()]());
    if (player.midiHeaders == nullptr)
        result = MMSYSERR_NOMEM;
    const auto stream = reinterpret_cast<HMIDIOUT>(player.midi);
    // The stream is still paused while its buffers are queued. midiBuffersLeft counts those it
    // accepted, each of which comes back with one done message.
    for (size_t i = 0; i < player.midiBuffers.size() && result == MMSYSERR_NOERROR; ++i) {
        MIDIHDR& header = player.midiHeaders[i];
        header.lpData = reinterpret_cast<LPSTR>(player.midiBuffers[i].data());
        header.dwBufferLength = header.dwBytesRecorded =
            static_cast<DWORD>(player.midiBuffers[i].size() * sizeof(DWORD));
        result = midiOutPrepareHeader(stream, &header, sizeof header);
        if (result == MMSYSERR_NOERROR)
            result = midiStreamOut(player.midi, &header, sizeof header);
        if (result == MMSYSERR_NOERROR)
            ++player.midiBuffersLeft;
    }
    // Starting after the last buffer is queued keeps the music from running dry between buffers.
    if (result == MMSYSERR_NOERROR)
        result = midiStreamRestart(player.midi);
    if (result != MMSYSERR_NOERROR) {
        *why = MidiError(result);
        StopPlaying(player);
        return PlayOutcome::failed;
    }
    // Without a buffer no done message would come to close the device.
    if (player.midiBuffersLeft == 0)  // nothing to play
        StopPlaying(player);
    return PlayOutcome::playing;
}

void StopPlaying(SoundPlayer& player)
{
    if (player.wave != nullptr) {
        // The reset takes the buffer back from the driver; a header still queued can be neither
        // unprepared nor have its device closed.
        waveOutReset(player.wave);
        if (player.waveHeader.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(player.wave, &player.waveHeader, sizeof player.waveHeader);
        waveOutClose(player.wave);
        player.wave = nullptr;
        player.pcm.clear();
    }
    if (player.midi != nullptr) {
        const auto stream = reinterpret_cast<HMIDIOUT>(player.midi);
        midiOutReset(stream);  // returns the buffers and silences the notes
        // The headers are null when their allocation failed, though the buffers exist by then.
        for (size_t i = 0; player.midiHeaders != nullptr && i < player.midiBuffers.size(); ++i)
            if (player.midiHeaders[i].dwFlags & MHDR_PREPARED)
                midiOutUnprepareHeader(stream, &player.midiHeaders[i], sizeof(MIDIHDR));
        midiStreamClose(player.midi);
        player.midi = nullptr;
        // Headers and buffers are freed after the close, when the stream no longer uses them.
        player.midiHeaders.reset();
        player.midiBuffers.clear();
        player.midiBuffersLeft = 0;
    }
}

void PlayerDone(SoundPlayer& player, UINT message, WPARAM device)
{
    // Samples go out as one buffer, so a single message ends them.
    if (message == MM_WOM_DONE && player.wave != nullptr &&
        reinterpret_cast<HWAVEOUT>(device) == player.wave) {
        StopPlaying(player);
    } else if (message == MM_MOM_DONE && player.midi != nullptr &&
               reinterpret_cast<HMIDISTRM>(device) == player.midi) {
        // Music ends with its last buffer: with three queued, the third message closes the stream.
        if (player.midiBuffersLeft > 0 && --player.midiBuffersLeft == 0)
            StopPlaying(player);
    }
}
