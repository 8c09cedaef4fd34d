// The sound window: an MDI child on a DMX digital sound, a PC speaker sound, or MUS or MIDI music,
// that says what the sound is, draws it (waveform, tone steps, piano roll), plays it, and exports
// and imports it.
#pragma once

#include <windows.h>

// An entry window (CreateEntryWindow) on an entry that the lumps library types as a sound.
constexpr char kSoundWindowClass[] = "MDISoundChild";

LRESULT CALLBACK SoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the sound window's player has a device open (a sound or music playing); false for
// any other window.
bool PlaysSound(HWND window);
