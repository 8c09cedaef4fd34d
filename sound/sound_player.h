// Playing a sound window's sound: digital and PC speaker sounds as 8-bit mono PCM through
// waveOut, music through the MIDI mapper's stream (midiStream). Each window has a player of its
// own; the device tells the window when it is done (MM_WOM_DONE, MM_MOM_DONE), which hands the
// message to PlayerDone.
#pragma once

#include <windows.h>

#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumps.h"

struct SoundPlayer {
    HWAVEOUT wave = nullptr;
    WAVEHDR waveHeader = {};
    std::vector<uint8_t> pcm;  // the samples waveOut is playing
    HMIDISTRM midi = nullptr;
    // The stream's buffers of MIDIEVENTs and their headers, which must stay in place while the
    // stream has them.
    std::vector<std::vector<DWORD>> midiBuffers;
    std::unique_ptr<MIDIHDR[]> midiHeaders;
    size_t midiBuffersLeft = 0;
};

enum class PlayOutcome { playing, noDevice, failed };

// Starts playing pcm (stopping what the player played); why says what failed.
PlayOutcome PlayPcm(HWND window, SoundPlayer& player, const LumpsSound& pcm, std::string* why);
PlayOutcome PlayMusic(HWND window, SoundPlayer& player, const LumpsMusic& music,
                      std::string* why);

// Stops at once and closes the device; nothing when nothing plays.
void StopPlaying(SoundPlayer& player);

// A done message of the player's device: closes it when the whole sound has played. Messages of
// a device already closed are ignored.
void PlayerDone(SoundPlayer& player, UINT message, WPARAM device);
